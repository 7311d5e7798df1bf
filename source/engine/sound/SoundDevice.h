#pragma once
// The sound device: the output chosen at start-up, the global sound switches every sound part consults, and
// the check that makes a failing device call fatal.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "port/sound/DirectSound.h"

// True from initSoundDevice until the application is destroyed; samples load only while it is set.
extern bool soundReady;
// No usable output, or "-nosound": no buffer is created and no voice plays.
extern bool soundOff;
// Every voice volume is computed as 0.
extern bool volumeMuted;
// The factor of every voice volume (the music manager's effects level).
extern float effectsVolume;

struct SoundDeviceEntry {
  eString description;
  eString module;
  int index;  // the layer's device index, dsound::DEFAULT_DEVICE for the default device
  bool usable = false;
};

// Lists the devices, marks the usable ones and sets soundOff.
void enumerateSoundDevices();
// Sets soundReady, clears volumeMuted and opens the first usable device for the rest of the run.
void initSoundDevice();
// "-nosound": sound and music switched off; the device stays open.
void switchSoundOff();
// The open device, or null while sound is off.
dsound::Device* soundDevice();
const eArray<SoundDeviceEntry>& soundDeviceList();
// Marks the device as stopped (the application's destructor, after releasing every sample).
void clearSoundDeviceFlag();
// Makes the layer's offline mixer the device (tests and benchmarks): sound is on, nothing reaches an output.
void useOfflineSoundDevice();

// "%s(%i): 0x%X: %s  Error: %s": the call's file, line, result, label and the result's name.
[[noreturn]] void reportSoundFailure(const char* file, int line, dsound::Result result, const char* label);
#define SOUND_CHECK(call, label)                                                    \
  do {                                                                              \
    const dsound::Result soundResult_ = (call);                                     \
    if (dsound::failed(soundResult_)) reportSoundFailure(__FILE__, __LINE__, soundResult_, label); \
  } while (0)
