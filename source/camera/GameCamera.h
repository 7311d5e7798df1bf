#pragma once
// eGameCamera: the camera through which a player sees the game, "$observer": it blends between the views of its
// current controller (the hero's follow camera) and of named cameras, takes the camera zones' hints, and owns
// the shake, the player's camera-stick input and the free camera of the debug view.
#include <cstdint>

#include "camera/Camera.h"
#include "core/lang/Array.h"

class Actor;
class eCameraCtrl;
class eCameraCtrl2;
class eCameraViewTarget;
class Gadget;

// What the cameras ask of a network game; the network layer fills it, and without it the game is local.
struct eCameraNetworkHooks {
  bool (*isNetworkGame)() = nullptr;
  bool (*isNetworkServer)() = nullptr;
  int (*localNetworkPlayer)() = nullptr;
  // The hero this machine's player steers, none before the player has chosen one.
  Actor* (*localHero)() = nullptr;
  // A direct call replicated from the server to the gadget's replicas.
  void (*sendReplicatedCall)(Gadget* gadget, int index, eRefCounter* parameter) = nullptr;
};
inline eCameraNetworkHooks theCameraNetworkHooks;

class eGameCamera : public eCamera {
  E_DECLARE_CLASS(eGameCamera)
 public:
  static constexpr int MAX_VIEWS = 8;
  static constexpr float CONTROLLER_BLEND_TIME = 45;
  static constexpr float DEFAULT_SLAVE_BLEND_TIME = 45;
  static constexpr int MAX_SUB_STEPS = 3;
  static constexpr float SUB_STEPS_PER_SECOND = 150;
  static constexpr float TICKS_PER_SECOND = 30;
  static constexpr float DEFAULT_NEAR_PLANE = 16;
  static constexpr float DEFAULT_FAR_PLANE = 110000;
  static constexpr int SHAKE_SLOTS = 3;
  static constexpr float SHAKE_LENGTH = 20;
  static constexpr float SPRING_KICK = 5;
  static constexpr float SPRING_REST = 0.0001f;
  static constexpr float STICK_DEAD_ZONE = 0.4f;
  static constexpr int LOOK_BUTTON = 13;
  static constexpr int DEBUG_KEY = 42;
  static constexpr const char* SHAKE_RESOURCE = "shaking_camera_offset.ar";
  static constexpr const char* SHAKE_DUMMY = "+Dummy01";
  enum SearchMode : int { SEARCH_NONE = 0, SEARCH_BIDIR = 1, SEARCH_FWD = 2, SEARCH_BKW = 3 };

  struct CameraView {
    ePoint3 lookPoint{0, 0, 0};
    ePoint3 eyePoint{0, 0, 0};
    float weight = -1;
    float startTime = 0;
    float duration = 0;
    eCameraCtrl2* controller = nullptr;   // a controller view's; not owned
    eCameraCtrl* cameraCtrl = nullptr;    // a named camera's controller; not owned
    eCameraViewTarget* target = nullptr;  // not owned
    eCamera* camera = nullptr;            // not owned
    float roll = 0;
    float verticalFov = 0;
    bool sameController(const CameraView& o) const { return controller == o.controller && cameraCtrl == o.cameraCtrl; }
  };
  // Held, so that a zone that ends while its hint is active leaves nothing dangling.
  struct Hint {
    eRefPtr<eRefCounter> packet;
    eRefPtr<eNode> sender;
  };

  // The game camera named "Observer".
  eGameCamera();
  explicit eGameCamera(const eString& name);
  ~eGameCamera() override;
  eObject* clone(Cloner&) override { return nullptr; }
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void serialize(Archive& ar) override;
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void begin() override;
  void restart(eAnimate* anim) override;
  void setCameraCtrl(eCameraCtrl*) override {}
  void releaseCameraCtrl() override {}
  // Non-null unless the camera debug view is on, so that the mouse leaves the camera alone.
  eCameraCtrl* getCameraCtrl() const override;
  void updateCameraCtrl(float dt, float time) override;
  void reset() override;

  void setController(eCameraCtrl2* controller, bool switchNow, bool force);
  void setPlayer(int player);
  // The actor whose controller the camera follows (the pending one first); none without a controller.
  Actor* controllerOwner() const;
  void blendToCamera(eCamera* camera, int searchMode);
  void cutToCamera(eCamera* camera, int searchMode);
  void cutBackOnQuickLoad();
  void enterHint(eRefCounter* packet, eNode* sender);
  void leaveHint(eNode* sender);
  void disableHintZone();
  void startShake(float amplitude);
  void startSpringKick(const ePoint3& direction);
  void setLookAtTarget();
  // Deflectors register once and unregister at their end; second targets are dropped when they end.
  void addDeflector(Gadget* deflector);
  void removeDeflector(Gadget* deflector);
  void set2ndTarget(eRefCounter* target);
  void removeSecondTarget(eRefCounter* target);
  // A view's targets, hints and controllers are dropped when they end.
  void forgetController(eCameraCtrl2* controller);
  void forgetTarget(eCameraViewTarget* target);
  void forgetHintSender(eNode* sender);

  // Camera debug sections around everything that reads or writes the camera's placement.
  void beginCameraDebug();
  void endCameraDebug();
  static bool isCameraDebugOn();
  static void setCameraDebug(bool on);
  static int debugDepth();

  int viewCount() const { return m_viewCount; }
  const CameraView& view(int i) const { return m_views[(m_firstView + i) % MAX_VIEWS]; }
  const CameraView* topView() const { return m_viewCount ? &view(m_viewCount - 1) : nullptr; }
  float clock() const { return m_clock; }
  eCameraCtrl2* currentController() const { return m_currentCtrl; }
  eCameraCtrl2* pendingController() const { return m_pendingCtrl; }
  eCameraViewTarget* currentTarget() const { return m_currentTarget; }
  const eArray<eRefPtr<eRefCounter>>& secondTargets() const { return m_secondTargets; }
  const eArray<Gadget*>& deflectors() const { return m_deflectors; }
  int hintCount() const { return m_hints.count(); }
  const Hint& hint(int i) const { return m_hints[i]; }
  bool justReset() const { return m_justReset; }
  int padIndex() const { return m_padIndex; }
  bool isRemote() const { return m_isRemote; }
  float shakeTimer(int i) const { return m_shakeTimers[i]; }
  float springOffset() const { return m_springOffset; }
  float yawInput() const { return m_yawInput; }
  float pitchInput() const { return m_pitchInput; }
  float secondInput() const { return m_secondInput; }
  bool lookButtonHeld() const { return m_lookButtonHeld; }
  float nearSetting() const { return s_nearSetting; }
  static void setFarOverride(float far) { s_farOverride = far; }
  // The per-frame parts, for the frame and the tests: the camera stick sampled from the pad, the shake applied.
  void sampleCameraStick(float dt, float leftX, float leftY, float rightX, float rightY, bool lookButton);
  void applyShake(float dt);
  void blendUpdate(float s, float f);
  // Looks along the direction with the roll about the view axis.
  void orientAlong(const ePoint3& direction, float roll);
  void pushView(eCameraCtrl2* controller, eCameraCtrl* cameraCtrl, eCameraViewTarget* target, eCamera* camera,
                float startTime, float duration);

  static int liveCount() { return s_liveGameCameras; }

 private:
  void loadShakeResource();
  void resetShake();
  void clearCameraStick();
  void applyPendingController();
  void applyActiveHint();
  void prepareCamera(eCamera* camera, int searchMode);
  // A camera on a path needs the game's target to follow.
  bool canShowCamera(eCamera* camera);
  void evaluateView(CameraView& v, float s, bool* finished);
  void orient(const ePoint3& look, const ePoint3& eye, float roll, bool withTarget);
  CameraView& viewAt(int i) { return m_views[(m_firstView + i) % MAX_VIEWS]; }
  bool anyViewHasTarget(eCameraViewTarget* target) const;
  void dropBottomViews(int newBottom);
  void readClipSettings();

  CameraView m_views[MAX_VIEWS];
  uint8_t m_firstView = 0;
  int32_t m_viewCount = 0;
  float m_clock = 0;
  eCameraCtrl2* m_currentCtrl = nullptr;
  eCameraCtrl2* m_pendingCtrl = nullptr;
  bool m_switchNow = false;
  eCameraViewTarget* m_currentTarget = nullptr;
  eArray<eRefPtr<eRefCounter>> m_secondTargets;
  eArray<Gadget*> m_deflectors;
  eArray<Hint> m_hints;
  bool m_justReset = false;
  int32_t m_padIndex = 1;
  bool m_isRemote = false;

  eRefPtr<ePoint3Ctrl> m_shakeOffsetCtrl;
  float m_shakeLength = SHAKE_LENGTH;
  float m_shakeTimers[SHAKE_SLOTS] = {};
  float m_shakeAmplitudes[SHAKE_SLOTS] = {};
  ePoint3 m_springDirection{0, 0, 0};
  float m_springVelocity = 0;
  float m_springOffset = 0;
  float m_yawVelocity = 0;
  float m_yawInput = 0;
  float m_pitchSamples[4] = {};
  float m_secondSamples[4] = {};
  float m_pitchInput = 0;
  float m_secondInput = 0;
  bool m_lookButtonHeld = false;

  static inline float s_nearSetting = DEFAULT_NEAR_PLANE;
  static inline float s_farSetting = DEFAULT_FAR_PLANE;
  static inline float s_farOverride = 0;
  static inline int s_liveGameCameras = 0;
};
