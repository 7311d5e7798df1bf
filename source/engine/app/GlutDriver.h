#pragma once
// The GLUT driver: video options, the game window or full-screen game mode, the callbacks that drive
// the application, frame timing and its limit, the gamma ramp, focus changes and the window metrics.
#include <cstdint>

#include "port/display/GameWindow.h"

class eApplication;

// Told when the game window loses and regains the focus (the music manager).
class eFocusCallback {
 public:
  virtual ~eFocusCallback() = default;
  virtual void onFocusLost() = 0;
  virtual void onFocusRestored() = 0;
};

constexpr int DEFAULT_WINDOW_WIDTH = 640;
constexpr int DEFAULT_WINDOW_HEIGHT = 480;
constexpr float MIN_GAMMA = 0.1f;
constexpr float MAX_GAMMA = 10;
constexpr int MIN_BRIGHTNESS = -128;
constexpr int MAX_BRIGHTNESS = 128;
constexpr int INACTIVE_SLEEP_MS = 100;
constexpr uint32_t INITIAL_RENDER_FEATURES = 0x7F;
constexpr const char* GAME_WINDOW_TITLE = "Pammaro (demo)";

// What the video options asked for; UNSET_VALUE marks what they left open.
struct eVideoOptions {
  static constexpr int UNSET_VALUE = -1 << 30;
  bool gameMode = false;
  int width = UNSET_VALUE;
  int height = UNSET_VALUE;
  int x = UNSET_VALUE;
  int y = UNSET_VALUE;
  bool center = false;
  int bitsPerPixel = UNSET_VALUE;
  int rate = UNSET_VALUE;
  bool continuousRedraw = false;
  float gamma = 1;
  int brightness = 0;
  bool alwaysOnTop = false;
  bool showGLExtensions = false;
  int frameLimit = 0;
  bool noPixelBuffers = false;
  bool noVertexBuffers = false;
  bool highPriority = false;
  bool fullScreenWindow = false;
  bool chooseVideoMode = false;
  bool pal = false;
  bool forkClient = false;
  bool forkSecondClient = false;
  bool forkServer = false;
};

// Reads the video options from index 1 and overwrites each one taken, except "-pal", with "-fluffy".
eVideoOptions parseVideoOptions(int argc, char** argv);

void glutAppInit(int& argc, char** argv);
void glutAppRun(eApplication* application);
// Restores the desktop; safe when nothing was set up.
void glutAppRestore();
void requestQuit();
bool isQuitRequested();
void resetFrameTimer();
bool hasGameWindow();

// The game window on the window system; while no GLUT window exists, the window given to setGameWindow.
portWindow getGameWindow();
void setGameWindow(portWindow window);
// UTF-8 and UTF-16 titles; the title is also what a second game reports as already running.
void setWindowTitle(const char* title);
void setWindowTitleWide(const char16_t* title);
// Hides the window, once; activation changes nothing more afterwards.
void hideGameWindow();
// In game mode: raises the window and gives it the focus.
void focusGameWindow();

// The window size and the borders of its largest centred 4:3 area.
void reshapeCallback(int w, int h);
int getWindowWidth();
int getWindowHeight();
int getLetterboxX();
int getLetterboxY();
void setLetterboxViewport(int x, int y, int w, int h);

void clearFrame(float r, float g, float b);
void swapFrameBuffers();
void setDefaultGLState();

uint64_t readTimerTicks();
float secondsSinceTicks(uint64_t ticks);
int getFrameLimit();
void setFrameLimit(int framesPerSecond);

using eOverlayDrawHook = void (*)();
void setOverlayDrawHook(eOverlayDrawHook hook);
void callOverlayDrawHook();
void setFocusListener(eFocusCallback* listener);
// The movie player's part of a focus change: it holds the open movie while the window has no focus. The movie
// layer fills it in.
inline void (*movieFocusHook)(bool active) = nullptr;
// Takes the focus changes the window system reported since the last poll; loops that run inside a frame call it.
void glutAppPollFocus();
void setContinuousRedraw(bool on);
// A developer's tool window is open: the frames go on while the game window is hidden, yielding 1 ms each.
void setToolWindowOpen(bool open);

void setRenderFeature(int bit, bool on);
inline void enableRenderFeature(int bit) { setRenderFeature(bit, true); }
inline void disableRenderFeature(int bit) { setRenderFeature(bit, false); }

// The gamma ramp of activation: entry i is ((i + brightness) / 255) ^ (1 / gamma), clamped.
void buildGammaRamp(float gamma, int brightness, uint16_t ramp[3][256]);

// Extensions the drawing code may use besides vertex buffers (vboAvailable); a framebuffer object
// stands in for the pixel buffer.
inline bool hasPixelBuffers = false;
inline bool hasRenderTexture = false;
inline bool hasPixelFormat = false;
inline bool hasTextureEnvCombine = false;
// Cleared by "-pal"; the game shell picks 60 or 50 Hz by it.
inline bool use60Hz = true;
