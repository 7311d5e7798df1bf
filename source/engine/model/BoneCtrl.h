#pragma once
// Bone controllers: the extra controllers that add a rotation or an offset to a bone's own controller, the xform
// operations applied to a model's evaluated bone matrices, and the gadgets that drive either.
#include <cstdint>

#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/anim/Ctrl.h"
#include "engine/model/ModelCache.h"
#include "engine/script/runtime/Gadget.h"

class eTransform;

// An operation on one bone's evaluated matrix; each implementation passes the matrix on to next itself.
class eXformOp {
 public:
  virtual ~eXformOp() = default;
  virtual void apply(eMatrix4& boneMatrix) = 0;
  eXformOp* next = nullptr;
};

// Normalised linear blend from a towards b along the shorter arc.
eQuat quatNlerp(const eQuat& a, const eQuat& b, float t);

// Adds a rotation, eased towards a target, to what the wrapped controller answers.
class eExtraRotMultiCtrl : public eSRPCtrl {
  E_DECLARE_CLASS(eExtraRotMultiCtrl)
 public:
  static constexpr float DEFAULT_INTERPOLATION = 0.2f;
  // Fixed-step easing: the step length, the share of the factor per step and the cap on time not consumed.
  static constexpr float FIXED_STEP = 0.1f;
  static constexpr float FIXED_STEP_SHARE = 0.17f;
  static constexpr float MAX_STEP_TIME = 4.0f;

  eExtraRotMultiCtrl() = default;
  explicit eExtraRotMultiCtrl(eSRPCtrl* wrapped) : wrappedCtrl(wrapped) {}
  explicit eExtraRotMultiCtrl(const eSRP& fixed) : fixedSRP(fixed) {}

  void serialize(Archive&) override {}
  eObject* clone(Cloner&) override { return nullptr; }
  bool isAnimated() const override { return true; }

  eSRP evaluateAnim(const eAnimate& anim) const override;
  // The wrapped controller's value; the fixed SRP without one.
  eSRP evaluate(float t) const override;
  eSRP evaluateDeltaAnim(const eAnimate& anim) const override;

  void setExtraRotation(float x, float y, float z, float w) { extraRotation = {x, y, z, w}; }
  void multiplyExtraRotation(const eQuat& q) { extraRotation = extraRotation * q; }
  void preMultiplyExtraRotation(const eQuat& q) { extraRotation = q * extraRotation; }

  eRefPtr<eSRPCtrl> wrappedCtrl;
  eSRP fixedSRP = eSRP::identity();
  eQuat extraRotation = eQuat::identity();
  // Moves towards extraRotation as the controller is evaluated.
  mutable eQuat currentRotation = eQuat::identity();
  bool postMultiply = false;
  float interpolationFactor = DEFAULT_INTERPOLATION;
  bool applyInWorld = false;
  eTransform* worldTransform = nullptr;
  bool fixedStep = false;
  mutable float stepTime = 0;
  bool composeInWorld = false;
};

// Scales the wrapped controller's position, or adds an offset given in world axes.
class eExtraPosMultiCtrl : public eSRPCtrl {
  E_DECLARE_CLASS(eExtraPosMultiCtrl)
 public:
  eExtraPosMultiCtrl() = default;
  explicit eExtraPosMultiCtrl(eSRPCtrl* wrapped) : wrappedCtrl(wrapped) {}

  void serialize(Archive&) override {}
  eObject* clone(Cloner&) override { return nullptr; }
  bool isAnimated() const override { return true; }

  eSRP evaluateAnim(const eAnimate& anim) const override;
  // The wrapped controller's value; the fixed SRP without one.
  eSRP evaluate(float t) const override;
  eSRP evaluateDeltaAnim(const eAnimate& anim) const override;

  eRefPtr<eSRPCtrl> wrappedCtrl;
  // Stands for the wrapped controller when there is none: the bone's local SRP when installed.
  eSRP fixedSRP = eSRP::identity();
  bool scaleMode = true;
  ePoint3 positionScale = {1, 1, 1};
  ePoint3 worldOffset = {0, 0, 0};
  eTransform* worldTransform = nullptr;
  float scaleFactor = 1;
};

// The wrapped rotation followed by a fixed extra rotation.
class eExtraRotCtrl : public eRotationCtrl {
  E_DECLARE_CLASS(eExtraRotCtrl)
 public:
  void serialize(Archive&) override {}
  eObject* clone(Cloner&) override { return nullptr; }
  bool isAnimated() const override { return true; }
  // The extra rotation alone without a wrapped controller.
  eQuat evaluate(float t) const override;

  eQuat extraRotation = eQuat::identity();
  eRefPtr<eRotationCtrl> wrappedCtrl;
};

// Makes the transform's controller an eExtraPosMultiCtrl (reusing one already there) bound to the transform's
// parent transform; nothing for no transform.
void installExtraPosCtrl(eTransform* transform, eExtraPosMultiCtrl*& ctrl);

// Turns a bone towards a target rotation: through an extra controller on a transform bone, or as an xform
// operation on the actor's model.
class eLookAtCtrl : public Gadget, public eXformOp {
  E_DECLARE_CLASS(eLookAtCtrl)
 public:
  static constexpr const char* DEFAULT_BONE = "Dummy01";

  eLookAtCtrl() = default;
  ~eLookAtCtrl() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void enterState(State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;
  void apply(eMatrix4& boneMatrix) override;

  void setTargetRotation(const eQuat& q);
  // Angle in 16-bit units about the axis that "pitchAxis" chooses.
  void setPitch(int32_t angle);
  void setInterpolationFactor(float f);

  eExtraRotMultiCtrl* extraCtrl() const { return m_extraCtrl.get(); }
  eTransform* bone() const { return m_bone; }
  const eString& boneName() const { return m_boneName; }
  const eQuat& targetRotation() const { return m_targetRotation; }
  const eQuat& currentRotation() const { return m_currentRotation; }
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool on) { m_enabled = on; }

  static int classHandler(eObject* object, eMsg* msg);

 protected:
  ePoint3 pitchAxisVector() const;
  void releaseBone();

  eTransform* m_bone = nullptr;
  eString m_boneName;
  eRefPtr<eExtraRotMultiCtrl> m_extraCtrl;
  int32_t m_pitchAxis = 1;
  bool m_pitchPostRotated = false;
  bool m_enabled = false;
  bool m_applyInWorld = false;
  float m_interpolationFactor = eExtraRotMultiCtrl::DEFAULT_INTERPOLATION;
  bool m_quib3 = false;
  eQuat m_targetRotation = eQuat::identity();
  eQuat m_currentRotation = eQuat::identity();
  float m_opInterpolationFactor = 1;
  // The model cache whose lists hold this operation, and its actor.
  eRefPtr<eModelCache> m_opCache;
  Actor* m_opActor = nullptr;
};

// Spins a transform bone to an angle over "maxTime".
class eSetRotation : public eLookAtCtrl {
  E_DECLARE_CLASS(eSetRotation)
 public:
  static constexpr float DEFAULT_MAX_TIME = 10;
  // Elapsed time that marks the turn finished.
  static constexpr float FINISHED = 999;
  // A request within this many degrees of the current one turns once round.
  static constexpr float SAME_ANGLE = 0.1f;
  static constexpr float DEGREES_TO_ANGLE16 = 182.04445f;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  void setRotation(float degrees);
  float currentAngle() const { return m_currentAngle; }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  void applyAngle();

  float m_fromAngle = 0;
  float m_toAngle = 0;
  float m_currentAngle = 0;
  float m_elapsed = FINISHED;
  float m_maxTime = DEFAULT_MAX_TIME;
};

// Keeps a neck bone at least a height above the ground.
class eGiraffeNeck : public Gadget, public eXformOp {
  E_DECLARE_CLASS(eGiraffeNeck)
 public:
  eGiraffeNeck() = default;
  ~eGiraffeNeck() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override { m_liftOn = false; }
  void apply(eMatrix4& boneMatrix) override;

  void setMinHeight(float height, bool on);

  eExtraPosMultiCtrl* extraCtrl() const { return m_extraCtrl.get(); }
  eTransform* neckBone() const { return m_neckBone; }
  bool isLiftOn() const { return m_liftOn; }
  float minHeight() const { return m_minHeight; }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  eRefPtr<eExtraPosMultiCtrl> m_extraCtrl;
  eTransform* m_neckBone = nullptr;
  eString m_neckName;
  bool m_liftOn = false;
  float m_minHeight = 0;
  eRefPtr<eModelCache> m_opCache;
  Actor* m_opActor = nullptr;
};
