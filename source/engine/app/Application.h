#pragma once
// eApplication: the engine's application. It owns the current scene, the draw context and the free
// observer, offers the options to itself and to every class, and turns each display callback into one
// frame of clear, draw, input, fixed simulation sub-steps and buffer swap.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/input/FrameState.h"

class Actor;
class eDrawContext;
class eNode;
class eObserver;
class eScene;
class eTransform;

// Called after the views of a frame are drawn.
class ePostDrawCallback {
 public:
  virtual ~ePostDrawCallback() = default;
  virtual void postDraw(eDrawContext& ctx) = 0;
};

// The multiplayer game's drawing of the local players' views; false when it has no player, and the application
// draws its own observer.
inline bool (*drawViewsHook)(eDrawContext& ctx, eScene* scene) = nullptr;
// The multiplayer game's player views and the observer of each (null when it has none); the mouse moves them.
inline int (*playerViewCountHook)() = nullptr;
inline eObserver* (*playerViewObserverHook)(int view) = nullptr;

// The network session's part of the frame; the network manager fills it in before main.
struct eNetFrameHooks {
  bool (*parseOption)(const char* text) = nullptr;
  bool (*beginSession)() = nullptr;
  void (*endSession)() = nullptr;
  void (*preUpdate)(float seconds) = nullptr;
  void (*postUpdate)(float seconds) = nullptr;
  void (*collectActors)() = nullptr;
  bool (*isDrawingEnabled)() = nullptr;
  // A dedicated server of a running session draws nothing.
  bool (*skipsDrawing)() = nullptr;
  // A client session has joined its server (a replayed demo is such a session).
  bool (*isClientJoined)() = nullptr;
  // A running session keeps its frames going without the window's focus: its peers wait for its packets.
  bool (*isSessionOn)() = nullptr;
  // A client session whose local player slot is not yet assigned steps neither physics nor the scene.
  bool (*isLocalSlotUnassigned)() = nullptr;
};
inline eNetFrameHooks netFrameHooks;

class eApplication : public eObject, public eGadgetHost {
 public:
  static constexpr int SPECIAL_KEY_BASE = 4096;
  static constexpr float MIN_FRAME_TIME = 0.0001f;
  static constexpr float MAX_FRAME_TIME = 1.0f / 15.0f;
  static constexpr float CAPTURE_FRAME_TIME = 1.0f / 30.0f;
  static constexpr float FIRST_STEP_TIME = 1.0f / 60.0f;
  static constexpr float SUB_STEPS_PER_SECOND = 14.9f;
  static constexpr float TICKS_PER_SECOND = 30;
  // A fixed-frame-time run shoots every frame until this many frames' worth of time has passed.
  static constexpr float FIXED_TIME_SCREENSHOT_FRAMES = 50;
  // An extreme "-animspeed=" would ask for billions of sub-steps; beyond this a frame runs this many.
  static constexpr int MAX_SUB_STEPS = 64;
  static constexpr int FREEZE_USER = 1;
  static constexpr int FREEZE_GAME = 4;
  static constexpr float OBSERVER_FOV = 75;
  static constexpr float OBSERVER_NEAR = 16;
  static constexpr float OBSERVER_FAR = 220000;
  static constexpr float OBSERVER_PITCH = 30;
  static constexpr int SCENE_VERSION_MIN = 139;
  static constexpr int SCENE_VERSION = 149;
  static constexpr int PASSIVE_MOUSE_UNSET = -1000;
  static constexpr int INITIAL_MIN_FRAME_RATE = 1000;
  static constexpr int32_t LOW_BYTE_MASK = 0xFF;
  bool noProxies() const { return m_noProxies; }

  eApplication();
  ~eApplication() override;
  eApplication(const eApplication&) = delete;
  eApplication& operator=(const eApplication&) = delete;

  virtual void createObserver();
  virtual void onKey(int key);
  virtual void onPassiveMotion(int x, int y);
  virtual void onMouseWheel(int steps);
  virtual void onMouseMotion(int x, int y);
  virtual void onMouseDown(int button, int x, int y);
  virtual void onMouseUp(int button, int x, int y);
  virtual void tick(float dt);
  virtual void afterTick() {}
  // Marks every voice for this frame's refresh.
  virtual void beginFrame();
  virtual void updateFrame(float dt);
  virtual void endFrame();
  virtual void initInput();
  // Materials free their own GL objects; input shuts down with its devices.
  virtual void shutdown();
  // Prepares the current scene for drawing: per-vertex colours, textures, display lists.
  virtual void runStartScene();
  virtual void step(float dt, float time);
  virtual void draw();
  virtual void loadObserver();
  virtual void saveObserver();
  virtual eObserver* getObserver() const { return m_observer.get(); }
  virtual bool parseOption(const char* text);
  virtual void init(int argc, char** argv);
  virtual bool start();
  virtual void requestRestart() { launch(); }
  virtual void launch();
  virtual eString getInfoText() { return eString(); }
  virtual void loadSceneFile(const char* path);
  virtual void onBeforeSceneLoad() {}
  // The level's start point listed under this name, and the checkpoint a restart returns to; a game application
  // has them, the engine's has none.
  virtual eNode* listedStartPoint(const char*) const { return nullptr; }
  virtual Actor* activeCheckpoint() const { return nullptr; }

  void toggleFreeze() { m_freezeFlags ^= FREEZE_USER; }
  void setFreezeMask(int flags) { m_freezeFlags = flags; }
  void addFreezeFlags(int flags) { m_freezeFlags |= flags; }
  void removeFreezeFlags(int flags) { m_freezeFlags &= ~flags; }
  void setFreezeFlag(int flag, bool on) { on ? addFreezeFlags(flag) : removeFreezeFlags(flag); }
  void setGameFreeze(bool on) { setFreezeFlag(FREEZE_GAME, on); }
  void singleStep() { ++m_pendingSingleSteps; }
  void setTimeScale(float factor) override { m_timeScale = factor; }
  void setSimulationStopped(int frames) override { m_stoppedFrames = frames; }
  eTransform* getObserverNode() const override;
  eWString convertLanguageTag(const char* tag) const override;
  // Replaces the scene by the archive, then loads its proxies of the categories (none with "-noproxy").
  int loadScene(const char* path, uint32_t categories = 0xFFFFFFFFu, int32_t heroFlag = 0);
  void saveScene(const char* name);
  void clearScene();
  void addPostDrawCallback(ePostDrawCallback* callback);
  void removePostDrawCallback(ePostDrawCallback* callback);
  bool hasPostDrawCallback(ePostDrawCallback* callback) const { return m_postDrawCallbacks.indexOf(callback) >= 0; }

  // The network wait screen: while a client waits for its server, and for up to WAIT_SCREEN_END seconds, it takes
  // the frame (the text after WAIT_SCREEN_DELAY seconds); answers whether it did.
  bool drawWaitScreen();
  static constexpr float WAIT_SCREEN_DELAY = 2;
  static constexpr float WAIT_SCREEN_END = 7;
  static constexpr float WAIT_DOT_SECONDS = 0.5f;
  static constexpr int MAX_WAIT_DOTS = 3;
  static constexpr float WAIT_TEXT_MEASURE_SCALE = 0.6f;
  static constexpr float WAIT_TEXT_RAISE = 10;

  // The frame statistics of the debug overlays.
  void collectFrameStatistics(float dt);
  void drawFrameStatistics(eDrawContext& ctx);
  void drawStatisticsOverlays();
  float averageFrameRate() const { return m_averageFrameRate; }
  int statisticsSampleCount() const { return m_sampleCounter; }
  // The newest sample of a curve (0 yellow ... 6 cyan) and its label.
  static float lastStatisticsSample(int curve);
  static const char* statisticsLabel(int curve);

  eScene* getScene() const { return m_scene.get(); }
  eDrawContext* getDrawContext() const { return m_drawContext.get(); }
  float animationSpeed() const { return m_animSpeed; }
  float simulatedTime() const { return m_simulatedTime; }
  float subStepLength() const { return m_subStepLength; }
  int lastSubStepCount() const { return m_lastSubStepCount; }
  float fixedFrameTime() const { return m_fixedFrameTime; }
  bool isCapturing() const { return m_capturing; }
  // The picture of this frame is saved at its end.
  void requestScreenshot() { m_screenshotRequest = true; }
  int freezeFlags() const { return m_freezeFlags; }
  int postDrawCallbackCount() const { return m_postDrawCallbacks.count(); }

  // The number of equal sub-steps that simulate g seconds, capped at MAX_SUB_STEPS.
  static int subStepCount(float g);

 protected:
  eRefPtr<eObserver> m_observer;
  eRefPtr<eDrawContext> m_drawContext;
  eRefPtr<eScene> m_scene;
  // Whether this frame's draw drew the scene's views (not the wait screen).
  bool m_sceneViewsDrawn = false;

 private:
  void offerToClasses(char* option);

  float m_animSpeed = 1;
  bool m_showBuildLine = false;
  bool m_noProxies = false;
  eArray<ePostDrawCallback*> m_postDrawCallbacks;  // not owned
  float m_minFrameRate = INITIAL_MIN_FRAME_RATE;
  float m_maxFrameRate = 0;
  float m_simulatedTime = 0;
  // The time of the scene's last update, in ticks.
  float m_sceneTicks = 0;
  float m_subStepLength = 0;
  int m_lastSubStepCount = 0;
  uint32_t m_mouseButtons = 0;
  int m_dragX = 0;
  int m_dragY = 0;
  int m_passiveX = PASSIVE_MOUSE_UNSET;
  int m_passiveY = PASSIVE_MOUSE_UNSET;
  int m_pendingSingleSteps = 0;
  int m_freezeFlags = 0;
  float m_timeScale = 1;
  int m_stoppedFrames = 0;
  bool m_screenshotRequest = false;
  float m_fixedFrameTime = 0;
  bool m_capturing = false;
  float m_averageFrameRate = 0;
  int m_framesThisSecond = 0;
  float m_lastAverageTime = 0;
  float m_accumulatedTime = 0;
  int m_sampleCounter = 0;
  int m_secondsCounter = 0;
  float m_waitDotTimer = 0;
  int m_waitDots = 0;
};

extern eApplication* theApplication;
extern int liveApplicationCount;
// Microseconds at the start of every tick.
extern int64_t frameStartTime;
// Seconds spent in the last frame's sub-steps and in its draw.
extern float subStepSeconds;
extern float drawSeconds;
// Seconds the wait screen has taken the frame.
inline float waitScreenTimer = 0;
// Whether a network client session waits for its server; the network layer installs it.
inline bool (*clientWaitingForServer)() = nullptr;
// The level's tracker, the second hero that follows the first; null when it has none.
inline eTransform* trackerNode = nullptr;

// The observer presets of the debug keys.
void resetObserver(eObserver* observer);
void setPerspectiveObserver(eObserver* observer);
void setOrthoObserver(eObserver* observer);
// The level of geometry strips and of the navigation tree that their debug drawing shows ('Q' and 'w').
inline int32_t debugDepthSelector = 0;

// The game's application; until the title's own exists, the engine's with the demo level.
eApplication* createGameApplication();

// The virtual screen of "-aspect=": its aspect and its width in units (448 high).
struct eVirtualAspect {
  float aspect;
  float width;
};
// Reads "w:h" with w > 0 and h > 0; fatal "%s: wrong format, '-aspect=w:h' expected." otherwise.
eVirtualAspect parseAspectOption(const char* option);
