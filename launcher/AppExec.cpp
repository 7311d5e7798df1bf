/*
 * Joins folder and name into a program path, checks it and starts it in a session of its own. A
 * bad path or folder throws before anything starts, while a failed start is only recorded in the
 * error number.
 */
#include "AppExec.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "IniFile.h"

extern char** environ;

namespace launcher {

void AppExec::setExePath(const std::string& path) {
  exePath_ = path;
  while (exePath_.size() > 1 && exePath_.back() == '/') exePath_.pop_back();
}

void AppExec::clear() {
  errNo_ = -1;
  processId_ = -1;
  exeName_.clear();
  exePath_.clear();
  exeParams.clear();
}

void AppExec::execute() {
  // "/opt/game" and "run" give "/opt/game/run"; the folder "/" gets no second slash.
  std::string program = exePath_.empty() ? exeName_ : (exePath_ == "/" ? "/" : exePath_ + "/") + exeName_;
  if (program.empty() || program[0] != '/') throw AppExecError("not an absolute program path: " + program);
  if (changeDir && !exePath_.empty()) {
    struct stat st;
    if (stat(exePath_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(exePath_.c_str(), X_OK) != 0)
      throw AppExecChDirError("can't change to " + exePath_ + ": " + std::strerror(errno ? errno : ENOTDIR));
  }

  std::vector<char*> argv;
  // These pointers lead into program and exeParams, so neither may change before posix_spawn
  // returns.
  argv.push_back(program.data());
  for (std::string& p : exeParams) argv.push_back(p.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (changeDir && !exePath_.empty()) posix_spawn_file_actions_addchdir_np(&actions, exePath_.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  int result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);

  processId_ = result == 0 ? pid : -1;
  // posix_spawn returns its error code directly, not through errno.
  errNo_ = result == 0 ? -1 : result;
  if (result == 0 && wait) {
    int status = 0;
    // A signal can interrupt the wait before the child ends, so it is repeated. The child's exit
    // status is not passed on.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    errNo_ = 0;
  }
}

bool isWebAddress(const std::string& address) {
  std::string lower = toLower(address);
  size_t rest = lower.rfind("http://", 0) == 0 ? 7 : lower.rfind("https://", 0) == 0 ? 8 : 0;
  if (rest == 0 || rest == address.size()) return false;
  // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as control
  // characters.
  for (char c : address)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  return true;
}

}  // namespace launcher
