/*
 * Keeps a table of sound players by group and media index, and turns the stored master, group,
 * class and media volumes into the level each player gets. An operation takes references to the
 * players it needs under m_slotLock, lets that lock go, and then calls the players. The volume
 * setters also hold mutex around the whole step, taken before m_slotLock. Fades run on threads of
 * their own and go through the same setters, and the destructor waits until they have ended.
 */
#include "iphone/generic/MediaManager.h"

#include <string_view>
#include <vector>

#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"
#include "iphone/microedition/media/Manager.h"

namespace {

class SystemFadeClock : public MediaFadeClock {
 public:
  long long currentTimeMillis() override { return midp::System::currentTimeMillis(); }
  void sleep(long ms) override { midp::Thread::sleep(ms); }
};

SystemFadeClock g_systemClock;
std::atomic<MediaFadeClock*> g_fadeClock{&g_systemClock};

std::atomic<MediaManager::MediaFileNameLookup> g_mediaFileName{&ResourceManager::getMediaFileName};

// Clamps to lo..hi; NaN becomes lo.
float clampf(float v, float lo, float hi) {
  // Written as a negated test because every comparison with NaN is false; v < lo would let NaN
  // through into a stored volume.
  if (!(v >= lo)) return lo;
  return v > hi ? hi : v;
}

int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// References to players for the length of one operation. Another thread may empty a slot
// meanwhile, and the player still lives until the destructor here gives its reference back.
struct MediaManager::Held {
  struct Entry {
    int media;
    midp::Player* player;
  };
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    for (Entry& e : entries) midp::DECREF(e.player);
  }
  std::vector<Entry> entries;
};

// ---- MediaFadeThread

MediaFadeThread::MediaFadeThread(MediaManager* m, int k, int g, int md, float t, int d, MediaManagerFadeListener* l)
    : manager(m), kind(k), group(g), media(md), target(t), duration(d), listener(l) {
  // Counted in the constructor, on the thread that asks for the fade, so the manager's destructor
  // cannot see zero between the making of the thread and its first step.
  manager->m_liveFades.fetch_add(1);
}

// The thread object goes once run() has returned (or the thread could not
// start): only then may the manager be destroyed.
MediaFadeThread::~MediaFadeThread() { manager->m_liveFades.fetch_sub(1); }

MediaFadeClock& MediaFadeClock::system() { return g_systemClock; }

void MediaFadeThread::setClock(MediaFadeClock* clock) { g_fadeClock.store(clock ? clock : &g_systemClock); }

// The manager's own operations are called directly, not through its
// virtual table: its destructor may already be waiting for this fade.
void MediaFadeThread::run() {
  _incRef();
  // Read once, so that start time, elapsed time and sleep come from one clock even if setClock is
  // called midway.
  MediaFadeClock* clock = g_fadeClock.load();
  float start = 0;
  bool something = true;
  switch (kind) {
    case KIND_MASTER:
      start = manager->MediaManager::getVolume();
      break;
    case KIND_GROUP:
      start = manager->MediaManager::getGroupVolume(group);
      break;
    default:
      start = static_cast<float>(manager->MediaManager::getMediaVolume(group, media));
      // Fading a sound that is not playing down to 0 has no steps to take. The stored volume stays
      // as it was and the listener is still called.
      if (!manager->MediaManager::isMediaPlaying(group, media) && target == 0.0f) something = false;
      break;
  }
  if (something && start != target) {
    long long t0 = clock->currentTimeMillis();
    for (;;) {
      float value;
      if (duration <= 0) {
        value = target;  // nothing to spread over: the target at once
      } else {
        long long elapsed = clock->currentTimeMillis() - t0;
        // Integer thousandths of the way, then scaled to 0..1. With duration 2000 and elapsed 500
        // this is 250, so f is about 0.25, and a fade from 80 to 0 stands near 60.
        float f = static_cast<float>(elapsed * 1000 / duration) * 0.001f;
        // A clock set back gives a negative f, which holds the start value. From f = 1 on the
        // value is target itself, not a product, and that exact equality ends the loop.
        if (f < 0)
          value = start;
        else if (f >= 1)
          value = target;
        else
          value = f * target + start * (1 - f);
      }
      switch (kind) {
        case KIND_MASTER:
          manager->MediaManager::setVolume(value);
          break;
        case KIND_GROUP:
          manager->MediaManager::setGroupVolume(group, value);
          break;
        default:
          manager->MediaManager::setMediaVolume(group, media, static_cast<int>(value));
          break;
      }
      if (value == target) break;
      clock->sleep(50);
    }
  }
  // The listener runs while this fade still counts as live, so the manager exists. It must not
  // destroy the manager from here, since the destructor would wait for this very thread. A master
  // or group target is truncated too: 0.5 is reported as 0.
  if (listener) listener->soundFadedTo(manager, group, media, static_cast<int>(target));
  // Gives back the reference taken at the top of run(). The object may be gone after this, so no
  // member is touched below.
  midp::DECREF(this);
}

// ---- MediaManager

MediaManager::MediaManager(int groups)
    : masterVolume(0.0f),
      musicVolume(1.0f),
      musicGroup(-1),
      sfxVolume(1.0f),
      groupVolumes(groups),
      mediaVolumes(groups),
      groupPlayers(new midp::VectorSE<midp::VectorSE<midp::Player> >(groups > 0 ? groups : 0, 10)),
      groupEnabled(groups),
      volumeControlName(new midp::String("VolumeControl")),
      positionControlName(new midp::String("PositionControl")),
      pitchControlName(new midp::String("PitchControl")),
      mutex(midp::Thread::createMutex()),
      m_groups(groups > 0 ? groups : 0),
      m_liveFades(0) {
  groupPlayers->_incRef();
  volumeControlName->_incRef();
  positionControlName->_incRef();
  pitchControlName->_incRef();
  // Every slot exists from the start and holds null, so a valid index can be read without growing
  // a vector. The master volume begins at 0 and musicGroup at -1: levels come out as 0 until the
  // master volume is raised, and every group uses the SFX volume until setMusicGroup names one.
  for (int g = 0; g < m_groups; ++g) {
    groupVolumes[g] = 1.0f;
    mediaVolumes[g] = midp::array<int>(MEDIA_COUNT);
    groupEnabled[g] = true;
    auto* slots = new midp::VectorSE<midp::Player>(MEDIA_COUNT, 10);
    for (int m = 0; m < MEDIA_COUNT; ++m) slots->addElement(nullptr);
    groupPlayers->addElement(slots);
  }
}

MediaManager::~MediaManager() {
  while (m_liveFades.load() > 0) midp::Thread::yield();
  // Comes before the releases below, because freeMedia reads groupPlayers and, for a started
  // sound, locks mutex through setMediaVolume.
  for (int g = 0; g < m_groups; ++g) freeMedia(g, -1);
  midp::releaseRef(volumeControlName);
  midp::releaseRef(positionControlName);
  midp::releaseRef(pitchControlName);
  delete mutex;
  midp::releaseRef(groupPlayers);
}

void MediaManager::setMediaFileNameLookup(MediaFileNameLookup lookup) {
  g_mediaFileName.store(lookup ? lookup : &ResourceManager::getMediaFileName);
}

const char* MediaManager::mediaFileName(int media) { return g_mediaFileName.load()(media); }

bool MediaManager::validSlot(int g, int m) const { return g >= 0 && g < m_groups && m >= 0 && m < MEDIA_COUNT; }

// Lends the pointer without a reference: call it with m_slotLock held and do not use the result
// after the lock is released.
midp::Player* MediaManager::slotPlayer(int g, int m) const {
  return validSlot(g, m) ? groupPlayers->elementAt(g)->elementAt(m) : nullptr;
}

void MediaManager::storePlayer(int g, int m, midp::Player* player) {
  std::lock_guard<std::recursive_mutex> hold(m_slotLock);
  if (!validSlot(g, m)) return;
  midp::VectorSE<midp::Player>* slots = groupPlayers->elementAt(g);
  // The new reference is taken before the old one is released, so storing the player that is
  // already there cannot destroy it.
  if (player) player->_incRef();
  midp::Player* old = slots->m_elementData[m];
  slots->m_elementData[m] = player;
  if (old) midp::DECREF(old);
}

// The reference is taken while the lock still keeps the slot from being emptied. The caller has to
// DECREF a non-null result.
midp::Player* MediaManager::holdPlayer(int g, int m) const {
  std::lock_guard<std::recursive_mutex> hold(m_slotLock);
  midp::Player* p = slotPlayer(g, m);
  if (p) p->_incRef();
  return p;
}

void MediaManager::holdPlayers(int g, int m, Held& out) const {
  std::lock_guard<std::recursive_mutex> hold(m_slotLock);
  if (g < 0 || g >= m_groups || m < -1 || m >= MEDIA_COUNT) return;
  midp::VectorSE<midp::Player>* slots = groupPlayers->elementAt(g);
  int first = m < 0 ? 0 : m;
  int last = m < 0 ? MEDIA_COUNT - 1 : m;
  for (int i = first; i <= last; ++i) {
    midp::Player* p = slots->elementAt(i);
    if (!p) continue;
    p->_incRef();
    out.entries.push_back({i, p});
  }
}

float MediaManager::classVolume(int g) const { return g == musicGroup.load() ? musicVolume.load() : sfxVolume.load(); }

void MediaManager::setMusicGroup(int g) { musicGroup.store(g); }

void MediaManager::setGroupEnabled(int g, bool enabled) {
  std::lock_guard<std::recursive_mutex> hold(m_slotLock);
  if (g < 0 || g >= m_groups) return;
  groupEnabled[g] = enabled;
}

bool MediaManager::isGroupEnabled(int g) {
  std::lock_guard<std::recursive_mutex> hold(m_slotLock);
  return g >= 0 && g < m_groups && groupEnabled[g];
}

bool MediaManager::loadMedia(int g, int m, int) {
  if (midp::Player* p = holdPlayer(g, m)) {
    midp::DECREF(p);
    return true;
  }
  const char* name = mediaFileName(m);
  if (!name) return false;
  midp::Player* player = midp::Manager::createPlayer(new midp::String(name));
  if (!player) return false;
  storePlayer(g, m, player);
  // A streamed or movie file is opened now; a WAVE sound is read into
  // memory by its first prefetch.
  std::string_view file(name);
  if (file.ends_with(".m4v") || file.ends_with(".caf")) player->realize();
  midp::DECREF(player);  // the slot keeps its own reference
  return true;
}

void MediaManager::freeMedia(int g, int m) {
  if (g < 0 || g >= m_groups || m < -1 || m >= MEDIA_COUNT) return;
  int first = m < 0 ? 0 : m;
  int last = m < 0 ? MEDIA_COUNT - 1 : m;
  for (int i = first; i <= last; ++i) {
    midp::Player* p;
    {
      std::lock_guard<std::recursive_mutex> hold(m_slotLock);
      midp::VectorSE<midp::Player>* slots = groupPlayers->elementAt(g);
      p = slots->m_elementData[i];  // the slot's reference now holds it for us
      // Emptied before the player is stopped and closed, so no other thread can fetch it from the
      // table halfway through.
      slots->m_elementData[i] = nullptr;
    }
    if (!p) continue;
    if (p->state.load() == midp::Player::STARTED) {
      setMediaVolume(g, i, 0);
      p->stop();
      p->setMediaTime(0);
    }
    p->close();
    midp::DECREF(p);  // the registry destroys it at its next update
  }
}

void MediaManager::playMedia(int g, int m, int volume) {
  midp::Player* p;
  bool enabled;
  {
    std::lock_guard<std::recursive_mutex> hold(m_slotLock);
    p = holdPlayer(g, m);
    // A non-null p proves that g is a valid index, so the switch can be read. holdPlayer locks
    // m_slotLock again inside this scope, which needs that lock to be recursive.
    enabled = p && groupEnabled[g];
  }
  if (!p) return;
  if (p->state.load() != midp::Player::STARTED && enabled) {
    p->prefetch();
    // Each start resets the count, so a caller who wants looping calls setLoopCount after
    // playMedia.
    p->setLoopCount(0);
    setMediaVolume(g, m, volume);
    p->start();
  }
  midp::DECREF(p);
}

// Unlike stopMedia this does not rewind, and it sets the volume of every loaded player in the
// range to 0, playing or not.
void MediaManager::pauseMedia(int g, int m) {
  Held held;
  holdPlayers(g, m, held);
  for (Held::Entry& e : held.entries) {
    if (e.player->state.load() == midp::Player::STARTED) e.player->stop();
    setMediaVolume(g, e.media, 0);
  }
}

void MediaManager::stopMedia(int g, int m) {
  Held held;
  holdPlayers(g, m, held);
  for (Held::Entry& e : held.entries) {
    if (e.player->state.load() != midp::Player::STARTED) continue;
    e.player->stop();
    setMediaVolume(g, e.media, 0);
    e.player->setMediaTime(0);
  }
}

void MediaManager::freeAllMedia() {
  for (int g = 0; g < m_groups; ++g) freeMedia(g, -1);
}

void MediaManager::pauseAllMedia() {
  for (int g = 0; g < m_groups; ++g) pauseMedia(g, -1);
}

void MediaManager::stopAllMedia() {
  for (int g = 0; g < m_groups; ++g) stopMedia(g, -1);
}

bool MediaManager::isMediaPlaying(int g, int m) const {
  std::lock_guard<std::recursive_mutex> hold(m_slotLock);
  midp::Player* p = slotPlayer(g, m);
  return p && p->state.load() == midp::Player::STARTED;
}

bool MediaManager::isMediaQueued(int g, int m) const {
  std::lock_guard<std::recursive_mutex> hold(m_slotLock);
  midp::Player* p = slotPlayer(g, m);
  return p && p->state.load() == midp::Player::PREFETCHED;
}

bool MediaManager::isMediaPlayingOrQueued(int g, int m) const {
  std::lock_guard<std::recursive_mutex> hold(m_slotLock);
  midp::Player* p = slotPlayer(g, m);
  if (!p) return false;
  // One read serves both tests; two reads could miss a player that goes from one state to the
  // other in between.
  int s = p->state.load();
  return s == midp::Player::STARTED || s == midp::Player::PREFETCHED;
}

// Levels are computed in single-precision floats, each product in the order
// written, and truncated toward zero.

void MediaManager::setVolume(float v) {
  // Held from the store to the last player, so two setters cannot interleave and leave players at
  // levels worked out from older volumes.
  mutex->lock();
  masterVolume.store(clampf(v, 0.0f, 1.0f));
  for (int g = 0; g < m_groups; ++g) applyGroupVolume(g);
  mutex->unlock();
}

void MediaManager::applyGroupVolume(int g) {
  if (g < 0 || g >= m_groups) return;
  Held held;
  std::vector<int> levels;
  {
    std::lock_guard<std::recursive_mutex> hold(m_slotLock);
    float withGroup = masterVolume.load() * groupVolumes[g];
    // With master 0.5, group 0.5 and class 1 the factor is 0.25, so a media volume of 75 gives
    // 18.75 and level 18.
    float factor = withGroup * classVolume(g);
    holdPlayers(g, -1, held);
    for (Held::Entry& e : held.entries)
      levels.push_back(static_cast<int>(factor * static_cast<float>(mediaVolumes[g][e.media])));
  }
  for (size_t k = 0; k < held.entries.size(); ++k)
    if (auto* vc = dynamic_cast<midp::VolumeControl*>(held.entries[k].player->getControl(volumeControlName)))
      vc->setVolume(levels[k]);
}

float MediaManager::getVolume() const { return masterVolume.load(); }

void MediaManager::setGroupVolume(int g, float v) {
  if (g < 0 || g >= m_groups) return;
  mutex->lock();
  {
    std::lock_guard<std::recursive_mutex> hold(m_slotLock);
    groupVolumes[g] = clampf(v, 0.0f, 1.0f);
  }
  applyGroupVolume(g);
  mutex->unlock();
}

float MediaManager::getGroupVolume(int g) const {
  std::lock_guard<std::recursive_mutex> hold(m_slotLock);
  return g >= 0 && g < m_groups ? groupVolumes[g] : 0.0f;
}

// With m = -1 every loaded player of the group gets the same volume. An empty slot keeps its old
// stored value, so set a volume after loadMedia.
void MediaManager::setMediaVolume(int g, int m, int v) {
  if (g < 0 || g >= m_groups || m < -1 || m >= MEDIA_COUNT) return;
  mutex->lock();
  int clamped = clampi(v, 0, 100);
  Held held;
  int level;
  {
    std::lock_guard<std::recursive_mutex> hold(m_slotLock);
    // The product starts from the media volume here but from the master volume in
    // applyGroupVolume. Single-precision rounding may differ between the two, so keep each order.
    float withGroup = static_cast<float>(clamped) * groupVolumes[g];
    float withMaster = withGroup * masterVolume.load();
    level = static_cast<int>(withMaster * classVolume(g));
    holdPlayers(g, m, held);
    // The stored number is the clamped request, not the level, so a later master or group change
    // can be worked out from it afresh.
    for (Held::Entry& e : held.entries) mediaVolumes[g][e.media] = clamped;
  }
  for (Held::Entry& e : held.entries)
    if (auto* vc = dynamic_cast<midp::VolumeControl*>(e.player->getControl(volumeControlName))) vc->setVolume(level);
  mutex->unlock();
}

int MediaManager::getMediaVolume(int g, int m) const {
  std::lock_guard<std::recursive_mutex> hold(m_slotLock);
  return validSlot(g, m) ? mediaVolumes[g][m] : 0;
}

// Setting the master volume to its present value is what reapplies every group's levels with the
// new class volume.
void MediaManager::setMusicVolume(float v) {
  musicVolume.store(clampf(v, 0.0f, 1.0f));
  setVolume(masterVolume.load());
}

void MediaManager::setSFXVolume(float v) {
  sfxVolume.store(clampf(v, 0.0f, 1.0f));
  setVolume(masterVolume.load());
}

void MediaManager::setLoopCount(int g, int m, int count) {
  Held held;
  holdPlayers(g, m, held);
  for (Held::Entry& e : held.entries) e.player->setLoopCount(count);
}

// The player is asked after m_slotLock is released, under a reference of its own. m = -1 is not a
// range here and gives 0.
long long MediaManager::getMediaTime(int g, int m) const {
  midp::Player* p = holdPlayer(g, m);
  if (!p) return 0;
  long long t = p->getMediaTime();
  midp::DECREF(p);
  return t;
}

long long MediaManager::getDuration(int g, int m) const {
  midp::Player* p = holdPlayer(g, m);
  if (!p) return 0;
  long long d = p->getDuration();
  midp::DECREF(p);
  return d;
}

void MediaManager::setMediaTime(int g, int m, long long micros) const {
  midp::Player* p = holdPlayer(g, m);
  if (!p) return;
  p->setMediaTime(micros);
  midp::DECREF(p);
}

void MediaManager::setMediaPosition(int g, int m, float x, float y, float z) {
  Held held;
  holdPlayers(g, m, held);
  for (Held::Entry& e : held.entries)
    if (auto* pc = dynamic_cast<midp::PositionControl*>(e.player->getControl(positionControlName)))
      pc->setPosition(x, y, z);
}

void MediaManager::setMediaVelocity(int g, int m, float x, float y, float z) {
  Held held;
  holdPlayers(g, m, held);
  for (Held::Entry& e : held.entries)
    if (auto* pc = dynamic_cast<midp::PositionControl*>(e.player->getControl(positionControlName)))
      pc->setVelocity(x, y, z);
}

// One control lookup per player serves both values; players without a position control are
// skipped.
void MediaManager::setMediaPositionAndVelocity(int g, int m, float x, float y, float z, float vx, float vy, float vz) {
  Held held;
  holdPlayers(g, m, held);
  for (Held::Entry& e : held.entries) {
    if (auto* pc = dynamic_cast<midp::PositionControl*>(e.player->getControl(positionControlName))) {
      pc->setPosition(x, y, z);
      pc->setVelocity(vx, vy, vz);
    }
  }
}

void MediaManager::setMediaPitchFactor(int g, int m, float factor) {
  Held held;
  holdPlayers(g, m, held);
  for (Held::Entry& e : held.entries)
    if (auto* pc = dynamic_cast<midp::PitchControl*>(e.player->getControl(pitchControlName)))
      pc->setPitchFactor(factor);
}

// No pointer to the thread is kept, so a fade cannot be called back. Two fades of the same volume
// both write it at each step until each reaches its own target. The listener is given group 0 and
// media 0 for a master fade.
void MediaManager::fadeVolumeTo(float target, int duration, MediaManagerFadeListener* listener) {
  (new MediaFadeThread(this, MediaFadeThread::KIND_MASTER, 0, 0, target, duration, listener))->start();
}

void MediaManager::fadeGroupVolumeTo(int g, float target, int duration, MediaManagerFadeListener* listener) {
  (new MediaFadeThread(this, MediaFadeThread::KIND_GROUP, g, 0, target, duration, listener))->start();
}

// The target is on the 0..100 scale of media volumes, while the other two fades use 0..1.
void MediaManager::fadeMediaVolumeTo(int g, int m, float target, int duration, MediaManagerFadeListener* listener) {
  (new MediaFadeThread(this, MediaFadeThread::KIND_MEDIA, g, m, target, duration, listener))->start();
}
