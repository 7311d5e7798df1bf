/*
 * Slides two curtains over the 2D overlay in answer to script messages. classHandler turns a
 * message into enable, disable or enableHint, which only set directions and flags; the movement
 * itself happens in postUpdate, once begin has built the curtains and registered the gadget as a
 * scene listener. A curtain's state is an angle from 0 to 90 degrees whose sine gives its
 * position. All gadgets share s_activeCount, and m_active records whether this one is counted in
 * it.
 */
#include "engine/movie/CinemaMode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/convertDrawPass.h"
#include "engine/material/Material.h"
#include "engine/render/GLUtil.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"

E_IMPLEMENT_TABLE_CLASS(eCinemaMode, eCinemaMode, &eCinemaMode::classHandler)

namespace {
constexpr float DEGREES_TO_RADIANS = 3.14159265f / 180;

void sendPlain(eNode* target, const char* name) {
  eRefPtr<eMsg> msg(new eMsg(name));
  target->receiveMsg(msg.get());
}
}  // namespace

// The curtains are children of the overlay, not of this gadget, so they have to be detached here
// or they would stay in the overlay after the gadget is gone.
eCinemaMode::~eCinemaMode() {
  for (Curtain& c : m_curtains)
    if (c.node && c.node->parent()) c.node->parent()->detachChild(c.node.get());
}

// The curtains are built the first time an overlay is found and reused by later calls. Without a
// scene or an overlay they stay null, and the methods that touch a curtain's node test for that.
void eCinemaMode::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::current();
  m_uiGadget = scene ? findNode(scene, eString(UI_GADGET_NAME)) : nullptr;
  eGroup* overlay = scene ? static_cast<eGroup*>(scene->findByType(eOrtho2D::staticTypeInfo())) : nullptr;
  if (overlay && !m_curtains[0].node) {
    // Two-sided, as the overlay's y axis runs down the screen and turns the plane's faces away; a material of its
    // own, opaque, so that no state of what the overlay drew before holds for it. Centred on its node, the plane
    // reaches both edges of the screen.
    eRefPtr<eMaterial> black(new eMaterial);
    black->setFlags(eMaterial::TWO_SIDED);
    for (int i = 0; i < 2; ++i) {
      m_curtains[i].node = new eTransform;
      auto* plane = new egeo::Plane(eString(CURTAIN_NAME), m_curtains[i].node.get(), black.get(),
                                    virtualScreenWidth() + 2, CURTAIN_DEPTH / 2, true, 0, egeo::Plane::FACING_Z);
      if (eColourArray* colours = plane->geoSet() ? plane->geoSet()->colours() : nullptr)
        for (int32_t k = 0; k < colours->count(); ++k) (*colours)[k] = ePoint4{0, 0, 0, 0};
      convertDrawPass1ToDrawPass2(m_curtains[i].node.get());
      overlay->attachChild(m_curtains[i].node.get());
    }
    // Both passes work on the whole overlay, so they come after the loop has attached the new
    // curtains.
    stripify(overlay);
    deindexGeometry(overlay);
  }
  // Cleared before restart, whose uncountActive then leaves the shared count alone.
  m_active = false;
  restart();
  if (scene) scene->addUpdateListener(this);
}

// A gadget that ends in the middle of a cut scene gives up its place in the shared count here.
void eCinemaMode::end() {
  if (eScene* scene = eScene::current()) scene->removeUpdateListener(this);
  uncountActive();
  Gadget::end();
}

// Hides the curtains at once, with no slide, and puts them back at angle 0.
void eCinemaMode::restart() {
  uncountActive();
  for (int i = 0; i < 2; ++i) {
    Curtain& c = m_curtains[i];
    if (c.node) c.node->clearFlags(HIDDEN_CLEAR_FLAGS);
    c.angle = 0;
    c.movingIn = c.movingOut = false;
    placeCurtain(i);
  }
}

// Counts a gadget once however often it is asked: enable followed by enableHint raises the count
// by 1, not 2.
void eCinemaMode::countActive() {
  if (m_active) return;
  ++s_activeCount;
  m_active = true;
}

void eCinemaMode::uncountActive() {
  if (!m_active) return;
  if (s_activeCount - 1 < 0) eFatal("Cinema mode _ActiveCount  < 0");
  --s_activeCount;
  m_active = false;
}

// The angle is kept, so a curtain that was sliding out turns round from where it is.
void eCinemaMode::moveIn(Curtain& c) {
  c.movingIn = true;
  c.movingOut = false;
  if (c.node) c.node->setFlags(SHOWN_FLAG);
}

// The curtain stays shown while it slides; moveCurtains clears SHOWN_FLAG in the step that brings
// the angle down to 0.
void eCinemaMode::moveOut(Curtain& c) {
  c.movingIn = false;
  c.movingOut = true;
}

void eCinemaMode::enable() {
  printf(" enableCinemaMode\n");
  moveIn(m_curtains[0]);
  moveIn(m_curtains[1]);
  countActive();
  if (m_uiGadget) {
    printf(" hideUI\n");
    sendPlain(m_uiGadget, "uihideUI");
    sendPlain(m_uiGadget, "disableUI");
  }
}

void eCinemaMode::disable() {
  printf(" disableCinemaMode\n");
  moveOut(m_curtains[0]);
  moveOut(m_curtains[1]);
  // The count drops right away, but isAnyActive still answers true while one of this gadget's
  // curtains is shown.
  uncountActive();
  if (m_uiGadget) sendPlain(m_uiGadget, "enableUI");
}

// The upper curtain leaves if it was in, the lower one comes in, and the user interface gets no
// message.
void eCinemaMode::enableHint() {
  printf(" enableHint\n");
  moveOut(m_curtains[0]);
  moveIn(m_curtains[1]);
  countActive();
}

bool eCinemaMode::isAnyShown() const {
  for (const Curtain& c : m_curtains)
    if (c.node && (c.node->flags() & SHOWN_FLAG)) return true;
  return false;
}

void eCinemaMode::placeCurtain(int i) {
  eTransform* node = m_curtains[i].node.get();
  if (!node) return;
  // With the default height of 60 the upper curtain's y goes from -64 at 0 degrees through -34 at
  // 30 to -4 at 90. The lower one mirrors this from the bottom edge, from screen height + 64 to
  // screen height + 4. The sine makes the movement slow down as the curtain arrives.
  const float lift = std::sin(m_curtains[i].angle * DEGREES_TO_RADIANS);
  eSRP srp = node->local();
  srp.pos.y = i == 0 ? lift * m_curtainUpHeight - CURTAIN_DEPTH
                     : (virtualScreenHeight() + CURTAIN_DEPTH) - lift * m_curtainDownHeight;
  node->setSRP(srp);
}

void eCinemaMode::moveCurtains(float s) {
  for (int i = 0; i < 2; ++i) {
    Curtain& c = m_curtains[i];
    if (!c.node || !(c.node->flags() & SHOWN_FLAG)) continue;
    if (c.movingIn && c.angle < FULL_ANGLE) {
      // At the default speed of 3, steps of one tick take 30 updates from 0 to 90 degrees.
      c.angle += s * m_inSpeed;
    } else if (c.movingOut && c.angle > 0) {
      c.angle -= s * m_outSpeed;
      if (c.angle <= 0) c.node->clearFlags(SHOWN_FLAG);
    }
    // Takes back the overshoot of a long step in either direction before the angle is used for the
    // position.
    c.angle = std::clamp(c.angle, 0.0f, FULL_ANGLE);
    placeCurtain(i);
  }
}

void eCinemaMode::postUpdate() {
  if (eScene* scene = eScene::current()) moveCurtains(scene->lastStep());
}

bool eCinemaMode::status(const eString& name, eRefCounter* argument) {
  if (name.equals("isAnyActive")) return isAnyShown() || s_activeCount != 0;
  return Gadget::status(name, argument);
}

int eCinemaMode::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("enableCinemaMode", nullptr);
    e->enumMessage("disableCinemaMode", nullptr);
    e->enumMessage("enableHint", nullptr);
    e->enumStatus("isAnyActive", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The defaults given here repeat the member initialisers in the class, so the two have to be
    // changed together.
    e->enumFloatProp("inSpeed", offsetof(eCinemaMode, m_inSpeed), 3);
    e->enumFloatProp("outSpeed", offsetof(eCinemaMode, m_outSpeed), 3);
    e->enumFloatProp("curtainDownHeight", offsetof(eCinemaMode, m_curtainDownHeight), 60);
    e->enumFloatProp("curtainUpHeight", offsetof(eCinemaMode, m_curtainUpHeight), 60);
#pragma GCC diagnostic pop
    return defaultClassHandler(object, msg);
  }
  // The type is tested before the cast because the handler is static and takes a plain eObject,
  // which may be null.
  if (object && object->isKindOf<eCinemaMode>() && msg) {
    auto* cinema = static_cast<eCinemaMode*>(object);
    if (msg->is("enableCinemaMode")) {
      cinema->enable();
      return 1;
    }
    if (msg->is("disableCinemaMode")) {
      cinema->disable();
      return 1;
    }
    if (msg->is("enableHint")) {
      cinema->enableHint();
      return 1;
    }
  }
  return defaultClassHandler(object, msg);
}
