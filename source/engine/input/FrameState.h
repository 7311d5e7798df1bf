#pragma once
// Frame state the engine reads and the application fills: the debug key table, the dump switches and the viewport.
#include <cstdint>

constexpr int DEBUG_KEY_COUNT = 256;

// Press counters by key code; bit 0 is the key's toggle.
inline int32_t debugKeyPressCounts[DEBUG_KEY_COUNT] = {};
inline int32_t getKeyPressCount(int key) { return debugKeyPressCounts[key & (DEBUG_KEY_COUNT - 1)]; }
inline bool isKeyToggled(int key) { return (getKeyPressCount(key) & 1) != 0; }
// Counters keep 8 bits: 255 wraps to 0.
inline void setKeyPressCount(int key, int n) { debugKeyPressCounts[key & (DEBUG_KEY_COUNT - 1)] = n & 0xFF; }
inline void clearKeyPressCount(int key) { setKeyPressCount(key, 0); }

// Set from the command line: "-edv"/"-ddv", "-edx"/"-ddx", "-edc".
inline bool dumpVisibilityCtrls = false;
inline bool dumpTransforms = false;
inline bool dumpControllers = false;

// The window size less twice the border, in pixels.
inline int32_t viewportWidthPixels = 640;
inline int32_t viewportHeightPixels = 480;
inline int getViewportWidth() { return viewportWidthPixels; }
inline int getViewportHeight() { return viewportHeightPixels; }
inline float getViewportAspect() { return float(viewportWidthPixels) / float(viewportHeightPixels); }

// The virtual screen of 2D overlays ("-aspect="): its aspect and its width in units, 448 high.
inline float virtualScreenAspect = 4.0f / 3.0f;
inline float virtualScreenWidthUnits = 448.0f * 4.0f / 3.0f;
// The height in units; a split screen of two rows halves it.
constexpr float VIRTUAL_SCREEN_UNITS_HIGH = 448.0f;
inline float virtualScreenHeightUnits = VIRTUAL_SCREEN_UNITS_HIGH;

// The keyboard's state bytes of the last poll, by DirectInput scan code; non-zero while a key is held.
constexpr int KEY_DOWN_TABLE_SIZE = 256;
inline uint8_t keyDownTable[KEY_DOWN_TABLE_SIZE] = {};

// Set while the network manager applies a replicated state of the local hero and replays its recorded inputs on
// top, so that movement and countdown code can tell a replayed step from a live one.
inline bool isReplayingInput = false;

// The last frame's measured time times the time scale, in seconds.
inline float scaledFrameTime = 0;

// Values any code may publish for the statistics overlay: seven curves and four 2D probes.
constexpr int STATISTICS_PROBE_VALUES = 7;
constexpr int STATISTICS_PROBE_PAIRS = 4;
// The pad layer publishes the joystick's left stick, the pad gadget the steered stick.
constexpr int PROBE_PAIR_JOYSTICK = 0;
constexpr int PROBE_PAIR_PAD_GADGET = 1;
inline float statisticsProbeValues[STATISTICS_PROBE_VALUES] = {};
inline const char* statisticsProbeLabels[STATISTICS_PROBE_VALUES] = {};
inline float statisticsProbePairs[STATISTICS_PROBE_PAIRS][2] = {};

// The debug graph: the backslash key's press count selects a page; code that owns the page publishes its
// curves into the probe values, which the statistics overlay plots in its generic modes.
constexpr int DEBUG_GRAPH_KEY = 92;
constexpr int DEBUG_GRAPH_PAGES = 13;
inline int debugGraphPage() { return getKeyPressCount(DEBUG_GRAPH_KEY) % DEBUG_GRAPH_PAGES; }
// A channel outside the curves is ignored.
inline void setDebugGraphChannel(int channel, const char* label, float value) {
  if (channel < 0 || channel >= STATISTICS_PROBE_VALUES) return;
  statisticsProbeLabels[channel] = label;
  statisticsProbeValues[channel] = value;
}
