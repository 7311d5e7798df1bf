#pragma once
// eFS: the file layer over raw files and the packed group stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eFS {
using Handle = int32_t;
constexpr Handle NO_HANDLE = -1;

struct StreamProgressCallback {
  virtual void progress(int32_t bytesDone, int32_t bytesTotal) = 0;

 protected:
  ~StreamProgressCallback() = default;
};

struct FileOpenCallback {
  virtual void fileOpened() = 0;

 protected:
  ~FileOpenCallback() = default;
};

// A stream item while a packed stream is open, else a file from the game directory or the
// remote common path; a missing file throws eFileNotFoundException.
Handle openFile(const char* path);
void closeFile(Handle handle);
int32_t readFile(Handle handle, void* destination, int32_t n);
int32_t getFileSize(Handle handle);
// A whole file in a new buffer (freed with freeBuffer), with a zero behind it when asked.
uint8_t* loadFile(const char* path, int32_t* outSize, bool zeroTerminate);
void* allocBuffer(size_t size);
void freeBuffer(void* block);

bool isStreamOpen();
// Whether the open stream holds the named file; false on this platform, where streams are read in order.
bool isFileInStream(const char* path);
// Whether the open stream's next item is the named file; the stream is left where it was.
bool isNextStreamItem(const char* path);
void enableStreams();
bool streamsEnabled();
void setStreamProgressCallback(StreamProgressCallback* callback);
void setFileOpenCallback(FileOpenCallback* callback);
void copyFile(const char* source, const char* destination);
void makeDirectory(const char* path);
// Whether a built file (a level's navigation file) must be made anew: only while a data build switched rebuilding
// on; the game always loads the files that come with its data.
bool needsRebuild(const char* path);
void setRebuildBuiltFiles(bool on);
void noteLoadTestEntry(const char* text);

// While recording, every path that openFile opens is noted as given, once per open, in open order: the order in
// which a packed stream must hold its items.
void startRecording();
// Ends recording and hands back the paths noted since startRecording.
std::vector<std::string> stopRecording();

// Packed group streams.
void beginGroup(const char* name, const char* language);
void endGroup();
void startLang();
// Hands out up to *length bytes of the open item straight from the stream's buffer.
void grabStreamData(Handle handle, const uint8_t** data, int32_t* length);
void skipStreamBytes(int32_t n);
void alignStreamItem();
void refillStream();
}  // namespace eFS

// Writes a whole buffer: the old file stays intact unless the new one is complete. A failure is fatal.
bool writeFile(const char* path, const void* data, int32_t n);
// The same for files the game can do without (dumps, quick saves): a failure is a warning naming the file and
// the system's reason, answered false. The path is taken below the root folder given, the game directory unless.
bool writeFileOrWarn(const char* path, const void* data, int32_t n, const char* root = nullptr);
// Replaces the file at a host path whole (a temporary beside it, synced, then renamed over it); false, with the
// old file intact, when that fails.
bool replaceFile(const char* hostPath, const void* data, int64_t n);
