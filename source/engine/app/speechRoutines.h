#pragma once
// The speaking code's small routines: the voice sample of a language tag and a slowly wobbling interpolation.
#include "core/lang/String.h"

// "voices_" + the voice language of theLang + "\" + the tag padded with zeros in front to four characters +
// ".wav".
eString voiceFileName(const eString& tag);
// The same in the given voice language.
eString voiceFileName(const eString& tag, const eString& voiceLanguage);
// a + (b - a) w, w swinging between 0 and 1 with t.
float wobbleLerp(float a, float b, float t);
