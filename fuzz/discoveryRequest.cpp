// A LAN discovery request as the hosting server's answer thread reads it: the datagram's checks (whole, its CRC),
// the request's text, the reply budget per source and in all, and the reply with the server's info. The input is
// the source address (4 bytes) and the microseconds since the last datagram (4 bytes), then the datagram. The
// corpus starts from the request a joining game broadcasts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/math/Crc32.h"
#include "net/driver/UdpSocket.h"

namespace {
constexpr size_t HEAD = 8;
constexpr uint32_t LOOPBACK_SOURCE = 0x0100007Fu;
const uint8_t INFO[] = {'p', 'a', 'm', 'm', 'a', 'r', 'o'};
eDiscoveryServer* s_server = nullptr;
int64_t s_now = 1;

void writeSeed(const char* folder) {
  eClientMessage request;
  eDiscoveryClient::makeRequest(request);
  request.seal();
  const uint32_t source = LOOPBACK_SOURCE, step = 1000000;
  const std::filesystem::path file = std::filesystem::path(folder) / "request.bin";
  if (FILE* f = fopen(file.c_str(), "wb")) {
    fwrite(&source, 4, 1, f);
    fwrite(&step, 4, 1, f);
    fwrite(&request, 1, request.size, f);
    fclose(f);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  eCrc32::initTable();
  s_server = new eDiscoveryServer(0);
  s_server->setIgnoreOwnHost(false);
  s_server->setInfo(INFO, int(sizeof INFO));
  if (!freopen("/dev/null", "w", stdout)) return 0;
  for (int i = 1; i < *argc; ++i)
    if ((*argv)[i][0] != '-') {
      writeSeed((*argv)[i]);
      break;
    }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HEAD) return 0;
  uint32_t source, step;
  memcpy(&source, data, 4);
  memcpy(&step, data + 4, 4);
  s_now += step;
  data += HEAD, size -= HEAD;
  auto message = std::make_unique<eClientMessage>();
  const size_t n = size < size_t(eBaseUDPSocket::MAX_DATAGRAM) ? size : size_t(eBaseUDPSocket::MAX_DATAGRAM);
  memcpy(message.get(), data, n);
  auto reply = std::make_unique<eClientMessage>();
  if (s_server->checkPacket(*message, int(n))) s_server->answerRequest(*message, source, s_now, *reply);
  return 0;
}
