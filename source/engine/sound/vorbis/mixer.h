#pragma once
// eMusicMixer: owns the music stream, its packet ring and the list of track players; fades the stream in,
// decodes for the one active player and loops tracks that reach their end.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/lang/Array.h"
#include "engine/sound/Stream.h"
#include "engine/sound/packetsBox.h"

class eVorbisPlayer;

class eMusicMixer final : public eStreamSource {
 public:
  static constexpr uint32_t STREAM_BYTES = 25600;
  static constexpr int OUTPUT_PACKET_SAMPLES = 6400;
  static constexpr int INPUT_PACKET_SAMPLES = 64;
  static constexpr int RING_PACKETS = 256;
  static constexpr float FADE_STEP = 0.01f;
  // A track shorter than the ring loops within one update at most this many times.
  static constexpr int MAX_LOOPS_PER_UPDATE = 16;

  eMusicMixer() = default;
  ~eMusicMixer();
  eMusicMixer(const eMusicMixer&) = delete;
  eMusicMixer& operator=(const eMusicMixer&) = delete;

  void init(uint32_t sampleRate);
  void setVolume(float level) { m_volume = level; }
  void addPlayer(eVorbisPlayer* player) { m_players.append(player); }
  void removePlayer(eVorbisPlayer* player);
  void update();
  void resume();
  void pause();
  void stop();
  void refill() override;

  eSoundStream* stream() const { return m_stream.get(); }
  ePacketsBox* ring() const { return m_ring.get(); }
  float fade() const { return m_fade; }
  float volume() const { return m_volume; }
  bool isMuted() const { return m_muted; }
  int playerCount() const { return m_players.count(); }

 private:
  void clearBuffers(bool rightFirst);

  eRefPtr<eSoundStream> m_stream;
  std::vector<uint8_t> m_silence = std::vector<uint8_t>(STREAM_BYTES, 0);
  eArray<eVorbisPlayer*> m_players;  // not owned
  uint32_t m_sampleRate = 0;
  std::unique_ptr<ePacketsBox> m_ring;
  dsound::Event* m_event = nullptr;
  float m_fade = 0;
  float m_volume = 0;
  bool m_muted = true;
};
