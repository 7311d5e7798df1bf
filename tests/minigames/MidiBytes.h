/*
 * Composes songs byte by byte, so a test can state exactly what the reader meets. Event helpers
 * return a delta time followed by the event, a track is their concatenation, and file() wraps it
 * behind a header that declares one track.
 */
#pragma once
// Standard MIDI File bytes for the tests: big-endian numbers, variable-length quantities, chunks and whole files.
#include <cstdint>
#include <string>

namespace midi {
inline std::string be16(uint16_t v) { return {char(v >> 8), char(v & 0xFF)}; }
inline std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)}; }
// Seven bits per byte, highest group first, with the top bit set on all but the last: 0x80 leaves
// 00, then 81 goes in front, giving 81 00. Zero still gives one byte.
inline std::string vlq(uint32_t v) {
  std::string out(1, char(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), char(0x80 | (v & 0x7F)));
  return out;
}
inline std::string chunk(const char* id, const std::string& data) { return std::string(id, 4) + be32(uint32_t(data.size())) + data; }
inline std::string header(uint16_t format, uint16_t division) { return chunk("MThd", be16(format) + be16(1) + be16(division)); }
inline std::string file(const std::string& track, uint16_t division = 480, uint16_t format = 0) {
  return header(format, division) + chunk("MTrk", track);
}
inline std::string noteOn(uint32_t delta, int channel, int key, int velocity) {
  return vlq(delta) + std::string{char(0x90 | channel), char(key), char(velocity)};
}
inline std::string tempo(uint32_t delta, uint32_t microseconds) {
  return vlq(delta) + std::string{'\xFF', 0x51, 3, char(microseconds >> 16), char(microseconds >> 8 & 0xFF),
                                  char(microseconds & 0xFF)};
}
inline std::string endOfTrack(uint32_t delta = 0) { return vlq(delta) + std::string{'\xFF', 0x2F, 0}; }
}  // namespace midi
