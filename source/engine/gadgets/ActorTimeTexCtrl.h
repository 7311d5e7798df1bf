#pragma once
// A float controller whose value is an actor's own clock, and the gadget that installs it as the U or V
// offset controller of a mesh material's texture transform, so the texture scrolls with the actor's time.
#include "core/lang/EnumMsg.h"
#include "engine/anim/Ctrl.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/vm/ScriptType.h"

class Actor;
class eNode;
class eTexTransform;

class eActorTimeTexTransformCtrl : public eCtrl<float> {
  E_DECLARE_CLASS(eActorTimeTexTransformCtrl)
 public:
  eActorTimeTexTransformCtrl() = default;
  explicit eActorTimeTexTransformCtrl(Actor* actor) : m_actor(actor) {}

  void serialize(Archive&) override {}
  // The time is ignored: the value is the actor's outer animation time (0 without an actor).
  float evaluate(float time) const override;
  float evaluateDelta(const eBlendSlot&) const override { return 0; }
  float evaluateDeltaAnim(const eAnimate&) const override { return 0; }

  Actor* actor() const { return m_actor; }

 private:
  Actor* m_actor = nullptr;  // not counted
};

class eInstallActorTimeTexTransformCtrl : public Gadget {
  E_DECLARE_CLASS(eInstallActorTimeTexTransformCtrl)
 public:
  // Script methods taking one node and answering nothing.
  static constexpr uint32_t INSTALL_SIGNATURE = nativeSignature(TYPE_VOID, TYPE_NODE);

  eInstallActorTimeTexTransformCtrl();
  ~eInstallActorTimeTexTransformCtrl() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;

  // The texture transform of layer 0 of the mesh's material; gadget errors for anything else. A null node
  // gets a new, unattached transform.
  eRefPtr<eTexTransform> findTexTransform(eNode* node);
  void installUCtrl(eNode* node);
  void installVCtrl(eNode* node);

  eActorTimeTexTransformCtrl* ctrl() const { return m_ctrl.get(); }

 private:
  eRefPtr<eActorTimeTexTransformCtrl> m_ctrl;
};
