/*
 * Loads the display mode library, gets its interface record from one exported function and
 * forwards calls through that record. The record is used only while the library is loaded, so the
 * object owns the handle until its destructor.
 */
#include "ModeLibrary.h"

#include <dlfcn.h>

namespace launcher {

std::unique_ptr<ModeLibrary> ModeLibrary::open(const std::string& path, std::string& error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "can't load " + path;
    return nullptr;
  }
  auto query = reinterpret_cast<QueryInterfaceFunction>(dlsym(handle, DISPLAY_MODE_EXPORT_NAME));
  const DisplayModeInterface* record = query ? query(0) : nullptr;
  // The sizes are compared before any function of the record is called, since a record laid out
  // otherwise would send calls to wrong addresses.
  if (!record || record->recordSize != sizeof(DisplayModeInterface) ||
      record->operationsSize != DISPLAY_MODE_OPERATIONS_SIZE) {
    error = path + (query ? ": its interface record has another layout" : ": no export " DISPLAY_MODE_EXPORT_NAME);
    dlclose(handle);
    return nullptr;
  }
  return std::unique_ptr<ModeLibrary>(new ModeLibrary(handle, record));
}

ModeLibrary::~ModeLibrary() { dlclose(handle_); }

int32_t ModeLibrary::enumerate() { return record_->enumerateDisplayModes(); }

int32_t ModeLibrary::desktopBitsPerPixel() { return record_->getDesktopBitsPerPixel(); }

ModeEntry ModeLibrary::mode(int32_t index) {
  // The fields start at zero, so a value the library doesn't fill in reads as zero.
  ModeEntry e;
  record_->getDisplayMode(&e.width, &e.height, &e.bitsPerPixel, &e.windowed, index);
  return e;
}

int32_t ModeLibrary::rateCount(int32_t index) { return record_->getRefreshRateCount(index); }

int32_t ModeLibrary::rate(int32_t index, int32_t k) { return record_->getRefreshRate(index, k); }

}  // namespace launcher
