/*
 * Tells a second game on a display from the first by trying a non-blocking flock on a file named
 * after the display. The descriptor that won the lock stays open in s_lockFile, because closing it
 * would release the claim, and portRecordClaimTitle writes through it. The process that loses
 * reads the holder's title from the same file.
 */
#include "port/display/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "port/display/XConnection.h"

namespace {
constexpr size_t MAX_TITLE_BYTES = 256;
int s_lockFile = -1;

// A title cut short only shortens what a second game prints.
void writeTitle(int fd, const char* title) {
  if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, title, strlen(title), 0);
}
}  // namespace

std::string portInstanceLockName(const char* displayName) {
  std::string name = displayName;
  const size_t colon = name.rfind(':');
  // The dot is sought after the last colon, so "a.b:1.0" becomes "a.b:1" and dots in a host name
  // stay.
  const size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
  if (colon != std::string::npos && dot != std::string::npos) name.erase(dot);
  for (char& c : name)
    if (c == '/' || c < ' ') c = '_';
  return INSTANCE_LOCK_PREFIX + name + INSTANCE_LOCK_EXTENSION;
}

bool portClaimDisplay(const char* folder, const char* title, std::string* holderTitle) {
  if (s_lockFile >= 0) return true;
  Display* d = portXDisplay();
  const char* displayName = d ? DisplayString(d) : getenv("DISPLAY");
  if (!displayName || !*displayName) return true;
  const std::string path = std::string(folder) + portInstanceLockName(displayName);
  // Opened without O_TRUNC, since the file may belong to a running holder whose title is read
  // below.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    s_lockFile = fd;
    writeTitle(fd, title);
    return true;
  }
  if (errno != EWOULDBLOCK) {  // a folder without locks
    close(fd);
    return true;
  }
  char text[MAX_TITLE_BYTES] = {};
  const ssize_t n = pread(fd, text, MAX_TITLE_BYTES, 0);
  *holderTitle = portClaimTitleOf(text, n > 0 ? size_t(n) : 0);
  close(fd);
  return false;
}

std::string portClaimTitleOf(const char* bytes, size_t n) {
  size_t length = 0;  // up to the first control character, so the title prints as one plain line
  // The unsigned comparison lets UTF-8 bytes from 0x80 up pass as title text.
  while (length < n && length < MAX_TITLE_BYTES && static_cast<unsigned char>(bytes[length]) >= ' ' &&
         bytes[length] != 0x7F)
    ++length;
  return std::string(bytes, length);
}

void portRecordClaimTitle(const char* title) {
  if (s_lockFile >= 0) writeTitle(s_lockFile, title);
}
