#pragma once
// ePacketsBox: the ring of decoded sample packets between the decoder on the main thread (the only writer)
// and the refill thread (the only reader).
#include <atomic>
#include <cstdint>
#include <vector>

class ePacketsBox {
 public:
  struct Packet {
    std::vector<int16_t> left;
    std::vector<int16_t> right;
  };
  // More packets than this and the ring wants no more.
  static constexpr int FULL_MARGIN = 64;

  ePacketsBox(int outputPacketSize, int inputPacketSize, int numPackets);

  Packet& currentWritePacket() { return m_input[size_t(m_write)]; }
  void advanceWrite();
  int packetsWanted() const;
  // The next output packet: packetsPerOutput packets, or silence on underrun.
  const Packet& takeOutputPacket();
  void silence();

  int filled() const { return m_filled.load(); }
  int inputPacketSize() const { return m_inputSize; }
  int outputPacketSize() const { return m_outputSize; }
  int numPackets() const { return int(m_input.size()); }

 private:
  int m_outputSize;
  int m_inputSize;
  int m_perOutput;
  std::vector<Packet> m_input;
  Packet m_output;
  int m_write = 0;
  int m_read = 0;
  std::atomic<int> m_filled{0};
};
