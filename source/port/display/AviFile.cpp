/*
 * Writes frames into an AVI file, either as raw BGRA packets or through a libavcodec encoder fed
 * by a scaler that converts the pixel format. open() builds the muxer, the stream and, for a
 * compressor, the encoder, then writes the header; writeFrame() turns each picture into packets;
 * close() flushes the encoder and writes the trailer. A set m_encoder is what tells the compressed
 * path from the raw one. The frame counter serves as the timestamp on both paths.
 */
#include "port/display/AviFile.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {
constexpr AVPixelFormat SOURCE_FORMAT = AV_PIX_FMT_BGRA;
// The compressor's own formats that keep the frame's colours whole, taken before any other it offers.
constexpr AVPixelFormat FULL_COLOUR_FORMATS[] = {AV_PIX_FMT_BGR0, AV_PIX_FMT_BGRA, AV_PIX_FMT_0RGB32,
                                                 AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUV444P};

bool isOffered(const char* codec) {
  for (const char* name : portAviFile::CODEC_NAMES)
    if (strcmp(name, codec) == 0) return true;
  return false;
}

// Picks by the order of our table, not the codec's: for a codec listing YUVJ420P, YUVJ422P,
// YUVJ444P the result is YUVJ444P. With no match the codec's first format is taken.
AVPixelFormat encoderFormat(const AVCodec* codec) {
  if (!codec->pix_fmts) return AV_PIX_FMT_NONE;
  for (AVPixelFormat wanted : FULL_COLOUR_FORMATS)
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
      if (*f == wanted) return wanted;
  return codec->pix_fmts[0];
}
}  // namespace

portAviFile::Result portAviFile::open(const char* path, int32_t width, int32_t height, int32_t framesPerSecond,
                                      const char* codecName) {
  // A file still open is finished first, even if the new codec name is then refused.
  close();
  if (!isOffered(codecName)) return NO_CODEC_CHOSEN;
  AVFormatContext* context = nullptr;
  if (avformat_alloc_output_context2(&context, nullptr, "avi", path) < 0 || !context) return OPEN_FAILED;
  if (avio_open(&context->pb, path, AVIO_FLAG_WRITE) < 0) {
    avformat_free_context(context);
    return OPEN_FAILED;
  }
  // From here on close() owns the context, so later failures call it; the ones above free by hand.
  m_context = context;
  m_width = width;
  m_height = height;
  m_framesPerSecond = framesPerSecond;
  m_frameBytes = width * height * 4;
  m_frames = 0;
  AVStream* stream = avformat_new_stream(context, nullptr);
  if (!stream) {
    close();
    return STREAM_FAILED;
  }
  stream->time_base = AVRational{1, framesPerSecond};
  stream->avg_frame_rate = AVRational{framesPerSecond, 1};
  AVCodecParameters* p = stream->codecpar;
  if (strcmp(codecName, FULL_FRAMES) == 0) {
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = AV_CODEC_ID_RAWVIDEO;
    p->codec_tag = 0;  // BI_RGB
    p->format = SOURCE_FORMAT;
    p->bits_per_coded_sample = 32;
    p->width = width;
    p->height = height;
    // The muxer's marker for rows stored bottom-up, as a DIB keeps them (a positive height).
    static const char BOTTOM_UP[] = "BottomUp";
    // Allocated with av_mallocz because the context frees it along with the stream. The size
    // counts the terminating zero, which is part of the marker: 9 bytes, then the zeroed padding
    // libavcodec asks for.
    p->extradata = static_cast<uint8_t*>(av_mallocz(sizeof BOTTOM_UP + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!p->extradata) {
      close();
      return NO_MEMORY;
    }
    memcpy(p->extradata, BOTTOM_UP, sizeof BOTTOM_UP);
    p->extradata_size = int(sizeof BOTTOM_UP);
  } else {
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
    const Result opened = codec ? openEncoder(codec, width, height) : NO_COMPRESSOR;
    if (opened != OK || avcodec_parameters_from_context(p, m_encoder) < 0) {
      close();
      return opened != OK ? opened : FORMAT_FAILED;
    }
  }
  if (avformat_write_header(context, nullptr) < 0) {
    close();
    return FORMAT_FAILED;
  }
  // Tells close() that a trailer is due; until then it just releases what was built.
  m_headerWritten = true;
  return OK;
}

// Returns early without cleaning up: open() calls close() on any result but OK, which frees
// whatever was allocated here.
portAviFile::Result portAviFile::openEncoder(const AVCodec* codec, int32_t width, int32_t height) {
  if (codec->type != AVMEDIA_TYPE_VIDEO) return UNSUPPORTED;
  const AVPixelFormat format = encoderFormat(codec);
  if (format == AV_PIX_FMT_NONE) return UNSUPPORTED;
  m_encoder = avcodec_alloc_context3(codec);
  m_frame = av_frame_alloc();
  if (!m_encoder || !m_frame) return NO_MEMORY;
  m_encoder->width = width;
  m_encoder->height = height;
  m_encoder->pix_fmt = format;
  m_encoder->time_base = AVRational{1, m_framesPerSecond};
  m_encoder->framerate = AVRational{m_framesPerSecond, 1};
  // Each frame is a key frame, so any one can be decoded without its neighbours.
  m_encoder->gop_size = 1;
  m_encoder->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
  // Has to be set before avcodec_open2, which is when the encoder decides where its headers go.
  if (m_context->oformat->flags & AVFMT_GLOBALHEADER) m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(m_encoder, codec, nullptr) < 0) return UNSUPPORTED;
  m_frame->format = format;
  m_frame->width = width;
  m_frame->height = height;
  if (av_frame_get_buffer(m_frame, 0) < 0) return NO_MEMORY;
  m_scaler = sws_getContext(width, height, SOURCE_FORMAT, width, height, format, SWS_POINT, nullptr, nullptr, nullptr);
  return m_scaler ? OK : UNSUPPORTED;
}

bool portAviFile::writePacket(AVPacket* packet) {
  packet->stream_index = 0;
  // The muxer may replace the stream's time base when the header is written, so frame numbers are
  // converted from 1/framesPerSecond to whatever it now holds.
  av_packet_rescale_ts(packet, AVRational{1, m_framesPerSecond}, m_context->streams[0]->time_base);
  return av_interleaved_write_frame(m_context, packet) >= 0;
}

// Takes out all packets that are ready, possibly none. After a failed write it goes on emptying
// the encoder but returns false.
bool portAviFile::drainEncoder() {
  AVPacket* packet = av_packet_alloc();
  if (!packet) return false;
  bool written = true;
  while (avcodec_receive_packet(m_encoder, packet) == 0) written = writePacket(packet) && written;
  av_packet_free(&packet);
  return written;
}

bool portAviFile::writeFrame(const uint8_t* pixels) {
  if (!m_context) return false;
  bool written = false;
  if (m_encoder) {
    // The rows come bottom-up: the scaler reads them from the last one with a negative stride.
    const uint8_t* source[1] = {pixels + int64_t(m_height - 1) * m_width * 4};
    // For 4 x 3 pixels the source starts at byte 2 * 4 * 4 = 32 and the stride is -16, so rows are
    // read at 32, 16 and 0, top row first.
    const int stride[1] = {-m_width * 4};
    // The encoder may still hold a reference to the last frame's buffer, so it is made writable
    // before the scaler fills it.
    written = av_frame_make_writable(m_frame) >= 0 &&
              sws_scale(m_scaler, source, stride, 0, m_height, m_frame->data, m_frame->linesize) == m_height;
    m_frame->pts = m_frames;
    written = written && avcodec_send_frame(m_encoder, m_frame) >= 0 && drainEncoder();
  } else {
    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, m_frameBytes) < 0) {
      av_packet_free(&packet);
      return false;
    }
    memcpy(packet->data, pixels, size_t(m_frameBytes));
    packet->pts = packet->dts = m_frames;
    packet->duration = 1;
    packet->flags |= AV_PKT_FLAG_KEY;
    written = writePacket(packet);
    av_packet_free(&packet);
  }
  // A failed frame does not advance the index, so the next one takes its place in time.
  if (written) ++m_frames;
  return written;
}

void portAviFile::close() {
  // A null frame tells the encoder that no more follow, and it hands over the packets it held
  // back. This has to come before the trailer, and needs a written header to mux into.
  if (m_encoder && m_headerWritten && avcodec_send_frame(m_encoder, nullptr) >= 0) drainEncoder();
  avcodec_free_context(&m_encoder);
  av_frame_free(&m_frame);
  sws_freeContext(m_scaler);
  m_scaler = nullptr;
  if (!m_context) return;
  if (m_headerWritten) av_write_trailer(m_context);
  m_headerWritten = false;
  // Freeing the context does not close its file, so that is done first.
  avio_closep(&m_context->pb);
  avformat_free_context(m_context);
  m_context = nullptr;
}
