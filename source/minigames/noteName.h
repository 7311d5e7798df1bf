#pragma once
// The sample file name of a MIDI key, shared by the piano and banjo music boxes and the data builder that makes
// their samples: C, Cis, … H and the octave counted from key MIN_SAMPLE_KEY ("C_1.wav" for key 60).
#include <cstdio>

#include "core/lang/String.h"
#include "core/platform/Log.h"

inline constexpr int MIN_SAMPLE_KEY = 48;
inline constexpr int MAX_SAMPLE_KEY = 97;

// Keys above MAX_SAMPLE_KEY go an octave down; a key below MIN_SAMPLE_KEY is fatal.
inline eString noteName(int key) {
  static constexpr const char* NAMES[] = {"C", "Cis", "D", "Dis", "E", "F", "Fis", "G", "Gis", "A", "Ais", "H"};
  constexpr int OCTAVE = 12;
  if (key < MIN_SAMPLE_KEY) {
    printf(" convertMidiKeyToNoteName  key index == %d\n", key);
    eFatal("MIDI key %d has no note sample: the lowest key is %d.", key, MIN_SAMPLE_KEY);
  }
  if (key > MAX_SAMPLE_KEY) {
    consoleColorLightRed();
    printf(" keyIdx == %d", key);
    consoleColorDefault();
    printf("\n");
    key -= OCTAVE;
  }
  const int n = key - MIN_SAMPLE_KEY;
  return eString::format("%s_%d.wav", NAMES[n % OCTAVE], n / OCTAVE);
}
