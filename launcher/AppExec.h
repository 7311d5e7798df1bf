#pragma once
// Starts another program by its absolute path with an argument vector (posix_spawn, no shell, no search),
// optionally in its own folder, optionally waiting for its end.

#include <sys/types.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace launcher {

struct AppExecError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The program's folder can't be made its working directory.
struct AppExecChDirError : AppExecError {
  using AppExecError::AppExecError;
};

class AppExec {
public:
  bool changeDir = true;
  bool wait = false;
  std::vector<std::string> exeParams;

  const std::string& exeName() const { return exeName_; }
  void setExeName(std::string name) { exeName_ = std::move(name); }
  const std::string& exePath() const { return exePath_; }
  // Stored without a trailing '/', except for "/" itself.
  void setExePath(const std::string& path);

  // -1 not started or started without waiting, 0 waited for the end, else the errno of the failure.
  int errNo() const { return errNo_; }
  pid_t processId() const { return processId_; }

  void clear();
  // Throws AppExecError when the program's path is not absolute, AppExecChDirError when its folder
  // can't be entered; a failed start sets errNo.
  void execute();

private:
  std::string exeName_;
  std::string exePath_;
  int errNo_ = -1;
  pid_t processId_ = -1;
};

// True for an http or https address without blanks or control characters.
bool isWebAddress(const std::string& address);

}  // namespace launcher
