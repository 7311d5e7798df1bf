#pragma once
// VirtualSound: one playing copy of a sample over a buffer duplicated from the sample's, with its own
// volume, pan and frequency; and the set of all voices with its pause, resume and refresh passes.
#include <cstdint>

namespace dsound {
class Buffer;
}
class eSample;
class eSound;

class VirtualSound {
 public:
  static constexpr int MAX_SLOTS = 128;
  // A sample sounds at most this many times at once.
  static constexpr int MAX_VOICES_PER_SAMPLE = 9;
  static constexpr float BASE_FREQUENCY = 22050;
  // The linear volume at which the law reaches 0 hundredths of a decibel: louder volumes are clamped to it.
  static constexpr float VOLUME_LAW_TOP = 22976.0f / 22170.0f;

  explicit VirtualSound(eSound* owner);
  ~VirtualSound();
  VirtualSound(const VirtualSound&) = delete;
  VirtualSound& operator=(const VirtualSound&) = delete;

  void play();
  void stop();
  void pause();
  void resume();
  bool isPlaying();
  void setVolume(float volume);
  void setPan(float pan);
  void setPitch(float pitch);
  void setParams(float volume, float pan, float pitch);
  void markForRefresh() { m_refresh = true; }

  // The laws: hundredths of a decibel for a linear volume, device pan, frequency in Hz.
  static int32_t deviceVolume(float volume);
  static int32_t devicePan(float pan);
  static uint32_t deviceFrequency(float pitch);

  bool isActive() const { return m_active; }
  bool isPaused() const { return m_paused; }
  bool isMarkedForRefresh() const { return m_refresh; }
  int slot() const { return m_slot; }
  eSound* owner() const { return m_owner; }
  eSample* sample() const { return m_sample; }
  dsound::Buffer* buffer() const { return m_buffer; }

 private:
  void resetCache();

  bool m_paused = false;
  dsound::Buffer* m_buffer = nullptr;  // owned
  eSample* m_sample;                   // held by the owner
  eSound* m_owner;
  bool m_active = false;
  int m_slot = -1;
  float m_lastVolume = -1;
  float m_lastPan = -256;
  float m_lastPitch = -1;
  bool m_refresh = false;
};

bool isPausedAll();
void setPausedAll(bool on);
void pauseAllVoices();
void resumeAllVoices();
void resumeSoundVoice(eSound* sound);
// Marks every voice for this frame's refresh (the application's frame start).
void markAllVoicesForRefresh();
// Lets the emitter of every marked active voice refresh that sound (the application's frame end).
void updateFlaggedVoices(float step, float time);
int activeVoiceCount();
