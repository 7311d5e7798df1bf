#pragma once
// The game session's persistent values, shared by the scripts of every level and kept by save games: working
// floats and bools, and the defaults a new game copies into them.
#include <cstdint>
#include <cstdio>

struct ePersistentValues {
  static constexpr int PERSISTENT_FLOATS = 32;
  static constexpr int PERSISTENT_BOOLS = 128;
  static constexpr int BOOL_WORDS = PERSISTENT_BOOLS / 32;

  float floats[PERSISTENT_FLOATS] = {};
  float defaultFloats[PERSISTENT_FLOATS] = {};
  uint32_t bools[BOOL_WORDS] = {};
  uint32_t defaultBools[BOOL_WORDS] = {};

  float getPersistentFloat(int i) const { return floats[i]; }
  void setPersistentFloat(int i, float v) { floats[i] = v; }
  void setDefaultFloat(int i, float v) { defaultFloats[i] = v; }
  bool isPersistentBool(int i) const { return (bools[i >> 5] >> (i & 31)) & 1u; }
  bool isDefaultBool(int i) const { return (defaultBools[i >> 5] >> (i & 31)) & 1u; }
  void enableDefaultBool(int i) {
    printf("enableDefaultBool: %i\n", i);
    defaultBools[i >> 5] |= 1u << (i & 31);
  }
  // A new game starts from the defaults.
  void restoreSessionFloats() {
    for (int i = 0; i < PERSISTENT_FLOATS; ++i) floats[i] = defaultFloats[i];
    for (int i = 0; i < BOOL_WORDS; ++i) bools[i] = defaultBools[i];
  }
};
inline ePersistentValues thePersistentValues;
