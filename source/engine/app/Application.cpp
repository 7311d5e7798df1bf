/*
 * Runs the engine's frame loop around one scene, its draw context and a free observer. init reads
 * the options, start creates the observer, and launch resets the clocks and starts the scene. Each
 * tick then clears, draws the state left by the previous frame, polls input, simulates in equal
 * sub-steps and swaps buffers. Application times are in seconds while the scene runs in ticks, 30
 * to a second; step converts between them. Network behaviour enters through optional hooks, which
 * are tested for null before each call.
 */
#include "engine/app/Application.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "core/lang/Message.h"
#include "core/lang/TypeInfo.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/levelcompile/drawSceneView.h"
#include "engine/input/Pad.h"
#include "engine/app/GlutDriver.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/gadgets/MeshInstance.h"
#include "engine/material/ResourceStorage.h"
#include "engine/physics/invokeOdeWorldStep.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/render/capture.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/script/vm/DumpMgr.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/scene/Trash.h"
#include "engine/sound/Sample.h"
#include "engine/sound/Snd.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SpatialEmiters.h"
#include "engine/sound/VirtualSound.h"
#include "engine/sound/musicManager.h"

eApplication* theApplication = nullptr;
int liveApplicationCount = 0;
int64_t frameStartTime = 0;
float subStepSeconds = 0;
float drawSeconds = 0;

namespace {
// Mesh instances stop their scenes while the game is frozen.
const bool s_frozenHookInstalled =
    (eMeshInstanceMgr::isGameFrozen = [] { return theApplication && theApplication->freezeFlags() != 0; }, true);
// The sound layer hears through the application's observer and learns the voice language and focus changes.
const bool s_soundHooksInstalled = [] {
  // theApplication is read at each call, not when the hook is installed, so the hook can be set
  // before an application exists and answers null when there is none.
  theSoundListener.observer = []() -> eTransform* { return theApplication ? theApplication->getObserver() : nullptr; };
  eSnd::voiceLanguage = [] { return theLang.voiceLanguage().c_str(); };
  eMusicManager::installFocusListener = &setFocusListener;
  return true;
}();
constexpr const char* EMPTY_LEVEL = "levels/empty.ar";
constexpr int SCENE_TIME_TRACE_TICKS = 2;
constexpr int LOAD_RULE_WIDTH = 78;

// The steady clock never runs backwards, but its origin is arbitrary: only differences between two
// readings are meaningful.
int64_t microseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

namespace {
float elapsedSeconds(int64_t sinceMicroseconds) { return float(microseconds() - sinceMicroseconds) * 1e-6f; }

// The format must end in %c. "-glevm=3" then fills one field and passes, while "-glevm=3x" fills
// two and is refused.
bool readsAs(const char* text, const char* format, int* value) {
  char tail = 0;
  return sscanf(text, format, value, &tail) == 1;
}
}  // namespace

// The option must begin with "-aspect=", since that many characters are skipped untested.
// "-aspect=16:9" gives an aspect of 1.778 and, at 448 units high, a width of about 796.
eVirtualAspect parseAspectOption(const char* option) {
  const char* value = option + strlen("-aspect=");
  char* end = nullptr;
  const double w = strtod(value, &end);
  const bool hasColon = end != value && *end == ':';
  const char* hText = hasColon ? end + 1 : nullptr;
  const double h = hasColon ? strtod(hText, &end) : 0;
  // The negated comparisons also refuse NaN, and *end refuses text after the second number.
  if (!hasColon || end == hText || *end || !(w > 0) || !(h > 0))
    eFatal("%s: wrong format, '-aspect=w:h' expected.", option);
  const float aspect = float(w / h);
  return {aspect, aspect * VIRTUAL_SCREEN_HEIGHT};
}

int eApplication::subStepCount(float g) {
  // Written as a negation so that NaN gives no steps, like zero and negative times.
  if (!(g > 0)) return 0;
  // The longest normal frame, 1/15 s, gives 0.993 and so one step; 2/15 s gives 1.987 and so two.
  const float n = std::ceil(g * SUB_STEPS_PER_SECOND);
  // The limit is compared as a float because converting a huge or infinite value to int is
  // undefined.
  return n < float(MAX_SUB_STEPS) ? int(n) : MAX_SUB_STEPS;
}

eApplication::eApplication() {
  // Without a window the scene and draw context stay null and nothing is registered, which is why
  // later methods test both pointers.
  if (!hasGameWindow()) return;
  m_scene = new eScene;
  eScene::setCurrent(m_scene.get());
  theApplication = this;
  setGadgetHost(this);
  ++liveApplicationCount;
  eLogf_SetDefaultFileName();
  m_drawContext = new eDrawContext;
  resetActionBindings();
  initSoundDevice();
}

eApplication::~eApplication() {
  eResourceStorage::instance().clearAll();
  // Only the registered application undoes the registrations of the constructor; one built without
  // a window must leave another's count, sound and gadget host alone.
  if (theApplication == this) {
    --liveApplicationCount;
    theApplication = nullptr;
    releaseAllSamples();
    clearSoundDeviceFlag();
    setGadgetHost(nullptr);
  }
  // The current scene is cleared before the reference is dropped, so it does not name a scene this
  // application has let go.
  if (m_scene && eScene::current() == m_scene.get()) eScene::setCurrent(nullptr);
  m_scene = nullptr;
  m_postDrawCallbacks.freeStorage();
  if (netFrameHooks.endSession) netFrameHooks.endSession();
  eLogf_Exit();
  m_drawContext = nullptr;
  m_observer = nullptr;
}

eTransform* eApplication::getObserverNode() const { return m_observer.get(); }

eWString eApplication::convertLanguageTag(const char* tag) const { return theLang.convertText(tag); }

// ---- options ----

bool eApplication::parseOption(const char* text) {
  const size_t length = strlen(text);
  auto is = [text](const char* option) { return strcmp(text, option) == 0; };
  auto begins = [text](const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; };

  // The network layer is asked first and can claim an option before the engine's own tests see it.
  if (netFrameHooks.parseOption && netFrameHooks.parseOption(text)) return true;
  if (is("-noproxy")) return m_noProxies = true;
  if (is("-nosound")) {
    switchSoundOff();
    eMusicManager::silent = true;
    return true;
  }
  // These are accepted without effect, which keeps them from being offered to the classes.
  if (is("-ml") || is("-evrf") || is("-evlf") || is("-evf")) return true;
  if (begins("-k") && length == 3) {
    setKeyPressCount(uint8_t(text[2]), 1);
    return true;
  }
  if (begins("-k") && length > 4 && text[3] == '=') {
    char key = 0;
    int count = 0;
    char tail = 0;
    // Exactly two fields must be read: "-ka=5" passes, "-ka=5x" reads a third and is fatal.
    if (sscanf(text, "-k%c=%i%c", &key, &count, &tail) != 2) eFatal("-k option format must be -kx or -kx=n");
    setKeyPressCount(uint8_t(key), count);
    return true;
  }
  // The number is checked and then dropped, yet a malformed one still ends the program.
  if (begins("-glevm=")) {
    int unused = 0;
    if (!readsAs(text, "-glevm=%i%c", &unused)) eFatal("-glevm option format must be -glevm=n");
    return true;
  }
  if (begins("-ml=0x")) {
    unsigned long long address = 0;
    char tail = 0;
    if (sscanf(text + 6, "%llx%c", &address, &tail) == 1)
      printf(" mem leak chk ptr set to: 0x%llx\n", address);
    else
      printf(" cannot parse mem leak chk ptr \"%s\".\n", text);
    return true;
  }
  if (begins("-ad=")) {
    theDumpMgr.setAnimDumperFilter(text + 4);
    return true;
  }
  if (begins("-sd=")) {
    theDumpMgr.setStateDumperFilter(text + 4);
    return true;
  }
  if (begins("-md=")) {
    theDumpMgr.setMsgDumperFilter(text + 4);
    return true;
  }
  if (is("-eds")) return Actor::dumpSubtree = true;
  // The assignment yields false, so it is negated to report the option as taken.
  if (is("-dds")) return !(Actor::dumpSubtree = false);
  if (is("-edn")) return Actor::dumpScript = true;
  if (is("-ddn")) return !(Actor::dumpScript = false);
  if (is("-edv")) return dumpVisibilityCtrls = true;
  if (is("-ddv")) return !(dumpVisibilityCtrls = false);
  if (is("-edc")) return dumpControllers = true;
  if (is("-edx")) return dumpTransforms = true;
  if (is("-ddx")) return !(dumpTransforms = false);
  if (begins("-fdt=")) {
    // The value is in ticks: "-fdt=2" makes each frame 2/30 s. Text that is no number reads as 0,
    // which leaves the fixed frame time off.
    m_fixedFrameTime = float(atof(text + 5));
    return true;
  }
  if (begins("-animspeed=")) {
    float speed = 0;
    char tail = 0;
    if (sscanf(text, "-animspeed=%f%c", &speed, &tail) != 1) eFatal("-animspeed format must be -animspeed=f");
    m_animSpeed = speed;
    return true;
  }
  if (is("-write")) return m_capturing = true;
  if (begins("-write=")) {
    setCaptureCodec(text + strlen("-write="));
    return m_capturing = true;
  }
  // Every digit switches on its own category, so "-z13" enables 1 and 3. The capital form also
  // counts one press of the Z key.
  if (begins("-z") || begins("-Z")) {
    for (const char* p = text + 2; *p; ++p) {
      if (*p >= '0' && *p <= '9')
        theTrash.enableCategory(*p - '0');
      else
        printf("WARNING: option \"%s\": '%c' is no debug shape category.\n", text, *p);
    }
    if (text[1] == 'Z') setKeyPressCount('Z', 1);
    return true;
  }
  if (is("-dvis")) {
    enableRenderFeature(10);
    enableRenderFeature(8);
    return true;
  }
  if (begins("-aspect=")) {
    const eVirtualAspect v = parseAspectOption(text);
    virtualScreenAspect = v.aspect;
    virtualScreenWidthUnits = v.width;
    return true;
  }
  return false;
}

// Each class handler is called with a null object, as the message is for the class and not for an
// instance. An answer of -1 means not taken, 0 means taken and ends the search, and any other
// value means taken while later classes are still asked.
void eApplication::offerToClasses(char* option) {
  eRefPtr<eRefMsg> msg(new eRefMsg("parseOption", new eString2(eString(option))));
  msg->setSender(this);
  bool taken = false;
  for (int i = 0; i < eTypeInfo::registryCount(); ++i) {
    eClassHandler handler = eTypeInfo::registryAt(i)->classHandler();
    if (!handler) continue;
    const int answer = handler(nullptr, msg.get());
    if (answer == -1) continue;
    taken = true;
    if (answer == 0) break;
  }
  if (!taken) printf("WARNING: option \"%s\" not recognized by any class.\n", option);
}

void eApplication::init(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!parseOption(argv[i])) offerToClasses(argv[i]);
}

// ---- run ----

bool eApplication::start() {
  srand(unsigned(microseconds()));
  theLang.load();
  createObserver();
  if (netFrameHooks.beginSession) netFrameHooks.beginSession();
  return true;
}

void eApplication::createObserver() {
  // The old observer leaves the scene first; otherwise a second call would leave two attached.
  if (m_observer) m_observer->detach();
  m_observer = new eObserver(ePoint3{0, 0, 0}, 0, 0);
  m_observer->setName("$observer");
  if (m_scene) m_scene->attachChild(m_observer.get());
  m_observer->setFov(OBSERVER_FOV);
  m_observer->setClipPlanes(OBSERVER_NEAR, OBSERVER_FAR);
  m_observer->setPosition(ePoint3{0, -1536, 768});
  m_observer->setAngles(OBSERVER_PITCH, 0);
}

void eApplication::tick(float dt) {
  (void)rand();
  frameStartTime = microseconds();
  // A frame of 0.2 s is cut to 1/15 s, so on a slow machine the game runs slower instead of taking
  // large steps.
  dt = dt < MIN_FRAME_TIME ? MIN_FRAME_TIME : dt > MAX_FRAME_TIME ? MAX_FRAME_TIME : dt;
  // While capturing, each frame counts as 1/30 s however long it really took, which keeps the
  // movie's motion even.
  if (m_capturing) dt = CAPTURE_FRAME_TIME;
  beginFrame();
  updateFrame(dt);
  endFrame();
}

void eApplication::updateFrame(float dt) {
  const bool drawingEnabled = !netFrameHooks.isDrawingEnabled || netFrameHooks.isDrawingEnabled();
  const float* clear = m_scene && drawingEnabled ? m_scene->backgroundColor() : nullptr;
  clear ? clearFrame(clear[0], clear[1], clear[2]) : clearFrame(0.5f, 0.5f, 0.5f);
  // Statistics get the unscaled time, so the time scale does not distort the frame rate.
  collectFrameStatistics(dt);
  float d = m_timeScale * dt;
  scaledFrameTime = d;

  const bool mayStep = m_freezeFlags == 0 || m_pendingSingleSteps > 0;
  // A simulated time of 0 marks the first frame after a launch. One step runs before drawing so
  // that the first picture shows an updated scene, and setting the time to 1/60 s keeps this from
  // repeating.
  if (mayStep && m_simulatedTime == 0) {
    pollInput();
    odeScratchBegin();
    step(FIRST_STEP_TIME, 0);
    odeScratchEnd();
    m_simulatedTime = FIRST_STEP_TIME;
  }
  draw();
  // Input is read after drawing and just before the sub-steps, so they act on the newest state.
  pollInput();

  m_lastSubStepCount = 0;
  if (mayStep && m_stoppedFrames == 0) {
    // While frozen, each simulated frame uses up one requested single step. Without a freeze the
    // requests are dropped, so they cannot pile up for a later freeze.
    if (m_freezeFlags)
      --m_pendingSingleSteps;
    else
      m_pendingSingleSteps = 0;
    if (m_fixedFrameTime != 0) {
      // The fixed time replaces both the measured time and the time scale; only the animation
      // speed still applies. With "-fdt=1" the frame is 1/30 s, and pictures are requested while
      // the simulated time is below 50/30 s.
      d = m_fixedFrameTime / TICKS_PER_SECOND;
      if (d * FIXED_TIME_SCREENSHOT_FRAMES > m_simulatedTime) m_screenshotRequest = true;
    }
    const float g = m_animSpeed * d;
    const int n = subStepCount(g);
    // An animation speed of 0 gives no steps, so the division is avoided; the network update hooks
    // still run.
    const float h = n ? g / float(n) : 0;
    m_subStepLength = h;
    m_lastSubStepCount = n;
    theTrash.endFrame();
    odeScratchBegin();
    if (netFrameHooks.preUpdate) netFrameHooks.preUpdate(g);
    const int64_t t0 = microseconds();
    for (int i = 0; i < n; ++i) {
      // The clock advances first, so step receives the time at the end of its sub-step.
      m_simulatedTime += h;
      step(h, m_simulatedTime);
    }
    subStepSeconds = elapsedSeconds(t0);
    if (netFrameHooks.postUpdate) netFrameHooks.postUpdate(g);
    odeScratchEnd();
  }
  // A count of 2 skips the sub-steps of two frames and the third simulates again. A negative count
  // is not counted down and holds them until it is set anew or launch clears it.
  if (m_stoppedFrames > 0) --m_stoppedFrames;
}

void eApplication::step(float dt, float time) {
  if (!m_scene) return;
  // A client holds while the server's frames have not reached it; the wait screen draws it black meanwhile.
  if (clientWaitingForServer && clientWaitingForServer()) return;
  // The trace prints the time of the previous update, in ticks, and falls silent once that passes
  // 2.
  if (m_sceneTicks <= SCENE_TIME_TRACE_TICKS)
    printf("UPDATE-UPDATE-UPDATE: getScene()->getTime() = %f\n", double(m_sceneTicks));
  if (m_drawContext) m_drawContext->currentTime = time * TICKS_PER_SECOND;
  if (netFrameHooks.isLocalSlotUnassigned && netFrameHooks.isLocalSlotUnassigned()) return;
  // Physics takes seconds and moves first, so the scene update that follows sees its result. The
  // scene takes ticks: 1/15 s becomes 2.
  invokeOdeWorldStep(dt);
  m_scene->update(dt * TICKS_PER_SECOND, time * TICKS_PER_SECOND);
  m_sceneTicks = time * TICKS_PER_SECOND;
}

// The timer decides how long the screen lasts. If the wait ends after 1 s, the screen goes at once
// and no text was shown. If it ends after 3 s, the text stays until 7 s have passed, so it does
// not merely flash up. A wait longer than 7 s ends the screen with the wait.
bool eApplication::drawWaitScreen() {
  const bool waiting = clientWaitingForServer && clientWaitingForServer();
  if (!waiting && !(waitScreenTimer > WAIT_SCREEN_DELAY && waitScreenTimer < WAIT_SCREEN_END)) {
    waitScreenTimer = 0;
    return false;
  }
  clearFrame(0, 0, 0);
  waitScreenTimer += scaledFrameTime;
  // Answers true although only black was drawn, so that draw leaves the scene out.
  if (waitScreenTimer <= WAIT_SCREEN_DELAY || !m_drawContext || !builtInFont) return true;
  m_drawContext->beginFrame(getObserver());
  pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
  m_drawContext->setMaterial(builtInFont.get(), 0);
  m_waitDotTimer += scaledFrameTime;
  if (m_waitDotTimer > WAIT_DOT_SECONDS) {
    m_waitDotTimer = 0;
    // The count runs 0, 1, 2, 3 and back to 0, one change about every half second.
    m_waitDots = (m_waitDots + 1) % (MAX_WAIT_DOTS + 1);
  }
  eWString text = convertLanguageTag("mp_waiting_for_server");
  for (int i = 0; i < m_waitDots; ++i) text += u'.';
  // The width includes the dots, so the line is centred anew as they come and go.
  const float x = (virtualScreenWidth() - builtInFont->getTextWidth(text.c_str(), WAIT_TEXT_MEASURE_SCALE)) / 2;
  const float y = virtualScreenHeight() / 2 - WAIT_TEXT_RAISE;
  const float black[3] = {0, 0, 0}, white[3] = {1, 1, 1};
  // The black copy, one unit right and down, is drawn first so that the white text lies over it as
  // a shadow.
  builtInFont->drawText(text.c_str(), x + 1, y + 1, 1, false, black, 1, false, false, false);
  builtInFont->drawText(text.c_str(), x, y, 1, false, white, 1, false, false, false);
  popOrtho2D();
  m_drawContext->endFrame();
  return true;
}

void eApplication::draw() {
  // Reset before the early returns, so a skipped frame or a wait screen reports no views.
  m_sceneViewsDrawn = false;
  if (netFrameHooks.skipsDrawing && netFrameHooks.skipsDrawing()) return;
  if (drawWaitScreen()) return;
  const int64_t t0 = microseconds();
  eObserver* observer = getObserver();
  // The hook has first claim on the frame; when it is missing or answers false, the application's
  // observer is used.
  const bool drawn = m_scene && m_drawContext && drawViewsHook && drawViewsHook(*m_drawContext, m_scene.get());
  if (!drawn && m_scene && m_drawContext && observer)
    drawSceneView(*m_drawContext, m_scene.get(), observer);
  m_sceneViewsDrawn = drawn || (m_scene && m_drawContext && observer);
  // Callbacks run even when no view was drawn, in the order they were added.
  if (m_drawContext)
    for (int i = 0; i < m_postDrawCallbacks.count(); ++i) m_postDrawCallbacks[i]->postDraw(*m_drawContext);
  drawStatisticsOverlays();
  drawSeconds = elapsedSeconds(t0);
}

void eApplication::beginFrame() { markAllVoicesForRefresh(); }

void eApplication::endFrame() {
  if (m_scene) updateFlaggedVoices(m_scene->anim().lastStep(), m_sceneTicks);
  // Picture and movie frame are taken before the buffers are swapped. Several requests within a
  // frame give one picture.
  if (m_screenshotRequest) {
    saveScreenshot();
    m_screenshotRequest = false;
  }
  // A movie that cannot be opened switches capture off: its box shows once.
  if (m_capturing && !isAVICaptureOpen() && !startAVICapture()) m_capturing = false;
  if (m_capturing) {
    // Recording goes on only in a joined client session. Otherwise the movie is closed and capture
    // switched off, which also ends the fixed 1/30 s frame time of tick.
    if (netFrameHooks.isClientJoined && netFrameHooks.isClientJoined()) {
      captureAVIFrame();
    } else {
      stopAVICapture();
      m_capturing = false;
    }
  }
  swapFrameBuffers();
}

void eApplication::runStartScene() {
  if (m_scene) prepareSceneForDrawing(m_scene.get());
}

void eApplication::launch() {
  theTrash.endFrame();
  theStaticPool.restartGadgets();
  frameVisMask = ALL_VISIBILITY_BITS;
  // Zero makes updateFrame run its first step again. Freeze flags and pending single steps are
  // left as they are.
  m_simulatedTime = 0;
  m_sceneTicks = 0;
  m_timeScale = 1;
  m_stoppedFrames = 0;
  if (!m_scene) return;
  // The scene is restarted before it is launched, and the actors are collected only after both.
  m_scene->restart(nullptr);
  printf("  -------------------------------.launch.------------------------------\n");
  launchScene(m_scene.get());
  if (netFrameHooks.collectActors) netFrameHooks.collectActors();
}

// ---- input ----

void eApplication::onPassiveMotion(int x, int y) {
  m_passiveX = x;
  m_passiveY = y;
}

void eApplication::onMouseDown(int button, int x, int y) {
  // The mask keeps the shift within the 32 bits; onMouseUp uses the same mask so that it clears
  // the bit set here.
  m_mouseButtons |= 1u << (button & 31);
  m_dragX = x;
  m_dragY = y;
}

void eApplication::onMouseUp(int button, int, int) { m_mouseButtons &= ~(1u << (button & 31)); }

// ---- scenes ----

void eApplication::loadSceneFile(const char* path) {
  waitScreenTimer = 0;
  onBeforeSceneLoad();
  // This path is matched without regard to case and builds a scene with just an environment in
  // memory, reading no file.
  if (!strcasecmp(path, EMPTY_LEVEL)) {
    eEnvironment* env = new eEnvironment("UntitledEnvironment");
    env->setName("global_env");
    m_scene = new eScene;
    m_scene->attachChild(env);
  } else {
    const eString file = getBuildDirectory() + path;
    const eRefPtr<eRefCounter> root =
        ownLoaded(loadArchive(Archive::Source::file(file.c_str()), SCENE_VERSION_MIN, SCENE_VERSION));
    // The kind is tested before the cast below; root keeps the loaded object alive until m_scene
    // holds its own reference.
    if (!root || !root->isKindOf<eScene>()) eFatal("'%s' holds no scene.", file.c_str());
    m_scene = static_cast<eScene*>(root.get());
  }
  eScene::setCurrent(m_scene.get());
}

int eApplication::loadScene(const char* path, uint32_t categories, int32_t heroFlag) {
  // The old scene is let go before the new one is read, so this application does not hold two at
  // once.
  if (m_scene && eScene::current() == m_scene.get()) eScene::setCurrent(nullptr);
  m_scene = nullptr;
  const eString rule = eString::eStringFill('=', LOAD_RULE_WIDTH);
  printf("\n%s\n    * loading '%s'...\n%s\n\n", rule.c_str(), path, rule.c_str());
  eLogf_Reopen();
  loadSceneFile(path);
  // "-noproxy": no category is loaded, and the hero flag keeps its bits above the low byte.
  if (m_noProxies) {
    categories = 0;
    heroFlag &= ~LOW_BYTE_MASK;
  }
  return loadProxyObjects(m_scene.get(), categories, heroFlag);
}

void eApplication::saveScene(const char* name) {
  // The observer is detached while saving so that it does not end up in the archive. A scene must
  // be present.
  if (m_observer) m_observer->detach();
  saveArchive((getGameDirectory() + name).c_str(), m_scene.get(), SCENE_VERSION);
  if (m_observer) m_scene->attachChild(m_observer.get());
}

void eApplication::clearScene() {
  // Detached first so that clearing leaves the observer out; the scene object stays the same and
  // remains current.
  if (m_observer) m_observer->detach();
  m_scene->clear();
  if (m_observer) m_scene->attachChild(m_observer.get());
}

// The pointer is not owned, so a callback must be removed before it is destroyed. One added twice
// is called twice a frame.
void eApplication::addPostDrawCallback(ePostDrawCallback* callback) { m_postDrawCallbacks.append(callback); }

void eApplication::removePostDrawCallback(ePostDrawCallback* callback) {
  for (int i = 0; i < m_postDrawCallbacks.count(); ++i) {
    if (m_postDrawCallbacks[i] != callback) continue;
    // Ordered removal keeps the drawing order of the rest. Only the first match goes, and an
    // unknown callback changes nothing.
    m_postDrawCallbacks.removeOrdered(i);
    if (m_postDrawCallbacks.count() == 0) m_postDrawCallbacks.freeStorage();
    return;
  }
}
