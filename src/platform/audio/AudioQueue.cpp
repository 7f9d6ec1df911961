/*
 * Client-filled buffers are played in order by two threads that meet at m_lock. The sink's thread
 * calls render, which copies samples out of m_queued and posts an event for a finished buffer or a
 * change of running state. The queue's worker takes those events one by one and calls the client
 * with the lock released, so a callback may enqueue, free or stop. m_wake serves both the worker
 * and callers waiting for a delivery to end. The sink is opened by start and closed by dispose
 * before the worker is ended, so that nothing renders from a queue being freed.
 */
#include "platform/audio/AudioQueue.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/app/RunLoop.h"
#include "platform/log/Log.h"
#include "platform/thread/NativeThread.h"

namespace platform::audio {

// A handle that holds no clock of its own: getCurrentTime checks that the queue knows it and then
// reads m_sampleTime, so the timelines of one queue agree.
struct QueueTimeline {
  const OutputQueue* queue;
};

namespace {

// Read once by the OutputQueue constructor, so a later change leaves existing queues on the output
// they began with.
std::atomic<QueueOutput> g_output{QueueOutput::Device};

// Accepts the layouts render can copy as they are. Frames must be packed: two channels of 16 bits
// need 2 * 16 / 8 = 4 bytes, and a frame padded to 8 bytes plays as silence instead.
bool isAudible(const AudioFormat& f) {
  if (f.formatID != kFormatLinearPCM) return false;
  if (f.channelsPerFrame < 1 || f.channelsPerFrame > 2) return false;
  if (f.bitsPerChannel != 8 && f.bitsPerChannel != 16) return false;
  return f.bytesPerFrame == f.channelsPerFrame * f.bitsPerChannel / 8;
}

// SDL's audio subsystem, shared by every device output of the process.
std::mutex g_sdlLock;
// Successful acquisitions not yet released; guarded by g_sdlLock.
int g_sdlUsers = 0;
// Shared by both failure messages, so the log gets one line per process however many queues fall
// back.
bool g_sdlComplained = false;

// SDL keeps per-thread data (its error text) for each thread that calls it;
// threads of our own give it back, the main thread keeps it.
void forgetSdlThreadData() {
  if (!RunLoop::main().isLoopThread()) SDL_TLSCleanup();
}

// SDL counts its subsystem starts, so each success here must be matched by one releaseSdlAudio. A
// failure takes no count and needs no release.
bool acquireSdlAudio() {
  std::lock_guard<std::mutex> hold(g_sdlLock);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (!g_sdlComplained) log("audio: no sound device (%s); music plays silently", SDL_GetError());
    g_sdlComplained = true;
    // After the log call, because the cleanup throws away the error text that SDL_GetError
    // returns.
    forgetSdlThreadData();
    return false;
  }
  ++g_sdlUsers;
  return true;
}

void releaseSdlAudio() {
  std::lock_guard<std::mutex> hold(g_sdlLock);
  if (g_sdlUsers > 0) {
    --g_sdlUsers;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

}  // namespace

void setQueueOutput(QueueOutput output) { g_output.store(output); }

QueueOutput queueOutput() { return g_output.load(); }

// ---- outputs

// Pulls the queue's sound while it exists; closing is destruction.
class OutputQueue::Sink {
 public:
  virtual ~Sink() = default;
};

class OutputQueue::DeviceSink : public Sink {
 public:
  static std::unique_ptr<Sink> open(OutputQueue* q) {
    if (!acquireSdlAudio()) return nullptr;
    SDL_AudioSpec want;
    SDL_zero(want);
    // newOutput lets through any rate above 0, so very small or huge ones are brought into a range
    // that fits an int: 0.5 becomes 1000.
    want.freq = static_cast<int>(std::clamp(q->m_format.sampleRate, 1000.0, 384000.0));
    // One byte per channel means 8-bit samples: 2 bytes for 2 channels gives U8, 4 bytes gives
    // S16. Inaudible formats have 2 bytes per channel and so open as S16.
    want.format = q->m_outBytesPerFrame == q->m_outChannels ? AUDIO_U8 : AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(q->m_outChannels);
    // Frames, not bytes: at 44100 Hz one fill covers about 23 ms.
    want.samples = 1024;
    want.callback = &DeviceSink::fill;
    want.userdata = q;
    SDL_AudioSpec have;
    // With no changes allowed in the last argument, SDL converts to the wanted format itself, so
    // fill can rely on the queue's own layout.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
      {
        // The scope ends before releaseSdlAudio, which takes the same non-recursive lock. The
        // message is read before the release, while the error text is still that of the open.
        std::lock_guard<std::mutex> hold(g_sdlLock);
        if (!g_sdlComplained) log("audio: the sound device does not open (%s); music plays silently", SDL_GetError());
        g_sdlComplained = true;
      }
      releaseSdlAudio();
      forgetSdlThreadData();
      return nullptr;
    }
    std::unique_ptr<DeviceSink> sink(new DeviceSink(device));
    // SDL opens a device paused; fill begins to be called from here on.
    SDL_PauseAudioDevice(device, 0);
    forgetSdlThreadData();
    return sink;
  }
  // The device is closed before the subsystem is given back, since the last release shuts SDL
  // audio down. The thread data goes last, after the final SDL call.
  ~DeviceSink() override {
    SDL_CloseAudioDevice(m_device);  // waits for a running fill
    releaseSdlAudio();
    forgetSdlThreadData();
  }

 private:
  explicit DeviceSink(SDL_AudioDeviceID device) : m_device(device) {}
  // Runs on SDL's audio thread. SDL gives the length in bytes and render wants frames: 4096 bytes
  // of 16-bit stereo are 4096 / 4 = 1024 frames.
  static void SDLCALL fill(void* user, Uint8* stream, int len) {
    auto* q = static_cast<OutputQueue*>(user);
    q->render(stream, len / q->m_outBytesPerFrame);
  }
  SDL_AudioDeviceID m_device;
};

// A thread that renders at the pace of the clock and throws the bytes away, so buffers are handed
// back and the timeline moves as they would with a device.
class OutputQueue::NullSink : public Sink {
 public:
  // Null when no thread can be made for it.
  static std::unique_ptr<Sink> open(OutputQueue* q) {
    std::unique_ptr<NullSink> sink(new NullSink(q));
    auto entry = [](void* arg) -> void* {
      static_cast<NullSink*>(arg)->run();
      return nullptr;
    };
    // On failure m_started is still false, so the destructor that runs on return does not join a
    // thread that was never made.
    if (startJoinableThread(&sink->m_thread, entry, sink.get()) != 0) return nullptr;
    sink->m_started = true;
    return sink;
  }
  ~NullSink() override {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      // Set under the lock, so run cannot test the flag and then miss the wake-up. The join below
      // waits for a render in progress, which keeps the queue pointer valid for run.
      m_quit = true;
    }
    m_wake.notify_all();
    if (m_started) pthread_join(m_thread, nullptr);
  }

 private:
  void run() {
    using Clock = std::chrono::steady_clock;
    const double rate = m_queue->m_format.sampleRate;
    const int chunk = 4096;
    std::vector<uint8_t> scratch(static_cast<size_t>(chunk) * m_queue->m_outBytesPerFrame);
    Clock::time_point t0 = Clock::now();
    // Frames rendered since t0. Comparing this with the total time elapsed keeps late wake-ups and
    // rounding from adding up: at 44100 Hz a first wake after 12 ms owes 529 frames, and one at 24
    // ms brings the total to 1058.
    int64_t done = 0;
    std::unique_lock<std::mutex> lk(m_lock);
    while (!m_quit) {
      m_wake.wait_for(lk, std::chrono::milliseconds(10), [this] { return m_quit; });
      if (m_quit) break;
      // Rendering is done unlocked, so the destructor can set m_quit meanwhile.
      lk.unlock();
      double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
      int64_t due = static_cast<int64_t>(elapsed * rate);
      // After a stall (a suspended process) catch up at most one second.
      if (due - done > static_cast<int64_t>(rate)) done = due - static_cast<int64_t>(rate);
      // A backlog is rendered in pieces that fit scratch: 10000 frames go as 4096, 4096 and 1808.
      while (done < due) {
        int n = static_cast<int>(std::min<int64_t>(chunk, due - done));
        m_queue->render(scratch.data(), n);
        done += n;
      }
      lk.lock();
    }
  }

  explicit NullSink(OutputQueue* q) : m_queue(q) {}

  OutputQueue* m_queue;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_quit = false;
  bool m_started = false;
  pthread_t m_thread{};
};

// ---- the queue

QueueStatus OutputQueue::newOutput(const AudioFormat& format, QueueOutputCallback callback, void* userData,
                                   OutputQueue** out) {
  if (!out) return QueueStatus::InvalidParameter;
  *out = nullptr;
  // Written as a negated comparison so that a NaN rate is refused too.
  if (!callback || !(format.sampleRate > 0) || format.channelsPerFrame == 0) return QueueStatus::InvalidParameter;
  OutputQueue* q = new OutputQueue(format, callback, userData);
  auto entry = [](void* arg) -> void* {
    static_cast<OutputQueue*>(arg)->workerLoop();
    return nullptr;
  };
  if (startJoinableThread(&q->m_worker, entry, q) != 0) {
    // Deleted directly, because dispose would join a worker that does not exist.
    delete q;
    return QueueStatus::CannotStart;
  }
  *out = q;
  return QueueStatus::Ok;
}

// Members are initialised in the order of their declaration, so m_audible and m_outChannels must
// stay declared ahead of m_outBytesPerFrame, which is computed from them. An inaudible format gets
// a 16-bit layout for its silence: six channels become two, with 4 bytes per frame.
OutputQueue::OutputQueue(const AudioFormat& format, QueueOutputCallback callback, void* userData)
    : m_format(format),
      m_audible(isAudible(format)),
      m_outChannels(static_cast<int>(std::clamp<uint32_t>(format.channelsPerFrame, 1, 2))),
      m_outBytesPerFrame(m_audible ? static_cast<int>(format.bytesPerFrame) : m_outChannels * 2),
      m_callback(callback),
      m_userData(userData),
      m_output(queueOutput()) {}

// Expects that no sink or worker uses the queue any more. Buffers and timelines the client did not
// free go with it.
OutputQueue::~OutputQueue() {
  for (QueueBuffer* b : m_buffers) {
    delete[] static_cast<uint8_t*>(b->audioData);
    delete[] b->packetDescriptions;
    delete b;
  }
  for (QueueTimeline* t : m_timelines) delete t;
}

// Compares the pointer without reading through it, so a buffer of another queue is refused
// untouched. The caller holds m_lock.
bool OutputQueue::ownsBuffer(const QueueBuffer* buffer) const {
  return buffer && m_buffers.count(const_cast<QueueBuffer*>(buffer)) != 0;
}

QueueStatus OutputQueue::allocateBuffer(uint32_t bytes, QueueBuffer** out) {
  return allocateBufferWithPacketDescriptions(bytes, 0, out);
}

QueueStatus OutputQueue::allocateBufferWithPacketDescriptions(uint32_t bytes, uint32_t packets, QueueBuffer** out) {
  if (!out) return QueueStatus::InvalidParameter;
  *out = nullptr;
  if (bytes == 0) return QueueStatus::InvalidParameter;
  auto* b = new QueueBuffer();
  b->audioDataBytesCapacity = bytes;
  // Zeroed, while audioDataByteSize stays 0 until the client says how much it has filled.
  b->audioData = new uint8_t[bytes]();
  b->packetDescriptionCapacity = packets;
  b->packetDescriptions = packets ? new PacketDescription[packets]() : nullptr;
  // Only the registration needs the lock; from here on ownsBuffer accepts the buffer.
  std::lock_guard<std::mutex> hold(m_lock);
  m_buffers.insert(b);
  *out = b;
  return QueueStatus::Ok;
}

QueueStatus OutputQueue::freeBuffer(QueueBuffer* buffer) {
  std::unique_lock<std::mutex> lk(m_lock);
  if (!ownsBuffer(buffer)) return QueueStatus::InvalidBuffer;
  // Not while the buffer is being handed back (unless from that callback).
  if (!onWorker()) m_wake.wait(lk, [&] { return m_deliveredBuffer != buffer; });
  // Done after the wait, because the callback that just ended may have enqueued the buffer again.
  // Its events go as well, or the worker would later hand back freed memory.
  m_queued.erase(std::remove_if(m_queued.begin(), m_queued.end(), [&](const Queued& q) { return q.buffer == buffer; }),
                 m_queued.end());
  m_events.erase(std::remove_if(m_events.begin(), m_events.end(), [&](const Event& e) { return e.buffer == buffer; }),
                 m_events.end());
  m_buffers.erase(buffer);
  // render copies samples under m_lock, so once the entries are gone the memory can be freed
  // without holding it.
  lk.unlock();
  delete[] static_cast<uint8_t*>(buffer->audioData);
  delete[] buffer->packetDescriptions;
  delete buffer;
  return QueueStatus::Ok;
}

// Finds how long a buffer plays. Audible PCM goes by its bytes, and a trailing part of a frame is
// dropped: 4098 bytes at 4 per frame give 1024. Other formats are counted by packets, since only
// their duration matters.
uint32_t OutputQueue::framesOf(const QueueBuffer* b, uint32_t packets, const PacketDescription* d) const {
  if (m_audible) return b->audioDataByteSize / m_format.bytesPerFrame;
  if (d && packets) {
    uint64_t frames = 0;
    for (uint32_t i = 0; i < packets; ++i)
      frames += d[i].variableFramesInPacket ? d[i].variableFramesInPacket : m_format.framesPerPacket;
    // Summed in 64 bits and capped, so that a huge total does not wrap to a short one.
    return static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX));
  }
  // Packets of varying size without descriptions have no known length. The buffer counts as 0
  // frames, and a playing queue hands it back without any silence.
  if (m_format.bytesPerPacket == 0) return 0;
  // For fixed-size packets, 340 bytes at 34 bytes and 64 frames per packet make 10 * 64 = 640
  // frames.
  uint64_t frames = static_cast<uint64_t>(b->audioDataByteSize / m_format.bytesPerPacket) * m_format.framesPerPacket;
  return static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX));
}

QueueStatus OutputQueue::enqueueBuffer(QueueBuffer* buffer, uint32_t packetCount,
                                       const PacketDescription* descriptions) {
  std::lock_guard<std::mutex> hold(m_lock);
  // A size beyond the capacity would make render read past the storage.
  if (!ownsBuffer(buffer) || buffer->audioDataByteSize > buffer->audioDataBytesCapacity)
    return QueueStatus::InvalidBuffer;
  // A buffer is queued at most once, since its play position belongs to its entry. One that has
  // finished but whose callback is still to come has left m_queued and may be enqueued again.
  for (const Queued& q : m_queued)
    if (q.buffer == buffer) return QueueStatus::BufferEnqueued;
  if (!descriptions && packetCount) {
    // The buffer's own array has room for this many and no more; reading further would leave it.
    if (packetCount > buffer->packetDescriptionCapacity) return QueueStatus::InvalidBuffer;
    descriptions = buffer->packetDescriptions;
  }
  for (uint32_t i = 0; descriptions && i < packetCount; ++i) {
    const PacketDescription& p = descriptions[i];
    // Each packet must lie inside the filled bytes: offset 900 with size 200 is refused in a
    // buffer of 1000. The negative test comes first because the cast would turn such an offset
    // into a huge one.
    if (p.startOffset < 0 || static_cast<uint64_t>(p.startOffset) + p.dataByteSize > buffer->audioDataByteSize)
      return QueueStatus::InvalidBuffer;
  }
  // The length is fixed here, and the descriptions are not needed after this call.
  m_queued.push_back({buffer, framesOf(buffer, packetCount, descriptions), 0});
  return QueueStatus::Ok;
}

// Only counts, as nothing has to be decoded ahead. Two buffers of 1024 frames, the first with 200
// played, give 824 + 1024 = 1848, or `frames` if that is less.
QueueStatus OutputQueue::prime(uint32_t frames, uint32_t* prepared) {
  std::lock_guard<std::mutex> hold(m_lock);
  uint64_t ready = 0;
  for (const Queued& q : m_queued) ready += q.frames - q.played;
  if (prepared) *prepared = static_cast<uint32_t>(std::min<uint64_t>(ready, frames));
  return QueueStatus::Ok;
}

// The caller holds m_lock. Asking for the present state does nothing, so listeners are not told
// twice; a real change also ends a pause and a pending deferred stop.
void OutputQueue::setRunningLocked(bool running) {
  if (m_running == running) return;
  m_running = running;
  m_paused = false;
  m_stopWhenDrained = false;
  // The value travels with the event, because m_running may have changed again before the worker
  // delivers it.
  m_events.push_back({nullptr, kQueuePropertyIsRunning, running ? 1u : 0u});
  m_wake.notify_all();
}

QueueStatus OutputQueue::start() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_starts;
    if (!m_running) {
      // Only a start from stopped rewinds the time; resuming after a pause carries on counting.
      m_sampleTime = 0;
      setRunningLocked(true);
    }
    m_paused = false;
  }
  // Called without m_lock. dispose closes the sink under m_sinkLock while waiting for render,
  // which needs m_lock, so taking the two nested here could deadlock.
  ensureSink();
  return QueueStatus::Ok;
}

QueueStatus OutputQueue::pause() {
  std::lock_guard<std::mutex> hold(m_lock);
  ++m_pauses;
  // A stopped queue has nothing to hold; the call is still counted.
  if (m_running) m_paused = true;
  return QueueStatus::Ok;
}

QueueStatus OutputQueue::flush() { return QueueStatus::Ok; }

QueueStatus OutputQueue::stop(bool immediate) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (immediate) {
    // Dropped buffers get no event, but those already played keep theirs and are still handed
    // back.
    m_queued.clear();
    setRunningLocked(false);
  } else if (m_queued.empty()) {
    setRunningLocked(false);
  } else if (m_running) {
    // render makes the stop once m_queued is empty, so buffers added meanwhile are played first,
    // and a paused queue stops only after it is resumed and drained.
    m_stopWhenDrained = true;
  }
  return QueueStatus::Ok;
}

QueueStatus OutputQueue::reset() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_queued.clear();
  m_sampleTime = 0;
  // Otherwise the next render would find the queue empty and carry out the old deferred stop.
  m_stopWhenDrained = false;
  return QueueStatus::Ok;
}

QueueStatus OutputQueue::setVolume(float volume) {
  // std::max would let a NaN through, and render could not round the samples it produces. Negative
  // volumes become 0.
  if (std::isnan(volume)) return QueueStatus::InvalidParameter;
  std::lock_guard<std::mutex> hold(m_lock);
  m_volume = std::max(volume, 0.0f);
  return QueueStatus::Ok;
}

QueueStatus OutputQueue::getVolume(float* volume) const {
  if (!volume) return QueueStatus::InvalidParameter;
  std::lock_guard<std::mutex> hold(m_lock);
  *volume = m_volume;
  return QueueStatus::Ok;
}

QueueStatus OutputQueue::setMagicCookie(const std::vector<uint8_t>& cookie) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_cookie = cookie;
  return QueueStatus::Ok;
}

QueueStatus OutputQueue::setChannelLayout(const std::vector<uint8_t>& layout) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_layout = layout;
  return QueueStatus::Ok;
}

QueueStatus OutputQueue::addPropertyListener(uint32_t property, QueuePropertyListener listener, void* userData) {
  if (property != kQueuePropertyIsRunning || !listener) return QueueStatus::InvalidParameter;
  std::lock_guard<std::mutex> hold(m_lock);
  // The same pair may be added twice and is then called twice; each removal takes out one entry.
  m_listeners.emplace_back(listener, userData);
  return QueueStatus::Ok;
}

QueueStatus OutputQueue::removePropertyListener(uint32_t property, QueuePropertyListener listener, void* userData) {
  if (property != kQueuePropertyIsRunning) return QueueStatus::InvalidParameter;
  std::unique_lock<std::mutex> lk(m_lock);
  auto it = std::find(m_listeners.begin(), m_listeners.end(), std::make_pair(listener, userData));
  if (it == m_listeners.end()) return QueueStatus::InvalidParameter;
  m_listeners.erase(it);
  // The worker calls from a copy of the list, so erasing does not end a call under way. On the
  // worker itself the wait would be for its own return.
  if (!onWorker()) m_wake.wait(lk, [this] { return !m_delivering; });
  return QueueStatus::Ok;
}

// Only a listener on the worker gets the value from its event. Other threads, and buffer
// callbacks, read the present state.
QueueStatus OutputQueue::getIsRunning(uint32_t* running) const {
  if (!running) return QueueStatus::InvalidParameter;
  std::lock_guard<std::mutex> hold(m_lock);
  *running = m_tellingProperty && onWorker() ? m_toldRunning : (m_running ? 1 : 0);
  return QueueStatus::Ok;
}

QueueStatus OutputQueue::createTimeline(QueueTimeline** out) {
  if (!out) return QueueStatus::InvalidParameter;
  auto* t = new QueueTimeline{this};
  std::lock_guard<std::mutex> hold(m_lock);
  m_timelines.insert(t);
  *out = t;
  return QueueStatus::Ok;
}

QueueStatus OutputQueue::disposeTimeline(QueueTimeline* timeline) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Looked up by address before the delete, so null or an unknown timeline is refused without
  // being read.
  if (!m_timelines.erase(timeline)) return QueueStatus::InvalidParameter;
  delete timeline;
  return QueueStatus::Ok;
}

// The time counts frames given to the sink, and it stands still during a pause.
QueueStatus OutputQueue::getCurrentTime(QueueTimeline* timeline, double* sampleTime) const {
  if (!sampleTime) return QueueStatus::InvalidParameter;
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_timelines.count(timeline)) return QueueStatus::InvalidParameter;
  if (!m_running) return QueueStatus::InvalidRunState;
  *sampleTime = static_cast<double>(m_sampleTime);
  return QueueStatus::Ok;
}

// The sink is kept through pause and stop, when render gives it silence. If neither kind opens,
// m_sink stays null and the next start tries again. Stepped queues get none, since step calls
// render itself.
void OutputQueue::ensureSink() {
  std::lock_guard<std::mutex> hold(m_sinkLock);
  if (m_sink || m_output == QueueOutput::Stepped) return;
  if (m_output == QueueOutput::Device) m_sink = DeviceSink::open(this);
  if (!m_sink) m_sink = NullSink::open(this);
}

QueueStatus OutputQueue::dispose() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_quit = true;
    m_queued.clear();
    m_events.clear();
    // Set directly and not through setRunningLocked, so listeners are not told of this stop.
    m_running = false;
    m_wake.notify_all();
  }
  {
    std::lock_guard<std::mutex> hold(m_sinkLock);
    // Closing waits for a running render, which needs m_lock, so that lock has to be free here.
    m_sink.reset();  // no render runs after this
  }
  if (onWorker()) {
    // Inside a callback: the worker deletes the queue once it returns.
    std::lock_guard<std::mutex> hold(m_lock);
    m_deleteOnWorker = true;
    // Nobody will join the worker now, so it is detached and frees its own resources when it ends.
    pthread_detach(m_worker);
    return QueueStatus::Ok;
  }
  pthread_join(m_worker, nullptr);
  delete this;
  return QueueStatus::Ok;
}

// Delivers one event at a time, in the order they were posted. Client code runs with m_lock
// released, because the queue's methods it may call take that lock themselves.
void OutputQueue::workerLoop() {
  std::unique_lock<std::mutex> lk(m_lock);
  for (;;) {
    m_wake.wait(lk, [this] { return m_quit || !m_events.empty(); });
    if (m_quit) break;
    Event e = m_events.front();
    m_events.pop_front();
    // Published before unlocking, so that freeBuffer, removePropertyListener and step see the
    // delivery and can wait for it.
    m_delivering = true;
    m_deliveredBuffer = e.buffer;
    m_tellingProperty = !e.buffer;
    m_toldRunning = e.value;
    std::vector<std::pair<QueuePropertyListener, void*>> listeners;
    // A copy, so a listener may add or remove listeners while the list is being walked.
    if (!e.buffer) listeners = m_listeners;
    lk.unlock();
    if (e.buffer)
      m_callback(m_userData, this, e.buffer);
    else
      for (auto& l : listeners) l.first(l.second, this, e.property);
    lk.lock();
    m_delivering = false;
    m_deliveredBuffer = nullptr;
    m_tellingProperty = false;
    // Wakes the callers waiting for this delivery to end.
    m_wake.notify_all();
  }
  bool deleteSelf = m_deleteOnWorker;
  // The lock is a member of the queue, so it must be released before the delete destroys it.
  lk.unlock();
  if (deleteSelf) delete this;
}

// Runs on the sink's thread, or the caller's for step. m_lock is held through the copying, which
// keeps freeBuffer from releasing the samples being read.
void OutputQueue::render(uint8_t* out, int frames) {
  if (frames < 0) return;
  const int obpf = m_outBytesPerFrame;
  const bool eightBit = m_audible && m_format.bitsPerChannel == 8;
  int done = 0;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_running && !m_paused) {
    const float gain = m_volume;
    // The second condition lets buffers with nothing left to play go back even when the output is
    // full: with 1024 frames wanted, a 1024-frame buffer followed by an empty one finishes both.
    while (!m_queued.empty() && (done < frames || m_queued.front().frames == m_queued.front().played)) {
      Queued& q = m_queued.front();
      // Takes what the buffer still has or what the output still needs: with 300 frames left and
      // 1024 wanted, it gives 300 and the next buffer up to 724.
      uint32_t n = std::min<uint32_t>(q.frames - q.played, static_cast<uint32_t>(frames - done));
      uint8_t* dst = out + static_cast<size_t>(done) * obpf;
      if (!m_audible) {
        std::memset(dst, 0, static_cast<size_t>(n) * obpf);
      } else {
        const uint8_t* src = static_cast<const uint8_t*>(q.buffer->audioData) + static_cast<size_t>(q.played) * obpf;
        size_t bytes = static_cast<size_t>(n) * obpf;
        if (gain == 1.0f) {
          std::memcpy(dst, src, bytes);
        } else if (eightBit) {
          // Unsigned samples rest at 128, so the gain works on the distance from there: 200 at
          // gain 2 is 72 * 2 = 144, clipped to 127, stored as 255.
          for (size_t i = 0; i < bytes; ++i)
            dst[i] = static_cast<uint8_t>(std::clamp(std::lround((src[i] - 128) * gain), -128L, 127L) + 128);
        } else {
          const int16_t* s = reinterpret_cast<const int16_t*>(src);
          int16_t* d = reinterpret_cast<int16_t*>(dst);
          // Clipping keeps loud samples from wrapping round to the other sign: 20000 at gain 2
          // becomes 32767.
          for (size_t i = 0; i < bytes / 2; ++i)
            d[i] = static_cast<int16_t>(std::clamp(std::lround(s[i] * gain), -32768L, 32767L));
        }
      }
      q.played += n;
      done += static_cast<int>(n);
      m_sampleTime += n;
      if (q.played == q.frames) {
        // Posted before the pop, which destroys the entry q refers to.
        m_events.push_back({q.buffer, 0, 0});
        m_queued.pop_front();
        m_wake.notify_all();
      }
    }
    // After the loop, so the last buffer's event comes before the one that tells of the stop.
    if (m_queued.empty() && m_stopWhenDrained) setRunningLocked(false);
  }
  // Whatever the queue did not fill is silence, the entire output if it is stopped or paused. For
  // unsigned 8-bit samples that is the midpoint 0x80, not 0.
  if (done < frames)
    std::memset(out + static_cast<size_t>(done) * obpf, eightBit ? 0x80 : 0, static_cast<size_t>(frames - done) * obpf);
}

// Not to be called from a callback of the queue: idle would wait for that very callback to return.
QueueStatus OutputQueue::step(int frames, std::vector<uint8_t>* out) {
  if (m_output != QueueOutput::Stepped) return QueueStatus::InvalidRunState;
  auto idle = [this] {
    std::unique_lock<std::mutex> lk(m_lock);
    m_wake.wait(lk, [this] { return m_events.empty() && !m_delivering; });
  };
  // Lets earlier callbacks finish refilling, so the frames played do not depend on how fast the
  // worker runs.
  idle();
  // The extra byte gives render a real pointer even for 0 frames; it is left out when the bytes
  // are appended.
  std::vector<uint8_t> scratch(static_cast<size_t>(std::max(frames, 0)) * m_outBytesPerFrame + 1);
  render(scratch.data(), std::max(frames, 0));
  if (out) out->insert(out->end(), scratch.begin(), scratch.end() - 1);
  idle();
  return QueueStatus::Ok;
}

// A copy of the order at this moment; the buffers still belong to the queue.
std::vector<QueueBuffer*> OutputQueue::queuedBuffers() const {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<QueueBuffer*> v;
  for (const Queued& q : m_queued) v.push_back(q.buffer);
  return v;
}

int OutputQueue::startCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_starts;
}

int OutputQueue::pauseCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_pauses;
}

}  // namespace platform::audio
