// The bytes a peer sends on the game connection, as a connection reads them: every whole message has its size and
// CRC checked where it lies, after it is copied out or in the reader's buffer, and is filed in the mailbox or
// handed to the reader; a break ends the connection. The first byte chooses the side (bit 0: a server's
// connection, whose owner files nothing, or a client) and the length of the pieces the rest arrives in (the other
// bits, 0: all at once), so that messages arrive whole, split and back to back; the second the reader's buffer in
// steps of READER_STEP bytes (0: the largest body). Nothing may crash or overflow.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/math/Crc32.h"
#include "core/platform/Log.h"
#include "net/driver/TcpSocket.h"

namespace {
constexpr int READER_STEP = 64;

// Reads what the connection holds and empties its mailbox.
void readAll(eTcpSocket& connection, int bufferSize) {
  static std::vector<uint8_t> body(eClientMessage::MAX_BODY);
  int32_t id = 0;
  uint32_t value = 0;
  while (connection.receiveAny(&id, &value, body.data(), bufferSize) > 0) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool tableBuilt = (eCrc32::initTable(), true);
  (void)tableBuilt;
  if (size < 2) return 0;
  const bool serverSide = data[0] & 1;
  const size_t piece = data[0] >> 1 ? size_t(data[0] >> 1) : size;
  const int bufferSize = data[1] ? std::min(data[1] * READER_STEP, eClientMessage::MAX_BODY) : eClientMessage::MAX_BODY;
  data += 2, size -= 2;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) abort();
  eTcpSocket owner(0, true);
  eTcpSocket connection(0, false);
  connection.setHandle(ends[0]);
  if (serverSide) {
    connection.setOwner(&owner);
    connection.setId(eTcpSocket::FIRST_CLIENT_ID);
  }
  try {
    // A connection that ended reads no more, and its peer's sends fail.
    for (size_t at = 0; at < size;) {
      const ssize_t n = send(ends[1], data + at, std::min(piece, size - at), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN) break;
      if (n > 0) at += size_t(n);
      readAll(connection, bufferSize);
    }
    shutdown(ends[1], SHUT_WR);
    readAll(connection, bufferSize);
  } catch (const eException&) {
  }
  connection.setHandle(ePortNet::INVALID_HANDLE);
  close(ends[0]);
  close(ends[1]);
  return 0;
}
