#pragma once
// Sound tests run on the layer's offline mixer: samples made in memory, emitters heard by a test listener, and
// the layer's call log.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/platform/Log.h"
#include "engine/scene/Observer.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SpatialEmiters.h"
#include "port/sound/DirectSound.h"

inline eRefPtr<eSample> makeSample(const char* name, uint32_t frames, bool looped = false, uint16_t channels = 1) {
  WaveData wave;
  wave.name = eSample::cacheKey(name);
  wave.samples.assign(size_t(frames) * channels, 1000);
  wave.format = WaveFormatRecord{1, channels, 22050, 22050u * 2u * channels, uint16_t(2 * channels), 16};
  if (looped) wave.sampler.loopEnd = frames;
  return new eSample(wave, false, false);
}

// The calls of the log whose text contains the call name, without the buffer ids.
inline std::vector<std::string> loggedCalls(const char* call) {
  std::vector<std::string> out;
  for (const std::string& line : dsound::takeCallLog()) {
    const size_t at = line.find(' ');
    if (line.find(call) != std::string::npos) out.push_back(line.substr(at + 1));
  }
  return out;
}

// A listener at a node of its own, facing down the y axis.
struct TestListener {
  TestListener() {
    s_node = node.get();
    theSoundListener.observer = [] { return s_node; };
  }
  ~TestListener() { theSoundListener.observer = nullptr; }
  eRefPtr<eTransform> node = new eTransform;
  static inline eTransform* s_node = nullptr;
};

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eLogf_SetThrowExceptions(true);
    useOfflineSoundDevice();
    effectsVolume = 1;
    levelLoading = true;
    dsound::setCallLogging(true);
  }
  void TearDown() override {
    dsound::setCallLogging(false);
    releaseAllSamples();
    levelLoading = false;
  }
};
