#pragma once
// eMiscIni: the current level's settings from its "misc.ini", and the stick merge it switches.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"

namespace eMiscIni {
struct Entry {
  eString key;
  eString value;
  uint8_t referenced;
};

// Clears the table, then reads "levels/" + level name + "/misc.ini".
void load(const char* levelName);
void clear();
inline void reset() { clear(); }
// The first entry of the key, marked referenced; null when absent.
Entry* findEntry(const char* key);
// The value, or the default (which may be null) when the key is absent.
const char* getString(const char* key, const char* defaultValue);
// "0"/"false" or "1"/"true"; any other value is fatal.
bool getBool(const char* key, bool defaultValue);
// Prints a warning for every entry that no lookup referenced.
void warnUnreferencedKeys();
const eArray<Entry>& entries();
}  // namespace eMiscIni

extern bool useBothSticksAsOneStick;
void readUseBothSticksAsOneStick();
// With the switch on and not suppressed: the right stick is added to the left one (its y
// subtracted), the sum clamped to unit length, and the right stick zeroed.
void mergeSticks(float& leftX, float& leftY, float& rightX, float& rightY, bool suppress);
