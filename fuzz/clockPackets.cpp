// The clock ping's datagrams as the server's responder and a joining client read them. The input is the attempt's
// start and the current time (8 bytes each), then datagrams, each after a byte with its length: the responder
// answers each it takes for a ping, the client keeps each it takes for an answer and measures the clock once three
// are kept. Nothing may crash or overflow.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/driver/TcpNetDrv.h"

namespace {
constexpr size_t MAX_DATAGRAM = eClockDatagram::SIZE + 8;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  int64_t t0, now;
  memcpy(&t0, data, 8);
  memcpy(&now, data + 8, 8);
  data += 16, size -= 16;
  std::vector<eClockAnswer> answers;
  while (size > 0) {
    const size_t n = data[0] % (MAX_DATAGRAM + 1);
    ++data, --size;
    if (n > size) break;
    uint8_t datagram[MAX_DATAGRAM];
    memcpy(datagram, data, n);
    answerClockPing(datagram, int(n), now);
    eClockAnswer answer;
    if (readClockAnswer(data, int(n), t0, now, &answer)) answers.push_back(answer);
    data += n, size -= n;
  }
  if (answers.size() >= 3) {
    int64_t offset = 0, roundTrip = 0;
    measureClock(answers, &offset, &roundTrip);
  }
  return 0;
}
