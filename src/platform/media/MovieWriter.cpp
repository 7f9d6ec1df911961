/*
 * Encodes a run of solid-colour pictures, with an optional sine tone, into an MP4 file. writeMovie
 * sets up the muxer, an Encoder for each stream and two reusable frames, then alternates between
 * one picture and the sound that goes with it; encode moves each frame through its codec into the
 * shared muxer. Once the muxer exists, the first failure clears ok, which skips the remaining work
 * and falls through to one cleanup. The header needs the codec parameters of both streams, and the
 * trailer needs both encoders flushed.
 */
#include "platform/media/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>

namespace platform::media {

namespace {

// ctx is owned here and freed by writeMovie; stream belongs to the format context and goes with
// it.
struct Encoder {
  AVCodecContext* ctx = nullptr;
  AVStream* stream = nullptr;
};

// Sends `frame` (null: the end) and writes what comes out.
bool encode(AVFormatContext* oc, Encoder& e, AVFrame* frame) {
  if (avcodec_send_frame(e.ctx, frame) < 0) return false;
  AVPacket* pkt = av_packet_alloc();
  bool ok = pkt != nullptr;
  // An encoder may hold frames back or release several packets at once, so read until it wants
  // more input (EAGAIN) or is flushed (EOF); neither is a failure.
  while (ok) {
    int r = avcodec_receive_packet(e.ctx, pkt);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) {
      ok = false;
      break;
    }
    // A picture lasts one frame (without it the last one would be cut).
    if (pkt->duration == 0 && e.ctx->codec_type == AVMEDIA_TYPE_VIDEO) pkt->duration = 1;
    // Writing the header may change the stream's time base. With a codec base of 1/10 and a stream
    // base of 1/10000, pts 3 becomes 3000.
    av_packet_rescale_ts(pkt, e.ctx->time_base, e.stream->time_base);
    pkt->stream_index = e.stream->index;
    // The muxer takes over the packet's data and leaves pkt blank, so the next round can reuse it.
    ok = av_interleaved_write_frame(oc, pkt) == 0;
  }
  av_packet_free(&pkt);
  return ok;
}

void fillColour(AVFrame* f, uint32_t rgb) {
  // RGB to video-range YUV: red 0xFF0000 gives y 82, u 90, v 240. Luma stays within 16 to 235, so
  // the casts to a byte lose nothing.
  const double r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  const int y = static_cast<int>(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
  const int u = static_cast<int>(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
  const int v = static_cast<int>(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
  // Rows can be padded, so the step from row to row is linesize, not width.
  for (int row = 0; row < f->height; ++row)
    for (int x = 0; x < f->width; ++x) f->data[0][row * f->linesize[0] + x] = static_cast<uint8_t>(y);
  // YUV420P keeps one chroma sample for 2 x 2 pixels: 240 x 160 for a 480 x 320 picture.
  for (int row = 0; row < f->height / 2; ++row)
    for (int x = 0; x < f->width / 2; ++x) {
      f->data[1][row * f->linesize[1] + x] = static_cast<uint8_t>(u);
      f->data[2][row * f->linesize[2] + x] = static_cast<uint8_t>(v);
    }
}

}  // namespace

bool writeMovie(const std::string& path, const MovieContent& movie) {
  if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);  // no encoder statistics
  AVFormatContext* oc = nullptr;
  if (avformat_alloc_output_context2(&oc, nullptr, "mp4", path.c_str()) < 0 || !oc) return false;
  // The same bytes for the same movie: no version strings or times.
  oc->flags |= AVFMT_FLAG_BITEXACT;
  Encoder video, sound;
  AVFrame* picture = av_frame_alloc();
  AVFrame* samples = av_frame_alloc();
  bool ok = picture && samples;

  const AVCodec* vc = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  ok = ok && vc && (video.stream = avformat_new_stream(oc, nullptr)) && (video.ctx = avcodec_alloc_context3(vc));
  if (ok) {
    AVCodecContext* c = video.ctx;
    c->width = movie.width;
    c->height = movie.height;
    // One tick is one picture, which lets the picture index serve as pts.
    c->time_base = AVRational{1, movie.fps};
    c->framerate = AVRational{movie.fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = 5;
    c->bit_rate = 4000000;
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    // The flag must be set before avcodec_open2: the encoder then puts its configuration in
    // extradata, which avcodec_parameters_from_context copies to the stream for the header.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = avcodec_open2(c, vc, nullptr) == 0 && avcodec_parameters_from_context(video.stream->codecpar, c) >= 0;
    video.stream->time_base = c->time_base;
  }
  if (ok && movie.sound) {
    const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    ok = ac && (sound.stream = avformat_new_stream(oc, nullptr)) && (sound.ctx = avcodec_alloc_context3(ac));
    if (ok) {
      AVCodecContext* c = sound.ctx;
      c->sample_fmt = AV_SAMPLE_FMT_FLTP;
      c->sample_rate = 22050;
      av_channel_layout_default(&c->ch_layout, 1);
      c->bit_rate = 64000;
      c->thread_count = 1;
      c->flags |= AV_CODEC_FLAG_BITEXACT;
      c->time_base = AVRational{1, 22050};
      if (oc->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      ok = avcodec_open2(c, ac, nullptr) == 0 && avcodec_parameters_from_context(sound.stream->codecpar, c) >= 0;
      sound.stream->time_base = c->time_base;
    }
  }
  ok = ok && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  ok = ok && avformat_write_header(oc, nullptr) >= 0;

  if (ok) {
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = movie.width;
    picture->height = movie.height;
    ok = av_frame_get_buffer(picture, 0) == 0;
  }
  if (ok && sound.ctx) {
    samples->format = AV_SAMPLE_FMT_FLTP;
    // Known only once the encoder is open; AAC takes blocks of a fixed size, 1024 samples here.
    samples->nb_samples = sound.ctx->frame_size;
    samples->sample_rate = 22050;
    ok =
        av_channel_layout_copy(&samples->ch_layout, &sound.ctx->ch_layout) == 0 && av_frame_get_buffer(samples, 0) == 0;
  }
  // The start of the next block, in samples. At 10 fps picture 0 ends at sample 2205, so blocks
  // start at 0, 1024 and 2048; picture 1 goes on from 3072. Blocks are sent whole, so the last may
  // run past soundEnd.
  int64_t soundPts = 0;
  const int64_t soundEnd = static_cast<int64_t>(movie.frames) * 22050 / movie.fps;
  for (int i = 0; ok && i < movie.frames; ++i) {
    // The encoder may still hold a reference to the last picture; this gives the frame its own
    // buffer before it is overwritten.
    ok = av_frame_make_writable(picture) >= 0;
    if (!ok) break;
    fillColour(picture, movie.colours[static_cast<size_t>(i) % movie.colours.size()]);
    picture->pts = i;
    ok = encode(oc, video, picture);
    // The sound up to the end of this picture.
    while (ok && sound.ctx && soundPts < std::min<int64_t>(soundEnd, static_cast<int64_t>(i + 1) * 22050 / movie.fps)) {
      ok = av_frame_make_writable(samples) >= 0;
      auto* s = reinterpret_cast<float*>(samples->data[0]);
      // The phase comes from the absolute sample number, so the tone runs on without a jump
      // between blocks.
      for (int k = 0; k < samples->nb_samples; ++k)
        s[k] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(soundPts + k) / 22050));
      samples->pts = soundPts;
      soundPts += samples->nb_samples;
      ok = ok && encode(oc, sound, samples);
    }
  }
  ok = ok && encode(oc, video, nullptr);
  if (sound.ctx) ok = ok && encode(oc, sound, nullptr);
  ok = ok && av_write_trailer(oc) == 0;

  av_frame_free(&picture);
  av_frame_free(&samples);
  avcodec_free_context(&video.ctx);
  avcodec_free_context(&sound.ctx);
  if (oc->pb) avio_closep(&oc->pb);
  avformat_free_context(oc);
  return ok;
}

}  // namespace platform::media
