/*
 * Plays streamed stereo sound through two looping mono buffers, one per channel. Positions at a
 * quarter and three quarters of the length signal an event; streamThreadProc waits for it and
 * calls the source's refill, and refillStream overwrites the half that is not being played.
 * streamRunFlag gates the refills and streamExitRequest ends the thread's loop. The exit request
 * has to be set before a stream is destroyed, since the destructor joins the thread.
 */
#include "engine/sound/Stream.h"

#include <pthread.h>
#include <sched.h>

#include <cmath>
#include <cstring>

#include "core/platform/Log.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/packetsBox.h"

std::atomic<bool> streamRunFlag{false};
std::atomic<bool> streamExitRequest{false};

namespace {
constexpr uint32_t STREAM_BUFFER_FLAGS = dsound::CAPS_GETCURRENTPOSITION2 | dsound::CAPS_CTRLPOSITIONNOTIFY |
                                         dsound::CAPS_CTRLVOLUME | dsound::CAPS_CTRLPAN | dsound::CAPS_LOCSOFTWARE;
constexpr float SILENT_LEVEL = 0.0001f;
constexpr float NEAR_SILENCE = 0.999f;
constexpr float NEAR_SILENCE_SPREAD = 0.0009f;

// The refill thread asks for the highest priority it may have and carries on without it.
void raisePriority(std::thread& thread) {
  sched_param param{};
  param.sched_priority = sched_get_priority_max(SCHED_RR);
  pthread_setschedparam(thread.native_handle(), SCHED_RR, &param);
}
}  // namespace

void streamThreadProc(eStreamSource* source, dsound::Event* event) {
  for (;;) {
    if (event->wait(eSoundStream::WAIT_MILLISECONDS) == dsound::Event::WAIT_TIMEOUT) {
      // The request is looked at only when a wait runs out, so the thread ends once signals have
      // stopped for WAIT_MILLISECONDS. Clearing it here means that one request ends one thread.
      if (streamExitRequest.load()) {
        streamExitRequest.store(false);
        return;
      }
      continue;
    }
    if (streamRunFlag.load()) source->refill();
  }
}

eSoundStream::eSoundStream(uint32_t length, eStreamThreadProc proc, dsound::Event** eventSlot, eStreamSource* source,
                           uint32_t sampleRate)
    : m_length(length) {
  if (soundOff || !soundDevice()) return;
  m_left = createChannelBuffer(sampleRate);
  m_right = createChannelBuffer(sampleRate);
  *eventSlot = &m_event;
  // Each signal comes in the middle of a half, which leaves about a quarter of the buffer's
  // playing time to fill the other half before playback enters it.
  m_notify[0] = dsound::PositionNotify{length / 4, &m_event};
  m_notify[1] = dsound::PositionNotify{3 * length / 4, &m_event};
  m_thread = std::thread(proc, source, &m_event);
  raisePriority(m_thread);
  SOUND_CHECK(m_left->setNotificationPositions(m_notify, 2), "Get Notify Interface");
}

eSoundStream::~eSoundStream() {
  // The thread waits on m_event, so it has to end before the members are destroyed.
  if (m_thread.joinable()) m_thread.join();
  delete m_left;
  delete m_right;
}

dsound::Buffer* eSoundStream::createChannelBuffer(uint32_t sampleRate) {
  dsound::BufferDesc desc;
  desc.flags = STREAM_BUFFER_FLAGS;
  desc.bufferBytes = m_length;
  desc.format = dsound::WaveFormat{1, 1, sampleRate, 2 * sampleRate, 2, 16};
  dsound::Buffer* buffer = nullptr;
  SOUND_CHECK(soundDevice()->createSoundBuffer(desc, &buffer), "Cant create sound buffer !");
  void* first = nullptr;
  uint32_t firstBytes = 0;
  SOUND_CHECK(buffer->lock(0, 0, &first, &firstBytes, nullptr, nullptr, dsound::LOCK_ENTIREBUFFER), "Lock");
  memset(first, 0, firstBytes);
  SOUND_CHECK(buffer->unlock(first, firstBytes, nullptr, 0), "Unlock");
  return buffer;
}

void eSoundStream::play() {
  if (m_playing || soundOff || !m_left || !m_right) return;
  SOUND_CHECK(m_left->setPan(dsound::PAN_LEFT), "LChannel Set Pan");
  SOUND_CHECK(m_right->setPan(dsound::PAN_RIGHT), "rChannel Set Pan");
  SOUND_CHECK(m_right->play(dsound::PLAY_LOOPING), "rChannel Play");
  SOUND_CHECK(m_left->play(dsound::PLAY_LOOPING), "LChannel Play");
  SOUND_CHECK(m_left->setCurrentPosition(LEFT_START_POSITION), " SetCurrentPosition ");
  SOUND_CHECK(m_right->setCurrentPosition(0), " SetCurrentPosition ");
  // Both channels start at the lowest volume. Call setVolume after play, as a level set earlier is
  // overwritten here.
  SOUND_CHECK(m_left->setVolume(dsound::VOLUME_MIN), "Set Volume");
  SOUND_CHECK(m_right->setVolume(dsound::VOLUME_MIN), "Set Volume");
  m_playing = true;
}

void eSoundStream::stop() {
  if (!m_playing || soundOff || !m_right) return;
  SOUND_CHECK(m_left->stop(), "Lchannel Stop");
  SOUND_CHECK(m_left->setCurrentPosition(0), "LChannel SetCuuPos");
  SOUND_CHECK(m_right->stop(), "Rchannel Stop");
  SOUND_CHECK(m_right->setCurrentPosition(0), "Rchannel SetCurrPos");
  m_playing = false;
}

int32_t eSoundStream::deviceVolume(float level) {
  float c;
  if (level > SILENT_LEVEL) {
    const float scaled = level * 22170.0f;
    const float ratio = scaled / 22976.0f;
    // The scale is logarithmic: level 1 gives c of about 0.003 and level 0.5 about 0.064, the
    // share of FULL_VOLUME_UNITS taken off. Levels above about 1.036 make c negative, hence the
    // clamp below.
    c = -std::log(ratio) / 11.437f;
  } else {
    // The logarithm has no value at 0, so levels up to SILENT_LEVEL get a nearly full attenuation
    // with a slight random spread.
    c = NEAR_SILENCE + NEAR_SILENCE_SPREAD * randomFloat01();
  }
  const int32_t units = int32_t(c * -float(FULL_VOLUME_UNITS));
  return units > dsound::VOLUME_MAX ? dsound::VOLUME_MAX : units;
}

void eSoundStream::setVolume(float level) {
  if (!m_left || !m_right) return;
  const int32_t units = deviceVolume(level);
  SOUND_CHECK(m_left->setVolume(units), "Set Volume");
  SOUND_CHECK(m_right->setVolume(units), "Set Volume");
}

void eSoundStream::write(const void* data, uint32_t offset, uint32_t size, int channel) {
  if (soundOff || !m_left) return;
  if (offset + size > m_length) eFatal("(size + offset > length)");
  dsound::Buffer* buffer = channel == CHANNEL_LEFT ? m_left : m_right;
  void *first = nullptr, *second = nullptr;
  uint32_t firstBytes = 0, secondBytes = 0;
  dsound::Result r = buffer->lock(offset, size, &first, &firstBytes, &second, &secondBytes, dsound::LOCK_ENTIREBUFFER);
  // A lost buffer is restored and locked once more; if that fails too, the block is dropped
  // without an error.
  if (r == dsound::ERR_BUFFERLOST) {
    buffer->restore();
    r = buffer->lock(offset, size, &first, &firstBytes, &second, &secondBytes, dsound::LOCK_ENTIREBUFFER);
  }
  if (dsound::failed(r)) return;
  // The range check above keeps the block from wrapping, so only the first region is filled, and
  // at most firstBytes of it.
  memcpy(first, data, size < firstBytes ? size : firstBytes);
  buffer->unlock(first, firstBytes, second, secondBytes);
}

uint32_t eSoundStream::getPlayPosition() {
  if (soundOff || !m_left) return 0;
  uint32_t play = 0;
  m_left->getCurrentPosition(&play, nullptr);
  return play;
}

void refillStream(eSoundStream& stream, ePacketsBox& ring) {
  const uint32_t half = stream.length() / 2;
  const uint32_t p = stream.getPlayPosition();
  const ePacketsBox::Packet& out = ring.takeOutputPacket();
  // With a length of 8000, a position near 2000 selects the half at 4000, and one near 6000 the
  // half at 0. The left buffer's position decides for both channels, and each side of the packet
  // must hold at least half bytes.
  const uint32_t offset = p > half ? 0 : half;
  stream.write(out.left.data(), offset, half, eSoundStream::CHANNEL_LEFT);
  stream.write(out.right.data(), offset, half, eSoundStream::CHANNEL_RIGHT);
}
