/*
 * Keeps the one output device and the global switches of the sound code. initSoundDevice lists the
 * devices, probes each by opening it, and keeps the first usable one open; soundDevice hands it
 * out unless soundOff is set. Once a device is open, later calls to initSoundDevice or
 * useOfflineSoundDevice reset flags but do not replace it.
 */
#include "engine/sound/SoundDevice.h"

#include <cstdio>

#include "core/platform/Log.h"

bool soundReady = false;
bool soundOff = false;
bool volumeMuted = false;
float effectsVolume = 1.0f;

namespace {
const char* const DEFAULT_DEVICE_NAME = "DefaultDevice";
eArray<SoundDeviceEntry> s_devices;
dsound::Device* s_device = nullptr;  // owned for the whole run

// Opens the entry's device and closes it again.
bool probe(const SoundDeviceEntry& entry) {
  dsound::Device* device = nullptr;
  if (dsound::failed(dsound::createDevice(entry.index, &device))) return false;
  const bool usable = !dsound::failed(device->getCaps());
  delete device;
  return usable;
}
}  // namespace

void reportSoundFailure(const char* file, int line, dsound::Result result, const char* label) {
  eFatal("%s(%i): 0x%X: %s  Error: %s", eLogf_StripDirectory(file), line, result, label, dsound::errorName(result));
}

void enumerateSoundDevices() {
  s_devices.clear();
  // First in the list, so initSoundDevice prefers the default device when it is usable.
  s_devices.append(SoundDeviceEntry{DEFAULT_DEVICE_NAME, DEFAULT_DEVICE_NAME, dsound::DEFAULT_DEVICE});
  const std::vector<std::string> names = dsound::enumerateDevices();
  for (size_t i = 0; i < names.size(); ++i)
    s_devices.append(SoundDeviceEntry{names[i].c_str(), names[i].c_str(), int(i)});
  // Starts as off and is cleared by a device that passes the probe, so a machine without a working
  // output runs with sound off rather than failing.
  soundOff = true;
  for (SoundDeviceEntry& entry : s_devices) {
    entry.usable = probe(entry);
    if (entry.usable) soundOff = false;
  }
}

void initSoundDevice() {
  soundReady = true;
  volumeMuted = false;
  if (s_device) return;
  enumerateSoundDevices();
  if (soundOff) return;
  for (const SoundDeviceEntry& entry : s_devices) {
    if (!entry.usable) continue;
    // Unlike in the probe, a failure here is fatal.
    SOUND_CHECK(dsound::createDevice(entry.index, &s_device), "DirectSoundCreate8");
    printf(" Using sound device %s\n", entry.description.c_str());
    return;
  }
}

void useOfflineSoundDevice() {
  soundReady = true;
  soundOff = false;
  volumeMuted = false;
  if (!s_device) SOUND_CHECK(dsound::createDevice(dsound::OFFLINE_DEVICE, &s_device), "DirectSoundCreate8");
}

void switchSoundOff() {
  soundOff = true;
  volumeMuted = true;
}

dsound::Device* soundDevice() { return soundOff ? nullptr : s_device; }
const eArray<SoundDeviceEntry>& soundDeviceList() { return s_devices; }
void clearSoundDeviceFlag() { soundReady = false; }
