/*
 * Opens a movie through FFmpeg and hands out its pictures as RGB24 and its sound as 16-bit stereo.
 * The video side drives everything: decodeFrame asks the video decoder for a picture and, when
 * that needs input, has readPacket feed it. Audio packets met on the way are decoded at once and
 * gather in pcm until takeAudio empties it, so sound arrives only while frames are being decoded.
 * The FFmpeg state sits in Impl, whose destructor also cleans up after an open that fails halfway.
 */
#include "port/movie/MovieFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {
constexpr double FALLBACK_RATE = 30;
// swscale writes whole vector blocks: its rows start aligned and run on past the picture's width.
constexpr size_t SCALE_ALIGN = 64;

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}
}  // namespace

struct portMovieFile::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int videoStream = -1;
  int audioStream = -1;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  // Shared by both decoders: readPacket puts audio in it only while decodeFrame holds no picture
  // there.
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // Set once the demuxer gives no more packets; the video decoder may still hold pictures, so
  // videoDrained follows later.
  bool inputEnded = false;
  bool videoDrained = false;
  std::vector<int16_t> pcm;
  std::vector<uint8_t> scratch;

  ~Impl() {
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
  }
};

namespace {
// Returns an opened context that the caller owns, or null with error filled. A failed allocation
// becomes ENOMEM to share the failure path, where avcodec_free_context also nulls the pointer.
AVCodecContext* openDecoder(AVStream* stream, std::string& error) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) {
    error = "no decoder for the stream's codec";
    return nullptr;
  }
  AVCodecContext* context = avcodec_alloc_context3(codec);
  int code = context ? avcodec_parameters_to_context(context, stream->codecpar) : AVERROR(ENOMEM);
  if (code >= 0) code = avcodec_open2(context, codec, nullptr);
  if (code < 0) {
    error = avError(code);
    avcodec_free_context(&context);
  }
  return context;
}
}  // namespace

portMovieFile::portMovieFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it.
portMovieFile::~portMovieFile() = default;

std::unique_ptr<portMovieFile> portMovieFile::open(const std::string& path, std::string& error) {
  auto impl = std::make_unique<Impl>();
  int code = avformat_open_input(&impl->format, path.c_str(), nullptr, nullptr);
  if (code < 0) {
    error = avError(code);
    return nullptr;
  }
  if ((code = avformat_find_stream_info(impl->format, nullptr)) < 0) {
    error = avError(code);
    return nullptr;
  }
  impl->videoStream = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (impl->videoStream < 0) {
    error = "no video stream";
    return nullptr;
  }
  AVStream* stream = impl->format->streams[impl->videoStream];
  if (!(impl->video = openDecoder(stream, error))) return nullptr;
  const int w = impl->video->width, h = impl->video->height;
  if (w <= 0 || h <= 0 || w > MAX_DIMENSION || h > MAX_DIMENSION) {
    error = "frame size " + std::to_string(w) + " x " + std::to_string(h) + " beyond MAX_DIMENSION";
    return nullptr;
  }
  impl->audioStream = av_find_best_stream(impl->format, AVMEDIA_TYPE_AUDIO, -1, impl->videoStream, nullptr, 0);
  // Sound is optional: if its decoder or resampler cannot be set up, the movie still opens, and
  // the stream index of -1 keeps readPacket away from the null audio decoder.
  if (impl->audioStream >= 0) {
    std::string audioError;
    impl->audio = openDecoder(impl->format->streams[impl->audioStream], audioError);
    if (impl->audio) {
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (swr_alloc_set_opts2(&impl->resampler, &stereo, AV_SAMPLE_FMT_S16, impl->audio->sample_rate,
                              &impl->audio->ch_layout, impl->audio->sample_fmt, impl->audio->sample_rate, 0,
                              nullptr) < 0 ||
          swr_init(impl->resampler) < 0) {
        swr_free(&impl->resampler);
        avcodec_free_context(&impl->audio);
      }
    }
    if (!impl->audio) impl->audioStream = -1;
  }
  impl->frame = av_frame_alloc();
  impl->packet = av_packet_alloc();
  if (!impl->frame || !impl->packet) {
    error = "out of memory";
    return nullptr;
  }

  // The private constructor rules out make_unique. impl is null from here on, but stream stays
  // valid, as its format context has only changed owner.
  std::unique_ptr<portMovieFile> movie(new portMovieFile(std::move(impl)));
  movie->m_width = w;
  movie->m_height = h;
  AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  movie->m_framesPerSecond = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : FALLBACK_RATE;
  int64_t frames = stream->nb_frames;
  // Duration counts time_base ticks: 1001 ticks of 1/100 s at 25 frames a second give 250.25,
  // rounded up to 251. The container's duration is the next resort; with neither, the count starts
  // at 0.
  if (frames <= 0 && stream->duration > 0)
    frames = int64_t(std::ceil(double(stream->duration) * av_q2d(stream->time_base) * movie->m_framesPerSecond));
  if (frames <= 0 && movie->m_impl->format->duration > 0)
    frames = int64_t(std::ceil(double(movie->m_impl->format->duration) / AV_TIME_BASE * movie->m_framesPerSecond));
  movie->m_frameCount = int32_t(std::clamp<int64_t>(frames, 0, INT32_MAX));
  if (movie->m_impl->audio) movie->m_audioRate = movie->m_impl->audio->sample_rate;
  return movie;
}

// Returns true after one video packet so that decodeFrame can ask its decoder again; false means
// the input is over.
bool portMovieFile::readPacket() {
  Impl& d = *m_impl;
  if (d.inputEnded) return false;
  while (true) {
    if (av_read_frame(d.format, d.packet) < 0) {
      d.inputEnded = true;
      // The null packet starts draining, in which the decoder gives up the pictures it held back.
      avcodec_send_packet(d.video, nullptr);
      return false;
    }
    if (d.packet->stream_index == d.videoStream) {
      avcodec_send_packet(d.video, d.packet);
      av_packet_unref(d.packet);
      return true;
    }
    if (d.packet->stream_index == d.audioStream && avcodec_send_packet(d.audio, d.packet) >= 0) {
      while (avcodec_receive_frame(d.audio, d.frame) >= 0) {
        // An upper bound per channel: pcm grows by that much, then is cut back to what swr_convert
        // wrote, or to its old size on an error.
        const int out = swr_get_out_samples(d.resampler, d.frame->nb_samples);
        if (out > 0) {
          const size_t at = d.pcm.size();
          d.pcm.resize(at + size_t(out) * AUDIO_CHANNELS);
          auto* target = reinterpret_cast<uint8_t*>(d.pcm.data() + at);
          const int got = swr_convert(d.resampler, &target, out, const_cast<const uint8_t**>(d.frame->extended_data),
                                      d.frame->nb_samples);
          d.pcm.resize(at + size_t(std::max(got, 0)) * AUDIO_CHANNELS);
        }
        av_frame_unref(d.frame);
      }
    }
    av_packet_unref(d.packet);
  }
}

bool portMovieFile::drained() const { return m_impl->videoDrained; }

bool portMovieFile::decodeFrame(uint8_t* rgb, int32_t pitch, int32_t maxWidth, int32_t maxHeight) {
  Impl& d = *m_impl;
  if (d.videoDrained) return false;
  while (true) {
    const int code = avcodec_receive_frame(d.video, d.frame);
    if (code == 0) break;
    // EAGAIN means the decoder wants input. If readPacket has just reached the end, the loop goes
    // on to fetch the held-back pictures; any other code ends the movie for good.
    if (code != AVERROR(EAGAIN) || !readPacket()) {
      if (code == AVERROR(EAGAIN) && d.inputEnded) continue;
      d.videoDrained = true;
      return false;
    }
  }
  const int fw = d.frame->width, fh = d.frame->height;
  // Source and target sizes match, so only the pixel format is converted. The context is replaced
  // when a frame's size or format differs from the last.
  d.scaler = sws_getCachedContext(d.scaler, fw, fh, AVPixelFormat(d.frame->format), fw, fh, AV_PIX_FMT_RGB24,
                                  SWS_POINT, nullptr, nullptr, nullptr);
  const int w = std::min(fw, maxWidth), h = std::min(fh, maxHeight);
  if (d.scaler && w > 0 && h > 0) {
    // Converted into the aligned scratch picture with a row of slack, then clipped into the caller's bitmap.
    const size_t scratchPitch = (size_t(fw) * 3 + SCALE_ALIGN - 1) / SCALE_ALIGN * SCALE_ALIGN;
    // A row of 100 pixels takes 300 bytes, padded to 320. The extra SCALE_ALIGN bytes leave room
    // to move the start up by 1 to 64 bytes to an aligned address.
    d.scratch.resize(scratchPitch * (size_t(fh) + 1) + SCALE_ALIGN);
    uint8_t* picture = d.scratch.data() + (SCALE_ALIGN - reinterpret_cast<uintptr_t>(d.scratch.data()) % SCALE_ALIGN);
    uint8_t* planes[4] = {picture, nullptr, nullptr, nullptr};
    int pitches[4] = {int(scratchPitch), 0, 0, 0};
    sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, fh, planes, pitches);
    for (int y = 0; y < h; ++y) memcpy(rgb + size_t(y) * pitch, picture + size_t(y) * scratchPitch, size_t(w) * 3);
  }
  av_frame_unref(d.frame);
  // Counted even when nothing was copied; a frame count estimated too low grows along.
  ++m_frameNumber;
  m_frameCount = std::max(m_frameCount, m_frameNumber);
  return true;
}

std::vector<int16_t> portMovieFile::takeAudio() {
  std::vector<int16_t> out;
  out.swap(m_impl->pcm);
  return out;
}
