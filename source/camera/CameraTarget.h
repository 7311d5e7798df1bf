/*
 * Declares a gadget that belongs to an actor and also serves the camera as its view target. Floor,
 * ceiling, offset and shift results stay in members between frames, so a later step or a subclass
 * can read them without tracing again. Virtual methods mark the points where a subclass changes
 * the behaviour; eFollowCameraCtrl, for one, replaces the bounding-sphere accessors and extends
 * begin, restart and computePitchAndFov. It also reads the protected floor, ceiling and actor
 * positions directly, so a change in their meaning reaches its collision code.
 */
#pragma once
// eCameraTarget: what the game camera looks at on an actor. It follows the actor horizontally, keeps the
// target at floor height while the actor is in the air, lets it fall with its own gravity when the actor
// drops far, absorbs height steps into an eased offset, keeps the actor's bounding sphere in the field of view
// and smooths the camera placement with a moving average.
#include <cstdint>

#include "camera/CameraCtrl2.h"
#include "core/math/Maths.h"
#include "engine/physics/TraceVariants.h"
#include "engine/script/runtime/FloatValue.h"
#include "engine/script/runtime/Gadget.h"

class eALBox;
class eGameCamera;

// The camera's floor and ceiling trace.
class eCameraVerticalTrace : public eVerticalTrace {};

class eCameraTarget : public Gadget, public eCameraViewTarget {
  E_DECLARE_CLASS(eCameraTarget)
 public:
  // Sizes m_samples, so an index into the history must stay within 0 to 7.
  static constexpr int MAX_FILTER_SAMPLES = 8;
  // Negative, so a plain test for a floor code below zero means there is no floor; the follow
  // camera tests it that way.
  static constexpr int32_t NO_FLOOR = -1;
  static constexpr int32_t HURT_LAVA = 0x2000000d;
  static constexpr int32_t WATER_FLAG = 0x10000000;
  static constexpr float TRACE_BELOW = 5000;
  static constexpr float TRACE_ABOVE = 600;
  static constexpr float TRACE_SPLIT = 50;
  static constexpr float NEAR_FLOOR_BELOW = 50;
  static constexpr float NEAR_FLOOR_ABOVE = 5;
  static constexpr float HEIGHT_CAP = 400;
  // The z of a unit normal is the cosine of the slope, so this value belongs to a floor tilted 70
  // degrees from level.
  static constexpr float WALKABLE_NZ = 0.34202015f;  // sin 20 degrees
  // By the same rule this is a slope of about 40 degrees.
  static constexpr float SLOPE_NZ = 0.766f;
  enum ReplicatedCall : int { RPL_SHIFT = 1, RPL_PIN = 2, RPL_RELEASE = 3 };

  struct FilterSample {
    ePoint3 lookPoint{0, 0, 0};
    float pitch = 0;
    float distance2D = 0;
    ePoint3 cameraPosition{0, 0, 0};
  };

  eCameraTarget();
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void restart() override;
  int replicatedCall(int index, eRefCounter* parameter) override;

  virtual void resetTarget();
  virtual ePoint3 getTargetPoint();
  virtual eQuat getActorRotation() const;
  virtual eString debugText() const;
  void updateActorTransform() override;
  void updateTracePoint(float dt, float t) override;
  void storePreviousPosition() override;
  virtual bool isTracePointEnabled() const { return m_tracePointEnabled; }
  virtual float getSphBoundRadius() { return m_sphBoundRadius; }
  virtual float getSphBoundOffset() { return m_sphBoundOffset; }
  void computePitchAndFov(eGameCamera* camera, const ePoint3& lookPoint, float roll) override;
  ePoint3 getLookPoint() const override;
  virtual void addOffset(const ePoint3& from, const ePoint3& to);
  // The base class answers no; a subclass has to override this to answer yes.
  virtual bool canFilter() const { return false; }
  bool wantsSubsteps() const override { return true; }
  virtual void chooseTracePoint();
  virtual bool traceFloorAndCeiling();
  virtual float adjustTraceDelta(float d) { return d; }
  virtual int getNumFilterSamples() const { return m_numFilterSamples; }

  float slaveCameraBlendTime() const override { return m_slaveCameraBlendTime; }
  bool canBlendOnChange() const override { return m_canBlendOnChange; }
  // Only the count is cleared. The old samples stay in the array, so a reader must go by
  // m_samplesFilled and not by the contents.
  void resetFilterHistory() override { m_samplesFilled = 0; }
  eObject* targetObject() override { return this; }

  void resetFloor();
  // Pins the floor point's height (movement code on ledges) and releases it.
  void replicateHeightOffset(const ePoint3& p);
  void replicateOffsetReset();
  void startOffsetBlend(float step);

  // The actor's world position, or the origin before begin.
  ePoint3 actorPosition() const;
  const ePoint3& targetPoint() const { return m_targetPoint; }
  const ePoint3& floorPoint() const { return m_floorPoint; }
  const ePoint3& floorNormal() const { return m_floorNormal; }
  int32_t floorCode() const { return m_floorCode; }
  bool isGround() const { return m_isGround; }
  bool isPivotFixed() const { return m_fixedPivot; }
  float offsetValue() const { return m_offsetValue; }
  float offsetDuration() const { return m_offsetDuration; }
  const ePoint3& currentActorPosition() const { return m_currentActorPos; }
  const ePoint3& ceilingPoint() const { return m_ceilingPoint; }
  bool ceilingValid() const { return m_ceilingValid; }
  int samplesFilled() const { return m_samplesFilled; }
  // The index is not checked, and entries at or past samplesFilled() hold defaults or leftovers.
  const FilterSample& sample(int i) const { return m_samples[i]; }
  float lookAtH() const { return m_lookAtH; }
  float pendingShift() const { return m_pendingShift; }

  // Script properties.
  bool m_useTracePoint = true;
  bool m_keepTracePointMode = false;
  bool m_rotateLookAtH = false;
  // Height above the target point that the camera looks at. The follow camera measures its pitch
  // and distance from this height, not from the floor.
  float m_lookAtH = 120;
  float m_sphBoundRadius = 80;
  float m_sphBoundOffset = 70;
  float m_slopeEpsilon = 1;
  float m_maxZVelocity = 3;
  float m_offsetInterpMult = 1;
  float m_offsetEaseFrom = 10;
  float m_offsetEaseTo = 40;
  float m_gravityAccel = 2;
  float m_gravityZDist = 20;
  FloatValue m_offsetH;
  FloatValue m_offsetZ;
  int32_t m_numFilterSamples = MAX_FILTER_SAMPLES;
  float m_slaveCameraBlendTime = 45;
  bool m_canBlendOnChange = false;

 protected:
  void enableTracePoint();
  void disableTracePoint();
  void findCollisionBox();
  void sendReplicated(int index, float value, bool withValue);

  bool m_tracePointEnabled = true;
  int32_t m_floorCode = NO_FLOOR;
  bool m_isGround = false;
  ePoint3 m_floorPoint{0, 0, 0};
  // While set, the follow camera takes the height of its collision start point from m_floorPoint
  // instead of the actor.
  bool m_fixedPivot = false;
  float m_offsetDuration = -1;
  float m_offsetClock = 0;
  float m_offsetStart = 0;
  float m_offsetValue = 0;
  ePoint3 m_targetPoint{0, 0, 0};
  // Starts as straight up, so level ground is assumed until a floor has been found.
  ePoint3 m_floorNormal{0, 0, 1};
  float m_fallClock = 0;
  bool m_sphBoundEnabled = true;
  // m_ceilingPoint has a meaning only while this is true.
  bool m_ceilingValid = false;
  ePoint3 m_ceilingPoint{0, 0, 0};
  ePoint3 m_previousActorPos{0, 0, 0};
  ePoint3 m_currentActorPos{0, 0, 0};
  float m_pendingShift = 0;
  float m_appliedShift = 0;
  ePoint3 m_previousFloorPoint{0, 0, 0};
  ePoint3 m_newFloorPoint{0, 0, 0};
  FilterSample m_samples[MAX_FILTER_SAMPLES];
  int32_t m_samplesFilled = 0;
  // Counted reference that may be empty; the follow camera tests it before moving the box to the
  // actor.
  eRefPtr<eALBox> m_collisionBox;
};
