#pragma once
// One launcher per user: an exclusive lock on launcher.lock in the user's settings folder, held for the
// life of the process and not passed to the programs it starts.

#include <string>

namespace launcher {

class InstanceLock {
public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False when another process holds the lock; true when this one has it or no lock can be made.
  bool acquire(const std::string& folder);

private:
  int fd_ = -1;
};

}  // namespace launcher
