#pragma once
// AVI files of the game's frames over libavformat: uncompressed 32-bit frames or a libavcodec compressor's.
#include <cstdint>

class portAviFile {
 public:
  enum Result { OK, OPEN_FAILED, STREAM_FAILED, NO_CODEC_CHOSEN, UNSUPPORTED, NO_MEMORY, NO_COMPRESSOR, FORMAT_FAILED };

  // The compressors offered, by the name the player picks: uncompressed full frames, lossless FFV1, Motion JPEG.
  static constexpr const char* FULL_FRAMES = "raw";
  static constexpr const char* CODEC_NAMES[] = {FULL_FRAMES, "ffv1", "mjpeg"};

  portAviFile() = default;
  ~portAviFile() { close(); }
  portAviFile(const portAviFile&) = delete;
  portAviFile& operator=(const portAviFile&) = delete;

  // A file of width x height frames at framesPerSecond, compressed by the codec named (one of CODEC_NAMES;
  // any other name is NO_CODEC_CHOSEN and no file is made). Frames come bottom-up in B, G, R, A order.
  Result open(const char* path, int32_t width, int32_t height, int32_t framesPerSecond, const char* codec);
  bool isOpen() const { return m_context != nullptr; }
  // One frame of width x height x 4 bytes at the next frame index.
  bool writeFrame(const uint8_t* pixels);
  // Finishes the file; nothing happens when it is not open.
  void close();
  int32_t frameCount() const { return m_frames; }

 private:
  Result openEncoder(const struct AVCodec* codec, int32_t width, int32_t height);
  bool writePacket(struct AVPacket* packet);
  bool drainEncoder();

  struct AVFormatContext* m_context = nullptr;
  struct AVCodecContext* m_encoder = nullptr;
  struct SwsContext* m_scaler = nullptr;
  struct AVFrame* m_frame = nullptr;
  bool m_headerWritten = false;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_framesPerSecond = 0;
  int32_t m_frameBytes = 0;
  int32_t m_frames = 0;
};
