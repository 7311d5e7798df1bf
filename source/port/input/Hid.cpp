// HID devices over hidapi on hidraw.
#include "port/input/Hid.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
// Owns the opened hidapi handle and closes it when destroyed.
class HidapiDevice : public portHidDevice {
 public:
  explicit HidapiDevice(hid_device* device) : m_device(device) {}
  ~HidapiDevice() override { hid_close(m_device); }

  bool write(const uint8_t* report, size_t length) override { return hid_write(m_device, report, length) >= 0; }
  // hidapi's results already match the interface: a byte count, 0 on timeout, -1 on failure.
  int read(uint8_t* buffer, size_t capacity, int timeoutMs) override {
    return hid_read_timeout(m_device, buffer, capacity, timeoutMs);
  }

 private:
  hid_device* m_device;
};

// A replayed stream with nothing queued waits a little, as a device would.
constexpr auto IDLE_READ_WAIT = std::chrono::milliseconds(2);
}  // namespace

std::vector<std::unique_ptr<portHidDevice>> portOpenHidDevices(uint16_t vendor, uint16_t product) {
  std::vector<std::unique_ptr<portHidDevice>> devices;
  // A hidapi that cannot start gives the same empty list as having no devices.
  if (hid_init() != 0) return devices;
  hid_device_info* list = hid_enumerate(vendor, product);
  // A device that is listed but cannot be opened is left out; the others are still returned.
  for (hid_device_info* d = list; d; d = d->next)
    if (hid_device* device = hid_open_path(d->path)) devices.push_back(std::make_unique<HidapiDevice>(device));
  hid_free_enumeration(list);
  return devices;
}

// The bytes are copied, so the caller may reuse its buffer. A refused report is not recorded.
bool portReplayHidDevice::write(const uint8_t* report, size_t length) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (failWrites) return false;
  m_written.emplace_back(report, report + length);
  return true;
}

// Hands out one queued report per call, oldest first. The lock ends before the sleep, so another
// thread can queue meanwhile; a report queued during the sleep is left for the next call.
int portReplayHidDevice::read(uint8_t* buffer, size_t capacity, int timeoutMs) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_reports.empty()) {
      const std::vector<uint8_t> r = std::move(m_reports.front());
      m_reports.pop_front();
      // A longer report is cut: 64 bytes read into a buffer of 32 return 32, and the rest is
      // dropped.
      const size_t n = std::min(capacity, r.size());
      memcpy(buffer, r.data(), n);
      return int(n);
    }
    ++m_idleReads;
  }
  // The shorter wait wins: a timeout of 10 sleeps 2 ms, a timeout of 0 does not wait.
  std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(IDLE_READ_WAIT, std::chrono::milliseconds(timeoutMs)));
  return 0;
}

void portReplayHidDevice::queueReport(std::vector<uint8_t> report) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_reports.push_back(std::move(report));
}

std::vector<std::vector<uint8_t>> portReplayHidDevice::written() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_written;
}

int portReplayHidDevice::idleReads() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_idleReads;
}
