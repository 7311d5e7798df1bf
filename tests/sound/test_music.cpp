/*
 * Follows music from encoded Ogg data to the device: a player decodes into a ring of small
 * packets, the ring hands out large output packets, and a mixer feeds a stream. The first tests
 * take these parts one at a time and compare decoded samples with libvorbis. The MusicManagerTest
 * group then runs a whole manager over files written to disk, counting update ticks to pin the
 * speed of its fades.
 */
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

#include "SoundTestUtil.h"
#include "core/FatalMessage.h"
#include "core/TestFiles.h"
#include "core/text/MiscIni.h"
#include "engine/sound/Stream.h"
#include "engine/sound/VirtualSound.h"
#include "engine/sound/musicManager.h"
#include "engine/sound/packetsBox.h"
#include "engine/sound/vorbis/mixer.h"
#include "engine/sound/vorbis/vorbisPlayer.h"
#include "synthSound.h"

namespace {
using Music = SoundTest;

// Writes the left channel only and starts again at 1 on each call, so a value tells which packet
// of that call it came from.
void fill(ePacketsBox& ring, int packets) {
  for (int i = 0; i < packets; ++i) {
    ring.currentWritePacket().left.assign(64, int16_t(i + 1));
    ring.advanceWrite();
  }
}

TEST_F(Music, PacketRingAsksForPacketsAndUnderrunsToSilence) {
  struct Case {
    int filled;
    int wanted;
  };
  // One output packet takes 6400 / 64 = 100 input packets. An empty ring asks for 101, one more
  // than that; 100 filled ask for 1, and the request stays at 1 through 192 filled, then drops to
  // 0.
  for (const Case& c : {Case{0, 101}, Case{100, 1}, Case{101, 1}, Case{192, 1}, Case{193, 0}}) {
    ePacketsBox ring(6400, 64, 256);
    fill(ring, c.filled);
    EXPECT_EQ(ring.packetsWanted(), c.wanted) << c.filled;
  }
  ePacketsBox ring(6400, 64, 256);
  fill(ring, 99);
  // With 99 of 100 packets present the ring answers silence and consumes nothing, so the music
  // resumes without a gap in its data once the last packet arrives.
  EXPECT_EQ(ring.takeOutputPacket().left[0], 0);
  EXPECT_EQ(ring.filled(), 99);
  // This 100th packet comes from a new fill, so it holds 1 and not 100.
  fill(ring, 1);
  const ePacketsBox::Packet& out = ring.takeOutputPacket();
  EXPECT_EQ(out.left[0], 1);
  EXPECT_EQ(out.left[98 * 64], 99);
  EXPECT_EQ(out.left[99 * 64], 1);
  EXPECT_EQ(ring.filled(), 0);
  // 60 goes into 6400 106 times and leaves 40.
  EXPECT_EQ(fatalMessageOf([] { ePacketsBox(6400, 60, 256); }),
            "_outputPacketSize must be divided without rest by the  _inputPacketSize");
  EXPECT_EQ(fatalMessageOf([] { ePacketsBox(6400, 64, 0); }), "numPackets == 0 !!");
}

TEST_F(Music, StreamVolumeLawAndWriteBounds) {
  EXPECT_EQ(eSoundStream::deviceVolume(1), -31);
  EXPECT_EQ(eSoundStream::deviceVolume(0.5f), -637);
  EXPECT_EQ(eSoundStream::deviceVolume(3), 0);
  // The law is steep here: going from 0.0001 to 0.00011 must raise the result by more than 989
  // units. A range is accepted instead of one exact value.
  const int32_t nearSilence = eSoundStream::deviceVolume(0.0001f);
  EXPECT_GE(nearSilence, -9998);
  EXPECT_LE(nearSilence, -9989);
  EXPECT_GT(eSoundStream::deviceVolume(0.00011f), -9000);

  eMusicMixer mixer;
  mixer.init(44100);
  eSoundStream* stream = mixer.stream();
  ASSERT_TRUE(stream->hasThread());
  std::vector<uint8_t> half(12800, 7);
  // Size and offset add up to 25600, which is still accepted; one byte more is fatal.
  stream->write(half.data(), 12800, 12800, eSoundStream::CHANNEL_LEFT);
  EXPECT_EQ(fatalMessageOf([&] { stream->write(half.data(), 12801, 12800, eSoundStream::CHANNEL_LEFT); }),
            "(size + offset > length)");
  dsound::takeCallLog();
  stream->play();
  EXPECT_TRUE(loggedCalls("Play").empty());  // already playing
}

TEST_F(Music, StreamWithoutSoundStartsNoThread) {
  soundOff = true;
  {
    eMusicMixer mixer;
    mixer.init(44100);
    EXPECT_FALSE(mixer.stream()->hasThread());
    mixer.resume();
    mixer.update();
  }
  soundOff = false;
}

std::vector<float> loudTone(float seconds) { return tone(441, seconds, 44100, 0.99f); }

// Decodes the whole stream into rings as the mixer does, answering the left and right samples.
void decodeAll(eOggFile& file, float gain, std::vector<int16_t>* left, std::vector<int16_t>* right) {
  eVorbisPlayer player;
  player.open(&file);
  player.resume();
  player.setGain(gain);
  ePacketsBox ring(6400, 64, 256);
  bool more = true;
  while (more) {
    more = player.getNextDataChunk(ring);
    // Draining inside the loop leaves fewer than 100 packets behind after each chunk.
    while (ring.filled() >= 100) {
      const ePacketsBox::Packet& out = ring.takeOutputPacket();
      left->insert(left->end(), out.left.begin(), out.left.end());
      right->insert(right->end(), out.right.begin(), out.right.end());
    }
  }
  // The ring gives only silence for a partial output packet, so filler completes it and is then
  // cut off. With 37 packets left, 63 are added and 37 * 64 = 2368 samples are kept.
  const int rest = ring.filled();
  fill(ring, 100 - rest);
  const ePacketsBox::Packet& out = ring.takeOutputPacket();
  left->insert(left->end(), out.left.begin(), out.left.begin() + rest * 64);
  right->insert(right->end(), out.right.begin(), out.right.begin() + rest * 64);
}

TEST_F(Music, PlayerKeepsEverySampleClampsAndFillsBothChannelsForMono) {
  const std::vector<float> wave = loudTone(1.0f);
  const std::vector<uint8_t> ogg = encodeOgg(wave, wave, 1, 44100, 0.5f);
  eOggFile file;
  file.loadFromMemory("music\\mono.ogg", ogg.data(), int32_t(ogg.size()));
  std::vector<int16_t> left, right;
  decodeAll(file, 4.0f, &left, &right);
  // For 44100 samples, 689 full packets hold 44096, and the last 4 may be missing.
  EXPECT_GE(left.size() + 64, wave.size());  // at most the last partial packet is still being filled
  EXPECT_EQ(left, right);
  int clamped = 0;
  for (size_t i = 1; i < left.size(); ++i) {
    // At gain 4 a 441 Hz tone moves by roughly 8200 between neighbours, while a wrap would jump by
    // 65535; the limit lies between the two.
    EXPECT_LT(std::abs(left[i] - left[i - 1]), 40000) << i;  // no wrap-around from +32767 to -32768
    if (left[i] == 32767) ++clamped;
  }
  EXPECT_GT(clamped, 100);
}

// Plays the part of fread over a byte vector for libvorbisfile. It keeps a reference, so the
// vector must outlive it. At the end n becomes 0, which tells the library that the data is over.
struct MemoryReader {
  const std::vector<uint8_t>& bytes;
  size_t at;
  static size_t read(void* out, size_t size, size_t count, void* self) {
    auto* r = static_cast<MemoryReader*>(self);
    const size_t n = std::min(size * count, r->bytes.size() - r->at);
    memcpy(out, r->bytes.data() + r->at, n);
    r->at += n;
    return size ? n / size : 0;
  }
};

// The samples are libvorbis' floats scaled by the gain, clamped to 16 bits and truncated, channel by channel.
TEST_F(Music, PlayerSamplesAreTheDecodedFloatsScaledClampedAndTruncated) {
  const std::vector<float> left = tone(441, 1.0f, 44100, 0.9f), right = tone(1250, 1.0f, 44100, 0.6f);
  const std::vector<uint8_t> ogg = encodeOgg(left, right, 2, 44100, 0.5f);
  for (const float gain : {1.0f, 0.37f, 3.0f}) {
    std::vector<float> refLeft, refRight;
    OggVorbis_File vf;
    MemoryReader reader{ogg, 0};
    // Without a seek callback the library treats the input as unseekable and reads it straight
    // through.
    ASSERT_EQ(ov_open_callbacks(&reader, &vf, nullptr, 0, ov_callbacks{&MemoryReader::read, nullptr, nullptr, nullptr}),
              0);
    float** pcm = nullptr;
    int section = 0;
    // The pcm buffers belong to the library and are valid only until the next call, so each block
    // is copied at once. Zero or a negative result ends the loop.
    for (long n; (n = ov_read_float(&vf, &pcm, 999, &section)) > 0;) {
      refLeft.insert(refLeft.end(), pcm[0], pcm[0] + n);
      refRight.insert(refRight.end(), pcm[1], pcm[1] + n);
    }
    ov_clear(&vf);
    eOggFile file;
    file.loadFromMemory("music\\stereo.ogg", ogg.data(), int32_t(ogg.size()));
    std::vector<int16_t> gotLeft, gotRight;
    decodeAll(file, gain, &gotLeft, &gotRight);
    ASSERT_LE(gotLeft.size(), refLeft.size());
    ASSERT_GE(gotLeft.size() + 64, refLeft.size());
    constexpr float S = eVorbisPlayer::SAMPLE_SCALE;
    // Multiplied once up front, because sample * S * gain could round differently and break the
    // exact comparison below.
    const float scale = S * gain;
    int differ = 0;
    for (size_t i = 0; i < gotLeft.size(); ++i) {
      differ += gotLeft[i] != int16_t(std::clamp(refLeft[i] * scale, -S, S));
      differ += gotRight[i] != int16_t(std::clamp(refRight[i] * scale, -S, S));
    }
    EXPECT_EQ(differ, 0) << "gain " << gain;
  }
}

TEST_F(Music, DamagedStreamsAreFatalNamingTheFile) {
  const std::vector<uint8_t> junk(5000, 0x41);
  eOggFile file;
  file.loadFromMemory("music\\junk.ogg", junk.data(), int32_t(junk.size()));
  eVorbisPlayer player;
  EXPECT_EQ(fatalMessageOf([&] { player.open(&file); }),
            "Input (music\\junk.ogg) does not appear to be an Ogg bitstream.\n");
  eOggFile empty;
  // No bytes at all fail earlier than junk does, with the message of the reader and not of the Ogg
  // check.
  empty.loadFromMemory("music\\none.ogg", nullptr, 0);
  EXPECT_EQ(fatalMessageOf([&] { eVorbisPlayer().open(&empty); }), "Pos out of stream range");
}

// A level with the demo's four tracks, loaded by the music manager.
class MusicManagerTest : public SoundTest {
 protected:
  // The order matters: the tracks and misc.ini must be on disk before the ini is loaded, and the
  // ini before begin, which reads the track names and volumes. Keys count from 1 and tracks from
  // 0, so midi1 and midi3 name tracks 0 and 2.
  void SetUp() override {
    SoundTest::SetUp();
    const std::vector<float> a = loudTone(0.5f);
    const std::vector<uint8_t> ogg = encodeOgg(a, a, 2, 44100, 0.1f);
    for (const char* name : {"theme", "sp_start", "menu", "empty"})
      m_files.write(std::string("music/") + name + ".ogg", std::string(ogg.begin(), ogg.end()));
    m_files.write("levels/lvl/misc.ini", "midi1 = theme\nmidi3 = theme\nmidi1Vol = 0.5\n");
    eMiscIni::load("lvl");
    eMusicManager::silent = false;
    m.begin(nullptr, nullptr);
  }
  void TearDown() override {
    m.end();
    eMiscIni::reset();
    SoundTest::TearDown();
  }
  // Declared before the manager, so it is destroyed after it.
  TestFiles m_files;
  eMusicManager m;
};

TEST_F(MusicManagerTest, TracksLoadOnceAndSwitchByNumber) {
  ASSERT_TRUE(m.isLoaded());
  EXPECT_EQ(m.playerCount(), eMusicManager::TRACK_COUNT);
  EXPECT_TRUE(m.trackFile(2)->borrowed);
  EXPECT_EQ(m.trackFile(2)->data, m.trackFile(0)->data);
  EXPECT_EQ(m.trackFile(1)->name, "music\\sp_start.ogg");
  EXPECT_EQ(m.trackFile(9)->name, "music\\menu.ogg");
  m.restart();
  EXPECT_EQ(m.currentTrack(), 0);
  // Track 0 is already current, and the other two lie just outside the valid range.
  for (int ignored : {0, -1, eMusicManager::TRACK_COUNT}) {
    m.playTrack(ignored);
    EXPECT_EQ(m.currentTrack(), 0);
  }
  m.playTrack(9);
  m.stop();
  EXPECT_EQ(m.lastTrack(), 9);
  m.playLast();
  EXPECT_EQ(m.currentTrack(), 9);
  m.playTrack(0);
  // Track 0 was current, yet the remembered track stays 9.
  m.forceStop();
  EXPECT_EQ(m.currentTrack(), -1);
  EXPECT_EQ(m.lastTrack(), 9);
  m.playTrack(0);
  for (int i = 0; i < 15; ++i) m.postUpdate();
  EXPECT_FLOAT_EQ(m.trackRamp(), 1);
  // The ramp is complete, so the gain equals midi1Vol.
  EXPECT_FLOAT_EQ(m.player(0)->gain(), 0.5f);
}

TEST_F(MusicManagerTest, UnmuteIsSilentForHalfASecondThenFadesIn) {
  m.restart();
  m.setEffectsVolume(0.8f);
  // mute answers the state it found, and unmute restores that state. Nested pairs therefore work:
  // the inner unmute leaves everything muted, and only the outer one, holding 0, brings the sound
  // back.
  const int first = m.mute();
  const int second = m.mute();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, eMusicManager::VOICES_WERE_PAUSED | eMusicManager::WAS_MUTED);
  m.unmute(second);
  EXPECT_TRUE(m.mixer()->isMuted());
  m.unmute(first);
  EXPECT_FALSE(m.mixer()->isMuted());
  EXPECT_FALSE(isPausedAll());
  for (int tick = 0; tick < 14; ++tick) {
    m.updateFadeIn(1);
    EXPECT_EQ(effectsVolume, 0);
    EXPECT_EQ(m.mixer()->volume(), 0);
  }
  m.updateFadeIn(1);
  EXPECT_FLOAT_EQ(effectsVolume, 0.035f * 0.8f);
  // Starts at 1 for the step just made. Steps of 0.035 need 1 / 0.035 = 28.6, so 29 ticks, after
  // the 14 silent ones.
  int ticks = 1;
  while (m.unmuteFade() < 1) {
    m.updateFadeIn(1);
    ++ticks;
  }
  EXPECT_EQ(ticks, 29);
  EXPECT_FLOAT_EQ(effectsVolume, 0.8f);
  EXPECT_FLOAT_EQ(m.mixer()->volume(), 1);
}

TEST_F(MusicManagerTest, SpeechDucksTheMusicAndItClimbsBack) {
  m.restart();
  m.playTrack(2);
  m.setDuckTarget(0.25f);
  int ticks = 0;
  while (m.duckLevel() > 0.25f) {
    m.postUpdate();
    ++ticks;
  }
  // A drop of 0.75 in 38 ticks averages about 0.02 a tick; the climb back over 250 ticks averages
  // 0.003, so music returns far more slowly than it ducks.
  EXPECT_EQ(ticks, 38);
  m.setDuckTarget(1);
  ticks = 0;
  while (m.duckLevel() < 1) {
    m.postUpdate();
    ++ticks;
  }
  EXPECT_EQ(ticks, 250);
}
}  // namespace
