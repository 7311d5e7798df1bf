#pragma once
// The display modes as the configuration window sees them, and libgl_modelist.so loaded with dlopen.

#include <cstdint>
#include <memory>
#include <string>

#include "DisplayModeInterface.h"

namespace launcher {

struct ModeEntry {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t windowed = 0;
  bool operator==(const ModeEntry&) const = default;
};

class DisplayModes {
public:
  virtual ~DisplayModes() = default;
  virtual int32_t enumerate() = 0;
  virtual int32_t desktopBitsPerPixel() = 0;
  virtual ModeEntry mode(int32_t index) = 0;
  virtual int32_t rateCount(int32_t index) = 0;
  virtual int32_t rate(int32_t index, int32_t k) = 0;
};

class ModeLibrary : public DisplayModes {
public:
  // Null with error set when the library can't be loaded, lacks its export or has another record layout.
  static std::unique_ptr<ModeLibrary> open(const std::string& path, std::string& error);
  ~ModeLibrary() override;
  ModeLibrary(const ModeLibrary&) = delete;
  ModeLibrary& operator=(const ModeLibrary&) = delete;

  const DisplayModeInterface& record() const { return *record_; }
  int32_t enumerate() override;
  int32_t desktopBitsPerPixel() override;
  ModeEntry mode(int32_t index) override;
  int32_t rateCount(int32_t index) override;
  int32_t rate(int32_t index, int32_t k) override;

private:
  ModeLibrary(void* handle, const DisplayModeInterface* record) : handle_(handle), record_(record) {}

  void* handle_;
  const DisplayModeInterface* record_;
};

}  // namespace launcher
