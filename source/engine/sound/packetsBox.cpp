/*
 * Passes decoded stereo packets from one writer to one reader through a ring. The writer fills
 * currentWritePacket() and then calls advanceWrite(); the reader joins several input packets into
 * one output packet. Each side moves its own index, and the atomic fill count is what they share.
 */
#include "engine/sound/packetsBox.h"

#include <algorithm>
#include <cstring>

#include "core/platform/Log.h"

ePacketsBox::ePacketsBox(int outputPacketSize, int inputPacketSize, int numPackets)
    : m_outputSize(outputPacketSize), m_inputSize(inputPacketSize) {
  // The size is tested first, which keeps a zero out of the remainder.
  if (inputPacketSize <= 0 || outputPacketSize % inputPacketSize != 0)
    eFatal("_outputPacketSize must be divided without rest by the  _inputPacketSize");
  if (numPackets <= 0) eFatal("numPackets == 0 !!");
  m_perOutput = outputPacketSize / inputPacketSize;
  m_input.resize(size_t(numPackets));
  for (Packet& p : m_input) {
    p.left.assign(size_t(inputPacketSize), 0);
    p.right.assign(size_t(inputPacketSize), 0);
  }
  m_output.left.assign(size_t(outputPacketSize), 0);
  m_output.right.assign(size_t(outputPacketSize), 0);
}

void ePacketsBox::advanceWrite() {
  m_write = (m_write + 1) % numPackets();
  // Counted only after the packet is filled, since the count is what lets the reader take it.
  m_filled.fetch_add(1);
}

int ePacketsBox::packetsWanted() const {
  const int filled = m_filled.load();
  if (filled > numPackets() - FULL_MARGIN) return 0;
  // Aims one packet beyond a full output: with 4 per output, 1 filled asks for 4, and 5 filled
  // asks for 1.
  return filled > m_perOutput ? 1 : m_perOutput - filled + 1;
}

const ePacketsBox::Packet& ePacketsBox::takeOutputPacket() {
  // On underrun the ring is left untouched, so a partly gathered output is kept for later.
  if (m_filled.load() * m_inputSize < m_outputSize) {
    std::fill(m_output.left.begin(), m_output.left.end(), 0);
    std::fill(m_output.right.begin(), m_output.right.end(), 0);
    return m_output;
  }
  const size_t bytes = size_t(m_inputSize) * sizeof(int16_t);
  for (int i = 0; i < m_perOutput; ++i) {
    const Packet& p = m_input[size_t(m_read)];
    memcpy(m_output.left.data() + size_t(i) * size_t(m_inputSize), p.left.data(), bytes);
    memcpy(m_output.right.data() + size_t(i) * size_t(m_inputSize), p.right.data(), bytes);
    m_read = (m_read + 1) % numPackets();
    // Released only after copying, because the writer may then reuse the slot.
    if (m_filled.fetch_sub(1) - 1 < 0) eFatal(" Unexpected buffer underrun !!!");
  }
  return m_output;
}

void ePacketsBox::silence() {
  for (Packet& p : m_input) {
    std::fill(p.left.begin(), p.left.end(), 0);
    std::fill(p.right.begin(), p.right.end(), 0);
  }
}
