/*
 * Keeps a colour and an animated alpha that scripts set by message, and ties the gadget to
 * whatever draws it. begin and end add the gadget to the application's post-draw list and remove
 * it again, unless isPostDrawEnabled is false. The motion blur and glow gadgets take that second
 * way: they hand themselves to the renderer as controllers and start with alpha 0.
 */
#include "effects/FSOp.h"

#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/scene/Scene.h"

E_IMPLEMENT_TABLE_ABSTRACT(eFSOp, eFSOp, &eFSOp::handleClassMsg)
E_IMPLEMENT_TABLE_CLASS(eFSMB, eFSMB, nullptr)
E_IMPLEMENT_TABLE_CLASS(eFSGlowFX, eFSGlowFX, nullptr)

namespace {
constexpr const char* ALPHA_PROPERTY = "alpha";
}

// Created at the first call; the static reference keeps the gadget alive between uses.
eFSMB* theFSMB() {
  static eRefPtr<eFSMB> s_fsmb(new eFSMB);
  return s_fsmb.get();
}

int eFSOp::handleClassMsg(eObject* object, eMsg* msg) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  const size_t place = offsetof(eFSOp, m_alpha);
#pragma GCC diagnostic pop
  auto* op = static_cast<eFSOp*>(object);
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("setColor", eFloatTriple::staticTypeInfo());
    // A temporary FloatValue lists the alpha property, so enumeration needs no object.
    FloatValue().handleClassMsg(nullptr, place, ALPHA_PROPERTY, msg, 0);
    return defaultClassHandler(object, msg);
  }
  if (!op) return defaultClassHandler(object, msg);
  if (msg->is("setColor")) {
    eRefCounter* v = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
    if (v && v->isKindOf<eFloatTriple>()) {
      const ePoint3& c = static_cast<eFloatTriple*>(v)->value;
      op->m_colour[0] = c.x;
      op->m_colour[1] = c.y;
      op->m_colour[2] = c.z;
    }
    // The message counts as handled even without an eFloatTriple; the colour then stays as it was.
    return 1;
  }
  const int r = op->m_alpha.handleClassMsg(op, place, ALPHA_PROPERTY, msg, 0);
  // A result of -1 means that alpha did not take the message, which then goes to the default
  // handler.
  return r != -1 ? r : defaultClassHandler(object, msg);
}

void eFSOp::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!isPostDrawEnabled() || !theApplication) return;
  if (m_application == theApplication) {
    printf("eFSOp::begin() PostDrawCallback already registered.\n");
    return;
  }
  theApplication->addPostDrawCallback(this);
  // Remembered so that end removes the callback only from the application that received it, and a
  // repeated begin does not add it twice.
  m_application = theApplication;
}

void eFSOp::end() {
  if (isPostDrawEnabled()) {
    if (theApplication && m_application == theApplication)
      theApplication->removePostDrawCallback(this);
    else if (theApplication && m_application)
      printf("eFSOp::end() PostDrawCallback registered in other application.\n");
    else if (theApplication)
      printf("eFSOp::end() PostDrawCallback already unregistered.\n");
    m_application = nullptr;
  }
  Gadget::end();
}

void eFSOp::restart() {
  Gadget::restart();
  eScene* scene = eScene::current();
  // Alpha runs on the current scene's event system, so the clock is renewed at each restart;
  // without a scene it is null.
  m_alpha.setClock(scene ? &scene->eventSys() : nullptr);
  m_alpha.set(0);
}

void eFSMB::begin(Actor* actor, State* state) {
  eFSOp::begin(actor, state);
  gleSetFSMotionBlurCtrl(this);
  alpha().set(0);
}

void eFSMB::end() {
  gleSetFSMotionBlurCtrl(nullptr);
  eFSOp::end();
}

void eFSGlowFX::begin(Actor* actor, State* state) {
  eFSOp::begin(actor, state);
  gleSetFSGlowFilterCtrl(this);
  alpha().set(0);
}

void eFSGlowFX::end() {
  gleSetFSGlowFilterCtrl(nullptr);
  eFSOp::end();
}
