/*
 * Finds the program's path and the XDG folders, and makes or enters folders through POSIX calls.
 * The lookups return an empty text when they find nothing. The folder makers judge success by
 * whether a folder stands at the path, and put the caller's errno back when it does.
 */
#include "port/dirs/Dirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {
std::string xdgFolder(const char* variable, const char* belowHome) {
  const char* value = getenv(variable);
  if (value && value[0] == '/') return value;
  const char* home = getenv("HOME");
  if (!home || !home[0]) return std::string();
  return std::string(home) + "/" + belowHome;
}

bool isFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

std::string portProgramPath() {
  const int callerErrno = errno;
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the text is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  errno = callerErrno;
  return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

std::string portDataHome() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }
std::string portConfigHome() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

bool portMakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  const int callerErrno = errno;  // an existing folder is no failure for later reports
  // Starting at 1 skips the root slash: "/a/b" makes "/a", then "/a/b".
  for (size_t end = 1; end <= path.size(); ++end) {
    if (end != path.size() && path[end] != '/') continue;
    const std::string part = path.substr(0, end);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  // EEXIST also comes from a plain file of that name, so the result rests on this check.
  const bool made = isFolder(path);
  if (made) errno = callerErrno;
  return made;
}

bool portMakeDirectory(const std::string& path) {
  const int callerErrno = errno;
  const bool made = mkdir(path.c_str(), 0777) == 0 || isFolder(path);
  if (made) errno = callerErrno;
  return made;
}

bool portChangeDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }
