#pragma once
// eSoundStream: the two mono 16-bit buffers (left, right) the music plays through, the event their position
// notifications signal, and the refill thread that keeps them filled from the packet ring.
#include <atomic>
#include <cstdint>
#include <thread>

#include "core/lang/Object.h"
#include "port/sound/DirectSound.h"

class ePacketsBox;

// What the refill thread refills from; its owner runs the refill step.
class eStreamSource {
 public:
  virtual void refill() = 0;

 protected:
  ~eStreamSource() = default;
};

// The refill thread refills only while the run flag is set, and ends on the exit request, clearing it.
extern std::atomic<bool> streamRunFlag;
extern std::atomic<bool> streamExitRequest;

using eStreamThreadProc = void (*)(eStreamSource* source, dsound::Event* event);
void streamThreadProc(eStreamSource* source, dsound::Event* event);

class eSoundStream : public eRefCounter {
 public:
  static constexpr int32_t FULL_VOLUME_UNITS = 9999;
  static constexpr int WAIT_MILLISECONDS = 2;
  static constexpr uint32_t LEFT_START_POSITION = 5;
  enum Channel { CHANNEL_RIGHT = 0, CHANNEL_LEFT = 1 };

  eSoundStream(uint32_t length, eStreamThreadProc proc, dsound::Event** eventSlot, eStreamSource* source,
               uint32_t sampleRate);
  ~eSoundStream() override;

  void play();
  void stop();
  void setVolume(float level);
  void write(const void* data, uint32_t offset, uint32_t size, int channel);
  uint32_t getPlayPosition();

  bool isPlaying() const { return m_playing; }
  bool hasThread() const { return m_thread.joinable(); }
  uint32_t length() const { return m_length; }
  dsound::Buffer* leftBuffer() const { return m_left; }
  dsound::Buffer* rightBuffer() const { return m_right; }
  // The device volume for a linear level (hundredths of a decibel).
  static int32_t deviceVolume(float level);

 private:
  dsound::Buffer* createChannelBuffer(uint32_t sampleRate);

  dsound::Buffer* m_left = nullptr;   // owned
  dsound::Buffer* m_right = nullptr;  // owned
  dsound::Event m_event;
  dsound::PositionNotify m_notify[2] = {};
  std::thread m_thread;
  uint32_t m_length;
  bool m_playing = false;
};

// One refill: the half that is not playing gets the ring's next output packet, left before right.
void refillStream(eSoundStream& stream, ePacketsBox& ring);
