#pragma once
// HID devices found by vendor and product id: output reports written whole, input reports read with a timeout.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class portHidDevice {
 public:
  virtual ~portHidDevice() = default;
  // The report (its ID first); false when it was not written.
  virtual bool write(const uint8_t* report, size_t length) = 0;
  // Bytes of one input report (its ID first), 0 after waiting timeoutMs without one, -1 on failure.
  virtual int read(uint8_t* buffer, size_t capacity, int timeoutMs) = 0;
};

// Every present device with that vendor and product id that can be opened for reading and writing.
std::vector<std::unique_ptr<portHidDevice>> portOpenHidDevices(uint16_t vendor, uint16_t product);

// Replays input reports that a test queues and records every report written.
class portReplayHidDevice : public portHidDevice {
 public:
  bool write(const uint8_t* report, size_t length) override;
  int read(uint8_t* buffer, size_t capacity, int timeoutMs) override;

  void queueReport(std::vector<uint8_t> report);
  std::vector<std::vector<uint8_t>> written() const;
  // Reads that found the queue empty; a test waits on it to know the queue was drained.
  int idleReads() const;

  bool failWrites = false;

 private:
  mutable std::mutex m_mutex;
  std::deque<std::vector<uint8_t>> m_reports;
  std::vector<std::vector<uint8_t>> m_written;
  int m_idleReads = 0;
};
