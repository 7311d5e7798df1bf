#pragma once
// The movie decoder standing in for the Bink library: a file probed and opened by FFmpeg (its container and
// codec whatever the content is, whatever the name says), decoded one video frame at a time into 24-bit RGB
// through libswscale, its first audio stream as 16-bit interleaved PCM at the stream's own rate.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class portMovieFile {
 public:
  // Width or height above this is refused: the frame copy would not fit any texture.
  static constexpr int32_t MAX_DIMENSION = 4096;
  static constexpr int32_t AUDIO_CHANNELS = 2;

  // Null with the reason in error when the file cannot be opened or holds no decodable video stream.
  static std::unique_ptr<portMovieFile> open(const std::string& path, std::string& error);
  ~portMovieFile();
  portMovieFile(const portMovieFile&) = delete;
  portMovieFile& operator=(const portMovieFile&) = delete;

  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }
  // Known up front from the container, else estimated from duration and rate; at least the frames decoded.
  int32_t frameCount() const { return m_frameCount; }
  // Frames decoded so far.
  int32_t frameNumber() const { return m_frameNumber; }
  // The decoder has given its last frame (however many frameCount promised).
  bool drained() const;
  double framesPerSecond() const { return m_framesPerSecond; }
  bool hasAudio() const { return m_audioRate > 0; }
  int32_t audioRate() const { return m_audioRate; }

  // Decodes the next frame into rgb (pitch bytes a row), clipped to maxWidth × maxHeight; false at the end.
  bool decodeFrame(uint8_t* rgb, int32_t pitch, int32_t maxWidth, int32_t maxHeight);
  // Takes the PCM decoded so far beside the video frames (AUDIO_CHANNELS interleaved 16-bit samples).
  std::vector<int16_t> takeAudio();

 private:
  struct Impl;
  explicit portMovieFile(std::unique_ptr<Impl> impl);
  bool readPacket();

  std::unique_ptr<Impl> m_impl;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_frameCount = 0;
  int32_t m_frameNumber = 0;
  double m_framesPerSecond = 0;
  int32_t m_audioRate = 0;
};
