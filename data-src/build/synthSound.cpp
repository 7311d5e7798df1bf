/*
 * Makes sound files in memory: PCM waves by appending little-endian fields to a byte vector, and
 * Ogg Vorbis by feeding float channels to the encoder block by block. Both wave makers end in
 * waveImage, which lays out the chunks, while tone supplies float samples of the kind encodeOgg
 * takes. No state is kept between calls.
 */
#include "synthSound.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <algorithm>
#include <cstring>

namespace {
constexpr int ENCODE_BLOCK_FRAMES = 1024;
constexpr uint32_t SAMPLER_CHUNK_BYTES = 60;
constexpr float PI = 3.14159265f;
constexpr float RAMP_SECONDS = 0.01f;

void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void putId(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

std::vector<uint8_t> waveImage(const uint8_t* data, uint32_t bytes, int channels, int rate, int bits,
                               uint32_t loopStart, uint32_t loopEnd) {
  std::vector<uint8_t> b;
  const bool loops = loopStart != loopEnd;
  putId(b, "RIFF");
  // The RIFF size counts everything after this field. For 100 mono 16-bit frames without a loop it
  // is 4 + 8 + 16 + 8 + 200 = 236, in a file of 244 bytes; a loop adds 68.
  put32(b, 4 + 8 + 16 + (loops ? 8 + SAMPLER_CHUNK_BYTES : 0) + 8 + bytes);
  putId(b, "WAVE");
  putId(b, "fmt ");
  put32(b, 16);
  const uint32_t align = uint32_t(channels * bits / 8);
  put16(b, 1);
  put16(b, uint32_t(channels));
  put32(b, uint32_t(rate));
  put32(b, uint32_t(rate) * align);
  put16(b, align);
  put16(b, uint32_t(bits));
  if (loops) {
    putId(b, "smpl");
    put32(b, SAMPLER_CHUNK_BYTES);
    // Fifteen words fill the 60 bytes of the chunk. The third is the sample period in nanoseconds,
    // 22675 at 44100 Hz, and the eighth announces one loop.
    const uint32_t words[15] = {0, 0, 1000000000u / uint32_t(rate), 60, 0, 0, 0, 1, 0, 0, 0, loopStart, loopEnd, 0, 0};
    for (uint32_t w : words) put32(b, w);
  }
  putId(b, "data");
  put32(b, bytes);
  b.insert(b.end(), data, data + bytes);
  return b;
}
}  // namespace

std::vector<uint8_t> makeWave(const std::vector<int16_t>& interleaved, int channels, int rate, uint32_t loopStart,
                              uint32_t loopEnd) {
  std::vector<uint8_t> data;
  for (int16_t s : interleaved) put16(data, uint16_t(s));
  return waveImage(data.data(), uint32_t(data.size()), channels, rate, 16, loopStart, loopEnd);
}

std::vector<uint8_t> makeWave8(const std::vector<uint8_t>& samples, int rate) {
  return waveImage(samples.data(), uint32_t(samples.size()), 1, rate, 8, 0, 0);
}

std::vector<float> tone(float hertz, float seconds, int rate, float level) {
  const size_t n = size_t(seconds * float(rate));
  const float ramp = RAMP_SECONDS * float(rate);
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) {
    // The gain rises from 0 at the first sample and falls to 0 at the last, so the tone does not
    // click. At 1000 Hz the ramp is 10 samples, and sample 5 gets half the level.
    const float edge = std::fmin(1.0f, std::fmin(float(i), float(n - 1 - i)) / ramp);
    out[i] = level * edge * std::sin(2 * PI * hertz * float(i) / float(rate));
  }
  return out;
}

// The length of left sets the frame count; right is read only for two channels and must then be at
// least as long. Settings the encoder refuses give an empty result.
std::vector<uint8_t> encodeOgg(const std::vector<float>& left, const std::vector<float>& right, int channels, int rate,
                               float quality) {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x5A11D);  // a fixed serial number keeps the files reproducible
  ogg_packet header, commentPacket, codebook;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
  // The three header packets must precede all audio, and flushing them ends their page, so that
  // audio starts on a new one.
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codebook);
  ogg_page page;
  auto writePage = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  while (ogg_stream_flush(&stream, &page)) writePage();
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    const size_t n = std::min<size_t>(ENCODE_BLOCK_FRAMES, left.size() - done);
    if (n == 0) {
      // Writing zero frames tells the encoder that the input is over. 2500 frames go in as 1024,
      // 1024 and 452, then this call lets the last packet carry the end mark that stops the loop.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, int(n));
      memcpy(buffer[0], left.data() + done, n * sizeof(float));
      if (channels == 2) memcpy(buffer[1], right.data() + done, n * sizeof(float));
      vorbis_analysis_wrote(&dsp, int(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) {
          writePage();
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}
