/*
 * Stores received messages in a file and replays them by scene time. A frame is a four-byte mark,
 * the time, the message value, the length and the bytes; a different mark closes the file on
 * disconnect. The player works one header ahead: connect() reads the first, and receive() reads a
 * body and then the next header. That header decides whether another message is waiting or
 * checkConnections() may report the end.
 */
#include "net/NetDemo.h"

#include <cstring>

#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/scene/Scene.h"
#include "port/dirs/Dirs.h"
#include "port/files/Files.h"

namespace {
constexpr char FRAME_MAGIC[4] = {'d', 'f', 'r', 'm'};
constexpr char END_MAGIC[4] = {'e', 'n', 'd', '!'};
// A message with this value is replayed at once, whatever its time stamp.
constexpr uint32_t JOIN_VALUE = 0xFFFFFFFFu;

float currentSceneTime() {
  if (demoSceneTime) return demoSceneTime();
  eScene* scene = eScene::current();
  return scene ? scene->anim().outerTime() : 0;
}

bool fileExists(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  fclose(f);
  return true;
}
}  // namespace

// ---- recorder ----

eNetDemoRecorder::~eNetDemoRecorder() {
  if (m_file) fclose(m_file);
}

bool eNetDemoRecorder::connect(const char* host, bool retry) {
  // No file is created, and an older demo is left alone, if the real connection fails.
  if (!m_wrapped->connect(host, retry)) return false;
  const std::string folder = std::string(getGameDirectory().c_str()) + DEMO_FOLDER;
  portMakeDirectories(folder);
  m_path = folder + DEMO_FILE;
  m_file = portCreateFile(m_path.c_str());
  if (!m_file) eFatal("unable to create file '%s'.", m_path.c_str());
  printf("eNetDemoRecorder: file %s created.\n", m_path.c_str());
  return true;
}

void eNetDemoRecorder::disconnect() {
  m_wrapped->disconnect();
  if (!m_file) return;
  // The player needs this mark: after the last frame it reads another header, and a bare end of
  // file would be fatal.
  writeBytes(END_MAGIC, 4);
  fclose(m_file);
  m_file = nullptr;
}

void eNetDemoRecorder::writeBytes(const void* bytes, int n) {
  if (fwrite(bytes, 1, size_t(n), m_file) != size_t(n))
    eFatal("eNetDemoRecorder.writeBytes(): unable to write %i bytes.", n);
}

int eNetDemoRecorder::receive(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize) {
  const int n = m_wrapped->receive(outClientId, outValue, buffer, bufferSize);
  // Empty or failed receives leave no frame. A stored message of 100 bytes takes 116 in the file.
  if (n < 1 || !m_file) return n;
  const float time = currentSceneTime();
  const int32_t length = n;
  writeBytes(FRAME_MAGIC, 4);
  writeBytes(&time, 4);
  writeBytes(outValue, 4);
  writeBytes(&length, 4);
  writeBytes(buffer, n);
  return n;
}

// ---- player ----

eNetDemoPlayer::~eNetDemoPlayer() {
  if (m_file) fclose(m_file);
}

bool eNetDemoPlayer::connect(const char*, bool) {
  m_announced = m_ended = false;
  m_path = std::string(getGameDirectory().c_str()) + DEMO_FOLDER + DEMO_FILE;
  if (!fileExists(m_path)) m_path = std::string(getRemoteCommonPath().c_str()) + DEMO_FOLDER + DEMO_FILE;
  m_file = fopen(m_path.c_str(), "rb");
  if (!m_file) eFatal("unable to open file '%s'.", m_path.c_str());
  printf("eNetDemoPlayer: file %s opened.\n", m_path.c_str());
  readFrameHeader();
  return true;
}

void eNetDemoPlayer::disconnect() {
  if (m_file) fclose(m_file);
  m_file = nullptr;
}

void eNetDemoPlayer::readBytes(void* buffer, int n) {
  if (!m_file || fread(buffer, 1, size_t(n), m_file) != size_t(n))
    eFatal("eNetDemoPlayer.readBytes(): unable to read %i bytes.", n);
}

void eNetDemoPlayer::readFrameHeader() {
  char magic[5] = {};
  readBytes(magic, 4);
  // Leaves the file position at the length field, where receive() continues.
  if (!memcmp(magic, FRAME_MAGIC, 4)) {
    m_framePending = true;
    readBytes(&m_pendingTime, 4);
    readBytes(&m_pendingValue, 4);
  } else if (!memcmp(magic, END_MAGIC, 4)) {
    m_framePending = false;
  } else {
    for (char& c : magic)
      if (c && (c < ' ' || c > '~')) c = '?';
    eFatal("Wrong frame magic '%s'.", magic);
  }
}

void eNetDemoPlayer::checkConnections(eNetConnectNotify* notify) {
  // Connection and disconnection are reported once each and in separate calls, even for a demo
  // without frames.
  if (!m_announced) {
    m_announced = true;
    notify->connection(DEMO_CLIENT_ID, "[demo]");
  } else if (!m_framePending && !m_ended) {
    m_ended = true;
    notify->disconnection(DEMO_CLIENT_ID);
  }
}

int eNetDemoPlayer::receive(int32_t* outClientId, uint32_t* outValue, void* buffer, int bufferSize) {
  if (!m_framePending) return 0;
  // A frame stamped 12.5 stays pending while the scene time is 12.4.
  if (uint32_t(m_pendingValue) != JOIN_VALUE && m_pendingTime > currentSceneTime()) return 0;
  *outValue = uint32_t(m_pendingValue);
  int32_t length = 0;
  readBytes(&length, 4);
  // Checked before the read, so a damaged length cannot overrun the caller's buffer.
  if (length < 1 || length > bufferSize)
    eFatal("eNetDemoPlayer: frame of %i bytes in '%s' (the reader takes 1 to %i).", length, m_path.c_str(), bufferSize);
  readBytes(buffer, length);
  // Replaces the pending time and value, so the current value had to be handed out above.
  readFrameHeader();
  *outClientId = DEMO_CLIENT_ID;
  return length;
}
