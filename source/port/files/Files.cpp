/*
 * Maps relative paths onto the host's case-sensitive file system and wraps reading, replacing
 * files and page memory. A path is split and checked, tried as spelled, and only then searched
 * folder by folder without regard to case. A file is replaced by writing a temporary beside the
 * target and renaming it in commit(); until then the old file is untouched, and discard() drops
 * the temporary. Asynchronous reads use one worker thread per object, whose result await()
 * collects.
 */
#include "port/files/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace {
constexpr int MAX_TEMPORARY_NAME_TRIES = 100;
constexpr mode_t NEW_FILE_MODE = 0666;
constexpr mode_t PERMISSION_BITS = 07777;
// A temporary of a target is named "<target>.tmp<pid>-<attempt>" after the process writing it.
constexpr char TEMPORARY_MARK[] = ".tmp";

// Keeps errno across probes that are expected to fail.
struct KeepErrno {
  int saved = errno;
  ~KeepErrno() { errno = saved; }
};

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isAbsolute(const char* path) {
  if (isSeparator(path[0])) return true;
  // Setting bit 0x20 lowers an ASCII letter, so "C:" and "c:" both count as absolute. An empty
  // path fails the letter test before path[1] is read.
  const unsigned char drive = static_cast<unsigned char>(path[0]) | 0x20;
  return drive >= 'a' && drive <= 'z' && path[1] == ':';
}

// The path's components with "." dropped and ".." applied; false when ".." climbs above the start.
bool splitComponents(const char* path, std::vector<std::string>* components) {
  std::string current;
  // Ends one component: "a//b/./c/../d" leaves a, b, d, while "a/../../x" fails at the second ".."
  // because nothing is left to drop.
  auto finish = [&]() {
    if (current == "..") {
      if (components->empty()) return false;
      components->pop_back();
    } else if (!current.empty() && current != ".") {
      components->push_back(current);
    }
    current.clear();
    return true;
  };
  for (const char* p = path; *p; ++p) {
    if (!isSeparator(*p)) {
      current += *p;
    } else if (!finish()) {
      return false;
    }
  }
  // The last component has no separator after it, so it is finished here.
  return finish();
}

// A null or empty root stays empty, which makes paths relative to the current directory;
// "data\maps" becomes "data/maps/".
std::string hostRoot(const char* root) {
  std::string base = root ? root : "";
  for (char& c : base)
    if (c == '\\') c = '/';
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

bool statPath(const std::string& path, struct stat* st) {
  KeepErrno keep;
  return stat(path.c_str(), st) == 0;
}

bool equalsNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    // Only ASCII letters are folded, so the result does not depend on the locale.
    if (x >= 'A' && x <= 'Z') x |= 0x20;
    if (y >= 'A' && y <= 'Z') y |= 0x20;
    if (x != y) return false;
    if (!x) return true;
  }
}

// The entries of directory dir (ending in '/', or empty for the current directory) that match
// name: the exact name first, then the others without regard to case, in byte order.
std::vector<std::string> candidatesFor(const std::string& dir, const std::string& name) {
  KeepErrno keep;
  std::vector<std::string> others;
  struct stat st;
  const bool exact = statPath(dir + name, &st);
  if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
    while (const dirent* entry = readdir(d))
      if (equalsNoCase(entry->d_name, name.c_str()) && name != entry->d_name) others.push_back(entry->d_name);
    closedir(d);
  }
  // readdir gives no fixed order; sorting makes the same folder resolve the same way each time.
  std::sort(others.begin(), others.end());
  if (exact) others.insert(others.begin(), name);
  return others;
}

// Walks the components from index i under dir, trying every matching entry, so that folders
// differing only in case are all searched; with missingLast the last component need not exist.
bool resolveFrom(const std::string& dir, const std::vector<std::string>& components, size_t i, bool missingLast,
                 std::string* hostPath) {
  // Needs i below components.size(), which portResolvePath ensures by returning early for an empty
  // list.
  const bool last = i + 1 == components.size();
  for (const std::string& name : candidatesFor(dir, components[i])) {
    struct stat st;
    if (!statPath(dir + name, &st)) continue;
    if (last) {
      *hostPath = dir + name;
      return true;
    }
    // A dead end falls through to the next candidate: for "Data/x.dat", when "Data" lacks the
    // file, "data" is searched as well.
    if (S_ISDIR(st.st_mode) && resolveFrom(dir + name + '/', components, i + 1, missingLast, hostPath)) return true;
  }
  if (last && missingLast) {
    *hostPath = dir + components[i];
    return true;
  }
  return false;
}

// The slash stays on the folder, so "a/b.txt" gives "a/" and a plain "b.txt" gives an empty
// string.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool parseDigits(const char*& p, long* value) {
  // strtol would also take leading blanks and a sign, so the first character must be a digit.
  // errno is cleared before the call because it is the sign of an overflow.
  if (*p < '0' || *p > '9') return false;
  errno = 0;
  char* end = nullptr;
  *value = std::strtol(p, &end, 10);
  p = end;
  return errno == 0;
}

// The writer's process id when entry is a temporary of the file named name.
bool temporaryWriter(const char* entry, const std::string& name, pid_t* writer) {
  // For name "save.dat", the entry "save.dat.tmp1234-0" gives writer 1234, while
  // "save.dat.tmp1234-0x" is refused for its tail. A pid must be positive, since kill() takes zero
  // and negative values as process groups, and must survive the cast to pid_t.
  const std::string prefix = name + TEMPORARY_MARK;
  if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return false;
  const char* p = entry + prefix.size();
  long pid = 0, attempt = 0;
  if (!parseDigits(p, &pid) || *p++ != '-' || !parseDigits(p, &attempt) || *p || pid <= 0 ||
      pid != pid_t(pid))
    return false;
  *writer = pid_t(pid);
  return true;
}

// Removes the temporaries of target whose writer no longer runs: it was killed before it renamed them.
void removeStaleTemporaries(const std::string& target) {
  KeepErrno keep;
  const std::string folder = folderOf(target);
  const std::string name = target.substr(folder.size());
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return;
  while (const dirent* entry = readdir(d)) {
    pid_t writer;
    // Signal 0 sends nothing and only checks that the process exists. Only ESRCH proves it gone;
    // EPERM means it runs under another user, so its file is kept.
    if (temporaryWriter(entry->d_name, name, &writer) && kill(writer, 0) != 0 && errno == ESRCH)
      unlinkat(dirfd(d), entry->d_name, 0);
  }
  closedir(d);
}
}  // namespace

portPathStatus portResolvePath(const char* root, const char* path, bool lastMayBeMissing, std::string* hostPath) {
  std::vector<std::string> components;
  if (!path || isAbsolute(path) || !splitComponents(path, &components)) return portPathStatus::Refused;
  const std::string base = hostRoot(root);
  std::string exact = base;
  for (size_t i = 0; i < components.size(); ++i) exact += (i ? "/" : "") + components[i];
  struct stat st;
  // A path that exists as spelled is settled with one stat, without reading folders.
  if (statPath(exact, &st)) {
    *hostPath = exact;
    return portPathStatus::Found;
  }
  // Paths such as "" or "a/.." leave no components, and the search below would index the empty
  // list.
  if (components.empty()) return portPathStatus::Missing;
  // The first pass looks for an existing file in every matching folder. Accepting a missing name
  // at once would pick "Data/x.dat" as new although "data/x.dat" exists.
  if (resolveFrom(base, components, 0, false, hostPath)) return portPathStatus::Found;
  if (lastMayBeMissing && resolveFrom(base, components, 0, true, hostPath)) return portPathStatus::Found;
  return portPathStatus::Missing;
}

FILE* portCreateFile(const char* hostPath) {
  // O_NOFOLLOW makes the open fail when the last component is a symbolic link, instead of
  // truncating the file it points to.
  const int fd = ::open(hostPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, NEW_FILE_MODE);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  // On success the stream owns the descriptor and fclose() closes it; when fdopen fails it is
  // still ours to close.
  if (!file) ::close(fd);
  return file;
}

int portFileOpenRead(const char* hostPath) {
  // Non-blocking only while opening, so that a named pipe cannot hold the caller.
  int fd = open(hostPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  // Clearing the flags ends non-blocking mode; F_SETFL leaves the access mode alone.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
    close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

int64_t portFileSize(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

int64_t portFileRead(int fd, void* destination, int64_t n) {
  auto* dst = static_cast<uint8_t*>(destination);
  int64_t total = 0;
  // Short reads are continued, so a result below n means the end of the file; an error gives -1
  // even when some bytes were already read.
  while (total < n) {
    ssize_t got = read(fd, dst + total, size_t(n - total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    total += got;
  }
  return total;
}

void portFileClose(int fd) {
  if (fd >= 0) close(fd);
}

// ---- whole-file replacement ----

portFileReplacer::~portFileReplacer() { discard(); }

bool portFileReplacer::open(const char* hostPath) {
  discard();
  m_target = hostPath;
  removeStaleTemporaries(m_target);
  // A rewrite keeps the file's mode exactly (the umask may narrow it at creation); never wider meanwhile.
  struct stat old;
  const bool rewrite = statPath(m_target, &old) && S_ISREG(old.st_mode);
  const mode_t mode = rewrite ? old.st_mode & PERMISSION_BITS : NEW_FILE_MODE;
  for (int attempt = 0; attempt < MAX_TEMPORARY_NAME_TRIES; ++attempt) {
    m_temporary = m_target + TEMPORARY_MARK + std::to_string(getpid()) + "-" + std::to_string(attempt);
    // O_EXCL never reuses an existing file. Only a taken name is worth another attempt; other
    // errors end the loop at once.
    m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (m_fd >= 0 || errno != EEXIST) break;
  }
  if (m_fd < 0) {
    m_temporary.clear();
    return false;
  }
  if (rewrite && fchmod(m_fd, mode) != 0) {
    discard();
    return false;
  }
  return true;
}

bool portFileReplacer::write(const void* data, int64_t n) {
  if (m_fd < 0) return false;
  const auto* src = static_cast<const uint8_t*>(data);
  for (int64_t done = 0; done < n;) {
    ssize_t put = ::write(m_fd, src + done, size_t(n - done));
    if (put < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, or the loop might never end.
    if (put <= 0) return false;
    done += put;
  }
  return true;
}

bool portFileReplacer::commit() {
  // The data is forced to storage before the rename, or a crash could leave the target's name on
  // an incomplete file.
  if (m_fd < 0 || fsync(m_fd) != 0) return false;
  int fd = m_fd;
  // Cleared before close(), so that discard() cannot close the same number again if a step below
  // fails. The temporary's name is kept until the rename succeeds, so discard() can still remove
  // the file.
  m_fd = -1;
  if (close(fd) != 0 || rename(m_temporary.c_str(), m_target.c_str()) != 0) return false;
  m_temporary.clear();
  KeepErrno keep;
  const std::string folder = folderOf(m_target);
  int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    // Makes the rename itself durable; the target is already replaced, so a failure here is not
    // reported.
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

void portFileReplacer::discard() {
  // Lets a caller that discards after a failure still see that failure's errno.
  KeepErrno keep;
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  if (!m_temporary.empty()) unlink(m_temporary.c_str());
  m_temporary.clear();
}

// ---- asynchronous reads ----

portAsyncRead::~portAsyncRead() {
  // Destroying a joinable std::thread ends the program, and the worker still writes to this object
  // and the caller's buffer, so the destructor waits.
  if (m_worker.joinable()) m_worker.join();
}

int portAsyncRead::start(int fd, void* buffer, int32_t n, int64_t offset) {
  if (fd < 0) return EBADF;
  // A read that has finished still counts as busy until await() joins its thread.
  if (m_worker.joinable()) return EBUSY;
  m_result = 0;
  m_error = 0;
  try {
    // The worker alone touches m_result and m_error until the join, which makes them visible to
    // the waiting thread without a lock. The descriptor and buffer must stay valid until then.
    m_worker = std::thread([this, fd, dst = static_cast<uint8_t*>(buffer), n, offset] {
      int32_t total = 0;
      while (total < n) {
        // pread takes its own offset and leaves the descriptor's file position alone.
        ssize_t got = pread(fd, dst + total, size_t(n - total), off_t(offset + total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
          m_error = errno;
          m_result = -1;
          return;
        }
        if (got == 0) break;
        total += int32_t(got);
      }
      m_result = total;
    });
  } catch (const std::system_error& e) {
    return e.code().value();
  }
  return 0;
}

int32_t portAsyncRead::await(int* error) {
  if (m_worker.joinable()) m_worker.join();
  *error = m_error;
  return m_result;
}

// ---- page-aligned memory ----

void* portPageAlloc(size_t size) {
  // The pages come zero-filled; a size of 0 makes mmap fail and gives null. portPageFree needs the
  // same size again, as it is not stored.
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

int portPageFree(void* block, size_t size) { return munmap(block, size) == 0 ? 0 : errno; }
