/*
 * Opens, reads, sizes and closes files through one handle type, whether the bytes come from a raw
 * file or from an item of the open packed stream. While a stream is open, new opens go to it, and
 * later calls tell the two apart by comparing the handle with the stream's own. The asynchronous
 * half tracks one read at a time in shared state, which the packed stream drives by starting a
 * read, waiting for it and seeking. Writing goes through a replacer whose commit comes last.
 */
#include "core/io/FS.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/io/PackedStream.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "port/files/Files.h"

namespace {
// State of the one file opened for asynchronous reading. position is where the next read starts,
// and pendingBytes is the size of the read in flight, 0 when there is none.
struct AsyncReadState {
  eFS::Handle file = eFS::NO_HANDLE;
  int64_t position = -1;
  int32_t pendingBytes = 0;
};
AsyncReadState s_async;
portAsyncRead s_reader;

bool s_streamsEnabled = false;
eFS::FileOpenCallback* s_fileOpenCallback = nullptr;
bool s_recording = false;
std::vector<std::string> s_recordedPaths;

// Returns a raw file's short or failed count instead of raising it, so loadFile can free its
// buffer before it reports. A stream item raises its own errors.
int32_t readSome(eFS::Handle handle, void* destination, int32_t n) {
  if (eFS::isStreamItem(handle)) return eFS::readStreamItem(destination, n);
  if (n < 0) return -1;
  return int32_t(portFileRead(handle, destination, n));
}
}  // namespace

namespace eFS {

Handle openRawFile(const char* path, bool asynchronous) {
  if (!path) path = "";
  const int callerErrno = errno;  // the tries' failures are answered here, not left for later reports
  for (const eString& root : {getGameDirectory(), getRemoteCommonPath()}) {
    std::string hostPath;
    const portPathStatus status = portResolvePath(root.c_str(), path, false, &hostPath);
    // A refused path ends the search, while one that is missing or does not open goes on to the
    // next root.
    if (status == portPathStatus::Refused) break;
    if (status == portPathStatus::Missing) continue;
    const int fd = portFileOpenRead(hostPath.c_str());
    if (fd < 0) continue;
    // A file that opens is no cause of a later failure, whatever the C library failed at before.
    errno = 0;
    if (asynchronous) {
      s_async.file = fd;
      s_async.position = 0;
      s_async.pendingBytes = 0;
    }
    if (s_fileOpenCallback) s_fileOpenCallback->fileOpened();
    return fd;
  }
  errno = callerErrno;
  throw eFileNotFoundException(path);
}

int64_t rawFileSize(Handle handle) { return portFileSize(handle); }

void closeRawFile(Handle handle) {
  // s_async.file is NO_HANDLE too while nothing is open, so this test must come before the
  // comparison below.
  if (handle == NO_HANDLE) return;
  if (handle == s_async.file) {
    endAsyncReads();
    s_async.file = NO_HANDLE;
  }
  portFileClose(handle);
}

void ireadFile(Handle handle, void* buffer, int32_t n) {
  const int error = s_reader.start(handle, buffer, n, s_async.position);
  if (error) {
    errno = error;
    eFatal("ireadFile: ERROR_IO_PENDING expected: %i.", error);
  }
  // Moves on as soon as the read has started, so reads follow each other without a seek: after
  // 196608 bytes from 0 the next one starts at 196608.
  s_async.position += n;
  s_async.pendingBytes = n;
}

void isyncFile(Handle) {
  // A second wait for the same read returns at once; refillStream relies on this after
  // isNextStreamItem has already waited.
  if (s_async.pendingBytes == 0) return;
  int error = 0;
  const int32_t got = s_reader.await(&error);
  const int32_t expected = s_async.pendingBytes;
  // Cleared before the result is judged, so a close after a failure does not wait for the same
  // read again.
  s_async.pendingBytes = 0;
  if (got < 0) {
    errno = error;
    eFatal("isyncFile: other error %i", error);
  }
  if (got == 0) eFatal("isyncFile: ERROR_HANDLE_EOF");
  if (got != expected) eFatal("isyncFile: bytesRead (%i) != _NumPendingBytes (%i)", got, expected);
}

// Sets only where the next ireadFile starts; a read in flight already has its offset.
void seekFile(Handle, int64_t offset) { s_async.position = offset; }

void endAsyncReads() {
  int error = 0;
  if (s_async.pendingBytes) s_reader.await(&error);
  s_async.pendingBytes = 0;
}

Handle openFile(const char* path) {
  const Handle handle = isStreamOpen() ? openStreamItem(path) : openRawFile(path, false);
  // Noted after the open, so a path that threw is not recorded.
  if (s_recording) s_recordedPaths.emplace_back(path ? path : "");
  return handle;
}

void closeFile(Handle handle) {
  if (isStreamItem(handle))
    closeStreamItem();
  else
    closeRawFile(handle);
}

int32_t readFile(Handle handle, void* destination, int32_t n) {
  if (isStreamItem(handle)) return readStreamItem(destination, n);
  const int32_t got = readSome(handle, destination, n);
  if (got < 0) eFatal("Unable to read file - function fails.");
  if (got < n) eFatal("Unable to read file - no data.");
  return got;
}

int32_t getFileSize(Handle handle) {
  if (isStreamItem(handle)) return streamItemSize();
  const int64_t size = rawFileSize(handle);
  if (size < 0) eFatal("getFileSize: invalid file handle %i.", handle);
  if (size > INT32_MAX) eFatal("getFileSize: file larger than INT32_MAX (%i) bytes.", INT32_MAX);
  return int32_t(size);
}

uint8_t* loadFile(const char* path, int32_t* outSize, bool zeroTerminate) {
  const Handle handle = openFile(path);
  const int32_t size = getFileSize(handle);
  if (size == 0) {
    closeFile(handle);
    eFatal("file '%s' was null - not reading", path);
  }
  // Added as size_t, so a file of INT32_MAX bytes does not overflow. A 10-byte file with
  // zeroTerminate asks for 11 bytes, while outSize stays 10.
  auto* buffer = static_cast<uint8_t*>(allocBuffer(size_t(size) + (zeroTerminate ? 1 : 0)));
  if (!buffer) {
    closeFile(handle);
    eFatal("file '%s' failed to allocate", path);
  }
  if (readSome(handle, buffer, size) != size) {
    freeBuffer(buffer);
    closeFile(handle);
    eFatal("file '%s' failed to read", path);
  }
  if (zeroTerminate) buffer[size] = 0;
  closeFile(handle);
  if (outSize) *outSize = size;
  return buffer;
}

void* allocBuffer(size_t size) { return memAlloc(size); }
void freeBuffer(void* block) { memFree(block); }

bool isFileInStream(const char*) { return false; }
void enableStreams() { s_streamsEnabled = true; }
bool streamsEnabled() { return s_streamsEnabled; }
void setFileOpenCallback(FileOpenCallback* callback) { s_fileOpenCallback = callback; }
void copyFile(const char*, const char*) {}
void makeDirectory(const char*) {}

namespace {
bool s_rebuildBuiltFiles = false;
}
bool needsRebuild(const char*) { return s_rebuildBuiltFiles; }
void setRebuildBuiltFiles(bool on) { s_rebuildBuiltFiles = on; }
void noteLoadTestEntry(const char*) {}

void startRecording() {
  s_recordedPaths.clear();
  s_recording = true;
}

std::vector<std::string> stopRecording() {
  s_recording = false;
  return std::exchange(s_recordedPaths, {});
}

}  // namespace eFS

bool replaceFile(const char* hostPath, const void* data, int64_t n) {
  portFileReplacer out;
  // Stops at the first failing step, so commit is reached only after the whole buffer was written.
  return hostPath && out.open(hostPath) && out.write(data, n) && out.commit();
}

namespace {
// The host path of a file to write under the root folder (the game directory unless given); empty when the path
// is refused.
std::string writablePath(const char* path, const char* root = nullptr) {
  std::string hostPath;
  if (!path || portResolvePath(root ? root : getGameDirectory().c_str(), path, true, &hostPath) != portPathStatus::Found)
    return std::string();
  return hostPath;
}
}  // namespace

bool writeFile(const char* path, const void* data, int32_t n) {
  const std::string hostPath = writablePath(path);
  portFileReplacer out;
  if (hostPath.empty() || !out.open(hostPath.c_str())) eFatal("cannot create file '%s'.\n", path ? path : "");
  if (n <= 0 || !out.write(data, n) || !out.commit()) eFatal("cannot save file '%s'.", path);
  return true;
}

bool writeFileOrWarn(const char* path, const void* data, int32_t n, const char* root) {
  // Cleared so that an error left by earlier calls is not printed as the reason for this failure.
  errno = 0;
  const std::string hostPath = writablePath(path, root);
  if (n > 0 && !hostPath.empty() && replaceFile(hostPath.c_str(), data, n)) return true;
  // Copied before printf, which may change errno.
  const int error = errno;
  printf("WARNING: cannot save file '%s'%s%s.\n", path ? path : "", error ? ": " : "", error ? strerror(error) : "");
  fflush(stdout);
  return false;
}
