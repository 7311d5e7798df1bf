#pragma once
// Uncompressed AVI files of 32-bit frames over libavformat.
#include <cstdint>

class portAviFile {
 public:
  enum Result { OK, OPEN_FAILED, STREAM_FAILED, FORMAT_FAILED };

  portAviFile() = default;
  ~portAviFile() { close(); }
  portAviFile(const portAviFile&) = delete;
  portAviFile& operator=(const portAviFile&) = delete;

  // A file of width x height frames at framesPerSecond, its rows bottom-up in B, G, R, A order.
  Result open(const char* path, int32_t width, int32_t height, int32_t framesPerSecond);
  bool isOpen() const { return m_context != nullptr; }
  // One key frame of width x height x 4 bytes at the next frame index.
  bool writeFrame(const uint8_t* pixels);
  // Finishes the file; nothing happens when it is not open.
  void close();
  int32_t frameCount() const { return m_frames; }

 private:
  struct AVFormatContext* m_context = nullptr;
  bool m_headerWritten = false;
  int32_t m_framesPerSecond = 0;
  int32_t m_frameBytes = 0;
  int32_t m_frames = 0;
};
