#pragma once
// Files over POSIX: data paths resolved like Windows paths, plain and asynchronous reads,
// whole-file replacement and page-aligned memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

enum class portPathStatus { Found, Missing, Refused };

// Resolves a data path ('\' or '/', any letter case) under root: the exact name first, then a
// case-insensitive match on disk, component by component. Absolute paths and ".." climbing
// above the root are refused. With lastMayBeMissing a missing last component keeps its name.
portPathStatus portResolvePath(const char* root, const char* path, bool lastMayBeMissing, std::string* hostPath);

// A file created, or emptied, for writing in binary mode; a link in its place is refused, never followed. Null
// with errno set.
FILE* portCreateFile(const char* hostPath);

// A regular file opened for reading, or -1 with errno set.
int portFileOpenRead(const char* hostPath);
int64_t portFileSize(int fd);
// Reads up to n bytes at the file pointer; fewer only at the end of the file; -1 on failure.
int64_t portFileRead(int fd, void* destination, int64_t n);
void portFileClose(int fd);

// Replaces a file whole: the bytes go to a temporary file beside it, which is synced and
// renamed over the target by commit; until then (or when it fails) the old file stays.
class portFileReplacer {
 public:
  ~portFileReplacer();
  bool open(const char* hostPath);
  bool write(const void* data, int64_t n);
  bool commit();

 private:
  void discard();
  int m_fd = -1;
  std::string m_target;
  std::string m_temporary;
};

// One read at a time into a caller's buffer, done by pread on a thread of its own that lives
// only until the read is awaited, so nothing is left to join at exit or after a fork.
class portAsyncRead {
 public:
  ~portAsyncRead();
  // Returns 0, or an error number when the read cannot be started.
  int start(int fd, void* buffer, int32_t n, int64_t offset);
  // Waits for the last read started: the bytes read, or -1 with *error set. Until the next
  // start, further calls give the same result.
  int32_t await(int* error);

 private:
  std::thread m_worker;
  int32_t m_result = 0;
  int m_error = 0;
};

// Page-aligned memory; portPageFree returns 0 or an error number.
void* portPageAlloc(size_t size);
int portPageFree(void* block, size_t size);
