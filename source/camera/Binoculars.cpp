/*
 * Runs a binoculars gadget: an animated overlay placed under the scene's eOrtho2D node, and the
 * hiding of the actor who looks through it. begin loads or creates the overlay and may wrap the
 * actor's children in an eInvisibilitySwitch; end takes the overlay out again. openView and
 * closeView play its track forwards and backwards, update pauses it at either end, and disableView
 * removes it from sight. Most methods do nothing while there is no view.
 */
#include "camera/Binoculars.h"

#include "camera/GameCamera.h"
#include "core/io/dataRelativeName.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/anim/Track.h"
#include "engine/gadgets/PseudoMesh.h"
#include "engine/geometry/Geometry.h"
#include "engine/geometry/convertDrawPass.h"
#include "engine/geometry/setTwoSidedMaterials.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/scene/splitScreenView.h"
#include "engine/script/runtime/Actor.h"
#include "net/splitscreen/theMPGame.h"
#include "ui/StaticSwitch.h"

E_IMPLEMENT_TABLE_CLASS(eInvisibilitySwitch, eInvisibilitySwitch, &eGroup::classHandler)
E_IMPLEMENT_TABLE_CLASS(eBinoculars, eBinoculars, &eBinoculars::classHandler)

namespace {
constexpr uint32_t VIEW_FLAGS = eNode::ENABLED | eNode::UPDATABLE | eNode::SHOWN;

// An unset hook counts as no network game.
bool isNetworkGame() {
  const eCameraNetworkHooks& net = theCameraNetworkHooks;
  return net.isNetworkGame && net.isNetworkGame();
}

bool binocularsShown(const Gadget* gadget) {
  return gadget && gadget->isKindOf<eBinoculars>() && static_cast<const eBinoculars*>(gadget)->isViewShown();
}
// The constant exists for its initializer: the comma expression installs the hook during static
// initialization, which lets ePseudoMesh ask about binoculars through a plain function pointer.
const bool s_hookInstalled = (ePseudoMesh::isBinocularsInUse = &binocularsShown, true);

}  // namespace

void makeMaterialsTwoSided(eNode* node) { setTwoSidedMaterials(node); }

// ---- eInvisibilitySwitch ----

bool eInvisibilitySwitch::countsAsVisible() const {
  if (!isNetworkGame()) return visible;
  return visible || splitScreenViewIndex != int(player);
}

void eInvisibilitySwitch::innerDraw(eDrawContext& ctx) {
  if (countsAsVisible()) eGroup::innerDraw(ctx);
}

// ---- eBinoculars ----

eBinoculars::eBinoculars() { ++s_liveCount; }

eBinoculars::~eBinoculars() {
  // The overlay hangs under a scene node that can outlive the gadget, so it has to be detached
  // explicitly.
  if (m_view) m_view->detach();
  --s_liveCount;
}

void eBinoculars::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Without a name, an empty pivot with one looping track stands in for the model, which satisfies
  // the track check below.
  if (m_name.isEmpty()) {
    m_view = new ePivot;
    m_view->anim().addTrack(new eTrack(eString("default"), 0, 0, LOOP_QUARTZ));
  } else {
    const eString file = m_name + ".ar";
    // The name is checked before anything is read from storage.
    if (!isDataRelativeName(file)) error("%s: the name leaves the data folder.", file.c_str());
    eRefPtr<eRefCounter> loaded = eResourceStorage::instance().getObject(file, &loadObjectsResource);
    if (!loaded) error("no target.");
    if (loaded->isKindOf<eNode>()) loadProxyObjects(static_cast<eNode*>(loaded.get()), ALL_PROXY_CATEGORIES, 0);
    if (!loaded->isKindOf<ePivot>()) error("%s is not an ePivot.", file.c_str());
    m_view = static_cast<ePivot*>(loaded.get());
    turnCollisionOff(m_view.get(), false, false);
  }
  eScene* scene = eScene::current();
  eNode* orthoNode = scene ? findNodeOfType(scene, eOrtho2D::staticTypeInfo()) : nullptr;
  if (!orthoNode) error("eOrtho2D required.");
  if (m_view->anim().trackCount() < 1) error("One anim track required.");
  auto* ortho = static_cast<eOrtho2D*>(orthoNode);
  // An existing holder is reused, so several binoculars share one switch under the ortho node.
  eNode* found = ortho->findChild(SWITCH_NAME);
  eGroup* holder = found && found->isKindOf<eGroup>() ? static_cast<eGroup*>(found) : nullptr;
  if (!holder) holder = new eStaticSwitch(SWITCH_NAME, ortho);
  holder->attachChild(m_view.get(), -1);
  m_view->setName(name());
  makeMaterialsTwoSided(m_view.get());
  m_ownerSwitch = nullptr;
  eMPGame& players = theMPGame();
  // With no actor, or a single one outside a network game, no wrapper is made, and hideOwner and
  // showOwner work on the owner's SHOWN flag instead.
  if (!actor || (players.actorCount() <= 1 && !isNetworkGame())) return;
  auto* wrapper = new eInvisibilitySwitch;
  wrapper->setName(OWNER_SWITCH_NAME);
  const int index = players.getPlayerIndexFromName(actor);
  // A negative index doesn't fit the unsigned byte and is replaced by NO_PLAYER.
  wrapper->player = index < 0 ? eInvisibilitySwitch::NO_PLAYER : uint8_t(index);
  while (actor->childCount() > 0) wrapper->attachChild(actor->child(0), -1);
  // The wrapper is attached only after the loop has emptied the actor; earlier, it would be one of
  // the children being moved into itself.
  actor->attachChild(wrapper, -1);
  m_ownerSwitch = wrapper;
}

void eBinoculars::end() {
  if (m_view) m_view->detach();
  m_view = nullptr;
  Gadget::end();
}

void eBinoculars::update(eAnimate*) {
  if (!m_view) return;
  eAnimate& anim = m_view->anim();
  const eBlendSlot& slot = anim.newestSlot();
  // Slot time is measured from the interval's start, so an interval from 2 to 5 pauses at 3 or
  // more. A time below 0 is the end of backward play after closeView.
  if (slot.time >= slot.intervalEnd - slot.intervalStart || slot.time < 0) anim.pause();
}

void eBinoculars::restart() {
  showOwner();
  disableView();
}

void eBinoculars::hideOwner() {
  if (m_ownerSwitch)
    m_ownerSwitch->visible = false;
  else if (owner())
    owner()->clearFlags(eNode::SHOWN);
}

void eBinoculars::showOwner() {
  if (m_ownerSwitch)
    m_ownerSwitch->visible = true;
  else if (owner())
    owner()->setFlags(eNode::SHOWN);
}

// A view that is still enabled continues from its current frame, so reopening during the closing
// animation doesn't jump. A disabled one starts its track anew. Either way the rate returns to 1,
// undoing the -1 set by closeView.
void eBinoculars::openView() {
  if (!m_view) return;
  if (m_view->hasFlags(eNode::ENABLED))
    m_view->resumeAnim();
  else
    m_view->anim().playTrack(0, 0, 0, 0);
  m_view->setFlags(VIEW_FLAGS);
  m_view->anim().setRate(1, 0);
}

// Resuming is needed because update may have paused the track at its end. The flags stay set, so
// the view counts as shown until disableView clears them.
void eBinoculars::closeView() {
  if (!m_view) return;
  m_view->anim().setRate(-1, 0);
  m_view->resumeAnim();
}

void eBinoculars::disableView() {
  if (m_view) m_view->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED | eNode::SHOWN | eNode::UPDATABLE);
}

bool eBinoculars::isViewShown() const { return m_view && m_view->hasFlags(eNode::SHOWN); }

int eBinoculars::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The property is described by its offset in the object, so m_name can be handled by generic
    // code. The message then still goes on to the default handler.
    e->enumStringProp("name", offsetof(eBinoculars, m_name), "binoculars");
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}
