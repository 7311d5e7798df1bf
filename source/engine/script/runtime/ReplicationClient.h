#pragma once
// eReplicationClient: state of a gadget that travels to network copies of its actor as one record of bytes.
#include <cstdint>
#include <cstdio>

class eReplicationClient {
 public:
  static constexpr int MAX_RECORD_BYTES = 255;

  virtual ~eReplicationClient() = default;
  // Fills at most MAX_RECORD_BYTES bytes; answers their count.
  virtual int write(uint8_t* out) = 0;
  virtual void read(const uint8_t* bytes, int count) = 0;
  virtual void dump(FILE* stream, const uint8_t* bytes, int count) = 0;
};
