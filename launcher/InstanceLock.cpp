/*
 * Takes a non-blocking exclusive flock and keeps its descriptor open, since closing it would
 * release the lock.
 */
#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "Paths.h"

namespace launcher {

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

bool InstanceLock::acquire(const std::string& folder) {
  if (fd_ >= 0 || folder.empty()) return true;
  makeFolders(folder);
  int fd = open((folder + "launcher.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Read before close can change errno; only EWOULDBLOCK means another holder.
    bool held = errno == EWOULDBLOCK;
    close(fd);
    return !held;
  }
  fd_ = fd;
  return true;
}

}  // namespace launcher
