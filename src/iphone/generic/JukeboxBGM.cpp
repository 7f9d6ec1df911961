#include "iphone/generic/JukeboxBGM.h"

MIDP_CLASS_IMPL(JukeboxTrack, JukeboxTrackClass, "generic.JukeboxTrack", nullptr)

namespace {

constexpr int kFadeMillis = 1500;
constexpr int kResumeDelayMillis = 500;

// Null while the jukebox runs on the system clock.
std::atomic<MediaFadeClock*> g_clock{nullptr};

// The track spin lock for a scope.
class TrackLockHold {
 public:
  TrackLockHold() {
    while (JukeboxTrack::m_threadLock.exchange(true, std::memory_order_acquire)) midp::Thread::yield();
  }
  ~TrackLockHold() { JukeboxTrack::m_threadLock.store(false, std::memory_order_release); }
  TrackLockHold(const TrackLockHold&) = delete;
  TrackLockHold& operator=(const TrackLockHold&) = delete;
};

}  // namespace

// Hands the end of a fade to the jukebox while it exists. It outlives the
// jukebox until the last fade that reports to it has ended.
class JukeboxFadeRelay : public MediaManagerFadeListener {
 public:
  explicit JukeboxFadeRelay(JukeboxBGM* jukebox) : m_jukebox(jukebox) {}

  // One more fade will report here.
  void expect() {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_outstanding;
  }

  void soundFadedTo(MediaManager* manager, int group, int media, int volume) override {
    JukeboxBGM* jukebox;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      jukebox = m_jukebox;
      if (jukebox) ++m_calls;
    }
    if (jukebox) jukebox->soundFadedTo(manager, group, media, volume);
    bool last;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (jukebox) --m_calls;
      --m_outstanding;
      last = !m_jukebox && m_outstanding <= 0;
      m_idle.notify_all();
    }
    if (last) delete this;
  }

  // The jukebox is going: waits for a call into it that is under way; the
  // relay deletes itself now or after the last outstanding fade.
  void detach() {
    bool last;
    {
      std::unique_lock<std::mutex> lk(m_lock);
      m_jukebox = nullptr;
      m_idle.wait(lk, [this] { return m_calls == 0; });
      last = m_outstanding <= 0;
    }
    if (last) delete this;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_idle;
  JukeboxBGM* m_jukebox;
  int m_outstanding = 0;
  int m_calls = 0;
};

// ---- JukeboxTrack

std::atomic<bool> JukeboxTrack::m_threadLock{false};

JukeboxTrack::JukeboxTrack(MediaManager* m, int g, int md)
    : manager(m), group(g), media(md), started(false), duration(-1) {}

JukeboxTrack::~JukeboxTrack() { stopTrack(); }

int JukeboxTrack::requestStart() { return m_requested.fetch_add(1) + 1; }

void JukeboxTrack::cancelStarts() { m_cancelled.store(m_requested.load()); }

void JukeboxTrack::startTrack(int offset, int ticket) {
  TrackLockHold hold;
  if (started.load()) return;
  // Cancelled (the jukebox was suspended or moved on before this start
  // came): the track is not loaded and stays free.
  if (ticket != 0 && ticket <= m_cancelled.load()) return;
  started.store(true);
  // A track that cannot be loaded keeps an unknown duration: the jukebox
  // then waits on it instead of switching through silent tracks.
  if (!manager->loadMedia(group, media, 1)) return;
  if (duration.load() == -1) duration.store(static_cast<int>(manager->getDuration(group, media)));
  if (offset != 0) manager->setMediaTime(group, media, offset);
  manager->playMedia(group, media, 0);
  manager->fadeMediaVolumeTo(group, media, 100.0f, kFadeMillis, nullptr);
}

void JukeboxTrack::stopTrack() {
  TrackLockHold hold;
  if (!started.load()) return;
  if (manager->isMediaPlaying(group, media)) manager->stopMedia(group, media);
  manager->freeMedia(group, media);
  started.store(false);
}

// ---- TrackStartThread

TrackStartThread::TrackStartThread(JukeboxTrack* t, int o) : track(t), offset(o), ticket(t->requestStart()) {
  track->_incRef();
  track->m_pendingStarts.fetch_add(1);
}

// Also when the thread could not be started.
TrackStartThread::~TrackStartThread() {
  track->m_pendingStarts.fetch_sub(1);
  midp::DECREF(track);
}

void TrackStartThread::run() { track->startTrack(offset, ticket); }

// ---- JukeboxBGM

JukeboxBGM::JukeboxBGM(MediaManager* m, int g)
    : manager(m),
      group(g),
      tracks(10, 10),
      currentIndex(-1),
      currentTrack(nullptr),
      nextIndex(0),
      suspended(true),
      queuedIndex(-1),
      startOffset(0),
      switchTime(-1),
      fading(false),
      m_relay(new JukeboxFadeRelay(this)) {}

JukeboxBGM::~JukeboxBGM() {
  m_relay->detach();
  {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_destroying = true;
    suspended = true;
    for (int i = 0; i < tracks.size(); ++i) trackAt(i)->cancelStarts();
  }
  // A start that got past its ticket finishes before the tracks stop.
  for (int i = 0; i < tracks.size(); ++i)
    while (trackAt(i)->pendingStarts() > 0) midp::Thread::yield();
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  for (int i = 0; i < tracks.size(); ++i) trackAt(i)->stopTrack();
  currentTrack = nullptr;
  tracks.removeAllElements();
}

void JukeboxBGM::setClock(MediaFadeClock* clock) { g_clock.store(clock); }

long long JukeboxBGM::now() {
  MediaFadeClock* clock = g_clock.load();
  return (clock ? clock : &MediaFadeClock::system())->currentTimeMillis();
}

JukeboxTrack* JukeboxBGM::trackAt(int index) const { return static_cast<JukeboxTrack*>(tracks.elementAt(index)); }

void JukeboxBGM::addTrack(int media) {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  tracks.addElement(new JukeboxTrack(manager, group, media));
}

JukeboxTrack* JukeboxBGM::getCurrentTrack() const {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  return currentTrack;
}

void JukeboxBGM::update() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (fading || suspended) return;
  if (switchTime == -1) {
    if (currentTrack && currentTrack->duration.load() != -1) {
      // The offset is within the track: a suspend during the fade-out can
      // leave it before the start.
      long long d = currentTrack->duration.load();
      long long offset = std::min<long long>(std::max(startOffset, 0), std::max(d, 0LL));
      switchTime = now() + (d - offset) / 1000 - kFadeMillis;
    }
    return;
  }
  if (switchTime >= 0 && now() >= switchTime) nextTrack();
}

void JukeboxBGM::nextTrack() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  int count = tracks.size();
  if (count == 0) return;
  if (queuedIndex != -1)
    nextIndex = queuedIndex;
  else if (!currentTrack)
    nextIndex = random.nextInt(count);
  else
    nextIndex = (currentIndex + 1) % count;
  if (currentTrack) {
    fading = true;
    m_relay->expect();
    manager->fadeMediaVolumeTo(group, currentTrack->media, 0.0f, kFadeMillis, m_relay);
  } else {
    startNextTrack();
  }
}

void JukeboxBGM::startNextTrack() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (tracks.size() == 0 || m_destroying) return;
  currentIndex = nextIndex;
  currentTrack = trackAt(nextIndex);
  if (queuedIndex != currentIndex) startOffset = 0;
  queuedIndex = -1;
  (new TrackStartThread(currentTrack, startOffset))->start();
  switchTime = -1;
}

void JukeboxBGM::stopCurrentLocked() {
  currentTrack->cancelStarts();
  currentTrack->stopTrack();
  currentTrack = nullptr;
  currentIndex = -1;
  switchTime = -1;
}

void JukeboxBGM::soundFadedTo(MediaManager*, int, int media, int volume) {
  if (volume != 0) return;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  fading = false;
  if (!currentTrack || media != currentTrack->media) return;
  stopCurrentLocked();
  if (!suspended) startNextTrack();
}

void JukeboxBGM::suspend() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  suspended = true;
  if (!currentTrack) return;
  queuedIndex = currentIndex;
  long long t = manager->getMediaTime(group, currentTrack->media);
  if (fading) t -= 1500000;
  // Within the track: not before its start (a cut made early in the fade,
  // or a track that was not playing yet), not past its end.
  int d = currentTrack->duration.load();
  t = std::max(t, 0LL);
  if (d >= 0) t = std::min<long long>(t, d);
  startOffset = static_cast<int>(t);
  stopCurrentLocked();
  fading = false;
}

void JukeboxBGM::resume() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (!suspended) return;
  suspended = false;
  switchTime = now() + kResumeDelayMillis;
}
