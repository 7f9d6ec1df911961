// Output queues: buffers of audio played in the order they were enqueued,
// each handed back for refilling on the queue's own thread once it has been
// played.
//
// Where the sound goes is chosen per process (setQueueOutput): the sound
// device through SDL2 audio, a null output that consumes the sound in real
// time (headless runs), or a stepped output that plays only when a test calls
// step(). Linear PCM of 8 (unsigned) or 16 (signed, native-endian) bits in
// one or two channels is heard; other formats are accepted and play as
// silence of their length, so their time still passes.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/audio/AudioFile.h"

namespace platform::audio {

enum class QueueStatus {
  Ok,
  InvalidParameter,
  InvalidBuffer,    // not a buffer of this queue, or too small for what it claims
  BufferEnqueued,   // the buffer is already in the queue
  InvalidRunState,  // the queue is not running (time queries)
  CannotStart,      // no thread for the queue
};

// A buffer of a queue; its storage belongs to the queue.
struct QueueBuffer {
  uint32_t audioDataBytesCapacity = 0;
  void* audioData = nullptr;
  uint32_t audioDataByteSize = 0;
  void* userData = nullptr;
  uint32_t packetDescriptionCapacity = 0;
  PacketDescription* packetDescriptions = nullptr;
  uint32_t packetDescriptionCount = 0;
};

class OutputQueue;

// A played buffer handed back (on the queue's thread).
using QueueOutputCallback = void (*)(void* userData, OutputQueue* queue, QueueBuffer* buffer);
// A property of the queue changed (on the queue's thread).
using QueuePropertyListener = void (*)(void* userData, OutputQueue* queue, uint32_t property);

// 1 from start() until the queue stops (a pause does not change it), else 0.
constexpr uint32_t kQueuePropertyIsRunning = fourCC('a', 'q', 'r', 'n');

enum class QueueOutput {
  Device,   // the sound device; a queue whose device does not open plays on the null output
  Null,     // silent, consumed in real time
  Stepped,  // consumed only by OutputQueue::step
};
// Affects queues made afterwards.
void setQueueOutput(QueueOutput output);
QueueOutput queueOutput();

// The time of a queue: frames played since it last started from stopped.
struct QueueTimeline;

class OutputQueue {
 public:
  // A new queue for data of `format`; `callback` gets each played buffer.
  static QueueStatus newOutput(const AudioFormat& format, QueueOutputCallback callback, void* userData,
                               OutputQueue** out);

  // Buffers of `bytes` bytes, with room for `packets` packet descriptions.
  QueueStatus allocateBuffer(uint32_t bytes, QueueBuffer** out);
  QueueStatus allocateBufferWithPacketDescriptions(uint32_t bytes, uint32_t packets, QueueBuffer** out);
  // Frees a buffer; a buffer still in the queue is taken out unplayed.
  QueueStatus freeBuffer(QueueBuffer* buffer);
  // Puts the buffer's audioDataByteSize bytes at the end of the queue. For
  // variable-rate data the descriptions give its packets (`descriptions`, or
  // the buffer's own when null).
  QueueStatus enqueueBuffer(QueueBuffer* buffer, uint32_t packetCount, const PacketDescription* descriptions);
  // Makes ready what is queued; *prepared (when given) gets the frames ready,
  // at most `frames`.
  QueueStatus prime(uint32_t frames, uint32_t* prepared);
  // Plays (again, after a pause) as soon as possible.
  QueueStatus start();
  // Holds playback where it is; the queued buffers stay.
  QueueStatus pause();
  // Makes sure everything queued is played; with linear PCM there is no
  // decoder state to clear.
  QueueStatus flush();
  // Immediately: drops the queued buffers (they are not handed back) and
  // stops. Deferred: stops once the queued buffers have been played.
  QueueStatus stop(bool immediate);
  // Drops the queued buffers unplayed (they are not handed back) and starts
  // the timeline again from 0; running or paused stays as it was.
  QueueStatus reset();
  // Gain applied to the samples, 0..1 (more amplifies, with clipping).
  QueueStatus setVolume(float volume);
  QueueStatus getVolume(float* volume) const;
  // Codec set-up data and channel layout (kept; decoded PCM needs neither).
  QueueStatus setMagicCookie(const std::vector<uint8_t>& cookie);
  QueueStatus setChannelLayout(const std::vector<uint8_t>& layout);
  QueueStatus addPropertyListener(uint32_t property, QueuePropertyListener listener, void* userData);
  // No call to the listener starts after this returns.
  QueueStatus removePropertyListener(uint32_t property, QueuePropertyListener listener, void* userData);
  // Inside a listener: the value the change being told made, so that a
  // quick start and stop is told as 1, then 0.
  QueueStatus getIsRunning(uint32_t* running) const;

  QueueStatus createTimeline(QueueTimeline** out);
  QueueStatus disposeTimeline(QueueTimeline* timeline);
  // Frames played since the last start from stopped; InvalidRunState while
  // the queue is not running.
  QueueStatus getCurrentTime(QueueTimeline* timeline, double* sampleTime) const;

  // Stops at once and frees the queue, its buffers and timelines. Waits for
  // a callback that is running on the queue's thread, unless called from it.
  // The queue pointer is invalid afterwards.
  QueueStatus dispose();

  // Stepped output: waits until the queue's thread has handed back every
  // buffer that finished and told every change of state, plays `frames`
  // frames (their bytes appended to `out` when given, in the queue's output
  // layout), then waits again. InvalidRunState for a queue on another output.
  QueueStatus step(int frames, std::vector<uint8_t>* out = nullptr);

  // The buffers in the queue now, oldest first.
  std::vector<QueueBuffer*> queuedBuffers() const;
  const AudioFormat& format() const { return m_format; }
  // Calls of start and pause so far.
  int startCount() const;
  int pauseCount() const;

  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;

 private:
  class Sink;
  class DeviceSink;
  class NullSink;

  struct Queued {
    QueueBuffer* buffer;
    uint32_t frames;  // frames the buffer plays
    uint32_t played;  // frames of it played so far
  };
  struct Event {
    QueueBuffer* buffer;  // a played buffer, or null for a property change
    uint32_t property;
    uint32_t value;  // of the property, as it changed
  };
  bool onWorker() const { return pthread_equal(pthread_self(), m_worker) != 0; }

  OutputQueue(const AudioFormat& format, QueueOutputCallback callback, void* userData);
  ~OutputQueue();

  friend class DeviceSink;
  friend class NullSink;
  // Fills `frames` frames of output (sink's thread): queued data while the
  // queue plays, silence otherwise.
  void render(uint8_t* out, int frames);
  void workerLoop();
  uint32_t framesOf(const QueueBuffer* buffer, uint32_t packets, const PacketDescription* descriptions) const;
  void setRunningLocked(bool running);
  void ensureSink();
  bool ownsBuffer(const QueueBuffer* buffer) const;

  const AudioFormat m_format;
  const bool m_audible;          // linear PCM of 8 or 16 bits
  const int m_outChannels;       // 1 or 2
  const int m_outBytesPerFrame;  // of the output layout
  const QueueOutputCallback m_callback;
  void* const m_userData;

  mutable std::mutex m_lock;
  std::condition_variable m_wake;  // the worker's events, and the end of a delivery
  std::deque<Queued> m_queued;
  std::set<QueueBuffer*> m_buffers;
  std::set<QueueTimeline*> m_timelines;
  std::vector<std::pair<QueuePropertyListener, void*>> m_listeners;
  std::deque<Event> m_events;
  bool m_running = false;
  bool m_paused = false;
  bool m_stopWhenDrained = false;
  bool m_delivering = false;
  QueueBuffer* m_deliveredBuffer = nullptr;  // the buffer being handed back
  uint32_t m_toldRunning = 0;                // the value a property listener is being told
  bool m_tellingProperty = false;
  bool m_quit = false;
  bool m_deleteOnWorker = false;
  int64_t m_sampleTime = 0;
  float m_volume = 1.0f;
  int m_starts = 0;
  int m_pauses = 0;
  std::vector<uint8_t> m_cookie;
  std::vector<uint8_t> m_layout;
  pthread_t m_worker{};

  std::mutex m_sinkLock;  // creation and closing of the sink; never held by render
  QueueOutput m_output;
  std::unique_ptr<Sink> m_sink;
};

}  // namespace platform::audio
