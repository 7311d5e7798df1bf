#pragma once
// eTransform: the group that places its subtree in space with a local SRP, its world SRP and an optional controller.
#include "engine/scene/Group.h"

class eMatrixStack;

class eTransform : public eGroup {
  E_DECLARE_CLASS(eTransform)
 public:
  eTransform() { ++s_liveCount; }
  eTransform(const eString& name, eGroup* parent);
  eTransform(const eTransform* source, Cloner& cloner);
  ~eTransform() override { --s_liveCount; }

  int receiveMsg(eMsg* msg) override;
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eTransform(this, cloner); }
  void print(std::ostream& os, int indent) override;
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void outerDraw(eDrawContext& ctx) override;
  int acceptIsect(eIsectAction& action) override;
  void computeBound() override;
  void restart(eAnimate* anim) override;
  virtual void computeWorldSRP();
  virtual void applyLocalSRP(eMatrixStack& stack);

  static int handleTransformMsg(eTransform* transform, eMsg* msg);
  static int classHandler(eObject* object, eMsg* msg);

  const eSRP& local() const { return m_local; }
  const eSRP& world() const { return m_world; }
  const eSRP& previousWorld() const { return m_previousWorld; }
  void setPosition(const ePoint3& p);
  void setPositionXYZ(float x, float y, float z) { setPosition(ePoint3{x, y, z}); }
  void setRotation(const eQuat& q);
  void setScale(float s);
  void setSRP(const eSRP& srp);
  void setWorldSRP(const eSRP& srp) { m_world = srp; }
  void setPreviousWorldSRP(const eSRP& srp) { m_previousWorld = srp; }

  eSRPCtrl* getCtrl() const { return m_ctrl.get(); }
  void setCtrl(eSRPCtrl* ctrl) { m_ctrl = ctrl; }

  static int liveCount() { return s_liveCount; }

 protected:
  // The local SRP from the controller; invalidates the bound when it changed.
  void evaluateCtrl(eAnimate* anim);
  // The world SRP of the nearest transform above, or null.
  const eSRP* parentWorldSRP();
  void printSRPs(std::ostream& os, int indent);
  void printCtrl(std::ostream& os);

  eRefPtr<eSRPCtrl> m_ctrl;
  eSRP m_local = eSRP::identity();
  eSRP m_world = eSRP::identity();
  eSRP m_previousWorld = eSRP::identity();

 private:
  static inline int s_liveCount = 0;
};
