/*
 * Reads a packed group file strictly forward as one run of bytes, the common part followed by one
 * language block, and hands out its items in file order. The buffer has two halves: one is
 * consumed while the next read fills the other, and refillStream swaps them once the current half
 * is used up. A group must be begun before items can be opened; one item is open at a time, and
 * closing it moves the stream on to the next header. All of this works on the single s_stream.
 */
#include "core/io/PackedStream.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/lang/String.h"
#include "core/platform/Log.h"
#include "port/files/Files.h"

namespace {
constexpr int32_t STREAM_BUFFER_SIZE = 512 * 1024;
constexpr int32_t STREAM_HALF_SIZE = STREAM_BUFFER_SIZE / 2;
// Must not exceed STREAM_HALF_SIZE, since the first read goes into half 0 alone, and must cover
// the stream header.
constexpr int32_t FIRST_READ_SIZE = 192 * 1024;
constexpr int32_t MIN_STREAM_SIZE = 384;
constexpr int32_t STREAM_HEADER_SIZE = 128;
constexpr int32_t STREAM_NAME_SIZE = 48;
constexpr uint32_t MAX_STREAM_LANGS = 8;
constexpr int32_t LANG_CODE_SIZE = 4;
constexpr int32_t LANG_BLOCK_ALIGNMENT = 65536;
constexpr int32_t ITEM_HEADER_SIZE = 128;
constexpr int32_t ITEM_NAME_SIZE = 112;
constexpr int32_t ITEM_ALIGNMENT = 128;
constexpr char STREAM_MAGIC[4] = {'V', 'E', 'L', 'M'};
constexpr char ITEM_MAGIC[4] = {'i', 't', 'e', 'm'};
constexpr const char* STREAM_EXTENSION = ".PAK";

static_assert(std::endian::native == std::endian::little, "stream records are read in place");

// Copied straight from the file's first 128 bytes, so field order and sizes are the file format.
// Language blocks lie behind the common part in the order of langs, and commonSize includes this
// header.
struct StreamHeader {
  char magic[4];
  int32_t commonSize;
  int32_t unused;
  uint32_t langCount;
  char name[STREAM_NAME_SIZE];
  struct {
    char code[LANG_CODE_SIZE];
    int32_t size;
  } langs[MAX_STREAM_LANGS];
};
static_assert(sizeof(StreamHeader) == STREAM_HEADER_SIZE);

struct ItemHeader {
  char magic[4];
  int32_t dataSize;
  uint8_t unused[8];
  char name[ITEM_NAME_SIZE];
};
static_assert(sizeof(ItemHeader) == ITEM_HEADER_SIZE);

// The group file read as one run of bytes: the common part, then the chosen language block.
struct Stream {
  eFS::Handle file = eFS::NO_HANDLE;
  eString fileName;
  uint8_t* buffer = nullptr;
  int current = 0;
  const uint8_t* readPointer = nullptr;
  int32_t available = 0;
  // Size of the read into the other half, 0 when there is none. It stays set after
  // isNextStreamItem has waited for the read, until refillStream takes the bytes over.
  int32_t pendingBytes = 0;
  int64_t remaining = 0;  // bytes of the current part not yet in the current half
  int64_t langStart = 0;
  int32_t langSize = 0;
  bool movedToLang = false;
  int32_t progressTotal = 0;
  int32_t progressDone = 0;
  int64_t consumed = 0;  // bytes taken from the run, the stream header included
  ItemHeader item = {};
  bool itemOpen = false;
  int32_t itemLeft = 0;
  int64_t itemEnd = 0;
};
Stream s_stream;
eFS::StreamProgressCallback* s_progressCallback = nullptr;

uint8_t* half(int index) { return s_stream.buffer + index * STREAM_HALF_SIZE; }

// Counts to the end of the whole run. Once the stream has moved on, the language block is part of
// remaining and must not be counted twice.
int64_t bytesLeft() {
  const int64_t langStillAhead = s_stream.movedToLang ? 0 : s_stream.langSize;
  return s_stream.available + s_stream.remaining + langStillAhead;
}

// Rounds up to the next multiple of 128: 300 becomes 384, and 256 stays 256. The 64-bit type keeps
// sizes near INT32_MAX from overflowing.
int64_t padded(int64_t n) { return (n + ITEM_ALIGNMENT - 1) / ITEM_ALIGNMENT * ITEM_ALIGNMENT; }

uint32_t magicValue(const char magic[4]) {
  uint32_t value;
  memcpy(&value, magic, 4);
  return value;
}

void reportProgress() {
  if (s_progressCallback) s_progressCallback->progress(s_stream.progressDone, s_stream.progressTotal);
}

void consume(int32_t n) {
  s_stream.readPointer += n;
  s_stream.available -= n;
  s_stream.consumed += n;
}

// Follows the common part by the chosen language block, then keeps a read in flight.
void startNextRead() {
  if (s_stream.remaining == 0 && !s_stream.movedToLang && s_stream.langSize > 0) {
    // The seek is needed because the chosen block may lie behind other languages, and because the
    // first read may have run past the common part.
    eFS::seekFile(s_stream.file, s_stream.langStart);
    s_stream.remaining = s_stream.langSize;
    s_stream.movedToLang = true;
  }
  if (s_stream.remaining <= 0) return;
  s_stream.pendingBytes = int32_t(s_stream.remaining < STREAM_HALF_SIZE ? s_stream.remaining : STREAM_HALF_SIZE);
  eFS::ireadFile(s_stream.file, half(1 - s_stream.current), s_stream.pendingBytes);
}

// Crosses halves as needed. The refill sits at the top of the loop, so taking the run's very last
// bytes does not ask for more and fail.
void readStream(void* destination, int32_t n) {
  auto* dst = static_cast<uint8_t*>(destination);
  while (n > 0) {
    eFS::refillStream();
    const int32_t take = n < s_stream.available ? n : s_stream.available;
    memcpy(dst, s_stream.readPointer, size_t(take));
    consume(take);
    dst += take;
    n -= take;
  }
}

void skipStream(int64_t n) {
  while (n > 0) {
    eFS::refillStream();
    const int32_t take = n < s_stream.available ? int32_t(n) : s_stream.available;
    consume(take);
    n -= take;
  }
}

// Frees everything of the stream; answers the error of releasing the buffer, or 0.
int closeStream() {
  // Closing waits for the read in flight, which writes into the buffer, so it has to come before
  // the buffer is freed.
  eFS::closeRawFile(s_stream.file);
  const int error = s_stream.buffer ? portPageFree(s_stream.buffer, STREAM_BUFFER_SIZE) : 0;
  s_stream = Stream();
  return error;
}

// Treats '\' and '/' alike and ignores case for ASCII letters only, so 'Data\A.bin' equals
// 'data/a.bin'.
bool sameItemName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x == '\\') x = '/';
    if (y == '\\') y = '/';
    if (x >= 'A' && x <= 'Z') x |= 0x20;
    if (y >= 'A' && y <= 'Z') y |= 0x20;
    if (x != y) return false;
    if (!x) return true;
  }
}

// The code need not be terminated: at most four characters count, so 'english' matches a code of
// 'engl'.
bool matchesLanguage(const char code[LANG_CODE_SIZE], const char* language) {
  return strncmp(code, language, LANG_CODE_SIZE) == 0;
}
}  // namespace

// A failed start leaves no stream open.
#define eStreamStartFatal(...) (closeStream(), eFatal(__VA_ARGS__))

namespace eFS {

void beginGroup(const char* name, const char* language) {
  if (!streamsEnabled()) return;
  if (!name) name = "";
  if (!language) language = "";
  // A local copy, because eStreamStartFatal resets s_stream before its message is formatted, and
  // file must still point to the name then.
  const eString fileName = eString(name) + STREAM_EXTENSION;
  const char* file = fileName.c_str();
  if (isStreamOpen()) eFatal("eFS::beginGroup(): %s: stream already opened.", file);
  s_stream.file = openRawFile(file, true);
  s_stream.fileName = fileName;
  s_stream.buffer = static_cast<uint8_t*>(portPageAlloc(STREAM_BUFFER_SIZE));
  if (!s_stream.buffer) eStreamStartFatal("eFS::beginGroup(): %s: no memory.", file);
  const int64_t fileSize = rawFileSize(s_stream.file);
  if (fileSize < MIN_STREAM_SIZE)
    eStreamStartFatal("eFS::beginGroup(): %s: stream broken (has %i bytes).", file, int(fileSize));
  if (fileSize > INT32_MAX) eStreamStartFatal("%s: stream larger than INT32_MAX (%i) bytes.", file, INT32_MAX);

  const int32_t firstRead = int32_t(fileSize < FIRST_READ_SIZE ? fileSize : FIRST_READ_SIZE);
  ireadFile(s_stream.file, half(0), firstRead);
  isyncFile(s_stream.file);
  StreamHeader header;
  // Copied out of the buffer, since the messages below still use it after eStreamStartFatal has
  // freed the stream.
  memcpy(&header, half(0), sizeof header);
  if (memcmp(header.magic, STREAM_MAGIC, 4) != 0)
    eStreamStartFatal("%s: stream magic (0x%08X) invalid.", file, magicValue(header.magic));
  if (header.langCount > MAX_STREAM_LANGS) eStreamStartFatal("%s: too many langs (%i).", file, int(header.langCount));
  if (header.commonSize < STREAM_HEADER_SIZE || header.commonSize > fileSize)
    eStreamStartFatal("%s: common part size (%i) outside the file (%i bytes).", file, header.commonSize,
                      int(fileSize));

  for (uint32_t i = 0; i < header.langCount; ++i)
    if (header.langs[i].size < 0)
      eStreamStartFatal("%s: language block '%.4s' has a negative size (%i).", file, header.langs[i].code,
                        header.langs[i].size);
  // Adds up the blocks before the chosen one: with a common part of 65536 bytes and blocks of
  // 131072 and 65536, the second language starts at 196608.
  int64_t langStart = header.commonSize;
  int32_t langSize = 0;
  uint32_t chosen = 0;
  while (chosen < header.langCount && !matchesLanguage(header.langs[chosen].code, language))
    langStart += header.langs[chosen++].size;
  if (chosen < header.langCount) {
    langSize = header.langs[chosen].size;
  } else {
    printf("Lang not found: using 1st one...\n");
    chosen = 0;
    langStart = header.commonSize;
    langSize = header.langCount > 0 ? header.langs[0].size : 0;
  }
  // Also keeps commonSize + langSize below within int32_t, because fileSize is at most INT32_MAX.
  if (langStart + langSize > fileSize)
    eStreamStartFatal("%s: language block '%.4s' (%i bytes at offset %lli) ends beyond the file (%i bytes).", file,
                      header.langs[chosen].code, langSize, static_cast<long long>(langStart), int(fileSize));

  // The first read may already hold language data: only its common part counts.
  const int32_t firstPart = firstRead < header.commonSize ? firstRead : header.commonSize;
  // With a common part of 100000 bytes, a first read of 196608 gives 99872 bytes available and 0
  // remaining, so startNextRead goes to the language block at once. With 300000 bytes, 196480 are
  // available and 103392 remain.
  s_stream.current = 0;
  s_stream.readPointer = half(0) + STREAM_HEADER_SIZE;
  s_stream.available = firstPart - STREAM_HEADER_SIZE;
  s_stream.consumed = STREAM_HEADER_SIZE;
  s_stream.remaining = header.commonSize - firstPart;
  s_stream.langStart = langStart;
  s_stream.langSize = langSize;
  s_stream.progressTotal = header.commonSize + langSize;
  s_stream.progressDone = firstPart;
  startNextRead();
  reportProgress();
  if (!memchr(header.name, 0, STREAM_NAME_SIZE) || strcmp(header.name, name) != 0)
    eStreamStartFatal("%s: stream name is invalid.", file);
}

void endGroup() {
  if (!streamsEnabled()) return;
  if (!isStreamOpen()) eFatal("eFS::endGroup(): no stream to close.");
  const int error = closeStream();
  if (error) {
    errno = error;
    eFatal("FSCDStream: VirtualFree failed. error = %i.", error);
  }
}

void startLang() {
  if (!streamsEnabled() || !isStreamOpen()) return;
  // Skips until a multiple of 65536 bytes is left of the current part. With 300 common bytes
  // unread and a language block of 65536 already in remaining, 65836 % 65536 skips just those 300.
  skipStream((s_stream.remaining + s_stream.available) % LANG_BLOCK_ALIGNMENT);
}

bool isStreamOpen() { return s_stream.file != NO_HANDLE; }
// An item has no handle of its own: it shares the stream's, so closing the item leaves the file
// open.
bool isStreamItem(Handle handle) { return handle != NO_HANDLE && handle == s_stream.file; }
void setStreamProgressCallback(StreamProgressCallback* callback) { s_progressCallback = callback; }

void refillStream() {
  if (s_stream.available > 0) return;
  if (s_stream.pendingBytes == 0) eFatal("stream broken: no pending bytes.");
  s_stream.remaining -= s_stream.pendingBytes;
  s_stream.progressDone += s_stream.pendingBytes;
  reportProgress();
  isyncFile(s_stream.file);
  // The swap comes before startNextRead, which then reads into the half that has just been used
  // up.
  s_stream.current = 1 - s_stream.current;
  s_stream.readPointer = half(s_stream.current);
  s_stream.available = s_stream.pendingBytes;
  s_stream.pendingBytes = 0;
  startNextRead();
}

void skipStreamBytes(int32_t n) { skipStream(n); }

// Counts back from the end of the current half: with 1000 bytes available it skips 104 and leaves
// 896.
void alignStreamItem() { skipStream(s_stream.available % ITEM_ALIGNMENT); }

// Searches forward only: items passed over on the way to path are lost to later opens of this
// stream.
Handle openStreamItem(const char* path) {
  if (!path) path = "";
  if (s_stream.itemOpen) eFatal("2 files at some time: %s and %s", s_stream.item.name, path);
  int skipped = 0;
  ItemHeader firstSkipped = {};
  for (;;) {
    ItemHeader header;
    readStream(&header, ITEM_HEADER_SIZE);
    if (bytesLeft() == 0) {
      if (!skipped) eFatal("%s: file not found in stream - end of stream.", path);
      eFatal("File '%s' not found in stream - end of stream.\n%i file(s) skipped.\n'%s' skipped first.\n", path,
             skipped, firstSkipped.name);
    }
    if (memcmp(header.magic, ITEM_MAGIC, 4) != 0) {
      if (!skipped) eFatal("%s: invalid file magic (0x%08X) (or end of stream).", path, magicValue(header.magic));
      eFatal("File '%s' not found in stream (or invalid file magic (0x%08X)).\n%i file(s) skipped.\n'%s' skipped "
             "first.\n",
             path, magicValue(header.magic), skipped, firstSkipped.name);
    }
    if (!memchr(header.name, 0, ITEM_NAME_SIZE))
      eFatal("%s: item name not terminated within ITEM_NAME_SIZE (%i) bytes.", s_stream.fileName.c_str(),
             ITEM_NAME_SIZE);
    if (header.dataSize < 0 || header.dataSize > bytesLeft())
      eFatal("%s: item '%s' has an invalid data size (%i; %lli bytes left in the stream).", s_stream.fileName.c_str(),
             header.name, header.dataSize, static_cast<long long>(bytesLeft()));
    if (sameItemName(header.name, path)) {
      s_stream.item = header;
      s_stream.itemOpen = true;
      s_stream.itemLeft = header.dataSize;
      s_stream.itemEnd = s_stream.consumed + padded(header.dataSize);
      return s_stream.file;
    }
    if (!skipped) firstSkipped = header;
    ++skipped;
    printf("order of files has changed. please rebuild...\nexpected file:\n   <%s>\n - vs -  \n  stream file:\n   "
           "<%s>.\n",
           path, header.name);
    const int64_t itemBytes = padded(header.dataSize);
    // The last item may end without its full padding, so the skip is capped at what is left.
    skipStream(itemBytes < bytesLeft() ? itemBytes : bytesLeft());
  }
}

bool isNextStreamItem(const char* path) {
  if (!isStreamOpen() || s_stream.itemOpen || !path) return false;
  if (s_stream.available == 0) {
    if (s_stream.pendingBytes == 0) return false;
    // Only swaps the halves; no byte is consumed, so the next open still begins at this header.
    refillStream();
  }
  ItemHeader header;
  auto* bytes = reinterpret_cast<uint8_t*>(&header);
  const int32_t here = s_stream.available < ITEM_HEADER_SIZE ? s_stream.available : ITEM_HEADER_SIZE;
  memcpy(bytes, s_stream.readPointer, size_t(here));
  if (here < ITEM_HEADER_SIZE) {
    // The header runs on into the read in flight, which lands in the other half.
    if (s_stream.pendingBytes < ITEM_HEADER_SIZE - here) return false;
    // Waits without swapping, and pendingBytes stays set for refillStream. With 40 bytes here, the
    // other 88 come from the start of the other half.
    isyncFile(s_stream.file);
    memcpy(bytes + here, half(1 - s_stream.current), size_t(ITEM_HEADER_SIZE - here));
  }
  return memcmp(header.magic, ITEM_MAGIC, 4) == 0 && memchr(header.name, 0, ITEM_NAME_SIZE) &&
         sameItemName(header.name, path);
}

int32_t readStreamItem(void* destination, int32_t n) {
  if (!s_stream.itemOpen) eFatal("%s: no item open in the stream.", s_stream.fileName.c_str());
  if (n < 0 || n > s_stream.itemLeft)
    eFatal("%s: read of %i bytes past the end of item '%s' (%i bytes left).", s_stream.fileName.c_str(), n,
           s_stream.item.name, s_stream.itemLeft);
  readStream(destination, n);
  s_stream.itemLeft -= n;
  return n;
}

int32_t streamItemSize() { return s_stream.itemOpen ? s_stream.item.dataSize : -1; }

// Skips whatever the reader left of the item, so the next header begins at the item's end.
void closeStreamItem() {
  if (!s_stream.itemOpen) return;
  s_stream.itemOpen = false;
  // Measured by consumed rather than itemLeft, so bytes taken by skipStreamBytes count too.
  const int64_t rest = s_stream.itemEnd - s_stream.consumed;
  skipStream(rest < bytesLeft() ? rest : bytesLeft());
}

// May hand out less than asked, since a piece ends with the current half, so callers repeat until
// they have enough. The pointer holds only until a later call refills the stream, because that can
// start a read into the same half.
void grabStreamData(Handle handle, const uint8_t** data, int32_t* length) {
  *data = nullptr;
  if (!isStreamItem(handle) || !s_stream.itemOpen)
    eFatal("%s: no item open in the stream.", s_stream.fileName.c_str());
  const int32_t want = *length < s_stream.itemLeft ? *length : s_stream.itemLeft;
  if (want <= 0) {
    *length = 0;
    return;
  }
  refillStream();
  const int32_t take = want < s_stream.available ? want : s_stream.available;
  *data = s_stream.readPointer;
  consume(take);
  s_stream.itemLeft -= take;
  *length = take;
}

}  // namespace eFS
