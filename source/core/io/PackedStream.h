#pragma once
// What the raw file layer and the packed group stream use of each other.
#include "core/io/FS.h"

namespace eFS {
// Raw files, tried under the game directory, then the remote common path.
Handle openRawFile(const char* path, bool asynchronous);
int64_t rawFileSize(Handle handle);
void closeRawFile(Handle handle);
// The one asynchronous read, at the tracked position of the file opened asynchronously.
void ireadFile(Handle handle, void* buffer, int32_t n);
void isyncFile(Handle handle);
void seekFile(Handle handle, int64_t offset);
// Waits for a read in flight without judging it and forgets it, so its memory may be released.
void endAsyncReads();

// The open stream's current item.
bool isStreamItem(Handle handle);
Handle openStreamItem(const char* path);
int32_t readStreamItem(void* destination, int32_t n);
int32_t streamItemSize();
void closeStreamItem();
}  // namespace eFS
