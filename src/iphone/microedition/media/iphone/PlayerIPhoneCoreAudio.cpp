#include "iphone/microedition/media/iphone/PlayerIPhoneCoreAudio.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "iphone/microedition/Number.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"
#include "iphone/microedition/Thread.h"
#include "iphone/microedition/media/Manager.h"

namespace midp {

namespace audio = platform::audio;

MIDP_CLASS_IMPL(PlayerIPhoneCoreAudio, PlayerIPhoneCoreAudioClass,
                "javax.microedition.media.iphone.PlayerIPhoneCoreAudio", nullptr)

namespace {

// Half a second of packets a buffer, within these bounds.
constexpr uint32_t kMaxBufferBytes = 0x20000;
constexpr uint32_t kMinBufferBytes = 16;

bool isVariableRate(const audio::AudioFormat& f) { return f.bytesPerPacket == 0 || f.framesPerPacket == 0; }

// What the closer tears down, taken out of the player.
struct AudioQueue_posixStruct {
  audio::OutputQueue* queue;
  audio::QueueTimeline* timeline;
  int numBuffers;
  audio::QueueBuffer** buffers;
  PlayerIPhoneCoreAudio* player;
};

}  // namespace

PlayerIPhoneCoreAudio::PlayerIPhoneCoreAudio(audio::AudioFile* f)
    : file(f),
      queue(nullptr),
      timeline(nullptr),
      numBuffers(kNumBuffers),
      buffers(new audio::QueueBuffer*[kNumBuffers]()),
      currentPacket(0),
      packetsToRead(0),
      secondsPerFrame(1.0f / 44100),
      duration(-1),
      paused(false),
      mediaTimeBase(0),
      volume(100) {}

PlayerIPhoneCoreAudio::~PlayerIPhoneCoreAudio() {
  close();
  delete[] buffers;
}

Control* PlayerIPhoneCoreAudio::getControl(String* name) const {
  if (!name) return nullptr;
  name->_incRef();
  Control* c =
      name->equals("VolumeControl") ? static_cast<VolumeControl*>(const_cast<PlayerIPhoneCoreAudio*>(this)) : nullptr;
  DECREF(name);
  return c;
}

void PlayerIPhoneCoreAudio::realize() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (state.load() != UNREALIZED || queue) return;
    if (file) format = file->dataFormat();
    if (format.sampleRate > 0) secondsPerFrame = static_cast<float>(1.0 / format.sampleRate);
    if (audio::OutputQueue::newOutput(format, &AudioQueue_playback, this, &queue) == audio::QueueStatus::Ok)
      queue->createTimeline(&timeline);
    else
      queue = nullptr;
  }
  setContentType(new String("audio/x-caf"));
  state.store(REALIZED);
}

void PlayerIPhoneCoreAudio::prefetch() {
  Player::prefetch();
  std::lock_guard<std::mutex> hold(m_lock);
  if (state.load() != REALIZED || !buffers || buffers[0]) return;
  uint32_t maxPacket = file ? file->packetSizeUpperBound() : 0;
  if (maxPacket == 0) {
    // Nothing says how big a packet is: the file cannot be streamed.
    System::println("PlayerIPhoneCoreAudio: the file gives no packet size and is not played");
    return;
  }
  // In 64 bits: the rate and the packet size come from the file.
  uint64_t size;
  if (format.framesPerPacket != 0) {
    double perHalfSecond = std::clamp(format.sampleRate / format.framesPerPacket * 0.5, 0.0, double(UINT32_MAX));
    size = static_cast<uint64_t>(static_cast<uint32_t>(perHalfSecond)) * maxPacket;
  } else {
    size = std::max(kMaxBufferBytes, maxPacket);
  }
  if (size > kMaxBufferBytes && maxPacket < size)
    size = kMaxBufferBytes;
  else if (size < kMinBufferBytes)
    size = kMinBufferBytes;
  // A buffer holds at least one packet, or nothing would ever be read.
  size = std::max<uint64_t>(size, maxPacket);
  packetsToRead = static_cast<unsigned>(size / maxPacket);

  if (queue) {
    std::vector<uint8_t> cookie = file->magicCookie();
    if (!cookie.empty()) queue->setMagicCookie(cookie);
    std::vector<uint8_t> layout = file->channelLayout();
    if (!layout.empty()) queue->setChannelLayout(layout);
    queue->addPropertyListener(audio::kQueuePropertyIsRunning, &AudioQueue_property, this);
    _incRef();  // the queue's, until close
    m_selfReferenced = true;
    bool vbr = isVariableRate(format);
    for (int i = 0; i < numBuffers; ++i) {
      if (vbr)
        queue->allocateBufferWithPacketDescriptions(static_cast<uint32_t>(size), packetsToRead, &buffers[i]);
      else
        queue->allocateBuffer(static_cast<uint32_t>(size), &buffers[i]);
    }
  }
  state.store(PREFETCHED);
}

void PlayerIPhoneCoreAudio::start() {
  int before = state.load();
  if (before == CLOSED) return;
  Player::start();
  if (before == STARTED) return;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // A file that prefetch refused is not started.
    if (queue && (!buffers || !buffers[0])) return;
  }
  state.store(STARTED);
  _incRef();  // held for the call, as the starter does
  bool hasQueue;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    hasQueue = queue != nullptr;
  }
  if (hasQueue) startActual();
  DECREF(this);
}

void PlayerIPhoneCoreAudio::startActual() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!queue || !buffers || !buffers[0]) return;
    m_endReached = false;
    // Started again after a stop: the paused queue still holds buffers.
    // Drop them and read again from the first packet they held.
    std::vector<audio::QueueBuffer*> held = queue->queuedBuffers();
    if (!held.empty()) {
      int slot = slotOf(held.front());
      int resume = slot >= 0 ? m_bufferStart[slot] : currentPacket;
      queue->reset();
      currentPacket = resume;
      if (format.framesPerPacket != 0)
        mediaTimeBase = static_cast<int>(
            std::min<double>(INT_MAX, static_cast<double>(resume) * format.framesPerPacket * secondsPerFrame * 1e6));
    }
    // Started again at the end of the file: from its start.
    int64_t packets = file ? file->audioDataPacketCount() : 0;
    if (packets > 0 && currentPacket >= packets) {
      currentPacket = 0;
      mediaTimeBase = 0;
    }
  }
  bool filled = fillBuffers(true);
  {
    AudioLockHold audioLock;
    std::lock_guard<std::mutex> hold(m_lock);
    audio::OutputQueue* q = queue;
    if (!q) return;
    if (!filled && buffers[0]) {
      // Nothing to play (an empty file): an empty buffer comes back at
      // once, and its refill tells the end.
      buffers[0]->audioDataByteSize = 0;
      buffers[0]->packetDescriptionCount = 0;
      q->enqueueBuffer(buffers[0], 0, nullptr);
    }
    q->prime(1, nullptr);
  }
  Thread::sleep(25);
  {
    AudioLockHold audioLock;
    std::lock_guard<std::mutex> hold(m_lock);
    if (!queue) return;
    queue->start();
    queue->setVolume(static_cast<float>(volume.load()) * 0.01f);
  }
  paused.store(false);
}

bool PlayerIPhoneCoreAudio::fillBuffers(bool pause) {
  bool filled = false;
  for (int i = 0; i < kNumBuffers; ++i) {
    audio::OutputQueue* q;
    audio::QueueBuffer* b;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (!queue || !buffers || i >= numBuffers) break;
      q = queue;
      b = buffers[i];
    }
    filled = playbackCB(q, b, false) || filled;
    if (pause) Thread::sleep(25);
  }
  return filled;
}

int PlayerIPhoneCoreAudio::slotOf(const audio::QueueBuffer* buffer) const {
  for (int i = 0; i < numBuffers; ++i)
    if (buffers[i] == buffer) return i;
  return -1;
}

bool PlayerIPhoneCoreAudio::playbackCB(audio::OutputQueue* q, audio::QueueBuffer* buffer, bool notifyAtEnd) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!queue || queue != q || !buffer || !file || m_endReached) return false;
    int slot = slotOf(buffer);
    if (slot < 0) return false;
    // A buffer still in the queue comes back later; its data stays.
    std::vector<audio::QueueBuffer*> queued = q->queuedBuffers();
    if (std::find(queued.begin(), queued.end(), buffer) != queued.end()) return false;
    const bool vbr = isVariableRate(format);
    bool rewound = false;
    for (;;) {
      uint32_t packets = packetsToRead;
      uint32_t bytes = 0;
      bool ok = file->readPackets(currentPacket, &packets, buffer->audioData, &bytes,
                                  vbr ? buffer->packetDescriptions : nullptr);
      if (ok && packets > 0 && bytes <= buffer->audioDataBytesCapacity) {
        buffer->audioDataByteSize = bytes;
        buffer->packetDescriptionCount = vbr ? packets : 0;
        m_bufferStart[slot] = currentPacket;
        currentPacket += static_cast<int>(packets);
        return q->enqueueBuffer(buffer, vbr ? packets : 0, nullptr) == audio::QueueStatus::Ok;
      }
      // The end of the file (or nothing more can be read).
      int loops = getLoopCount();
      if (loops != 0 && !rewound) {
        if (loops > 0) loopCount.compare_exchange_strong(loops, loops - 1);
        currentPacket = 0;
        // A file that gives nothing even from its start ends here instead
        // of rewinding for ever.
        rewound = true;
        continue;
      }
      break;
    }
    if (!notifyAtEnd) return false;
  }
  endOfMedia(q);
  return false;
}

void PlayerIPhoneCoreAudio::endOfMedia(audio::OutputQueue* q) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_endReached || queue != q) return;
    m_endReached = true;
  }
  Long* at = new Long(getMediaTime());
  at->_incRef();
  notifyListeners(PlayerListener::END_OF_MEDIA, at);
  DECREF(at);
  std::lock_guard<std::mutex> hold(m_lock);
  if (queue != q) return;  // closed meanwhile
  q->flush();
  q->stop(false);
}

void PlayerIPhoneCoreAudio::propertyCB(audio::OutputQueue* q, uint32_t property) {
  if (state.load() == CLOSED || property != audio::kQueuePropertyIsRunning) return;
  uint32_t running = 0;
  q->getIsRunning(&running);
  if (running == 0) {
    // The base stop, but a player closed meanwhile stays closed.
    int s = state.load();
    while (s != CLOSED && s != REALIZED && !state.compare_exchange_weak(s, REALIZED)) {
    }
    notifyListeners(PlayerListener::STOPPED, nullptr);
  } else {
    Long* at = new Long(getMediaTime());
    at->_incRef();
    notifyListeners(PlayerListener::STARTED, at);
    DECREF(at);
  }
}

void AudioQueue_playback(void* player, audio::OutputQueue* queue, audio::QueueBuffer* buffer) {
  auto* p = static_cast<PlayerIPhoneCoreAudio*>(player);
  p->_incRef();
  if (p->state.load() == Player::STARTED) p->playbackCB(queue, buffer, true);
  DECREF(p);
}

void AudioQueue_property(void* player, audio::OutputQueue* queue, uint32_t property) {
  auto* p = static_cast<PlayerIPhoneCoreAudio*>(player);
  p->_incRef();
  p->propertyCB(queue, property);
  DECREF(p);
}

void PlayerIPhoneCoreAudio::stop() {
  if (state.load() == STARTED) {
    AudioLockHold audioLock;
    std::lock_guard<std::mutex> hold(m_lock);
    if (queue) queue->pause();
  }
  Player::stop();
}

void PlayerIPhoneCoreAudio::update(bool exclusivePlaying) {
  if (state.load() != STARTED) return;
  if (paused.load() && !exclusivePlaying) {
    AudioLockHold audioLock;
    std::lock_guard<std::mutex> hold(m_lock);
    if (queue) queue->start();
    paused.store(false);
  } else if (!paused.load() && exclusivePlaying) {
    AudioLockHold audioLock;
    std::lock_guard<std::mutex> hold(m_lock);
    paused.store(true);
    if (queue) queue->pause();
  }
}

long long PlayerIPhoneCoreAudio::trackMicrosLocked() const {
  if (!file) return 0;
  return static_cast<long long>(static_cast<double>(file->audioDataPacketCount()) * format.framesPerPacket *
                                secondsPerFrame * 1e6);
}

long long PlayerIPhoneCoreAudio::setMediaTime(long long micros) {
  bool refill = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (state.load() == STARTED && queue) {
      // What is queued is from the old position: dropped, and the queue's
      // time starts again with the new base.
      queue->flush();
      queue->reset();
      refill = true;
    }
    // Within the track (and the int the base is kept in).
    long long t = std::max(0LL, micros);
    if (state.load() != UNREALIZED) t = std::min(t, trackMicrosLocked());
    t = std::min<long long>(t, INT_MAX);
    if (format.framesPerPacket != 0) {
      double packet = static_cast<double>(t) * 1e-6 * (format.sampleRate / format.framesPerPacket);
      mediaTimeBase = static_cast<int>(t);
      currentPacket = static_cast<int>(std::min<double>(packet, INT_MAX));
    } else {
      // Packets of varying length: only the start can be found.
      mediaTimeBase = 0;
      currentPacket = 0;
    }
    m_endReached = false;
  }
  if (refill) fillBuffers(false);
  return getMediaTime();
}

long long PlayerIPhoneCoreAudio::mediaTimeLocked() const {
  if (!queue) return -1;
  double sampleTime = 0;
  if (queue->getCurrentTime(timeline, &sampleTime) != audio::QueueStatus::Ok) return -1;
  long long played = static_cast<long long>(secondsPerFrame * sampleTime * 1e6);
  return std::max(0LL, played) + mediaTimeBase;
}

long long PlayerIPhoneCoreAudio::getMediaTime() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return mediaTimeLocked();
}

long long PlayerIPhoneCoreAudio::getDuration() const {
  if (duration.load() == -1) {
    std::lock_guard<std::mutex> hold(m_lock);
    long long packets = file ? file->audioDataPacketCount() : 0;
    float frames = static_cast<float>(packets * format.framesPerPacket);
    duration.store(static_cast<long long>(frames * secondsPerFrame * 1e6));
  }
  return duration.load();
}

void PlayerIPhoneCoreAudio::setVolume(int level) {
  volume.store(level);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (queue) queue->setVolume(static_cast<float>(level) * 0.01f);
  }
  notifyListeners(PlayerListener::VOLUME_CHANGED, nullptr);
}

int PlayerIPhoneCoreAudio::getVolume() const {
  std::lock_guard<std::mutex> hold(m_lock);
  float v = 0;
  // Rounded: the level went in as level * 0.01.
  if (queue && queue->getVolume(&v) == audio::QueueStatus::Ok) volume.store(static_cast<int>(std::lround(v * 100)));
  return volume.load();
}

void PlayerIPhoneCoreAudio::close() {
  if (state.load() != CLOSED) state.store(CLOSED);
  AudioQueue_posixStruct s{};
  bool selfReferenced;
  audio::AudioFile* f;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    s = {queue, timeline, numBuffers, buffers, this};
    selfReferenced = m_selfReferenced;
    m_selfReferenced = false;
    f = file;
    file = nullptr;
    if (queue) {
      queue = nullptr;
      timeline = nullptr;
      numBuffers = 0;
      buffers = nullptr;
    }
  }
  if (s.queue) {
    {
      AudioLockHold audioLock;
      s.queue->stop(true);
    }
    for (int i = 0; i < s.numBuffers; ++i)
      if (s.buffers[i]) s.queue->freeBuffer(s.buffers[i]);
    delete[] s.buffers;
    // The rest waits for the queue's thread, which may be telling a
    // listener: it runs without the audio lock so such a listener may take it.
    s.queue->removePropertyListener(audio::kQueuePropertyIsRunning, &AudioQueue_property, this);
    if (s.timeline) s.queue->disposeTimeline(s.timeline);
    s.queue->dispose();
    if (selfReferenced) DECREF(s.player);  // last: no callback can reach the player now
  } else if (selfReferenced) {
    DECREF(this);
  }
  delete f;
}

}  // namespace midp
