#pragma once
// eFollowCameraCtrl: the third-person camera that follows the hero. A camera target that is also the game
// camera's controller: it keeps a current distance R and height H from the target point, drifts them toward
// the optimal ones of the defaults, the camera zone or the script, turns with the stick, behind rotations,
// zones, second targets and free-side searches, handles the target walking into the camera, deflectors and
// collisions, and slides into the hero's head for the subjective view.
#include <optional>

#include "camera/CameraIsectAction.h"
#include "camera/CameraTarget.h"
#include "engine/physics/approachSmoothing.h"

class eBinoculars;
class eCameraZonePacket;
class eGameCamera;
class eNode;
class eStrafeTarget;
class eTransform;

class eFollowCameraCtrl : public eCameraTarget, public eCameraCtrl2 {
  E_DECLARE_CLASS(eFollowCameraCtrl)
 public:
  // Floats that can be unset hold this while unset.
  static constexpr float MAGIC = -19770210;
  static constexpr float ZONE_BLEND_TIME = 30;
  static constexpr float MIN_CUT_DISTANCE = 28;
  static constexpr float TARGET_PITCH_DISTANCE_CAP = 400;
  static constexpr float BLEND_IN_MAX_DISTANCE = 1024;
  static constexpr float SPH_BOUND_FULL_DISTANCE = 150;
  static constexpr float NEAR_CAMERA_DISTANCE = 60;
  static constexpr float NEAR_CAMERA_MAX_LIFT = 42.426407f;
  static constexpr float STUCK_DISTANCE_FRACTION = 0.40677965f;
  static constexpr int STUCK_UPDATES = 5;
  static constexpr float BLEND_IN_SAFE_DISTANCE = 1;
  static constexpr uint32_t THROW_TRACE_GROUPS = 56;
  static constexpr const char* NO_COLLIDE_ZONE = "CH-no_collide";
  static constexpr int DEBUG_TEXT_KEY = 41;
  static constexpr int DEBUG_GRAPH_PAGE = 3;

  eFollowCameraCtrl();
  ~eFollowCameraCtrl() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;

  // eCameraTarget overrides.
  float getSphBoundRadius() override;
  float getSphBoundOffset() override;
  bool canFilter() const override { return m_updatedThisFrame; }
  void computePitchAndFov(eGameCamera* camera, const ePoint3& lookPoint, float roll) override;
  ePoint3 getLookPoint() const override { return eCameraTarget::getLookPoint(); }

  // The controller interface.
  void setHint(eRefCounter* packet, eTransform* node) override;
  bool prepareBlendIn() override;
  void resetView() override;
  void resetTarget() override { eCameraTarget::resetTarget(); }
  void update(float dt) override;
  bool canStickYaw() override;
  bool canStickPitch() override { return m_rsActive && m_rsYDegsPerFrame != 0; }
  bool useAltStickMapping() override { return m_svFactor != 1; }
  bool canShowStickIcon() override { return m_rsCanShowIcon; }
  bool useR2ToFB() override { return m_useR2ToFB; }
  ePoint3 getEyePoint() override { return m_outputEye; }
  ePoint3 getLookPoint() override { return eCameraTarget::getLookPoint(); }
  float getVerticalFov() override;
  float getRoll() override { return 0; }
  void onCutToCamera(eCamera*) override { endSubjectiveView(true); }
  eCameraViewTarget* getTarget() override { return this; }

  // The per-frame placement, the hook on the eye direction before collisions and the collision target.
  virtual void placeCamera(float dt);
  virtual void adjustDirection(ePoint3&) {}
  virtual ePoint3 getResponseTarget(const ePoint3& target);

  void makeCurrent(bool switchNow);
  // In a network game the controller its hero last made current takes the drawn camera from any other hero's
  // once this machine's player has chosen that hero.
  void claimLocalCamera();
  void cut();
  void setOptimalRH(float r, float h);
  void setDefaultRH();
  float optimalR() const;
  float optimalH() const;
  float optimalDistance() const;
  float optimalPitch() const;
  bool collisionsActive() const { return m_useCollision && m_collisionsEnabled && !m_noCollide; }
  void finishZoneBlend();
  void tickZoneBlend(float dt);
  void stepSubjectiveView(bool entering);
  void endSubjectiveView(bool announce);
  // The game camera's box becomes the cube around the actor that holds the eye.
  void fitCameraBox();

  const ePoint3& eye() const { return m_eye; }
  float currentR() const { return m_currentR; }
  float currentH() const { return m_currentH; }
  float zoneWeight() const { return m_zoneWeight; }
  float zoneLength() const { return m_zoneLength; }
  eCameraZonePacket* zone() const { return m_zone.get(); }
  eCameraZonePacket* previousZone() const { return m_previousZone.get(); }
  bool rhBlendActive() const { return m_rhBlend; }
  bool isZLocked() const { return m_zLocked; }
  int stuckCount() const { return m_stuckCount; }
  bool stuckRequest() const { return m_stuckRequest; }
  float autoRotationRemaining() const { return m_autoRemaining; }
  float behindLength() const { return m_behindLength; }
  float svClock() const { return m_svClock; }
  float svFactor() const { return m_svFactor; }
  float currentFov() const { return m_currentFov; }
  float subjectiveFov() const { return m_subjectiveFov; }
  eGameCamera* gameCamera() const { return m_gameCamera; }
  void setGameCamera(eGameCamera* camera) { m_gameCamera = camera; }
  eCameraResponseRecord& responseRecord() { return m_response; }
  void setEye(const ePoint3& eye) { m_eye = m_outputEye = eye; }

  // Script properties.
  bool m_useCollision = true;
  bool m_skipWater = true;
  bool m_isFrozen = false;
  bool m_forceSubjectiveView = false;
  bool m_useTargetPitch = false;
  float m_forceViewYaw = -1;
  float m_svInterpTotal = 30;
  float m_svToggleTime = 15;
  float m_svEaseFrom = 25;
  float m_svEaseTo = 25;
  float m_svPitchLerpBgn = 2;
  float m_svPitchSpeed = 4;
  float m_svYawSpeed = 5;
  float m_initialSubjectiveViewFov = -1;
  Gadget* m_svBinoculars = nullptr;  // not counted: a gadget of the same actor
  float m_svOffsetZ = 0;
  float m_defaultOptimalR = 280;
  float m_defaultOptimalH = 180;
  bool m_keepDirection = false;
  float m_rsXDegsPerFrame = 7;
  float m_rsYDegsPerFrame = 1;
  float m_rsYMinPitch = -15;
  float m_rsYMaxPitch = 60;
  bool m_rsActive = true;
  bool m_rsXActive = true;
  bool m_rsYActive = true;
  bool m_rsCanShowIcon = true;
  float m_cdrOffset = 120;
  bool m_backPropagation = true;
  bool m_allowAutoYR = false;
  bool m_useDummyTargetForResponse = true;
  bool m_disableViewerFilter = false;
  bool m_useR2ToFB = false;
  bool m_allowZLocking = true;
  float m_precipiceZLimit = 800;
  bool m_allowRedundantChanges = false;
  bool m_useFovX = false;
  FloatValue m_fov;
  FloatValue m_secondTargetInfluence;
  FloatValue m_rStep;
  FloatValue m_hStep;
  FloatValue m_yawStep;

 protected:
  ePoint3 placementAtOptimum();
  void zoneDirectionTurn(ePoint3& D, float dt, bool hasSecondTarget, float secondYaw);
  void applyDeflectors(ePoint3& E, const ePoint3& responseTarget);
  eBinoculars* binoculars() const;
  // The colliders around the game camera's box, none without a camera.
  const eColliderList* cameraColliders();
  bool secondTargetInfo(bool exactStepOnly, ePoint3& position, struct SecondTargetHit* hit);
  // The texts and the graph page of the debug keys, after a placement with the target point T.
  void publishDebug(const ePoint3& T) const;

  eGameCamera* m_gameCamera = nullptr;  // not counted: the player's camera outlives the hero's gadgets
  float m_dt = 1;
  eQuat m_baseRotation = eQuat::identity();
  eRefPtr<eCameraZonePacket> m_zone;
  eRefPtr<eNode> m_zoneSender;
  float m_zoneClock = 0;
  float m_zoneLength = 0;
  float m_zoneWeight = 0;
  eRefPtr<eCameraZonePacket> m_previousZone;
  eRefPtr<eNode> m_previousSender;
  bool m_frozenByMessage = false;
  ePoint3 m_eye{0, 0, 0};
  float m_distanceMemory = 0;
  float m_pitch = 0;
  // Subjective view.
  bool m_svAllowed = false;
  float m_svClock = 0;
  bool m_heroVisible = true;
  bool m_overlayShown = false;
  float m_svFactor = 1;
  float m_normalFov = 75;
  float m_subjectiveFov = 75;
  float m_freeLookPitch = 0;
  // Behind rotation.
  float m_behindClock = 0;
  float m_behindLength = -1;
  float m_behindSign = 0;
  float m_behindTotal = 0;
  float m_behindApplied = 0;
  ePoint3 m_previousTarget{0, 0, 0};
  float m_currentR = 280;
  float m_currentH = 180;
  float m_overrideR = MAGIC;
  float m_overrideH = MAGIC;
  bool m_rhBlend = false;
  eSphericalSmoothing m_viewerFilter;
  bool m_viewerFilterFast = false;
  bool m_secondTargetActive = false;
  ePoint3 m_outputEye{0, 0, 0};
  float m_autoRemaining = 0;
  float m_autoClock = 9999;
  float m_autoLength = 5;
  bool m_stuckRequest = false;
  int32_t m_stuckCount = 0;
  ePoint3 m_previousResponseTarget{0, 0, 0};
  bool m_zLocked = false;
  ePoint3 m_lockedTarget{0, 0, 0};
  bool m_updatedThisFrame = false;
  // Its hero last made this controller current (a network game hands the drawn camera to it).
  bool m_wantsCurrent = false;
  float m_nearClock = 0;
  ePoint3 m_previousActorPosition{0, 0, 0};
  bool m_forceBehind = false;
  eCameraResponseRecord m_response;
  eStrafeTarget* m_strafeTarget = nullptr;  // not counted: a gadget of the same actor
  float m_yawOverride = MAGIC;
  float m_yawOffset = 0;
  float m_currentFov = 75;
  eRefPtr<eNode> m_throwNode;
  bool m_collisionsEnabled = true;
  bool m_noCollide = false;
  bool m_disableZBlendOnce = false;
  std::optional<eColliderList> m_colliders;
};
