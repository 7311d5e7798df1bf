/*
 * Keeps one looping music stream supplied: update() decodes the active player into the packet
 * ring, and refill() passes the ring's packets on to the stream. init() must run first, since it
 * creates both the stream and the ring; the other methods skip whatever does not exist yet. The
 * fade and the volume are multiplied together in update(), so either one at zero keeps the stream
 * silent.
 */
#include "engine/sound/vorbis/mixer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/platform/Log.h"
#include "engine/sound/vorbis/vorbisPlayer.h"

eMusicMixer::~eMusicMixer() {
  if (m_stream && m_stream->hasThread()) {
    // The loop below waits for the stream thread to clear this flag, because the stream and the
    // ring it uses are released right after.
    streamExitRequest.store(true);
    while (streamExitRequest.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  m_stream = nullptr;
  m_ring.reset();
  streamRunFlag.store(false);
  m_players.freeStorage();
}

void eMusicMixer::init(uint32_t sampleRate) {
  if (m_stream) return;
  m_sampleRate = sampleRate;
  m_stream = new eSoundStream(STREAM_BYTES, &streamThreadProc, &m_event, this, sampleRate);
  m_stream->play();
  m_ring = std::make_unique<ePacketsBox>(OUTPUT_PACKET_SAMPLES, INPUT_PACKET_SAMPLES, RING_PACKETS);
  streamRunFlag.store(true);
}

void eMusicMixer::removePlayer(eVorbisPlayer* player) {
  const int i = m_players.indexOf(player);
  if (i >= 0) m_players.removeSwap(i);
}

void eMusicMixer::refill() {
  if (m_ring) refillStream(*m_stream, *m_ring);
}

void eMusicMixer::clearBuffers(bool rightFirst) {
  const int order[2] = {rightFirst ? eSoundStream::CHANNEL_RIGHT : eSoundStream::CHANNEL_LEFT,
                        rightFirst ? eSoundStream::CHANNEL_LEFT : eSoundStream::CHANNEL_RIGHT};
  for (int channel : order) m_stream->write(m_silence.data(), 0, STREAM_BYTES, channel);
}

void eMusicMixer::update() {
  if (m_stream && m_stream->isPlaying()) {
    // After resume() the fade starts at 0, so full level takes about 100 updates.
    m_fade = std::min(1.0f, m_fade + FADE_STEP);
    m_stream->setVolume(m_volume * m_fade);
  }
  if (!m_ring) return;
  const int wanted = m_ring->packetsWanted();
  if (m_muted) {
    m_fade = 0;
    m_ring->silence();
    return;
  }
  int active = 0;
  for (eVorbisPlayer* player : m_players) {
    if (player->isFinished()) continue;
    ++active;
    // A full ring needs no decoding, but the player is still counted so that the check after the
    // loop sees two active ones.
    if (wanted == 0) continue;
    for (int loops = 0; loops < MAX_LOOPS_PER_UPDATE && m_ring->packetsWanted() != 0; ++loops)
      if (!player->getNextDataChunk(*m_ring)) player->restart();
  }
  if (active > 1) eFatal("Too many players already plays");
}

void eMusicMixer::resume() {
  if (!m_stream) return;
  m_fade = 0;
  // The stream stays silent after resuming until setVolume() is called again.
  m_volume = 0;
  m_stream->setVolume(0);
  m_ring->silence();
  clearBuffers(true);
  m_stream->play();
  streamRunFlag.store(true);
  m_muted = false;
}

void eMusicMixer::pause() {
  m_muted = true;
  if (!m_stream) return;
  m_ring->silence();
  clearBuffers(false);
}

void eMusicMixer::stop() {
  if (!m_stream) return;
  m_volume = 0;
  m_stream->stop();
  m_stream->setVolume(0);
  streamRunFlag.store(false);
  m_ring->silence();
  clearBuffers(false);
}
