#pragma once
// eOggFile: a music track read whole into memory. eVorbisPlayer: its decoder, which drives libogg and
// libvorbis directly and writes the decoded samples into the packet ring as 64-sample packets.
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstdint>

#include "core/lang/String.h"

class ePacketsBox;

struct eOggFile {
  eOggFile() = default;
  ~eOggFile();
  eOggFile(const eOggFile&) = delete;
  eOggFile& operator=(const eOggFile&) = delete;

  bool load(const char* path);
  void shareFrom(const eOggFile& other);
  // Takes a copy of bytes already in memory (tests and fuzzing).
  void loadFromMemory(const char* name, const uint8_t* bytes, int32_t count);

  uint8_t* data = nullptr;
  int32_t size = 0;
  eString name;
  bool borrowed = false;
};

class eVorbisPlayer {
 public:
  static constexpr int READ_CHUNK_BYTES = 4096;
  static constexpr int CONVERT_SAMPLES = 4096;
  static constexpr int HEADER_PACKETS = 3;
  static constexpr float SAMPLE_SCALE = 32767;

  eVorbisPlayer() = default;
  ~eVorbisPlayer();
  eVorbisPlayer(const eVorbisPlayer&) = delete;
  eVorbisPlayer& operator=(const eVorbisPlayer&) = delete;

  bool open(eOggFile* file);
  void restart();
  // Decodes until the ring wants no more (true) or the stream ends (false).
  bool getNextDataChunk(ePacketsBox& ring);
  void resume();
  void clear();

  bool isFinished() const { return m_finished; }
  void setFinished(bool on) { m_finished = on; }
  float gain() const { return m_gain; }
  void setGain(float g) { m_gain = g; }
  int channels() const { return m_info.channels; }
  const eString& name() const { return m_name; }

 private:
  int readChunk();
  void writePackets(ePacketsBox& ring, float** pcm, int count);

  ogg_sync_state m_sync{};
  ogg_stream_state m_stream{};
  ogg_page m_page{};
  ogg_packet m_packet{};
  vorbis_info m_info{};
  vorbis_comment m_comment{};
  vorbis_dsp_state m_dsp{};
  vorbis_block m_block{};
  const uint8_t* m_data = nullptr;
  int32_t m_position = 0;
  int32_t m_size = 0;
  int m_convsize = CONVERT_SAMPLES;
  bool m_started = false;
  eString m_name;
  eOggFile* m_source = nullptr;
  bool m_finished = true;
  float m_gain = 0;
  bool m_initialised = false;
  // The samples of the packet being filled, carried from one decoded block into the next.
  int16_t m_carryLeft[64] = {};
  int16_t m_carryRight[64] = {};
  int m_carried = 0;
};
