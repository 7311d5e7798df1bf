/*
 * Sets up the GLUT window or game mode from the command-line options and then runs the application
 * one frame per redisplay. glutAppInit must come first, then glutAppRun, which blocks until the
 * main loop ends; glutAppRestore gives the desktop back. The idle callback polls the focus and the
 * quit signals and posts redisplays, and the display callback measures the time step and ticks the
 * application. Callbacks and public functions share the static variables below. Quit requests set
 * s_quitting, which the next frame turns into a shutdown, while errors caught by guarded are
 * raised again after the loop.
 */
#include "engine/app/GlutDriver.h"

#include <cerrno>
#include <spawn.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <utility>

#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/app/Application.h"
#include "engine/app/Startup.h"
#include "engine/app/videoModes.h"
#include "engine/geometry/GeoGL.h"
#include "engine/render/DrawContext.h"
#include "engine/render/fullScreenEffects.h"
#include "port/display/Display.h"
#include "port/display/GameWindow.h"
#include "port/display/InstanceLock.h"
#include "port/display/QuitSignals.h"
#include "port/dirs/Dirs.h"
#include "port/gl/Extensions.h"
#include "port/input/Mouse.h"
#include "port/gl/GLUT.h"

extern char** environ;

namespace {
constexpr int GAME_MODE_SETTLE_MS = 1000;
constexpr int DEFAULT_DESKTOP_BPP = 32;
constexpr int DEFAULT_DESKTOP_WIDTH = 800;
constexpr int DEFAULT_DESKTOP_HEIGHT = 600;
constexpr int DEFAULT_DESKTOP_RATE = 85;
constexpr int WINDOW_MARGIN_X = 10;
constexpr int WINDOW_MARGIN_Y = 40;
constexpr float CLEAR_ALPHA = 127.0f / 255.0f;
constexpr const char* START_WINDOW_TITLE = "starting Pammaro...";
constexpr const char* EXTENSION_RULE = "// ---------------------------------------------------------\n";

eApplication* s_application = nullptr;
int s_window = -1;
portWindow s_systemWindow = 0;       // the GLUT window on the window system
portWindow s_alternativeWindow = 0;  // for use while no GLUT window exists
// Stays set until the next glutAppInit; until then activationCallback only records s_active.
bool s_hidden = false;
// Set by the exit hook, so that a window closed during the exit does not call exit a second time.
bool s_exiting = false;
bool s_gameMode = false;
// True from just before the main loop until glutAppRestore. While it is false, a focus change is
// only recorded in s_active and a close is ignored.
bool s_running = false;
bool s_quitting = false;
bool s_inFrame = false;
bool s_active = false;
// The last focus state passed to notifyFocus. It starts false, so a loss before the first gain is
// not reported.
bool s_inputAcquired = false;
int s_width = 1;
int s_height = 1;
int s_borderX = 0;
int s_borderY = 0;
uint64_t s_lastFrameTicks = 0;
// Frames per second, with 0 for no limit.
int s_frameLimit = 0;
bool s_continuousRedraw = false;
bool s_toolWindowOpen = false;
float s_gamma = 1;
int s_brightness = 0;
portGammaRamp s_desktopRamp;
// True until the first activation during a run has stored the desktop's ramp; while it is true
// there is no ramp to put back.
bool s_desktopRampUnsaved = true;
portDisplayMode s_desktopMode;
// The game's own mode, read back before each switch to the desktop so that regaining the focus can
// return to it.
portDisplayMode s_savedMode;
// True while the display is in the game's mode instead of the desktop's.
bool s_modeChanged = false;
eFocusCallback* s_focusListener = nullptr;
eOverlayDrawHook s_overlayDrawHook = nullptr;
// An error raised inside a callback, carried out of glutMainLoop.
std::exception_ptr s_loopError;

bool isNumberOption(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }
// Text without digits after the prefix gives 0, so a bare "-w=" counts as a width that was set,
// not as one left open.
int intAfter(const char* text, const char* prefix) { return atoi(text + strlen(prefix)); }

// Returns true when the option was recognised. An assignment of true doubles as that result, the
// comma forms add it, and "-win" negates the false it stores.
bool takeOption(eVideoOptions& o, const char* a) {
  if (!strcmp(a, "-fs")) return o.gameMode = true;
  if (!strcmp(a, "-win")) return !(o.gameMode = false);
  if (isNumberOption(a, "-w=")) return o.width = intAfter(a, "-w="), true;
  if (isNumberOption(a, "-h=")) return o.height = intAfter(a, "-h="), true;
  if (isNumberOption(a, "-x=")) return o.x = intAfter(a, "-x="), true;
  if (isNumberOption(a, "-y=")) return o.y = intAfter(a, "-y="), true;
  if (!strcmp(a, "-center")) return o.center = true;
  if (isNumberOption(a, "-bpp=")) {
    const int bpp = intAfter(a, "-bpp=");
    // Other depths are taken but ignored: "-bpp=24" leaves the depth open.
    if (bpp == 16 || bpp == 32) o.bitsPerPixel = bpp;
    return true;
  }
  if (isNumberOption(a, "-rate=")) return o.rate = intAfter(a, "-rate="), true;
  if (!strcmp(a, "-fcr")) return o.continuousRedraw = true;
  if (isNumberOption(a, "-gamma=")) return o.gamma = float(atof(a + 7)), true;
  if (isNumberOption(a, "-brightness=")) return o.brightness = int(atof(a + 12)), true;
  if (!strcmp(a, "-aot")) return o.alwaysOnTop = true;
  if (!strcmp(a, "-showglexts")) return o.showGLExtensions = true;
  if (isNumberOption(a, "-maxfps=")) return o.frameLimit = intAfter(a, "-maxfps="), true;
  if (!strcmp(a, "-nopb")) return o.noPixelBuffers = true;
  if (!strcmp(a, "-novbo")) return o.noVertexBuffers = true;
  if (!strcmp(a, "-hp")) return o.highPriority = true;
  if (!strcmp(a, "-wfs")) return o.fullScreenWindow = true;
  if (!strcasecmp(a, "-choosevideomode")) return o.chooseVideoMode = true;
  return false;
}

// The console window has no place of its own here: its placement options are taken without effect.
bool takeProcessOption(eVideoOptions& o, const char* a) {
  if (!strcmp(a, "-forkcl")) return o.forkClient = true;
  if (!strcmp(a, "-forkcl2")) return o.forkClient = o.forkSecondClient = true;
  if (!strcmp(a, "-forksv")) return o.forkServer = true;
  return !strcmp(a, "-scp") || !strcmp(a, "-cfs");
}

// Starts the program again with the option file as its sole argument and does not wait for it.
// posix_spawn returns its error number instead of setting errno, so that result is what gets
// reported.
void forkInstance(const char* optionFile) {
  const std::string self = portProgramPath();
  char* args[] = {const_cast<char*>(self.c_str()), const_cast<char*>(optionFile), nullptr};
  pid_t pid = 0;
  const int error = self.empty() ? ENOENT : posix_spawn(&pid, self.c_str(), nullptr, nullptr, args, environ);
  if (error) eFatal("unable to fork client process. GetLastError()=%i.", error);
}

void printExtensionList(const char* list) {
  for (const char* p = list; *p; ++p) putchar(*p == ' ' ? '\n' : *p);
  putchar('\n');
}

// Sets the extension flags from the current context, then applies the options on top. It must run
// before initFSMB, whose argument is built from three of these flags.
void checkGLExtensions(bool noPixelBuffers, bool noVertexBuffers) {
  struct Check {
    const char* name;
    const char* present;  // what this window system offers for it
    bool* flag;
  };
  // Three rows test the same framebuffer extension, so their flags come out equal, while the log
  // shows each row's own name.
  const Check checks[] = {
      {"GL_ARB_vertex_buffer_object", "GL_ARB_vertex_buffer_object", &vboAvailable},
      {"WGL_ARB_pbuffer", "GL_ARB_framebuffer_object", &hasPixelBuffers},
      {"WGL_ARB_render_texture", "GL_ARB_framebuffer_object", &hasRenderTexture},
      {"WGL_ARB_pixel_format", "GL_ARB_framebuffer_object", &hasPixelFormat},
      {"GL_ARB_texture_env_combine", "GL_ARB_texture_env_combine", &hasTextureEnvCombine},
  };
  for (const Check& c : checks) {
    *c.flag = isGLExtensionSupported(c.present);
    if (*c.flag) std::clog << " --> " << c.name << "\n";
  }
  if (noPixelBuffers) hasPixelBuffers = hasRenderTexture = hasPixelFormat = false;
  const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  // The vendor test overrides the extension check: a driver whose vendor string matches gets no
  // vertex buffers even if it offers them.
  if (noVertexBuffers || (vendor && strstr(vendor, "Intel"))) vboAvailable = false;
}

// Passes on changes only: a repeated state returns early, so the listener never hears two gains or
// two losses in a row. The state is kept even while no listener is set.
void notifyFocus(bool restored) {
  if (restored == s_inputAcquired) return;
  s_inputAcquired = restored;
  if (!s_focusListener) return;
  if (restored)
    s_focusListener->onFocusRestored();
  else
    s_focusListener->onFocusLost();
}

// With the focus, the game's ramp is computed afresh; without it, the desktop's ramp is copied, so
// s_desktopRamp must be filled before the first call.
void applyGammaRamp() {
  portGammaRamp ramp;
  if (s_active)
    buildGammaRamp(s_gamma, s_brightness, ramp);
  else
    memcpy(ramp, s_desktopRamp, sizeof ramp);
  if (!portSetGammaRamp(ramp)) printf("Unable to set gamma ramp.\n");
}

// Called with 1 when the game window gained the focus and 0 when it lost it.
void activationCallback(int state) {
  // Recorded even before the run starts, since pollFocus compares against it and idleCallback
  // decides by it.
  s_active = state == 1;
  if (!s_running || s_hidden) return;
  if (s_active) onInputActivated();
  if (s_active && s_window >= 0) glutPostRedisplay();
  portSuspendScreenSaver(s_active);
  // The desktop's ramp has to be read before applyGammaRamp replaces it. If the read fails, a
  // linear ramp (gamma 1, brightness 0) stands in.
  if (s_desktopRampUnsaved) {
    s_desktopRampUnsaved = false;
    if (!portGetGammaRamp(s_desktopRamp)) buildGammaRamp(1, 0, s_desktopRamp);
  }
  if (movieFocusHook) movieFocusHook(s_active);
  // Clamped first because buildGammaRamp divides by gamma: a gamma of 0 becomes 0.1.
  s_gamma = std::fmin(std::fmax(s_gamma, MIN_GAMMA), MAX_GAMMA);
  s_brightness = s_brightness < MIN_BRIGHTNESS ? MIN_BRIGHTNESS : s_brightness > MAX_BRIGHTNESS ? MAX_BRIGHTNESS : s_brightness;
  applyGammaRamp();

  // In a window, or while quitting, the display mode is left alone and the listener is simply
  // told.
  if (!s_gameMode || s_quitting) {
    notifyFocus(s_active);
    return;
  }
  // On a gain the mode is switched first and the listener told last, so it resumes with the game's
  // mode and size in place.
  if (s_active && !s_modeChanged) {
    printf("ChangeDisplaySettings( %i x %i )\n", s_savedMode.width, s_savedMode.height);
    portSetDisplayMode(s_savedMode);
    s_modeChanged = true;
    reshapeCallback(s_savedMode.width, s_savedMode.height);
    portSetAlwaysOnTop(s_systemWindow, 0, 0, s_savedMode.width, s_savedMode.height);
    glutReshapeWindow(s_savedMode.width, s_savedMode.height);
    notifyFocus(true);
  } else if (!s_active && s_modeChanged) {
    // On a loss the order is reversed: the listener is told before the switch, and the current
    // mode is saved before the desktop's replaces it.
    notifyFocus(false);
    portGetCurrentDisplayMode(&s_savedMode);
    printf("ChangeDisplaySettings( null );\n");
    portSetDisplayMode(s_desktopMode);
    s_modeChanged = false;
    glutIconifyWindow();
  }
}

// One game per user and display: a second one ends here.
void exitWhenAlreadyRunning() {
  std::string holder;
  if (portClaimDisplay(getGameDirectory().c_str(), GAME_WINDOW_TITLE, &holder)) return;
  printf("INFO: '%s' is already running.\n", holder.empty() ? GAME_WINDOW_TITLE : holder.c_str());
  fflush(stdout);
  exit(1);
}

// freeglut destroys its windows when the loop ends: that is no close request.
void leaveMainLoop() {
  // Released while the GL context still exists: glutLeaveMainLoop only marks the loop to stop, and
  // the windows go after the callback has returned.
  releaseFSMB();
  // With closeCallback still set, the teardown would call it and end the process through exit(0),
  // so glutAppRun would never return.
  glutCloseFunc(nullptr);
  glutLeaveMainLoop();
}

// Leaves the main loop with the error, which glutAppRun raises again outside it.
template <typename F>
void guarded(F&& f) {
  // An exception must not unwind through GLUT's C code, so it is stored here and the callback
  // returns normally.
  try {
    f();
  } catch (...) {
    s_loopError = std::current_exception();
    leaveMainLoop();
  }
}

// The window system's say on the focus, asked whenever GLUT reports a change of visibility.
void visibilityCallback(int) {
  guarded([] { activationCallback(portWindowHasFocus(s_systemWindow) ? 1 : 0); });
}

// The focus changes the window system reported since the last poll.
void pollFocus() {
  if (!portPollFocusChange()) return;
  // Comparing with s_active drops changes that cancelled out, such as a loss and a gain between
  // two polls.
  const bool focused = portWindowHasFocus(s_systemWindow);
  if (focused != s_active) activationCallback(focused ? 1 : 0);
}

}  // namespace

// An error raised here does not reach the caller: it is stored, and the loop ends once the
// callback in progress has returned.
void glutAppPollFocus() { guarded(pollFocus); }

namespace {
// SIGTERM or SIGINT quits as the 'q' key does.
void takeQuitSignal() {
  // A signal is reported once: after s_quitting is set, later calls return at the first test.
  if (s_quitting || !portQuitSignal()) return;
  printf("Signal %i: quitting.\n", portQuitSignal());
  fflush(stdout);
  s_quitting = true;
}

void displayCallback() {
  // A blocking loop inside a frame (a movie, the loading screen) pumps the window's events; a redisplay it takes
  // waits for the frame's end instead of running a frame inside the frame.
  if (s_inFrame) {
    glutPostRedisplay();
    return;
  }
  // The destructor clears the flag on each way out, an exception included; left set, it would make
  // later calls only post redisplays.
  struct FrameMark {
    FrameMark() { s_inFrame = true; }
    ~FrameMark() { s_inFrame = false; }
  } mark;
  // The window system's reads between frames end on drained queues: their error numbers are no failure of a frame.
  errno = 0;
  takeQuitSignal();
  if (s_quitting) {
    // The shutdown runs inside the loop, with the window and its context still present.
    s_application->shutdown();
    leaveMainLoop();
    return;
  }
  // What the window system's event reads failed at between frames (a drained queue: EAGAIN) is no cause of an
  // error this frame reports.
  errno = 0;
  const uint64_t now = readTimerTicks();
  // Ticks are nanoseconds, so 16,000,000 of them give a step of 0.016 seconds.
  const float dt = float(double(now - s_lastFrameTicks) * 1e-9);
  s_lastFrameTicks = now;
  s_application->tick(dt);
  s_application->afterTick();
  if ((s_continuousRedraw || s_toolWindowOpen) && !s_frameLimit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void limitedDisplayCallback() {
  guarded([] {
    if (!s_frameLimit || !s_application) {
      if (s_application) displayCallback();
      return;
    }
    const uint64_t t0 = readTimerTicks();
    displayCallback();
    const double budgetMs = 1000.0 / s_frameLimit;
    const double elapsedMs = double(readTimerTicks() - t0) * 1e-6;
    // The sleep aims at a rate 10 above the limit, which leaves room for oversleeping, and the
    // loop below waits out the rest. At a limit of 60, a frame that took 5 ms sleeps int(14.29 -
    // 5) = 9 ms and then spins until 16.67 ms have passed.
    const int sleepMs = int(1000.0 / (s_frameLimit + 10) - elapsedMs);
    if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    while (double(readTimerTicks() - t0) * 1e-6 < budgetMs) {
    }
  });
}

void idleCallback() {
  guarded(pollFocus);
  // Checked here too, because an unfocused game may draw no frames in which the signal would be
  // noticed.
  takeQuitSignal();
  // A pending quit needs a frame as well, since displayCallback does the shutdown. Without the
  // focus, a forced redraw, a tool window or a network session keeps the frames going; otherwise
  // each idle call sleeps.
  if (s_quitting || s_active || s_continuousRedraw || s_toolWindowOpen || (netFrameHooks.isSessionOn && netFrameHooks.isSessionOn())) {
    if (s_window >= 0) glutPostRedisplay();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(INACTIVE_SLEEP_MS));
  }
}

void keyboardCallback(unsigned char key, int, int) {
  guarded([key] {
    if (s_application) s_application->onKey(key);
  });
}
void specialKeyCallback(int key, int, int) {
  guarded([key] {
    // GLUT's special codes overlap the characters (GLUT_KEY_LEFT is 100, as 'd' is), so they reach
    // the same onKey shifted by a base.
    if (s_application) s_application->onKey(eApplication::SPECIAL_KEY_BASE + key);
  });
}
void motionCallback(int x, int y) {
  if (s_application) s_application->onMouseMotion(x, y);
}
void passiveMotionCallback(int x, int y) {
  if (s_application) s_application->onPassiveMotion(x, y);
}
// Button presses do not reach the application: the input layer reads the mouse itself, and hears of each press
// (GLUT numbers the buttons from 0, X from 1).
void mouseCallback(int button, int state, int, int) {
  if (state == GLUT_DOWN) portNoteMouseButtonPress(button + 1);
}
void mouseWheelCallback(int, int direction, int, int) {
  if (s_application) s_application->onMouseWheel(direction);
}
// The desktop as the game found it: its gamma ramp, its display mode and its screen saver.
void restoreDesktopSettings() {
  // Puts back only what was changed: the ramp if the desktop's was stored, the mode if the game's
  // is in force.
  if (!s_desktopRampUnsaved) portSetGammaRamp(s_desktopRamp);
  if (s_modeChanged) portSetDisplayMode(s_desktopMode);
  s_modeChanged = false;
  portSuspendScreenSaver(false);
}

// A run that a fatal error ends skips the restore of the desktop: the exit hook does it then.
void atexitCallback() {
  printf("atexitCallback\n");
  s_exiting = true;
  glObjectsAbandoned = true;
  if (s_running) restoreDesktopSettings();
}

// GLUT also closes its windows while the process exits: the exit code is then already set.
void closeCallback() {
  if (!s_running || s_exiting) return;
  s_quitting = true;
  // Clears s_running, so the exit hook that exit runs next does not restore the desktop again.
  glutAppRestore();
  exit(0);
}

}  // namespace

eVideoOptions parseVideoOptions(int argc, char** argv) {
  eVideoOptions o;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "-pal")) {
      o.pal = true;
      use60Hz = false;
    } else if (takeOption(o, argv[i]) || takeProcessOption(o, argv[i])) {
      // The entry is replaced and not removed, so argc and the positions of the other arguments
      // stay valid for later readers such as glutInit.
      argv[i] = FLUFFY_OPTION;
    }
  }
  return o;
}

// Fills all three channels with the same curve. v is limited to 0..255 before the power, so gamma
// 1 with brightness 0 gives a straight line from 0 to 65535, and gamma 2 lifts entry 64 to sqrt(64
// / 255) * 65535, about 32831. gamma must not be 0.
void buildGammaRamp(float gamma, int brightness, uint16_t ramp[3][256]) {
  for (int i = 0; i < GAMMA_RAMP_SIZE; ++i) {
    int v = i + brightness;
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    const uint16_t entry = uint16_t(std::pow(double(v) / 255.0, 1.0 / gamma) * 65535.0);
    ramp[0][i] = ramp[1][i] = ramp[2][i] = entry;
  }
}

// Prepares everything short of the main loop, in an order that matters: GLUT before the screen
// size is asked, the window before the GL extensions, and the extension flags before initFSMB.
// glutInit may remove the arguments it takes itself, hence argc by reference.
void glutAppInit(int& argc, char** argv) {
  eVideoOptions o = parseVideoOptions(argc, argv);
  // The choice is forced only when both sizes are open. With one given, the other takes its
  // default below: "-w=800" alone makes 800 x 480.
  if (o.width == eVideoOptions::UNSET_VALUE && o.height == eVideoOptions::UNSET_VALUE) o.chooseVideoMode = true;
  if (o.chooseVideoMode) {
    int bpp = o.bitsPerPixel, rate = o.rate;
    o.width = o.height = 0;
    chooseVideoMode(o.width, o.height, bpp, rate, o.gameMode);
    o.bitsPerPixel = bpp;
  }
  portWatchQuitSignals();
  glutInit(&argc, argv);
  // Keeps freeglut from ending the process itself when a window closes; that is left to
  // closeCallback.
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);

  const int screenW = glutGet(GLUT_SCREEN_WIDTH);
  const int screenH = glutGet(GLUT_SCREEN_HEIGHT);
  if (o.width == eVideoOptions::UNSET_VALUE) o.width = DEFAULT_WINDOW_WIDTH;
  if (o.height == eVideoOptions::UNSET_VALUE) o.height = DEFAULT_WINDOW_HEIGHT;
  if (o.center) {
    o.x = (screenW - o.width) / 2;
    o.y = (screenH - o.height) / 2;
  }
  // Without a position the window sits near the bottom right: on a 1920 x 1080 screen, 640 x 480
  // lands at (1270, 560).
  if (o.x == eVideoOptions::UNSET_VALUE) o.x = screenW - o.width - WINDOW_MARGIN_X;
  if (o.y == eVideoOptions::UNSET_VALUE) o.y = screenH - o.height - WINDOW_MARGIN_Y;

  // Read before game mode changes the display, since this is the mode put back later.
  if (!portGetCurrentDisplayMode(&s_desktopMode)) {
    printf("EnumDisplaySettings( ENUM_CURRENT_SETTINGS ) failed. Using defaults.\n");
    s_desktopMode = {DEFAULT_DESKTOP_WIDTH, DEFAULT_DESKTOP_HEIGHT, DEFAULT_DESKTOP_BPP, DEFAULT_DESKTOP_RATE};
  }
  if (o.bitsPerPixel != 16 && o.bitsPerPixel != 32) o.bitsPerPixel = s_desktopMode.bitsPerPixel;

  glutInitWindowPosition(o.x, o.y);
  glutInitWindowSize(o.width, o.height);
  printf("window; %i x %i  @(%i, %i)\n", o.width, o.height, o.x, o.y);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
  // Claimed before a window is created, so a second instance ends without showing one or changing
  // the display mode.
  exitWhenAlreadyRunning();

  s_gameMode = o.gameMode;
  if (s_gameMode) {
    // An open rate takes the desktop's, and 0 becomes 85; a negative rate is left out of the mode
    // string. A full string looks like "640x480:32@85".
    int rate = o.rate != eVideoOptions::UNSET_VALUE ? o.rate : s_desktopMode.refreshRate;
    if (rate == 0) rate = DEFAULT_DESKTOP_RATE;
    const eString mode = rate < 1 ? eString::format("%ix%i:%i", o.width, o.height, o.bitsPerPixel)
                                  : eString::format("%ix%i:%i@%i", o.width, o.height, o.bitsPerPixel, rate);
    printf("game mode: %s\n", mode.c_str());
    glutGameModeString(mode.c_str());
    s_window = glutEnterGameMode();
    // A refused game mode is no fatal error: s_gameMode is cleared and the ordinary window is
    // created below.
    if (s_window > 0) {
      // The display gets a second to settle before its mode is read back as the game's own.
      std::this_thread::sleep_for(std::chrono::milliseconds(GAME_MODE_SETTLE_MS));
      s_modeChanged = true;
      portGetCurrentDisplayMode(&s_savedMode);
    } else {
      printf("game mode %s refused by the display: playing in a window.\n", mode.c_str());
      s_gameMode = false;
    }
  }
  if (!s_gameMode) s_window = glutCreateWindow(START_WINDOW_TITLE);
  // Taken right after the creation, while the new window is GLUT's current one; the title and the
  // focus watch below use this handle.
  s_systemWindow = portCurrentGLWindow();
  s_hidden = false;
  setWindowTitle(GAME_WINDOW_TITLE);
  if (o.alwaysOnTop) portSetAlwaysOnTop(s_systemWindow, o.x, o.y, o.width, o.height);
  if (s_gameMode) glutSetCursor(GLUT_CURSOR_NONE);
  initGLExtensions();

  if (o.showGLExtensions) {
    printf("%s", EXTENSION_RULE);
    printExtensionList(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    printf("%s", EXTENSION_RULE);
    if (const char* glx = portWindowSystemGLExtensions())
      printExtensionList(glx);
    else
      printf("unable to get 'wglGetExtensionsStringARB'.\n");
    printf("%s", EXTENSION_RULE);
  }
  if (o.fullScreenWindow) glutFullScreen();
  if (o.highPriority) setpriority(PRIO_PROCESS, 0, -10);  // refused without the right: play on

  s_frameLimit = o.frameLimit;
  s_continuousRedraw = o.continuousRedraw;
  s_gamma = o.gamma;
  s_brightness = o.brightness;
  s_quitting = false;
  // Called directly, so that the window metrics hold before GLUT reports its first reshape.
  reshapeCallback(o.width, o.height);
  glutDisplayFunc(limitedDisplayCallback);
  glutIdleFunc(idleCallback);
  glutReshapeFunc(reshapeCallback);
  glutKeyboardFunc(keyboardCallback);
  glutSpecialFunc(specialKeyCallback);
  glutVisibilityFunc(visibilityCallback);
  glutMotionFunc(motionCallback);
  glutPassiveMotionFunc(passiveMotionCallback);
  glutMouseFunc(mouseCallback);
  glutMouseWheelFunc(mouseWheelCallback);
  portWatchFocus(s_systemWindow);
  focusGameWindow();

  checkGLExtensions(o.noPixelBuffers, o.noVertexBuffers);
  initFSMB(hasPixelBuffers && hasRenderTexture && hasPixelFormat);
  setDefaultGLState();
  s_lastFrameTicks = readTimerTicks();

  // atexit hooks add up, so a repeated initialisation must not install another; a failed attempt
  // is tried again next time.
  static bool s_exitHookInstalled = false;
  if (!s_exitHookInstalled) s_exitHookInstalled = atexit(atexitCallback) == 0;
  if (o.forkClient) forkInstance("@cl");
  if (o.forkSecondClient) forkInstance("@cl2");
  if (o.forkServer) forkInstance("@sv");
}

void glutAppRun(eApplication* application) {
  s_application = application;
  application->initInput();
  application->runStartScene();
  // Restarted so that the time spent on the start scene does not count in the first step.
  s_lastFrameTicks = readTimerTicks();
  s_running = true;
  s_loopError = nullptr;
  glutCloseFunc(closeCallback);
  glutMainLoop();  // ends with freeglut's windows, contexts and game mode gone
  // With the window gone, functions that test s_window skip their window calls from now on.
  // s_running stays true, which lets glutAppRestore still put the desktop back.
  s_window = -1;
  s_systemWindow = 0;
  portWatchFocus(0);
  glObjectsAbandoned = true;
  s_quitting = true;
  s_application = nullptr;
  // Raised only after the state above is reset; the exchange empties s_loopError, so the same
  // error is not raised twice.
  if (s_loopError) std::rethrow_exception(std::exchange(s_loopError, nullptr));
}

void glutAppRestore() {
  if (!s_running) return;
  // Once the main loop has returned, s_window is -1 and game mode is already gone, so this serves
  // a restore made while the window exists, such as closeCallback's.
  if (s_gameMode && s_window >= 0 && isGlutInitialized()) {
    glutLeaveGameMode();
    s_window = -1;
  }
  restoreDesktopSettings();
  s_running = false;
}

void requestQuit() { s_quitting = true; }
bool isQuitRequested() { return s_quitting; }
void resetFrameTimer() { s_lastFrameTicks = readTimerTicks(); }
bool hasGameWindow() { return s_window >= 0; }

// ---- the game window on the window system ----

portWindow getGameWindow() { return s_window >= 0 ? s_systemWindow : s_alternativeWindow; }
void setGameWindow(portWindow window) { s_alternativeWindow = window; }

void setWindowTitle(const char* title) {
  if (s_window < 0) return;
  portSetWindowTitle(s_systemWindow, title);
  portRecordClaimTitle(title);
}
void setWindowTitleWide(const char16_t* title) { setWindowTitle(portUtf8FromUtf16(title).c_str()); }

void hideGameWindow() {
  if (s_hidden || s_window < 0) return;
  s_hidden = true;
  glutHideWindow();
}

void focusGameWindow() {
  if (s_gameMode) portFocusWindow(getGameWindow());
}

void reshapeCallback(int w, int h) {
  // Sizes below 1 become 1. At 1920 x 1080 the 4:3 width is 1440, so each side gets a border of
  // 240; at 1280 x 1024 it is 1365, too wide, so the height shrinks to 960 with borders of 32
  // above and below.
  s_width = w > 1 ? w : 1;
  s_height = h > 1 ? h : 1;
  if (s_height * 4 / 3 < s_width) {
    s_borderX = (s_width - s_height * 4 / 3) / 2;
    s_borderY = 0;
  } else {
    s_borderX = 0;
    s_borderY = (s_height - s_width * 3 / 4) / 2;
  }
  viewportWidthPixels = s_width - 2 * s_borderX;
  viewportHeightPixels = s_height - 2 * s_borderY;
  if (resizePBuffer(s_width, s_height)) makePBufferCurrent();
  if (s_window >= 0) glViewport(0, 0, s_width, s_height);
}

int getWindowWidth() { return s_width; }
int getWindowHeight() { return s_height; }
int getLetterboxX() { return s_borderX; }
int getLetterboxY() { return s_borderY; }
// Coordinates are relative to the 4:3 area: (0, 0) is its lower left corner, not the window's.
void setLetterboxViewport(int x, int y, int w, int h) { glViewport(x + s_borderX, y + s_borderY, w, h); }

void clearFrame(float r, float g, float b) {
  makePBufferCurrent();
  glViewport(0, 0, s_width, s_height);
  glClearColor(r, g, b, CLEAR_ALPHA);
  // glClear obeys the write masks: alpha is masked out, so the stored alpha survives, and depth
  // writes are turned on in case earlier drawing left them off. Both masks stay in force for the
  // drawing that follows.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // The clear covered the borders too; later drawing is placed in the 4:3 area.
  setLetterboxViewport(0, 0, getViewportWidth(), getViewportHeight());
}

// glutSwapBuffers acts on the window, so its context has to be current first; makePBufferCurrent
// at the end sets up the next frame's drawing.
void swapFrameBuffers() {
  returnToWindowContext();
  glFlush();
  glutSwapBuffers();
  swapPBuffer();
  makePBufferCurrent();
}

void setDefaultGLState() {
  const GLfloat zero[4] = {0, 0, 0, 0};
  const GLfloat one[4] = {1, 1, 1, 1};
  glEnable(GL_COLOR_MATERIAL);
  // From here glColor drives the emission. This must come before the diffuse and ambient values
  // are set, because a material colour that tracks glColor ignores glMaterialfv.
  glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, one);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, one);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
  glColor4f(0, 0, 0, 1);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, one);
  glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glEnable(GL_DEPTH_TEST);
  // Equal depths pass, so a second pass over the same geometry is drawn and not rejected.
  glDepthFunc(GL_LEQUAL);
}

// Nanoseconds of a clock that never runs backwards. Its starting point is arbitrary, so only
// differences mean anything; the factors 1e-9 and 1e-6 in this driver depend on the unit.
uint64_t readTimerTicks() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}
// ticks must come from an earlier readTimerTicks: the difference is unsigned, so a later value
// would wrap to a huge time.
float secondsSinceTicks(uint64_t ticks) { return float(double(readTimerTicks() - ticks) * 1e-9); }
int getFrameLimit() { return s_frameLimit; }
void setFrameLimit(int framesPerSecond) { s_frameLimit = framesPerSecond; }

void setOverlayDrawHook(eOverlayDrawHook hook) { s_overlayDrawHook = hook; }
void callOverlayDrawHook() {
  if (s_overlayDrawHook) s_overlayDrawHook();
}
void setFocusListener(eFocusCallback* listener) { s_focusListener = listener; }
void setContinuousRedraw(bool on) { s_continuousRedraw = on; }
void setToolWindowOpen(bool open) { s_toolWindowOpen = open; }

void setRenderFeature(int bit, bool on) {
  // The mask keeps the shift within 32 bits, so bit 33 addresses bit 1.
  const uint32_t mask = 1u << (bit & 31);
  renderFeatureMask = on ? renderFeatureMask | mask : renderFeatureMask & ~mask;
}
