/*
 * Serializes object graphs into archive bytes in memory and writes byte buffers below the game
 * directory, creating their folders first.
 */
#include "MediaFiles.h"

#include <string>

#include "core/io/Archive.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "port/dirs/Dirs.h"

void writeMediaFile(const char* path, const void* data, int32_t n) {
  const std::string relative = path;
  const size_t slash = relative.rfind('/');
  if (slash != std::string::npos) {
    // Joined without a separator, so the path from getGameDirectory() has to end in one.
    const std::string folder = std::string(getGameDirectory().c_str()) + relative.substr(0, slash);
    if (!portMakeDirectories(folder)) eFatal("cannot create folder '%s'.", folder.c_str());
  }
  writeFile(path, data, n);
}

void writeArchiveFile(const char* path, eObject* root) {
  Archive ar;
  ar.SaveOpen(Archive::SCENE_VERSION);
  ar.SerializeObject(&root);
  ar.SaveClose();
  writeMediaFile(path, ar.buffer(), ar.length());
}
