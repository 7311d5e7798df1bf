/*
 * Names voice sample files by tag and computes a slowly swinging interpolation.
 */
#include "engine/app/speechRoutines.h"

#include <cmath>

#include "engine/app/theLang.h"

namespace {
constexpr int PADDED_TAG_LENGTH = 4;
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
}  // namespace

eString voiceFileName(const eString& tag) { return voiceFileName(tag, theLang.voiceLanguage()); }

eString voiceFileName(const eString& tag, const eString& voiceLanguage) {
  eString padded = tag;
  // Tag "7" has length 1, takes "000" and becomes "0007"; an empty tag stays empty.
  if (tag.length() > 0 && tag.length() < PADDED_TAG_LENGTH) {
    static const char* const ZEROS[] = {"", "000", "00", "0"};
    padded = eString(ZEROS[tag.length()]) + tag;
  }
  return eString("voices_") + voiceLanguage + "\\" + padded + ".wav";
}

float wobbleLerp(float a, float b, float t) {
  const float s = std::sin(t * 10 * DEGREES_TO_RADIANS);
  const float c = std::cos(t * 3 * DEGREES_TO_RADIANS);
  // The product lies in -1..1, so w lies in 0..1; t = 0 gives w = 0.5, the midpoint.
  const float w = (s * c + 1) * 0.5f;
  return a + (b - a) * w;
}
