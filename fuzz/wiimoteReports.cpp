// Wii remote input reports, as a device could send them, into the decoder and the calibrated readings.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/input/Pad.h"
#include "engine/input/Wiimote.h"
#include "port/input/Hid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eWiimote remote(std::make_unique<portReplayHidDevice>());
  // Each report is one length byte and that many bytes.
  while (size > 0) {
    const size_t n = data[0] < size - 1 ? data[0] : size - 1;
    remote.handleReport(data + 1, n);
    data += 1 + n;
    size -= 1 + n;
  }
  ePadValues state{};
  remote.feedPadRecord(state, false);
  remote.feedPadRecord(state, true);
  return 0;
}
