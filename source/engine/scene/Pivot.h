#pragma once
// ePivot: the animated transform with its own animation state, initial SRP and inheritance switches.
#include "engine/anim/Animate.h"
#include "engine/scene/Transform.h"

// Drops the skinning-bone references that the skinned meshes of a subtree hold, so bones above their meshes
// do not keep the tree alive; the model library installs it.
inline void (*unrefPhysiqueBonesHook)(eNode* root) = nullptr;

class ePivot : public eTransform {
  E_DECLARE_CLASS(ePivot)
 public:
  static constexpr uint32_t SRP_INHERITANCE = 0x00001000;
  static constexpr uint32_t ANIM_INHERITANCE = 0x00004000;
  static constexpr uint32_t CTRL_ON = 0x00010000;
  static constexpr uint32_t RELATIVE_CTRL = 0x00020000;
  static constexpr uint32_t CTRL_BLEND = 0x00040000;
  static constexpr uint32_t KEEP_ON_RESTART = 0x00080000;
  static constexpr uint32_t DEFAULT_PIVOT_FLAGS = 0x00071000;
  // Degrees to 16-bit angle units, in single precision.
  static constexpr float DEGREES_TO_ANGLE16 = 182.04445f;
  static constexpr float RADIANS_TO_DEGREES = 57.295776f;

  ePivot();
  ePivot(const eString& name, eGroup* parent);
  ePivot(const ePivot* source, Cloner& cloner);
  ~ePivot() override;

  int receiveMsg(eMsg* msg) override;
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new ePivot(this, cloner); }
  void print(std::ostream& os, int indent) override;
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  int acceptIsect(eIsectAction& action) override;
  void computeBound() override;
  void commit() override;
  void begin() override;
  void restart(eAnimate* anim) override;
  void computeWorldSRP() override;
  void applyLocalSRP(eMatrixStack& stack) override;
  virtual void onAnimTime(float) {}
  virtual void updateKeepFlag();
  virtual void pauseAnim() { m_anim.pause(); }
  virtual void resumeAnim() { m_anim.resume(); }

  static int handlePivotMsg(ePivot* pivot, eMsg* msg);
  static int classHandler(eObject* object, eMsg* msg);

  eAnimate& anim() { return m_anim; }
  const eAnimate& anim() const { return m_anim; }
  // The controller's relative value over the newest slot, or over all active slots with controller blend.
  eSRP getAnimSRP() const;
  const eSRP& initialSRP() const { return m_initialSRP; }
  void setInitialSRP(const eSRP& srp) { m_initialSRP = srp; }
  void setKeepOnRestart() { setFlags(KEEP_ON_RESTART); }
  void setPivotCtrl(eSRPCtrl* ctrl) { m_pivotCtrl = ctrl; }
  eSRPCtrl* pivotCtrl() const { return m_pivotCtrl.get(); }

  void setAnimInheritance(bool on) { on ? setFlags(ANIM_INHERITANCE) : clearFlags(ANIM_INHERITANCE); }
  bool hasAnimInheritance() const { return hasFlags(ANIM_INHERITANCE); }
  void setCtrlBlend(bool on) { on ? setFlags(CTRL_BLEND) : clearFlags(CTRL_BLEND); }
  bool hasCtrlBlend() const { return hasFlags(CTRL_BLEND); }
  bool hasSRPInheritance() const { return hasFlags(SRP_INHERITANCE); }
  bool hasRelativeCtrl() const { return hasFlags(RELATIVE_CTRL); }
  bool isKeptOnRestart() const { return hasFlags(KEEP_ON_RESTART); }

  // Script methods.
  float getRotZ() const;
  void setInitialPos(const ePoint3& p) { m_initialSRP.pos = p; }
  void setInitialRot(const eQuat& q) { m_initialSRP.rot = q; }
  void setInitialScl(float s) { m_initialSRP.scale = s; }

 protected:
  // The group restart of the children with the context that animation inheritance selects.
  eAnimate* childAnim(eAnimate* inherited) { return hasAnimInheritance() ? inherited : &m_anim; }
  void play(eMsg* msg);

  eAnimate m_anim;
  eRefPtr<eSRPCtrl> m_pivotCtrl;
  eSRP m_initialSRP = eSRP::identity();
};
