/*
 * Checks how wave files become samples: parsing and conversion to 16 bits at no more than 22050
 * Hz, errors for malformed files, the speech envelope, and the cache by name. Most tests build a
 * file image in memory with makeWave and pass it to parse; the malformed ones are made by changing
 * single bytes of a good image. The last test hands an image to sox, so the builder is not checked
 * by the engine's parser alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SoundTestUtil.h"
#include "core/FatalMessage.h"
#include "core/TestFiles.h"
#include "engine/sound/waves.h"
#include "synthSound.h"
#include "OutsideProgram.h"

namespace {
using Waves = SoundTest;

WaveData parse(const std::vector<uint8_t>& image, const char* path = "sound/t.wav") {
  WaveData wave;
  wave.name = "t.wav";
  parseWave(wave, image.data(), uint32_t(image.size()), path);
  return wave;
}

// Takes n frames and answers n * channels values: frame 3 holds 30 and, in a second channel, -30.
// The negative goes through unsigned arithmetic and comes back in the narrowing cast. From frame
// 3277 on the values wrap, as they pass 32767.
std::vector<int16_t> ramp(size_t n, int channels) {
  std::vector<int16_t> s(n * size_t(channels));
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t((i / size_t(channels)) * 10 * (i % size_t(channels) ? -1 : 1));
  return s;
}

TEST_F(Waves, MonoAbove22050IsHalvedAndLowerRatesAreKept) {
  const WaveData high = parse(makeWave(ramp(1000, 1), 1, 44100, 100, 600));
  EXPECT_EQ(high.format.samplesPerSec, 22050u);
  EXPECT_EQ(high.format.avgBytesPerSec, 44100u);
  EXPECT_EQ(high.samples.size(), 500u);
  // Loop points count samples, so they are halved with the data, or the loop would run past its
  // end.
  EXPECT_EQ(high.sampler.loopStart, 50u);
  EXPECT_EQ(high.sampler.loopEnd, 300u);
  EXPECT_EQ(high.sampler.samplePeriod, 1000000000u / 22050u);
  EXPECT_EQ(high.samples[3], 60);  // every second source sample, unchanged
  const WaveData low = parse(makeWave(ramp(1000, 1), 1, 11025));
  EXPECT_EQ(low.format.samplesPerSec, 11025u);
  EXPECT_EQ(low.samples, ramp(1000, 1));
}

TEST_F(Waves, EightBitSamplesBecomeSigned16Bit) {
  const WaveData w = parse(makeWave8({128, 255, 0}, 22050));
  EXPECT_EQ(w.format.bitsPerSample, 16);
  // Each value is (byte - 128) * 256, so 255 gives 127 * 256 = 32512.
  EXPECT_EQ(w.samples, (std::vector<int16_t>{0, 32512, -32768}));
}

TEST_F(Waves, StereoKeepsBothChannelsInterleavedAtTheStoredRate) {
  const WaveData same = parse(makeWave(ramp(400, 2), 2, 22050));
  EXPECT_EQ(same.format.channels, 2);
  EXPECT_EQ(same.format.blockAlign, 4);
  EXPECT_EQ(same.samples, ramp(400, 2));
  const WaveData high = parse(makeWave(ramp(400, 2), 2, 44100));
  // Sizes count values, not frames: 400 frames become 200, which is 400 values. Frame 5 holds
  // source frame 10, so whole frames are dropped and the channels stay paired.
  ASSERT_EQ(high.samples.size(), 400u);
  EXPECT_EQ(high.samples[2 * 5], 100);
  EXPECT_EQ(high.samples[2 * 5 + 1], -100);
}

TEST_F(Waves, MalformedFilesAreFatalNamingTheFile) {
  std::vector<uint8_t> longData = makeWave(ramp(10, 1), 1, 22050);
  // 20 bytes of samples follow the 4-byte chunk size, so this is the size's low byte, at offset
  // 40.
  longData[longData.size() - 20 - 4] = 0xFF;  // the data chunk claims more than the file holds
  std::vector<uint8_t> noChannels = makeWave(ramp(10, 1), 1, 22050);
  noChannels[22] = 0;
  std::vector<uint8_t> noRate = makeWave(ramp(10, 1), 1, 22050);
  // 22050 fits in the two low bytes, so clearing them makes the whole rate 0.
  noRate[24] = noRate[25] = 0;
  std::vector<uint8_t> float32 = makeWave(ramp(10, 1), 1, 22050);
  float32[20] = 3;
  std::vector<uint8_t> threeChannels = makeWave(ramp(10, 1), 1, 22050);
  threeChannels[22] = 3;
  std::vector<uint8_t> bits24 = makeWave(ramp(10, 1), 1, 22050);
  bits24[34] = 24;
  std::vector<uint8_t> twoLoops = makeWave(ramp(10, 1), 1, 22050, 1, 5);
  // A smpl chunk is 36 bytes plus 24 for each loop, so two loops give 84. The second loop goes in
  // at 44 + 60 = 104, right behind the first, to keep the next chunk where the size says it is.
  twoLoops[40] = 84;
  twoLoops.insert(twoLoops.begin() + 104, 24, 0);
  std::vector<uint8_t> noData = makeWave(ramp(10, 1), 1, 22050);
  // Cuts the image right after the fmt chunk, where the 12-byte RIFF header and 24 bytes of fmt
  // end.
  noData.resize(36);
  const std::vector<uint8_t> empty;
  struct Case {
    const std::vector<uint8_t>* image;
    std::string message;
  };
  const Case cases[] = {
      {&longData, "Chunk data of 255 bytes runs past the end of file sound/t.wav (64 bytes)"},
      {&noChannels, "The wave has no channels. File sound/t.wav \n"},
      {&noRate, "The wave has a sample rate of 0. File sound/t.wav \n"},
      {&float32, "Only PCM waves are supported  !. File sound/t.wav \n"},
      {&threeChannels, "Only mono and partially stereo waves are supported !. File sound/t.wav \n"},
      {&bits24, "Only 8 and 16 bits sample are supported!. File sound/t.wav \n"},
      {&twoLoops, "Not supported smpl chunk in file sound/t.wav"},
      {&noData, "Chunk data, not found inf file sound/t.wav"},
      {&empty, "Chunk RIFF, not found inf file sound/t.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(fatalMessageOf([&] { parse(*c.image); }), c.message);
}

TEST_F(Waves, EnvelopeHoldsOnePeakPerBlock) {
  WaveData wave;
  wave.name = "voices_en\\line.wav";
  wave.format = WaveFormatRecord{1, 1, 22050, 44100, 2, 16};
  wave.samples.assign(22050, 0);
  wave.samples[367 * 2 + 5] = -1200;
  wave.samples[367 * 2 + 6] = 900;
  eRefPtr<eSample> sample = new eSample(wave, true, false);
  // Blocks are 367 samples long: 60 of them cover 22020, and the remaining 30 samples make a 61st.
  EXPECT_EQ(sample->envelopeCount(), 61);
  // Both peaks lie in block 2, samples 734 to 1100, and the larger magnitude wins whatever its
  // sign.
  EXPECT_EQ(sample->envelope(2), 1200);
  EXPECT_EQ(sample->envelope(59), 0);
}

TEST_F(Waves, TheCacheSharesOneSamplePerKeyAndLoadsOnlyWhileALevelLoads) {
  TestFiles files;
  const std::vector<uint8_t> image = makeWave(ramp(100, 1), 1, 22050);
  files.write("sound/demo/hum.wav", std::string(image.begin(), image.end()));
  // The key is lower case with backslashes, which is why both spellings below find one sample.
  EXPECT_EQ(eSample::cacheKey("Quib/StepSoft1.WAV"), "quib\\stepsoft1.wav");
  eSample* first = findOrLoadSample("Demo/Hum.WAV", false, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), "demo\\hum.wav");
  EXPECT_EQ(findOrLoadSample("demo\\hum.wav", false, false), first);
  EXPECT_EQ(cachedSampleCount(), 1);
  levelLoading = false;
  EXPECT_EQ(fatalMessageOf([] { findOrLoadSample("other.wav", false, false); }), " Loading wave other.wav in runtime !");
  // Set back before the next call, which must get as far as looking for the file. The rfind with
  // position 0 tests only how the message starts.
  levelLoading = true;
  EXPECT_EQ(engineErrorOf([] { findOrLoadSample("missing.wav", false, false); }).rfind("File not found", 0), 0u);
}

// The written image reads back in an outside reader with the rate, channels and length it was made with.
TEST_F(Waves, SynthesisedWavesReadInSox) {
  REQUIRE_OUTSIDE_PROGRAM("sox");
  TestFiles files;
  const auto path = files.write("stereo.wav", [] {
    const std::vector<uint8_t> image = makeWave(ramp(22050, 2), 2, 22050, 0, 11025);
    return std::string(image.begin(), image.end());
  }());
  // Joined with && so that a failure of one call reaches pclose as a non-zero status.
  const std::string command = "sox --i -r '" + path.string() + "' && sox --i -c '" + path.string() +
                              "' && sox --i -s '" + path.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char text[128] = {};
  std::string out;
  while (fgets(text, sizeof text, pipe)) out += text;
  EXPECT_EQ(pclose(pipe), 0);
  // Length is counted per channel, so stereo gives 22050 and not 44100.
  EXPECT_EQ(out, "22050\n2\n22050\n");
}
}  // namespace
