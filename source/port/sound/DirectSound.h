#pragma once
// The output-device layer: a software mixer under SDL2 audio, shaped like the DirectSound 8 calls the sound
// code makes. Buffers hold 16-bit PCM; volume is in hundredths of a decibel, pan from -10000 (left) to +10000
// (right), frequency in Hz. Each buffer has its own lock; the audio thread only mixes, advances cursors,
// clears the playing state of one-shot buffers at their end and signals position events.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dsound {

using Result = uint32_t;
constexpr Result OK = 0;
constexpr Result ERR_GENERIC = 0x80004005u;
constexpr Result ERR_INVALIDPARAM = 0x80070057u;
constexpr Result ERR_OUTOFMEMORY = 0x8007000Eu;
constexpr Result ERR_INVALIDCALL = 0x88780032u;
constexpr Result ERR_NODRIVER = 0x88780078u;
constexpr Result ERR_BUFFERLOST = 0x88780096u;
inline bool failed(Result r) { return (r & 0x80000000u) != 0; }
// The symbolic name of a result code.
const char* errorName(Result r);

constexpr int32_t VOLUME_MIN = -10000;
constexpr int32_t VOLUME_MAX = 0;
constexpr int32_t PAN_LEFT = -10000;
constexpr int32_t PAN_RIGHT = 10000;
constexpr uint32_t FREQUENCY_MIN = 100;
constexpr uint32_t FREQUENCY_MAX = 200000;

constexpr uint32_t PLAY_LOOPING = 1;
constexpr uint32_t STATUS_PLAYING = 1;
constexpr uint32_t STATUS_LOOPING = 4;
constexpr uint32_t LOCK_ENTIREBUFFER = 2;

constexpr uint32_t CAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t CAPS_CTRLPAN = 0x40;
constexpr uint32_t CAPS_CTRLVOLUME = 0x80;
constexpr uint32_t CAPS_CTRLPOSITIONNOTIFY = 0x100;
constexpr uint32_t CAPS_LOCSOFTWARE = 0x8;
constexpr uint32_t CAPS_GLOBALFOCUS = 0x8000;
constexpr uint32_t CAPS_GETCURRENTPOSITION2 = 0x10000;

struct WaveFormat {
  uint16_t formatTag = 1;  // PCM
  uint16_t channels = 1;
  uint32_t samplesPerSec = 22050;
  uint32_t avgBytesPerSec = 44100;
  uint16_t blockAlign = 2;
  uint16_t bitsPerSample = 16;
};

struct BufferDesc {
  uint32_t flags = 0;
  uint32_t bufferBytes = 0;
  WaveFormat format;
};

// An auto-reset event, initially not signalled.
class Event {
 public:
  static constexpr int WAIT_SIGNALLED = 0;
  static constexpr int WAIT_TIMEOUT = 1;

  void signal();
  int wait(int milliseconds);

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_signalled = false;
};

struct PositionNotify {
  uint32_t offset;
  Event* event;
};

class Device;

// The samples and format that a buffer and its duplicates share; its lock guards the bytes.
struct BufferData {
  std::mutex mutex;
  std::vector<uint8_t> bytes;
  WaveFormat format;
};

class Buffer {
 public:
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // A locked region: the first part from the offset, the second from the start when it wraps.
  Result lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
              uint32_t* secondBytes, uint32_t flags);
  Result unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes);
  Result restore();
  Result play(uint32_t flags);
  Result stop();
  Result setVolume(int32_t hundredthsOfDecibel);
  Result setPan(int32_t pan);
  Result setFrequency(uint32_t hertz);
  Result getStatus(uint32_t* status);
  Result getCurrentPosition(uint32_t* play, uint32_t* write);
  Result setCurrentPosition(uint32_t offset);
  Result setNotificationPositions(const PositionNotify* positions, int count);

  int32_t volume() const;
  int32_t pan() const;
  uint32_t frequency() const;
  const WaveFormat& format() const;
  uint32_t bytes() const;
  int id() const { return m_id; }

 private:
  friend class Device;
  Buffer(Device* device, std::shared_ptr<BufferData> data, uint32_t flags, int id);
  // Adds this buffer's next frames into the stereo accumulator (output rate); called on the audio thread.
  void mixInto(float* accumulator, int frames, uint32_t outputRate);
  uint32_t frameBytes() const;

  Device* m_device;
  std::shared_ptr<BufferData> m_data;
  uint32_t m_flags;
  int m_id;
  mutable std::mutex m_mutex;
  uint64_t m_position = 0;  // play cursor in frames, 32.32 fixed point
  bool m_playing = false;
  bool m_looping = false;
  int32_t m_volume = VOLUME_MAX;
  int32_t m_pan = 0;
  uint32_t m_frequency;
  std::vector<PositionNotify> m_notify;
};

// One output device. Opening it starts the SDL audio thread, which mixes every buffer that plays.
class Device {
 public:
  static constexpr int OUTPUT_RATE = 44100;
  // Frames per SDL period: short, so position events reach the refill thread in time.
  static constexpr int PERIOD_FRAMES = 512;

  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  Result createSoundBuffer(const BufferDesc& desc, Buffer** out);
  Result duplicateSoundBuffer(Buffer* original, Buffer** out);
  Result getCaps() const;
  int outputRate() const { return m_outputRate; }
  // Mixes frames into interleaved stereo 16-bit samples as the audio thread does (also used without SDL).
  void mix(int16_t* out, int frames);

 private:
  friend class Buffer;
  friend Result createDevice(int index, Device** out);
  Device() = default;
  void removeBuffer(Buffer* buffer);

  uint32_t m_sdlDevice = 0;
  int m_outputRate = OUTPUT_RATE;
  std::mutex m_buffersMutex;
  std::vector<Buffer*> m_buffers;
  std::vector<float> m_accumulator;
  int m_nextId = 0;
};

// The output devices SDL reaches, in its order; index DEFAULT_DEVICE is the system's default device, and
// OFFLINE_DEVICE a mixer with no output, driven only by mix().
constexpr int DEFAULT_DEVICE = -1;
constexpr int OFFLINE_DEVICE = -2;
std::vector<std::string> enumerateDevices();
Result createDevice(int index, Device** out);

// The call log: while on, each buffer call that changes state is noted as one line, "<id> <call> <value>".
void setCallLogging(bool on);
std::vector<std::string> takeCallLog();

}  // namespace dsound
