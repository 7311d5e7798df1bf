#pragma once
// eObjectLinker: carries another actor: one that asks to be carried ("attachAndHide") hangs under a bone of the
// actor, whose node "env" is hidden meanwhile, until "unlinkObject" puts it down where the actor stands.
#include "engine/script/runtime/Gadget.h"

class eGroup;
class eNode;
class eTransform;

class eObjectLinker : public Gadget {
  E_DECLARE_CLASS(eObjectLinker)
 public:
  static constexpr uint16_t CARRIED_NO_COLLIDE_MASK = 255;

  eObjectLinker();
  ~eObjectLinker() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;

  void attachAndHide(eTransform* object);
  void unlinkObject();
  bool isLinked() const { return m_linked; }
  bool isUnlinkRequested() const { return m_unlinkRequested; }
  eTransform* carried() const { return m_carried.get(); }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  void link();
  void putDown(bool atOwner);

  bool m_linked = false;
  bool m_unlinkRequested = false;
  eRefPtr<eNode> m_bone;
  eRefPtr<eTransform> m_carried;
  eRefPtr<eGroup> m_formerParent;
  float m_formerScale = 1;
  uint32_t m_formerMask = 0;
  eNode* m_env = nullptr;  // a node of the owner
};
