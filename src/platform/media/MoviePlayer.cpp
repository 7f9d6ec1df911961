/*
 * Plays a movie on a decode thread that reads packets, converts pictures to RGBA and sound to
 * 16-bit samples, and waits before each picture until a pacing clock reaches its time. MoviePlayer
 * is a thin handle; the work and the data are in a State shared with the frame overlay, the thread
 * and the posted finish message. The presenting side copies the current picture through drawOver,
 * while the audio queue hands back played buffers through soundPlayed. Every end, whether natural,
 * stopped, tapped or failed, goes through State::finish, where the first caller decides the
 * reason.
 */
#include "platform/media/MoviePlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/app/RunLoop.h"
#include "platform/audio/AudioQueue.h"
#include "platform/gl/GLContext.h"
#include "platform/log/Log.h"
#include "platform/thread/NativeThread.h"

namespace platform::media {

namespace {

// Pictures larger than this are not shown (a damaged header).
constexpr int kMaxSide = 4096;
// With a quarter of a second in each, up to about 0.75 s of sound is queued ahead.
constexpr int kAudioBuffers = 3;

// Not owned. Decode threads keep using the clock they find here, so it must outlive the movies it
// paces.
std::atomic<Clock*> g_clock{nullptr};

// FFmpeg speaks only of what is fatal; a movie that cannot be played is
// told in one line of our own.
void quietLibraries() {
  // The FFmpeg log level is process-wide, so setting it once is enough for all players.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

Clock& paceClock() {
  Clock* c = g_clock.load();
  return c ? *c : SystemClock::instance();
}

}  // namespace

// The lock guards what several threads touch: the flags, the handler, the current picture and the
// sound buffers. No holder of it may call finish, waitUntil or another method that takes it, as
// the mutex is not recursive.
struct MoviePlayer::State : gl::FrameOverlay, std::enable_shared_from_this<MoviePlayer::State> {
  explicit State(std::string p) : path(std::move(p)) {}

  void drawOver(gl::Frame& frame) override;
  void finish(MovieFinish why);
  void run();
  // Waits until the pacing clock reaches `due`; false when stopped first.
  bool waitUntil(int64_t due);
  bool stopping() {
    std::lock_guard<std::mutex> hold(lock);
    return stopRequested;
  }
  // Decoded pictures and sound.
  bool showPicture(AVFrame* f, SwsContext** sws);
  void stageSound(SwrContext* swr, AVFrame* f);
  // The caller holds the lock.
  void feedSoundLocked();
  static void soundPlayed(void* user, audio::OutputQueue* queue, audio::QueueBuffer* buffer);

  const std::string path;
  mutable std::mutex lock;
  std::condition_variable wake;
  bool started = false;
  // Tells the decode thread to leave. It is separate from `finished`, which records that an end
  // has been claimed and is to be told.
  bool stopRequested = false;
  bool finished = false;
  std::function<void(MovieFinish)> handler;
  // The picture on the screen, RGBA.
  int width = 0;
  int height = 0;
  std::vector<uint8_t> picture;
  std::vector<uint8_t> spare;  // decode thread only
  int shown = 0;
  // Sound: decoded 16-bit samples waiting for a free buffer of the queue.
  audio::OutputQueue* queue = nullptr;
  // Bytes of one sample for all channels, set together with `queue` before any sound is staged.
  uint32_t soundBytesPerFrame = 0;
  std::deque<uint8_t> staged;
  // The buffers belong to the queue, so these pointers are dropped before it is disposed of.
  std::vector<audio::QueueBuffer*> freeBuffers;
  pthread_t thread{};
  // Used without the lock by play() and the destructor, which therefore must not run at the same
  // time.
  bool threadStarted = false;
};

namespace {

// Guards g_showing, the movie that receives touches. It is weak so that this entry does not keep a
// movie alive.
std::mutex g_showingLock;
std::weak_ptr<MoviePlayer::State> g_showing;

}  // namespace

void MoviePlayer::State::drawOver(gl::Frame& frame) {
  const size_t n = static_cast<size_t>(frame.width) * frame.height;
  // A frame whose buffer is smaller than its stated size is left untouched, as the loops below
  // would write past its end.
  if (frame.width <= 0 || frame.height <= 0 || frame.rgba.size() < n * 4) return;
  // Black around the picture (and before the first one).
  for (size_t i = 0; i < n; ++i) {
    uint8_t* p = frame.rgba.data() + i * 4;
    p[0] = p[1] = p[2] = 0;
    p[3] = 255;
  }
  std::lock_guard<std::mutex> hold(lock);
  if (width <= 0 || height <= 0) return;
  // Not scaled: the picture in the middle of the screen, cut to it.
  const int ox = (frame.width - width) / 2;
  const int oy = (frame.height - height) / 2;
  const int x0 = std::max(0, ox), x1 = std::min(frame.width, ox + width);
  const int y0 = std::max(0, oy), y1 = std::min(frame.height, oy + height);
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* src = picture.data() + (static_cast<size_t>(y - oy) * width + (x0 - ox)) * 4;
    std::memcpy(frame.rgba.data() + (static_cast<size_t>(y) * frame.width + x0) * 4, src,
                static_cast<size_t>(x1 - x0) * 4);
  }
}

// Can be called from any thread and more than once. The first call after play() claims the end;
// later ones merely repeat the stop request, so the decode thread's own closing call does nothing
// after a tap.
void MoviePlayer::State::finish(MovieFinish why) {
  {
    std::lock_guard<std::mutex> hold(lock);
    // Set before the early return, so the decode thread is told to stop whichever call comes
    // first. The notify cuts short a wait for the next picture.
    stopRequested = true;
    wake.notify_all();
    if (finished || !started) return;
    finished = true;
  }
  // Called with the lock released, since drawOver takes it as well.
  gl::clearFrameOverlay(this);
  {
    std::lock_guard<std::mutex> hold(g_showingLock);
    // Another player may have started since and taken the screen; its entry must stay.
    if (g_showing.lock().get() == this) g_showing.reset();
  }
  std::shared_ptr<State> self = shared_from_this();
  // The message holds the State, so it can still run after the player is gone. It reads the
  // handler only when it runs, which lets the destructor silence an end already posted.
  RunLoop::main().post([self, why] {
    std::function<void(MovieFinish)> h;
    {
      std::lock_guard<std::mutex> hold(self->lock);
      h = self->handler;
    }
    // Called without the lock, so the handler can use the player, for example isPlaying(), without
    // deadlocking.
    if (h) h(why);
  });
}

// A stop is looked at before the time, so it wins even when the picture is already due. The wait
// releases the lock while asleep, which lets finish() set the flag, and the loop copes with
// spurious wakeups.
bool MoviePlayer::State::waitUntil(int64_t due) {
  Clock& clock = paceClock();
  std::unique_lock<std::mutex> lk(lock);
  for (;;) {
    if (stopRequested) return false;
    int64_t now = clock.nowNanos();
    if (now >= due) return true;
    // A clock that does not follow the wall is looked at every millisecond.
    int64_t wait = clock.isReal() ? std::min<int64_t>(due - now, 50000000) : 1000000;
    // On a real clock a picture 120 ms away is waited for in steps of 50, 50 and about 20 ms.
    wake.wait_for(lk, std::chrono::nanoseconds(wait));
  }
}

// On false the previous picture stays on the screen and the count does not move.
bool MoviePlayer::State::showPicture(AVFrame* f, SwsContext** sws) {
  if (f->width <= 0 || f->height <= 0 || f->width > kMaxSide || f->height > kMaxSide) return false;
  *sws = sws_getCachedContext(*sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                              AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!*sws) return false;
  // The slow conversion fills `spare` without the lock. Only the swap and the new size are
  // published under it, so drawOver cannot see a half-written picture or a size that does not
  // match. The old picture's memory becomes the next spare.
  spare.resize(static_cast<size_t>(f->width) * f->height * 4);
  uint8_t* planes[4] = {spare.data(), nullptr, nullptr, nullptr};
  int strides[4] = {f->width * 4, 0, 0, 0};
  if (sws_scale(*sws, f->data, f->linesize, 0, f->height, planes, strides) != f->height) return false;
  std::lock_guard<std::mutex> hold(lock);
  picture.swap(spare);
  width = f->width;
  height = f->height;
  ++shown;
  return true;
}

// The queue calls this with a buffer it has finished with. `user` is a plain pointer to the State,
// so run() must dispose of the queue while the State is still alive.
void MoviePlayer::State::soundPlayed(void* user, audio::OutputQueue*, audio::QueueBuffer* buffer) {
  auto* s = static_cast<State*>(user);
  std::lock_guard<std::mutex> hold(s->lock);
  s->freeBuffers.push_back(buffer);
  s->feedSoundLocked();
}

// Runs whenever either side gains something: new samples from stageSound or a returned buffer from
// soundPlayed. It stops when buffers or samples run out, and does nothing once run() has cleared
// `queue`.
void MoviePlayer::State::feedSoundLocked() {
  while (queue && !freeBuffers.empty() && !staged.empty()) {
    audio::QueueBuffer* b = freeBuffers.back();
    size_t n = std::min<size_t>(staged.size(), b->audioDataBytesCapacity);
    // Keeps to whole sample frames, so channels cannot slip: with 4 bytes a frame, 10 bytes give 8
    // now and leave 2 staged. If not even one frame fits, the buffer stays in the free list.
    n -= n % soundBytesPerFrame;
    if (n == 0) return;
    freeBuffers.pop_back();
    std::copy(staged.begin(), staged.begin() + static_cast<long>(n), static_cast<uint8_t*>(b->audioData));
    staged.erase(staged.begin(), staged.begin() + static_cast<long>(n));
    b->audioDataByteSize = static_cast<uint32_t>(n);
    queue->enqueueBuffer(b, 0, nullptr);
  }
}

void MoviePlayer::State::stageSound(SwrContext* swr, AVFrame* f) {
  // This is an upper bound that includes samples the resampler still holds. swr_convert returns
  // the real number, and just that many frames are staged.
  int outFrames = swr_get_out_samples(swr, f->nb_samples);
  if (outFrames <= 0) return;
  std::vector<uint8_t> out(static_cast<size_t>(outFrames) * soundBytesPerFrame);
  uint8_t* planes[1] = {out.data()};
  int got = swr_convert(swr, planes, outFrames, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
  if (got <= 0) return;
  std::lock_guard<std::mutex> hold(lock);
  staged.insert(staged.end(), out.begin(), out.begin() + static_cast<long>(got) * soundBytesPerFrame);
  feedSoundLocked();
}

// The decode thread's whole life: open the streams, play, release everything, report. Each opening
// step runs only if the ones before it worked, and a failure falls through to the common cleanup,
// where the pointers may still be null.
void MoviePlayer::State::run() {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int videoStream = -1, soundStream = -1;
  bool ok = pkt && frame && avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) == 0 &&
            avformat_find_stream_info(fmt, nullptr) >= 0;
  const AVCodec* codec = nullptr;
  if (ok) {
    videoStream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    ok = videoStream >= 0 && codec;
  }
  if (ok) {
    video = avcodec_alloc_context3(codec);
    ok = video && avcodec_parameters_to_context(video, fmt->streams[videoStream]->codecpar) >= 0 &&
         avcodec_open2(video, codec, nullptr) == 0;
  }
  if (ok) {
    // The sound is welcome, not needed.
    const AVCodec* soundCodec = nullptr;
    soundStream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, videoStream, &soundCodec, 0);
    if (soundStream >= 0 && soundCodec) sound = avcodec_alloc_context3(soundCodec);
    bool soundOk = sound && avcodec_parameters_to_context(sound, fmt->streams[soundStream]->codecpar) >= 0 &&
                   avcodec_open2(sound, soundCodec, nullptr) == 0 && sound->sample_rate > 0 &&
                   sound->ch_layout.nb_channels > 0;
    if (soundOk) {
      AVChannelLayout outLayout;
      // More than two channels are mixed down to stereo; mono stays mono. The sample rate is kept.
      av_channel_layout_default(&outLayout, std::min(sound->ch_layout.nb_channels, 2));
      soundOk = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, sound->sample_rate, &sound->ch_layout,
                                    sound->sample_fmt, sound->sample_rate, 0, nullptr) == 0 &&
                swr_init(swr) == 0;
      audio::AudioFormat f;
      f.sampleRate = sound->sample_rate;
      f.formatID = audio::kFormatLinearPCM;
      f.formatFlags = audio::kFormatFlagIsSignedInteger | audio::kFormatFlagIsPacked;
      f.channelsPerFrame = static_cast<uint32_t>(outLayout.nb_channels);
      f.bitsPerChannel = 16;
      // Two bytes a sample, so a stereo frame takes 4 bytes.
      f.bytesPerFrame = f.bytesPerPacket = f.channelsPerFrame * 2;
      f.framesPerPacket = 1;
      av_channel_layout_uninit(&outLayout);
      audio::OutputQueue* q = nullptr;
      if (soundOk && audio::OutputQueue::newOutput(f, &State::soundPlayed, this, &q) == audio::QueueStatus::Ok) {
        std::lock_guard<std::mutex> hold(lock);
        queue = q;
        soundBytesPerFrame = f.bytesPerFrame;
        // At 44100 Hz in stereo a buffer holds 11025 frames of 4 bytes, which is 44100 bytes. A
        // buffer that cannot be allocated is left out.
        for (int i = 0; i < kAudioBuffers; ++i) {
          audio::QueueBuffer* b = nullptr;
          // A quarter of a second each.
          if (q->allocateBuffer(static_cast<uint32_t>(sound->sample_rate / 4) * f.bytesPerFrame, &b) ==
              audio::QueueStatus::Ok)
            freeBuffers.push_back(b);
        }
      }
    }
    // Without a queue the sound packets are skipped, so takeSound cannot run with a missing
    // decoder or resampler.
    if (!queue) soundStream = -1;
  }

  const double timeBase = ok ? av_q2d(fmt->streams[videoStream]->time_base) : 0;
  // Seconds a picture lasts, used where a timestamp is missing and for the last picture. It is
  // 0.04 unless the stream gives a rate: 30000/1001 gives about 0.0334.
  double interval = 1.0 / 25;
  if (ok) {
    AVRational rate = fmt->streams[videoStream]->avg_frame_rate;
    if (rate.num > 0 && rate.den > 0) interval = std::clamp(av_q2d(av_inv_q(rate)), 0.001, 1.0);
  }
  // Pictures further apart than this, or later than the container says the
  // movie lasts, are damage: the movie ends as failed.
  constexpr double kLongestGap = 5.0;
  // The duration is in AV_TIME_BASE units, here turned into seconds. Zero means unknown and
  // switches off the check against the movie's length.
  const double lasts = ok && fmt->duration > 0 ? static_cast<double>(fmt->duration) / AV_TIME_BASE : 0;
  bool damaged = false;
  int pictures = 0;
  bool first = true;
  double firstT = 0, lastT = 0;
  int64_t startNanos = 0;
  Clock& clock = paceClock();

  // Shows each picture the decoder has ready. True means it wants more packets; false means the
  // playing must end, through a stop or through damage.
  auto takePictures = [&]() -> bool {
    while (avcodec_receive_frame(video, frame) == 0) {
      double t =
          frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp * timeBase : lastT + interval;
      if (first) {
        // The sound starts with the first picture.
        first = false;
        // Timestamps need not begin at zero, so all later times are measured from this one.
        firstT = lastT = t;
        startNanos = clock.nowNanos();
        audio::OutputQueue* q;
        {
          std::lock_guard<std::mutex> hold(lock);
          q = queue;
        }
        // Started without the lock, which soundPlayed needs.
        if (q) q->start();
      } else if (t - lastT > kLongestGap || (lasts > 0 && t - firstT > lasts + kLongestGap)) {
        // For a movie said to last 60 s, a picture more than 65 s after the first ends up here, as
        // does one more than 5 s after its predecessor.
        log("movie: %s: picture %d at %.3f s, after %.3f s, is damaged", path.c_str(), pictures + 1, t - firstT,
            lastT - firstT);
        damaged = true;
        av_frame_unref(frame);
        return false;
      }
      // Counted from the start and not from the previous picture, so small delays do not add up.
      // With firstT 0.08 and t 0.28 the picture is due 200 ms after the start. A late one is shown
      // at once, not dropped.
      int64_t due = startNanos + static_cast<int64_t>((t - firstT) * 1e9);
      if (!waitUntil(due)) return false;
      if (showPicture(frame, &sws)) ++pictures;
      // A timestamp that jumps back does not lower lastT, so the next picture is not mistaken for
      // one after a long gap.
      lastT = std::max(lastT, t);
      av_frame_unref(frame);
    }
    return true;
  };
  // Shares `frame` with takePictures; both run on this thread, one after the other.
  auto takeSound = [&] {
    while (avcodec_receive_frame(sound, frame) == 0) {
      stageSound(swr, frame);
      av_frame_unref(frame);
    }
  };

  bool playing = ok;
  while (playing && !stopping()) {
    // Reading and showing alternate on one thread, so the wait for a picture also holds back the
    // packets behind it, and the file is not decoded far ahead.
    if (av_read_frame(fmt, pkt) < 0) break;  // the end, or the rest cannot be read
    if (pkt->stream_index == videoStream) {
      // A damaged packet is refused; the pictures around it still show.
      avcodec_send_packet(video, pkt);
      playing = takePictures();
    } else if (pkt->stream_index == soundStream) {
      if (avcodec_send_packet(sound, pkt) >= 0) takeSound();
    }
    av_packet_unref(pkt);
  }
  if (playing && ok && !stopping()) {
    // A null packet makes the decoder give out the pictures it still holds back for reordering.
    // Without it the last ones could be lost.
    avcodec_send_packet(video, nullptr);
    playing = takePictures();
    // The last picture stays for its time.
    if (playing && pictures > 0)
      playing = waitUntil(startNanos + static_cast<int64_t>((lastT - firstT + interval) * 1e9));
  }
  if (!ok) log("movie: %s cannot be played", path.c_str());

  audio::OutputQueue* q;
  {
    // The queue is taken out under the lock but disposed of after it is released: dispose() waits
    // for a running soundPlayed, which needs this lock. A callback arriving in between finds
    // `queue` null and feeds nothing.
    std::lock_guard<std::mutex> hold(lock);
    q = queue;
    queue = nullptr;
    freeBuffers.clear();
    staged.clear();
  }
  if (q) q->dispose();  // waits for a refill under way
  sws_freeContext(sws);
  swr_free(&swr);
  avcodec_free_context(&video);
  avcodec_free_context(&sound);
  avformat_close_input(&fmt);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  // A file that opened but showed no picture also counts as failed. After a stop or a tap the end
  // is already claimed, and this reason is ignored.
  finish(ok && pictures > 0 && !damaged ? MovieFinish::Ended : MovieFinish::Failed);
}

// ---- MoviePlayer

MoviePlayer::MoviePlayer(std::string path) : m_state(std::make_shared<State>(std::move(path))) { quietLibraries(); }

// The handler goes first, so neither this stop nor an end still waiting on the run loop calls it.
// Then the thread is told to stop and joined.
MoviePlayer::~MoviePlayer() {
  {
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->handler = nullptr;
  }
  m_state->finish(MovieFinish::Stopped);
  if (m_state->threadStarted) pthread_join(m_state->thread, nullptr);
}

void MoviePlayer::setDidFinishHandler(std::function<void(MovieFinish)> handler) {
  std::lock_guard<std::mutex> hold(m_state->lock);
  m_state->handler = std::move(handler);
}

void MoviePlayer::play() {
  {
    std::lock_guard<std::mutex> hold(m_state->lock);
    if (m_state->started) return;
    m_state->started = true;
  }
  {
    std::lock_guard<std::mutex> hold(g_showingLock);
    // Set before the thread starts, so touches belong to the movie from the first black frame on.
    g_showing = m_state;
  }
  gl::setFrameOverlay(m_state);
  auto entry = [](void* arg) -> void* {
    auto* held = static_cast<std::shared_ptr<State>*>(arg);
    (*held)->run();
    delete held;
    return nullptr;
  };
  // Carries a strong reference through the thread's void pointer. The thread deletes it when run()
  // returns; if no thread starts, it is deleted here.
  auto* held = new std::shared_ptr<State>(m_state);
  if (startJoinableThread(&m_state->thread, entry, held) != 0) {
    delete held;
    log("movie: no thread to play %s", m_state->path.c_str());
    // Gives the screen back and reports the failure through the handler, as a failed decode would.
    m_state->finish(MovieFinish::Failed);
    return;
  }
  m_state->threadStarted = true;
}

void MoviePlayer::stop() { m_state->finish(MovieFinish::Stopped); }

bool MoviePlayer::isPlaying() const {
  std::lock_guard<std::mutex> hold(m_state->lock);
  return m_state->started && !m_state->finished;
}

int MoviePlayer::framesShown() const {
  std::lock_guard<std::mutex> hold(m_state->lock);
  return m_state->shown;
}

void MoviePlayer::setClock(Clock* clock) { g_clock.store(clock); }

// Touches that have not ended are taken too, so the game does not see the start of a tap that ends
// the movie. The pointer is copied out first because finish() takes g_showingLock itself.
bool MoviePlayer::takeTouch(bool ended) {
  std::shared_ptr<State> s;
  {
    std::lock_guard<std::mutex> hold(g_showingLock);
    s = g_showing.lock();
  }
  if (!s) return false;
  if (ended) s->finish(MovieFinish::Tapped);
  return true;
}

bool MoviePlayer::isShowing() {
  std::lock_guard<std::mutex> hold(g_showingLock);
  return !g_showing.expired();
}

}  // namespace platform::media
