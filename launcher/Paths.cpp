/*
 * Finds the launcher's and the user's folders, resolves names whose letter case may differ from
 * the disk, and reads and replaces whole files. Names are joined to folders by plain appending, so
 * folders carry a final '/'; an empty string stands for no folder or, from folderOf, the current
 * one. Replacement goes through a temporary beside the target, and each write first clears away
 * temporaries whose writers are gone.
 */
#include "Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace launcher {

namespace {

constexpr int MAX_TEMPORARY_NAME_TRIES = 100;
constexpr mode_t NEW_FILE_MODE = 0666;
constexpr mode_t PERMISSION_BITS = 07777;
// A temporary is named "<file>.tmp<pid>-<attempt>" after its writer, as the game names its own, so
// that either program removes what a killed writer of the other left.
constexpr char TEMPORARY_MARK[] = ".tmp";

// The game's rule: an absolute XDG variable, else below HOME; without HOME there is no such folder (empty).
std::string xdgHome(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (!home || !home[0]) return std::string();
  return std::string(home) + "/" + fallback;
}

std::string productFolder(const std::string& base) { return base.empty() ? base : base + "/Pammaro/"; }

// Takes the first entry that matches without regard to case; when the folder can't be opened or
// nothing matches, the name comes back as written.
std::string findCaseless(const std::string& folder, const std::string& part) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return part;
  std::string found = part;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, part.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Demands a digit first because strtol alone would accept leading spaces and a sign; p moves past
// the number even on overflow, which errno reports.
bool parseDigits(const char*& p, long* value) {
  if (*p < '0' || *p > '9') return false;
  errno = 0;
  char* end = nullptr;
  *value = std::strtol(p, &end, 10);
  p = end;
  return errno == 0;
}

// True when entry is a temporary of the file named name whose writer no longer runs.
bool isStaleTemporary(const char* entry, const std::string& name) {
  const std::string prefix = name + TEMPORARY_MARK;
  if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return false;
  const char* p = entry + prefix.size();
  long pid = 0, attempt = 0;
  // For a.ini, the entry a.ini.tmp123-0 gives pid 123 and attempt 0. A pid of 0 or below is
  // refused because kill would take it for a process group.
  if (!parseDigits(p, &pid) || *p++ != '-' || !parseDigits(p, &attempt) || *p || pid <= 0 || pid != pid_t(pid))
    return false;
  // Signal 0 only tests for existence; EPERM means the process runs under another user, so its
  // file is kept.
  return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void removeStaleTemporaries(const std::string& path) {
  const std::string folder = folderOf(path);
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const std::string name = fileNameOf(path);
  while (const dirent* entry = readdir(dir))
    if (isStaleTemporary(entry->d_name, name)) unlinkat(dirfd(dir), entry->d_name, 0);
  closedir(dir);
}

}  // namespace

std::string programFolder() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "./";
  return folderOf(std::string(buffer, static_cast<size_t>(n)));
}

std::string userSettingsFolder() { return productFolder(xdgHome("XDG_CONFIG_HOME", ".config")); }
std::string writableRoot() { return productFolder(xdgHome("XDG_DATA_HOME", ".local/share")); }

bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolders(const std::string& path) {
  // Starts at 1 so that a leading '/' is not taken for a folder to make; /a/b makes /a, then /a/b.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  // EEXIST also arises for a plain file of that name, so the end result is checked.
  return folderExists(path);
}

// With folder /opt/p/ and name "data\lang.ini", data and then lang.ini are looked up, each in the
// folder resolved so far. An exact match wins over one in another case, and a missing part is kept
// as written.
std::string resolveName(const std::string& folder, std::string_view name) {
  std::string result = folder;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    std::string part(name.substr(start, end - start));
    if (!part.empty()) {
      struct stat st;
      std::string exact = result + part;
      result += stat(exact.c_str(), &st) == 0 ? part : findCaseless(result, part);
      if (end < name.size()) result += '/';
    }
    start = end + 1;
  }
  return result;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Works on the text alone, without following symbolic links or needing the path to exist; ".." at
// the root is dropped, so /a/../../b gives /b.
std::string absolutePath(const std::string& base, const std::string& path) {
  std::string joined = !path.empty() && path[0] == '/' ? path : base + "/" + path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    std::string part = joined.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

bool readFile(const std::string& path, std::string& out, std::size_t limit) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The size is tested here and again while reading, as the file may grow in between.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= limit;
  out.clear();
  char buffer[16384];
  while (ok) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
    if (out.size() > limit) ok = false;
  }
  close(fd);
  return ok;
}

bool writeFileAtomically(const std::string& path, std::string_view data, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " " + path + ": " + std::strerror(errno);
    return false;
  };
  removeStaleTemporaries(path);
  // A rewrite keeps the file's mode exactly (the umask may narrow it at creation); never wider meanwhile.
  struct stat old;
  const bool rewrite = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const mode_t mode = rewrite ? old.st_mode & PERMISSION_BITS : NEW_FILE_MODE;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < MAX_TEMPORARY_NAME_TRIES; ++attempt) {
    temp = path + TEMPORARY_MARK + std::to_string(getpid()) + "-" + std::to_string(attempt);
    // O_EXCL refuses a name already present, so no other file is overwritten; only EEXIST leads to
    // the next attempt.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) return fail("can't create a temporary file for");
  auto abandon = [&](const char* what) {
    // Kept because close and unlink may change errno before fail turns it into text.
    int saved = errno;
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    errno = saved;
    return fail(what);
  };
  if (rewrite && fchmod(fd, mode) != 0) return abandon("can't create a temporary file for");
  size_t written = 0;
  while (written < data.size()) {
    ssize_t n = write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon("can't write");
    written += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a power loss could leave the final name on
  // incomplete content.
  if (fsync(fd) != 0) return abandon("can't write");
  // fd becomes -1 first, so that abandon doesn't close the descriptor again when close fails.
  const int closing = std::exchange(fd, -1);
  if (close(closing) != 0) return abandon("can't write");
  // Replaces the file in one step, so a reader finds either the old content or the new; sharing a
  // folder keeps both names on one file system.
  if (rename(temp.c_str(), path.c_str()) != 0) return abandon("can't replace");
  const std::string folder = folderOf(path);
  int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    // Makes the rename itself lasting; a failure is ignored, as the file is already replaced.
    fsync(folderFd);
    close(folderFd);
  }
  return true;
}

}  // namespace launcher
