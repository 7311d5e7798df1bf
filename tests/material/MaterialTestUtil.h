/*
 * Saves an object graph and loads it back at one archive version, and builds file images byte by
 * byte so that tests can state exact contents.
 */
#pragma once
// Helpers of the material tests: fatal messages, archive round trips and little-endian byte building.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/io/Archive.h"
#include "core/platform/Log.h"
#include "core/FatalMessage.h"
#include "core/ArchiveBytes.h"

template <typename T>
eRefPtr<T> roundTrip(eObject* root, int32_t version = Archive::SCENE_VERSION) {
  return loadFromBytes<T>(saveToBytes(root, version), version);
}

// Little-endian file bytes.
struct Bytes {
  std::string data;
  Bytes& u8(uint32_t v) {
    data.push_back(char(v));
    return *this;
  }
  // Low byte first; u8 drops the higher bits, so u16(0x1234) appends 34 12.
  Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  Bytes& raw(const std::string& s) {
    data += s;
    return *this;
  }
  Bytes& fill(size_t n, uint8_t v) {
    data.append(n, char(v));
    return *this;
  }
};

// Copies with memcpy because offset may be unaligned. The caller keeps offset + 4 within the
// string.
inline uint32_t wordAt(const std::string& s, size_t offset) {
  uint32_t v = 0;
  memcpy(&v, s.data() + offset, 4);
  return v;
}
inline uint32_t shortAt(const std::string& s, size_t offset) {
  return uint8_t(s[offset]) | uint32_t(uint8_t(s[offset + 1])) << 8;
}
