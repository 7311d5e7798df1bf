/*
 * Holds the key and value pairs of the current level's misc.ini in one static list, which load
 * replaces and lookups mark as referenced. Warnings about unreferenced keys therefore make sense
 * only after the lookups are done. The stick option is read from the same list, and mergeSticks
 * then folds two sticks into one.
 */
#include "core/text/MiscIni.h"

#include <cmath>
#include <cstdio>

#include "core/platform/Log.h"
#include "core/text/IniFile.h"
#include "core/text/IniTokens.h"

bool useBothSticksAsOneStick = false;

namespace {
const char* const MISC_INI_NAME = "misc.ini";
eArray<eMiscIni::Entry> s_entries;
}  // namespace

void eMiscIni::load(const char* levelName) {
  clear();
  const eString path = eString("levels/") + levelName + "/" + MISC_INI_NAME;
  // Filled aside and swapped in only after finish, so s_entries stays empty while the file is
  // being read.
  eArray<Entry> read;
  eIniTokens tokens(path.c_str());
  while (tokens.next() != END_OF_INPUT) {
    if (tokens.code() != IDENTIFIER) tokens.fail("identifier expected.");
    const eString key = tokens.text();
    if (tokens.next() != '=') tokens.fail("= expected.");
    read.append(Entry{key, tokens.readValue(), 0});
  }
  tokens.finish();
  s_entries.swap(read);
}

void eMiscIni::clear() { s_entries.freeStorage(); }

eMiscIni::Entry* eMiscIni::findEntry(const char* key) {
  // Repeated keys are all kept by load, but the first one wins here and the later ones stay
  // unreferenced.
  for (Entry& e : s_entries) {
    if (e.key == key) {
      e.referenced = 1;
      return &e;
    }
  }
  return nullptr;
}

// The text belongs to the list entry, so don't hold the pointer across load or clear.
const char* eMiscIni::getString(const char* key, const char* defaultValue) {
  const Entry* e = findEntry(key);
  return e ? e->value.c_str() : defaultValue;
}

bool eMiscIni::getBool(const char* key, bool defaultValue) {
  const Entry* e = findEntry(key);
  if (!e) return defaultValue;
  if (e->value == "0" || e->value == "false") return false;
  if (e->value == "1" || e->value == "true") return true;
  eFatal("Bad <bool> value '%s' in misc.ini for key '%s'.", e->value.c_str(), key);
}

void eMiscIni::warnUnreferencedKeys() {
  for (const Entry& e : s_entries) {
    if (e.referenced) continue;
    consoleColorLightRed();
    printf("WARNING: unreferenced key <%s> = <%s> in %s.\n", e.key.c_str(), e.value.c_str(), MISC_INI_NAME);
    restoreConsoleColor();
  }
}

const eArray<eMiscIni::Entry>& eMiscIni::entries() { return s_entries; }

void readUseBothSticksAsOneStick() {
  useBothSticksAsOneStick = eIniAtoi(eMiscIni::getString("useBothSticksAsOneStick", "0")) != 0;
}

void mergeSticks(float& leftX, float& leftY, float& rightX, float& rightY, bool suppress) {
  if (!useBothSticksAsOneStick || suppress) return;
  float x = leftX + rightX;
  float y = leftY - rightY;
  const float lengthSquared = x * x + y * y;
  // Longer vectors are cut to length 1. Left (0.6, 0.8) and right (0.6, -0.8) sum to (1.2, 1.6),
  // as the right y is subtracted; the length is 2 and the result (0.6, 0.8).
  if (lengthSquared > 1.0f) {
    const float length = std::sqrt(lengthSquared);
    x /= length;
    y /= length;
  }
  leftX = x;
  leftY = y;
  rightX = 0.0f;
  rightY = 0.0f;
}
