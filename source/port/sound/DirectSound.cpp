/*
 * Mixes sound buffers in software and feeds the result to SDL audio, or to a caller that pulls the
 * frames itself. SDL's thread enters through Device::mix, which lets each registered buffer add
 * its frames to a float accumulator, while other threads change play state under the buffer's own
 * lock. When mixing, locks nest from the device's buffer list to the buffer and then to its sample
 * data. Buffers join their device's list on creation and leave it in their destructor, so the
 * device has to outlive them.
 */
#include "port/sound/DirectSound.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace dsound {
namespace {
constexpr uint64_t FIXED_ONE = uint64_t(1) << 32;
constexpr float SAMPLE_LIMIT = 32767;

std::mutex s_logMutex;
bool s_logging = false;
std::vector<std::string> s_log;

void note(int id, const char* call, long long value) {
  std::lock_guard<std::mutex> guard(s_logMutex);
  if (s_logging) s_log.push_back(std::to_string(id) + " " + call + " " + std::to_string(value));
}

// Hundredths of a decibel as an amplitude factor.
float amplitude(int32_t hundredths) { return hundredths <= VOLUME_MIN ? 0.0f : std::pow(10.0f, float(hundredths) / 2000.0f); }

// Mixing reads the bytes as int16_t samples and steps by whole frames, so only 16-bit PCM with a
// matching blockAlign passes: 2 bytes for mono, 4 for stereo.
bool validFormat(const WaveFormat& f) {
  return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) && f.bitsPerSample == 16 &&
         f.blockAlign == f.channels * 2 && f.samplesPerSec >= FREQUENCY_MIN && f.samplesPerSec <= FREQUENCY_MAX;
}

// Counts the current users of SDL audio: the first brings the subsystem up and the last shuts it
// down. A failed acquire leaves the count alone, so it must not be paired with a release.
int s_sdlUsers = 0;
std::mutex s_sdlMutex;

bool acquireSdlAudio() {
  std::lock_guard<std::mutex> guard(s_sdlMutex);
  // SIGTERM and SIGINT are the game's own (port/display/QuitSignals.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const bool ready = s_sdlUsers > 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // SDL answers through its result; the error numbers its probing of the sound systems leaves are no failure.
  errno = 0;
  if (!ready) return false;
  ++s_sdlUsers;
  return true;
}

void releaseSdlAudio() {
  std::lock_guard<std::mutex> guard(s_sdlMutex);
  if (--s_sdlUsers == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void audioCallback(void* user, Uint8* stream, int bytes) {
  // A stereo 16-bit frame takes 4 bytes, so a request for 2048 bytes is 512 frames.
  static_cast<Device*>(user)->mix(reinterpret_cast<int16_t*>(stream), bytes / 4);
}
}  // namespace

const char* errorName(Result r) {
  switch (r) {
    case OK: return "DS_OK";
    case ERR_GENERIC: return "DSERR_GENERIC";
    case ERR_INVALIDPARAM: return "DSERR_INVALIDPARAM";
    case ERR_OUTOFMEMORY: return "DSERR_OUTOFMEMORY";
    case ERR_INVALIDCALL: return "DSERR_INVALIDCALL";
    case ERR_NODRIVER: return "DSERR_NODRIVER";
    case ERR_BUFFERLOST: return "DSERR_BUFFERLOST";
    default: return "Unknown";
  }
}

void setCallLogging(bool on) {
  std::lock_guard<std::mutex> guard(s_logMutex);
  s_logging = on;
  // Switching in either direction drops the lines collected so far.
  s_log.clear();
}

std::vector<std::string> takeCallLog() {
  std::lock_guard<std::mutex> guard(s_logMutex);
  std::vector<std::string> log;
  log.swap(s_log);
  return log;
}

// ---- Event ----

void Event::signal() {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    // The flag stays set until a wait takes it, so a signal sent before anyone waits is not lost.
    // Several signals ahead of one wait count as one.
    m_signalled = true;
  }
  m_changed.notify_one();
}

int Event::wait(int milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The predicate returns at once when the event is already signalled and ignores spurious
  // wakeups.
  if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_signalled; }))
    return WAIT_TIMEOUT;
  m_signalled = false;
  return WAIT_SIGNALLED;
}

// ---- Buffer ----

Buffer::Buffer(Device* device, std::shared_ptr<BufferData> data, uint32_t flags, int id)
    : m_device(device), m_data(std::move(data)), m_flags(flags), m_id(id), m_frequency(m_data->format.samplesPerSec) {}

// Leaving the list needs the lock that mix holds, so destruction waits for a running mix and the
// audio thread cannot reach a dead buffer.
Buffer::~Buffer() { m_device->removeBuffer(this); }

uint32_t Buffer::frameBytes() const { return m_data->format.blockAlign; }
const WaveFormat& Buffer::format() const { return m_data->format; }
uint32_t Buffer::bytes() const { return uint32_t(m_data->bytes.size()); }

int32_t Buffer::volume() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_volume;
}
int32_t Buffer::pan() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_pan;
}
uint32_t Buffer::frequency() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_frequency;
}

Result Buffer::lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                    uint32_t* secondBytes, uint32_t flags) {
  const uint32_t size = this->bytes();
  if (flags & LOCK_ENTIREBUFFER) bytes = size;
  if (offset >= size || bytes == 0 || bytes > size || !first || !firstBytes) return ERR_INVALIDPARAM;
  // The data mutex stays held after a successful return until unlock, which has to run on the same
  // thread; mixing of buffers that share the data waits meanwhile. A refused call returns before
  // this and holds nothing.
  m_data->mutex.lock();
  uint8_t* base = m_data->bytes.data();
  // In a 1000-byte buffer, offset 800 with 400 bytes gives 200 bytes at 800 and the other 200 from
  // the start.
  const uint32_t head = std::min(bytes, size - offset);
  *first = base + offset;
  *firstBytes = head;
  if (second) *second = head < bytes ? base : nullptr;
  if (secondBytes) *secondBytes = bytes - head;
  return OK;
}

Result Buffer::unlock(void* first, uint32_t, void*, uint32_t) {
  if (!first) return ERR_INVALIDPARAM;
  m_data->mutex.unlock();
  return OK;
}

Result Buffer::restore() { return OK; }

Result Buffer::play(uint32_t flags) {
  note(m_id, (flags & PLAY_LOOPING) ? "PlayLooping" : "Play", 0);
  std::lock_guard<std::mutex> guard(m_mutex);
  // The cursor is left alone, so a stopped buffer resumes where it was. A one-shot buffer that ran
  // out starts over, because mixInto has put its cursor back to 0.
  m_playing = true;
  m_looping = (flags & PLAY_LOOPING) != 0;
  return OK;
}

Result Buffer::stop() {
  note(m_id, "Stop", 0);
  std::lock_guard<std::mutex> guard(m_mutex);
  m_playing = false;
  return OK;
}

Result Buffer::setVolume(int32_t hundredths) {
  note(m_id, "SetVolume", hundredths);
  if (!(m_flags & CAPS_CTRLVOLUME) || hundredths < VOLUME_MIN || hundredths > VOLUME_MAX) return ERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(m_mutex);
  m_volume = hundredths;
  return OK;
}

Result Buffer::setPan(int32_t pan) {
  note(m_id, "SetPan", pan);
  if (!(m_flags & CAPS_CTRLPAN) || pan < PAN_LEFT || pan > PAN_RIGHT) return ERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(m_mutex);
  m_pan = pan;
  return OK;
}

Result Buffer::setFrequency(uint32_t hertz) {
  note(m_id, "SetFrequency", hertz);
  if (!(m_flags & CAPS_CTRLFREQUENCY) || hertz < FREQUENCY_MIN || hertz > FREQUENCY_MAX) return ERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(m_mutex);
  m_frequency = hertz;
  return OK;
}

Result Buffer::getStatus(uint32_t* status) {
  if (!status) return ERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(m_mutex);
  *status = m_playing ? STATUS_PLAYING | (m_looping ? STATUS_LOOPING : 0) : 0;
  return OK;
}

Result Buffer::getCurrentPosition(uint32_t* play, uint32_t* write) {
  std::lock_guard<std::mutex> guard(m_mutex);
  const uint32_t at = uint32_t(m_position >> 32) * frameBytes();
  if (play) *play = at;
  if (write) {
    // The write cursor leads by the source frames that one output period uses up. At 22050 Hz
    // against a 44100 Hz output that is 512 * 22050 / 44100 = 256 frames, or 512 bytes in mono,
    // wrapped at the buffer's end.
    const uint64_t ahead = uint64_t(Device::PERIOD_FRAMES) * m_frequency / uint32_t(m_device->outputRate());
    *write = uint32_t((at + ahead * frameBytes()) % bytes());
  }
  return OK;
}

Result Buffer::setCurrentPosition(uint32_t offset) {
  note(m_id, "SetCurrentPosition", offset);
  if (offset >= bytes()) return ERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(m_mutex);
  // Rounds down to a whole frame and clears the fraction: offset 7 with 4-byte frames becomes
  // frame 1, byte 4.
  m_position = uint64_t(offset / frameBytes()) << 32;
  return OK;
}

Result Buffer::setNotificationPositions(const PositionNotify* positions, int count) {
  if (!(m_flags & CAPS_CTRLPOSITIONNOTIFY) || count < 0 || (count > 0 && !positions)) return ERR_INVALIDPARAM;
  // All entries are checked before the old list is replaced, so a refused call changes nothing. A
  // count of 0 clears the list. The events are kept as plain pointers and have to stay alive while
  // they are listed.
  for (int i = 0; i < count; ++i)
    if (positions[i].offset >= bytes() || !positions[i].event) return ERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(m_mutex);
  m_notify.assign(positions, positions + count);
  return OK;
}

void Buffer::mixInto(float* accumulator, int frames, uint32_t outputRate) {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (!m_playing) return;
  const WaveFormat& format = m_data->format;
  const uint32_t channels = format.channels;
  const uint64_t count = bytes() / frameBytes();
  // The factor is 10 to the power of volume / 2000, so -2000 (-20 dB) gives 0.1; VOLUME_MIN gives
  // exact silence.
  const float gain = amplitude(m_volume);
  // Pan only weakens the far side: +2000 scales the left channel by 0.1 and leaves the right at
  // full gain.
  const float left = gain * (m_pan > 0 ? amplitude(-m_pan) : 1.0f);
  const float right = gain * (m_pan < 0 ? amplitude(m_pan) : 1.0f);
  // Source frames per output frame in 32.32 fixed point; 22050 Hz into 44100 Hz advances by half a
  // frame.
  const uint64_t step = (uint64_t(m_frequency) << 32) / outputRate;
  const uint64_t end = count << 32;
  const uint32_t before = uint32_t(m_position >> 32) * frameBytes();
  bool wrapped = false;
  {
    std::lock_guard<std::mutex> dataGuard(m_data->mutex);
    const int16_t* s = reinterpret_cast<const int16_t*>(m_data->bytes.data());
    for (int i = 0; i < frames; ++i) {
      const uint64_t k = m_position >> 32;
      const float f = float(uint32_t(m_position)) * (1.0f / 4294967296.0f);
      // The last frame blends into frame 0 when looping, so the seam is smooth. A one-shot buffer
      // blends it with itself and does not read past the end.
      const uint64_t next = k + 1 < count ? k + 1 : (m_looping ? 0 : k);
      const float l0 = s[k * channels], l1 = s[next * channels];
      const float sampleL = l0 + (l1 - l0) * f;
      float sampleR = sampleL;
      if (channels == 2) {
        const float r0 = s[k * 2 + 1], r1 = s[next * 2 + 1];
        sampleR = r0 + (r1 - r0) * f;
      }
      accumulator[2 * i] += sampleL * left;
      accumulator[2 * i + 1] += sampleR * right;
      m_position += step;
      if (m_position >= end) {
        wrapped = true;
        if (!m_looping) {
          m_position = 0;
          m_playing = false;
          break;
        }
        // Subtracting the length instead of zeroing the cursor keeps the overshoot, so loops do
        // not drift in time.
        m_position -= end;
      }
    }
  }
  const uint32_t after = uint32_t(m_position >> 32) * frameBytes();
  for (const PositionNotify& n : m_notify) {
    // The span covered is half open, so an offset on the boundary fires in just one of two
    // adjoining mixes. After a wrap from 900 to 100, offsets 950 and 0 fire and 500 does not.
    const bool crossed = wrapped ? (n.offset >= before || n.offset < after) : (n.offset >= before && n.offset < after);
    if (crossed) n.event->signal();
  }
}

// ---- Device ----

Device::~Device() {
  // Closing comes first, since the callback uses this object until SDL has stopped it. An offline
  // device has id 0 and never acquired SDL.
  if (m_sdlDevice) {
    SDL_CloseAudioDevice(m_sdlDevice);
    releaseSdlAudio();
  }
}

Result Device::getCaps() const { return OK; }

Result Device::createSoundBuffer(const BufferDesc& desc, Buffer** out) {
  if (!out || !validFormat(desc.format) || desc.bufferBytes == 0 || desc.bufferBytes % desc.format.blockAlign)
    return ERR_INVALIDPARAM;
  auto data = std::make_shared<BufferData>();
  data->bytes.assign(desc.bufferBytes, 0);
  data->format = desc.format;
  std::lock_guard<std::mutex> guard(m_buffersMutex);
  *out = new Buffer(this, std::move(data), desc.flags, m_nextId++);
  // The list does not own the buffer; the caller deletes it, and its destructor takes it off
  // again.
  m_buffers.push_back(*out);
  note((*out)->id(), "Create", desc.bufferBytes);
  return OK;
}

Result Device::duplicateSoundBuffer(Buffer* original, Buffer** out) {
  if (!original || !out) return ERR_INVALIDPARAM;
  // The duplicate shares the sample bytes, so a change made through one is heard in both, but it
  // has its own cursor and play state.
  std::lock_guard<std::mutex> guard(m_buffersMutex);
  *out = new Buffer(this, original->m_data, original->m_flags, m_nextId++);
  m_buffers.push_back(*out);
  note((*out)->id(), "Duplicate", original->id());
  return OK;
}

void Device::removeBuffer(Buffer* buffer) {
  std::lock_guard<std::mutex> guard(m_buffersMutex);
  m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

void Device::mix(int16_t* out, int frames) {
  std::lock_guard<std::mutex> guard(m_buffersMutex);
  // Summing in float lets loud buffers exceed the 16-bit range for a while; the total is clamped
  // once, after all have been added. The list's lock guards this scratch vector too.
  m_accumulator.assign(size_t(frames) * 2, 0.0f);
  for (Buffer* b : m_buffers) b->mixInto(m_accumulator.data(), frames, uint32_t(m_outputRate));
  for (size_t i = 0; i < m_accumulator.size(); ++i)
    out[i] = int16_t(std::clamp(m_accumulator[i], -SAMPLE_LIMIT - 1, SAMPLE_LIMIT));
}

std::vector<std::string> enumerateDevices() {
  std::vector<std::string> names;
  if (!acquireSdlAudio()) return names;
  const int n = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < n; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.push_back(name);
  releaseSdlAudio();
  return names;
}

Result createDevice(int index, Device** out) {
  if (!out) return ERR_INVALIDPARAM;
  std::unique_ptr<Device> device(new Device);
  if (index != OFFLINE_DEVICE) {
    if (!acquireSdlAudio()) return ERR_NODRIVER;
    // A null name asks SDL for the default device, so only a missing name for a real index is a
    // failure.
    const char* name = index >= 0 ? SDL_GetAudioDeviceName(index, 0) : nullptr;
    if (index >= 0 && !name) {
      releaseSdlAudio();
      return ERR_NODRIVER;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = Device::OUTPUT_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = Device::PERIOD_FRAMES;
    want.callback = &audioCallback;
    want.userdata = device.get();
    // Only the rate may differ from the request; SDL converts format and channel count, so the
    // callback can rely on 16-bit stereo.
    device->m_sdlDevice = SDL_OpenAudioDevice(name, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    errno = 0;  // the result tells; the probing's error numbers are SDL's
    // The device's destructor skips the release when its id is 0, so it has to happen here.
    if (!device->m_sdlDevice) {
      releaseSdlAudio();
      return ERR_NODRIVER;
    }
    device->m_outputRate = have.freq;
    // SDL opens the device paused. The real rate is stored before playback starts, so the first
    // callback already steps by it.
    SDL_PauseAudioDevice(device->m_sdlDevice, 0);
  }
  *out = device.release();
  return OK;
}

}  // namespace dsound
