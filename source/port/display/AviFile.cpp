#include "port/display/AviFile.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

portAviFile::Result portAviFile::open(const char* path, int32_t width, int32_t height, int32_t framesPerSecond) {
  close();
  AVFormatContext* context = nullptr;
  if (avformat_alloc_output_context2(&context, nullptr, "avi", path) < 0 || !context) return OPEN_FAILED;
  if (avio_open(&context->pb, path, AVIO_FLAG_WRITE) < 0) {
    avformat_free_context(context);
    return OPEN_FAILED;
  }
  m_context = context;
  AVStream* stream = avformat_new_stream(context, nullptr);
  if (!stream) {
    close();
    return STREAM_FAILED;
  }
  stream->time_base = AVRational{1, framesPerSecond};
  stream->avg_frame_rate = AVRational{framesPerSecond, 1};
  AVCodecParameters* p = stream->codecpar;
  p->codec_type = AVMEDIA_TYPE_VIDEO;
  p->codec_id = AV_CODEC_ID_RAWVIDEO;
  p->codec_tag = 0;  // BI_RGB
  p->format = AV_PIX_FMT_BGRA;
  p->bits_per_coded_sample = 32;
  p->width = width;
  p->height = height;
  // The muxer's marker for rows stored bottom-up, as a DIB keeps them (a positive height).
  static const char BOTTOM_UP[] = "BottomUp";
  p->extradata = static_cast<uint8_t*>(av_mallocz(sizeof BOTTOM_UP + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!p->extradata) {
    close();
    return STREAM_FAILED;
  }
  memcpy(p->extradata, BOTTOM_UP, sizeof BOTTOM_UP);
  p->extradata_size = int(sizeof BOTTOM_UP);
  if (avformat_write_header(context, nullptr) < 0) {
    close();
    return FORMAT_FAILED;
  }
  m_headerWritten = true;
  m_framesPerSecond = framesPerSecond;
  m_frameBytes = width * height * 4;
  m_frames = 0;
  return OK;
}

bool portAviFile::writeFrame(const uint8_t* pixels) {
  if (!m_context) return false;
  AVPacket* packet = av_packet_alloc();
  if (!packet || av_new_packet(packet, m_frameBytes) < 0) {
    av_packet_free(&packet);
    return false;
  }
  memcpy(packet->data, pixels, size_t(m_frameBytes));
  packet->stream_index = 0;
  packet->pts = packet->dts = m_frames;
  packet->duration = 1;
  packet->flags |= AV_PKT_FLAG_KEY;
  av_packet_rescale_ts(packet, AVRational{1, m_framesPerSecond}, m_context->streams[0]->time_base);
  const bool written = av_interleaved_write_frame(m_context, packet) >= 0;
  av_packet_free(&packet);
  if (written) ++m_frames;
  return written;
}

void portAviFile::close() {
  if (!m_context) return;
  if (m_headerWritten) av_write_trailer(m_context);
  m_headerWritten = false;
  avio_closep(&m_context->pb);
  avformat_free_context(m_context);
  m_context = nullptr;
}
