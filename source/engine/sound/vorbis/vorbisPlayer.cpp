/*
 * Decodes an Ogg Vorbis track held in memory into packets for the ring. open() keeps pointers into
 * the eOggFile, which must therefore outlive the player, and restart() rewinds and reads the
 * headers. getNextDataChunk() then turns pages into packets and packets into samples until the
 * ring is full. All decoder state stays in the members between calls, so the next call goes on
 * exactly where the last one stopped.
 */
#include "engine/sound/vorbis/vorbisPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/io/FS.h"
#include "core/platform/Log.h"
#include "engine/sound/packetsBox.h"

// ---- eOggFile ----

eOggFile::~eOggFile() {
  // A borrowed buffer belongs to the eOggFile it was shared from.
  if (!borrowed && data) eFS::freeBuffer(data);
}

bool eOggFile::load(const char* path) {
  if (data && !borrowed) eFatal("Cannot load OggStrem before freening previous buffer !");
  name = path;
  int32_t count = 0;
  data = eFS::loadFile(path, &count, false);
  if (!data) eFatal("Cannot load file %s ", path);
  size = count;
  borrowed = false;
  return true;
}

void eOggFile::loadFromMemory(const char* path, const uint8_t* bytes, int32_t count) {
  if (data && !borrowed) eFatal("Cannot load OggStrem before freening previous buffer !");
  name = path;
  // Empty input still gets a one-byte buffer, while size stays at count; restart() refuses a size
  // of 0 or less.
  data = static_cast<uint8_t*>(eFS::allocBuffer(size_t(count > 0 ? count : 1)));
  if (count > 0) memcpy(data, bytes, size_t(count));
  size = count;
  borrowed = false;
}

// Both objects then point at one buffer, so the other one must keep it for as long as this one is
// used.
void eOggFile::shareFrom(const eOggFile& other) {
  name = other.name;
  data = other.data;
  size = other.size;
  borrowed = true;
}

// ---- eVorbisPlayer ----

eVorbisPlayer::~eVorbisPlayer() { clear(); }

// Opening leaves m_finished as it was, initially true, so the mixer skips a new player until
// resume() or setFinished(false).
bool eVorbisPlayer::open(eOggFile* file) {
  m_source = file;
  m_data = file->data;
  m_position = 0;
  m_size = file->size;
  m_initialised = false;
  restart();
  m_name = file->name;
  return true;
}

// The block and the decoder state go before the vorbis_info they refer to. The flag makes repeated
// calls harmless.
void eVorbisPlayer::clear() {
  if (!m_initialised) return;
  ogg_stream_clear(&m_stream);
  vorbis_block_clear(&m_block);
  vorbis_dsp_clear(&m_dsp);
  vorbis_comment_clear(&m_comment);
  vorbis_info_clear(&m_info);
  ogg_sync_clear(&m_sync);
  m_initialised = false;
}

// Returns 0 once the data is used up. A track of 10000 bytes is read as 4096, 4096, 1808 and then
// 0.
int eVorbisPlayer::readChunk() {
  char* buffer = ogg_sync_buffer(&m_sync, READ_CHUNK_BYTES);
  const int n = std::min(READ_CHUNK_BYTES, int(m_size - m_position));
  if (n > 0) memcpy(buffer, m_data + m_position, size_t(n));
  m_position += n;
  ogg_sync_wrote(&m_sync, n);
  return n;
}

void eVorbisPlayer::restart() {
  if (m_size <= 0) eFatal("Pos out of stream range");
  m_position = 0;
  clear();
  const char* name = m_source ? m_source->name.c_str() : "";
  ogg_sync_init(&m_sync);
  readChunk();
  if (ogg_sync_pageout(&m_sync, &m_page) != 1) {
    // m_initialised is still false here, so clear() would do nothing and the sync state is
    // released directly.
    ogg_sync_clear(&m_sync);
    eFatal("Input (%s) does not appear to be an Ogg bitstream.\n", name);
  }
  ogg_stream_init(&m_stream, ogg_page_serialno(&m_page));
  vorbis_info_init(&m_info);
  vorbis_comment_init(&m_comment);
  // From here on clear() has library state to release, even if the remaining headers turn out to
  // be bad.
  m_initialised = true;
  if (ogg_stream_pagein(&m_stream, &m_page) < 0) printf("Error reading first page of Ogg bitstream data (%s) .\n", name);
  if (ogg_stream_packetout(&m_stream, &m_packet) != 1) printf("Error reading initial header packet.(%s) .\n", name);
  bool vorbis = vorbis_synthesis_headerin(&m_info, &m_comment, &m_packet) >= 0;
  if (!vorbis) printf("This Ogg bitstream does not contain Vorbis audio data..(%s) .\n", name);
  // The first header was taken from the first page above, so two remain.
  int headers = 1;
  while (headers < HEADER_PACKETS) {
    // 0 asks for more input; a negative result means bytes were skipped in search of a page, and
    // the loop simply tries again.
    const int page = ogg_sync_pageout(&m_sync, &m_page);
    if (page == 0) {
      if (readChunk() == 0) {
        printf("End of file before finding all Vorbis headers!\n");
        break;
      }
      continue;
    }
    if (page < 0) continue;
    ogg_stream_pagein(&m_stream, &m_page);
    while (headers < HEADER_PACKETS) {
      const int r = ogg_stream_packetout(&m_stream, &m_packet);
      if (r == 0) break;
      if (r < 0) printf("Corrupt secondary header.  Exiting.\n");
      if (r > 0 && vorbis_synthesis_headerin(&m_info, &m_comment, &m_packet) < 0) vorbis = false;
      ++headers;
    }
  }
  // Decoding needs all three headers of an audio stream.
  if (headers < HEADER_PACKETS || !vorbis || m_info.channels <= 0) {
    clear();
    eFatal("Input (%s) does not hold the Vorbis headers of an audio stream.\n", name);
  }
  // The limit is per channel: 4096 samples for mono, 2048 for stereo.
  m_convsize = CONVERT_SAMPLES / m_info.channels;
  vorbis_synthesis_init(&m_dsp, &m_info);
  vorbis_block_init(&m_dsp, &m_block);
  // The next decoding call must begin with a page, as there are no samples to drain. m_carried is
  // left alone, so the tail of a looping track shares a packet with its new beginning.
  m_started = false;
}

namespace {
// Scaled samples clamped to the 16-bit range, truncated.
void convertSamples(const float* in, int16_t* out, int count, float scale) {
  // The range is symmetric, so -32768 is never produced. At a gain of 1, 0.5 becomes 16383.5 and
  // is stored as 16383.
  constexpr float S = eVorbisPlayer::SAMPLE_SCALE;
  int i = 0;
#ifdef __SSE2__
  const __m128 k = _mm_set1_ps(scale), hi = _mm_set1_ps(S), lo = _mm_set1_ps(-S);
  // Eight samples at a time, with the same clamping and truncation as the plain loop below, which
  // handles the remainder.
  for (; i + 8 <= count; i += 8) {
    const __m128 a = _mm_max_ps(_mm_min_ps(_mm_mul_ps(_mm_loadu_ps(in + i), k), hi), lo);
    const __m128 b = _mm_max_ps(_mm_min_ps(_mm_mul_ps(_mm_loadu_ps(in + i + 4), k), hi), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b)));
  }
#endif
  for (; i < count; ++i) out[i] = int16_t(std::clamp(in[i] * scale, -S, S));
}
}  // namespace

// The samples fill the carried packet a run at a time; a full one goes to the ring.
void eVorbisPlayer::writePackets(ePacketsBox& ring, float** pcm, int count) {
  // The samples of a finished player are dropped here.
  if (m_finished) return;
  // The carry arrays hold 64 samples per side, so the ring's input packet must not be larger.
  const int packetSize = ring.inputPacketSize();
  // Mono is copied to both sides; with more than two channels only the first two are heard.
  const bool stereo = m_info.channels > 1;
  const float scale = SAMPLE_SCALE * m_gain;
  for (int i = 0; i < count;) {
    // The direct path needs an empty carry, or samples would overtake those already waiting. With
    // 10 carried and 150 new samples, 54 complete the carried packet, 64 go straight to the ring
    // and 32 are carried on.
    if (m_carried == 0 && count - i >= packetSize) {
      // A whole packet goes straight to the ring.
      ePacketsBox::Packet& p = ring.currentWritePacket();
      convertSamples(pcm[0] + i, p.left.data(), packetSize, scale);
      if (stereo)
        convertSamples(pcm[1] + i, p.right.data(), packetSize, scale);
      else
        memcpy(p.right.data(), p.left.data(), size_t(packetSize) * sizeof(int16_t));
      ring.advanceWrite();
      i += packetSize;
      continue;
    }
    const int run = std::min(count - i, packetSize - m_carried);
    convertSamples(pcm[0] + i, m_carryLeft + m_carried, run, scale);
    if (stereo)
      convertSamples(pcm[1] + i, m_carryRight + m_carried, run, scale);
    else
      memcpy(m_carryRight + m_carried, m_carryLeft + m_carried, size_t(run) * sizeof(int16_t));
    i += run;
    m_carried += run;
    if (m_carried < packetSize) continue;
    ePacketsBox::Packet& p = ring.currentWritePacket();
    memcpy(p.left.data(), m_carryLeft, size_t(packetSize) * sizeof(int16_t));
    memcpy(p.right.data(), m_carryRight, size_t(packetSize) * sizeof(int16_t));
    ring.advanceWrite();
    m_carried = 0;
  }
}

bool eVorbisPlayer::getNextDataChunk(ePacketsBox& ring) {
  enum Step { PAGE, PACKET, DRAIN, END_CHECK, READ };
  // An earlier call may have returned with decoded samples still inside libvorbis, so those are
  // drained before anything new is read.
  Step step = m_started ? DRAIN : PAGE;
  for (;;) {
    switch (step) {
      case PAGE: {
        const int r = ogg_sync_pageout(&m_sync, &m_page);
        if (r == 0) {
          step = READ;
        } else if (r < 0) {
          printf("Corrupt or missing data in bitstream; continuing...\n");
          step = END_CHECK;
        } else {
          ogg_stream_pagein(&m_stream, &m_page);
          step = PACKET;
        }
        break;
      }
      case PACKET: {
        const int r = ogg_stream_packetout(&m_stream, &m_packet);
        if (r == 0) {
          step = END_CHECK;
        } else if (r > 0) {
          // A packet that fails to decode adds no samples; DRAIN then finds nothing new and moves
          // on to the next packet. A negative result above, a gap in the data, just repeats this
          // step.
          if (vorbis_synthesis(&m_block, &m_packet) == 0) vorbis_synthesis_blockin(&m_dsp, &m_block);
          step = DRAIN;
        }
        break;
      }
      case DRAIN: {
        float** pcm = nullptr;
        int n = vorbis_synthesis_pcmout(&m_dsp, &pcm);
        while (n > 0) {
          const int c = std::min(n, m_convsize);
          writePackets(ring, pcm, c);
          // Samples are released only after they have been written. Whatever is left when the ring
          // fills up waits for the next call.
          vorbis_synthesis_read(&m_dsp, c);
          m_started = true;
          if (ring.packetsWanted() == 0) return true;
          n = vorbis_synthesis_pcmout(&m_dsp, &pcm);
        }
        step = PACKET;
        break;
      }
      case END_CHECK:
        // The end mark is looked at only once the page has no packets left, so the last page is
        // still played in full.
        if (ogg_page_eos(&m_page)) return false;
        step = PAGE;
        break;
      case READ:
        // Data that runs out without an end mark finishes the track too.
        if (readChunk() == 0) {
          printf(" getNextDataChunk(); \n");
          return false;
        }
        step = PAGE;
        break;
    }
  }
}

// Only lifts the finished flag; decoding continues from the current position, not from the start.
void eVorbisPlayer::resume() {
  printf(" RESUME PLAER %s\n", m_name.c_str());
  m_finished = false;
}
