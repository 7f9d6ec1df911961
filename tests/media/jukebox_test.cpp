#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "iphone/generic/JukeboxBGM.h"

namespace midp {

// Sets the generator state, which has no public accessor.
struct JRandomTestAccess {
  static uint64_t& seed(JRandom& r) { return r.m_seed; }
};

}  // namespace midp

namespace {

constexpr long long kTrackMicros = 90000000;  // 90 s
// A seed whose first pick of four is track 2.
constexpr uint64_t kSeedFirstPickTwo = 6000;

// A sound manager that only records what the jukebox asks of it (from any
// thread) and keeps the fades for the test to end.
class FakeManager : public MediaManager {
 public:
  FakeManager() : MediaManager(1) {}

  bool loadMedia(int, int m, int) override {
    record("load " + std::to_string(m));
    std::lock_guard<std::mutex> hold(m_lock);
    loaded.insert(m);
    return !missing.count(m);
  }
  void freeMedia(int, int m) override {
    record("free " + std::to_string(m));
    std::lock_guard<std::mutex> hold(m_lock);
    loaded.erase(m);
    playing.erase(m);
  }
  long long getDuration(int, int m) const override {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = durations.find(m);
    return it == durations.end() ? kTrackMicros : it->second;
  }
  void setMediaTime(int, int m, long long t) const override {
    record("seek " + std::to_string(m) + " " + std::to_string(t));
  }
  long long getMediaTime(int, int m) const override {
    std::lock_guard<std::mutex> hold(m_lock);
    return mediaTime;
  }
  void playMedia(int, int m, int v) override {
    record("play " + std::to_string(m) + " " + std::to_string(v));
    std::lock_guard<std::mutex> hold(m_lock);
    playing.insert(m);
  }
  bool isMediaPlaying(int, int m) const override {
    std::lock_guard<std::mutex> hold(m_lock);
    return playing.count(m) != 0;
  }
  void stopMedia(int, int m) override {
    record("stop " + std::to_string(m));
    std::lock_guard<std::mutex> hold(m_lock);
    playing.erase(m);
  }
  void fadeMediaVolumeTo(int, int m, float target, int duration, MediaManagerFadeListener* l) override {
    record("fade " + std::to_string(m) + " " + std::to_string(static_cast<int>(target)) + " " +
           std::to_string(duration));
    std::lock_guard<std::mutex> hold(m_lock);
    if (l) fadeListener = l;
  }

  std::vector<std::string> takeLog() {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> l;
    l.swap(m_log);
    return l;
  }
  // The first n entries (fewer when the log stays shorter for about 10 s);
  // the rest stays. A track start may be adding to it meanwhile.
  std::vector<std::string> takeFirst(size_t n) {
    for (int i = 0; i < 10000; ++i) {
      {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_log.size() >= n) {
          std::vector<std::string> first(m_log.begin(), m_log.begin() + static_cast<long>(n));
          m_log.erase(m_log.begin(), m_log.begin() + static_cast<long>(n));
          return first;
        }
      }
      midp::Thread::yield();
    }
    return takeLog();
  }
  // Waits (yielding) until the log holds `entry`; false after about 10 s.
  bool waitFor(const std::string& entry) {
    for (int i = 0; i < 10000; ++i) {
      {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const std::string& e : m_log)
          if (e == entry) return true;
      }
      midp::Thread::yield();
    }
    return false;
  }
  // Ends the fade-out the jukebox asked for last, as its fade thread would.
  void endFadeOut(int m) {
    MediaManagerFadeListener* l;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      l = fadeListener;
      fadeListener = nullptr;
    }
    ASSERT_NE(l, nullptr);
    l->soundFadedTo(this, 0, m, 0);
  }

  mutable std::mutex m_lock;
  std::set<int> loaded;
  std::set<int> playing;
  std::set<int> missing;  // media that do not load
  std::map<int, long long> durations;
  long long mediaTime = 0;
  MediaManagerFadeListener* fadeListener = nullptr;

 private:
  void record(const std::string& e) const {
    std::lock_guard<std::mutex> hold(m_lock);
    m_log.push_back(e);
  }
  mutable std::vector<std::string> m_log;
};

class ManualClock : public MediaFadeClock {
 public:
  long long currentTimeMillis() override { return now; }
  void sleep(long) override {}
  long long now = 1000000;
};

class Jukebox : public ::testing::Test {
 protected:
  void SetUp() override { JukeboxBGM::setClock(&clock); }
  void TearDown() override {
    delete jukebox;
    JukeboxBGM::setClock(nullptr);
  }
  void make(int tracks) {
    jukebox = new JukeboxBGM(&manager, 0);
    midp::JRandomTestAccess::seed(jukebox->random) = kSeedFirstPickTwo;
    for (int i = 0; i < tracks; ++i) jukebox->addTrack(i);
  }
  void advance(long long ms) {
    clock.now += ms;
    jukebox->update();
  }
  // The start of track m (at volume 0, faded in), once its thread has run.
  void expectStarted(int m, long long seek = 0) {
    ASSERT_TRUE(manager.waitFor("fade " + std::to_string(m) + " 100 1500")) << "track " << m;
    std::vector<std::string> want = {"load " + std::to_string(m)};
    if (seek) want.push_back("seek " + std::to_string(m) + " " + std::to_string(seek));
    want.push_back("play " + std::to_string(m) + " 0");
    want.push_back("fade " + std::to_string(m) + " 100 1500");
    EXPECT_EQ(manager.takeLog(), want);
  }
  // Plays the current track m to its switch point (it starts fading out
  // `beforeEnd` ms after update first sees its duration), ends the fade.
  void playThrough(int m, long long switchAfter = 88500) {
    jukebox->update();  // the duration is known now
    advance(switchAfter - 1);
    EXPECT_TRUE(manager.takeLog().empty());
    advance(1);
    EXPECT_EQ(manager.takeLog(), (std::vector<std::string>{"fade " + std::to_string(m) + " 0 1500"}));
    jukebox->update();  // nothing while it fades
    manager.endFadeOut(m);
    EXPECT_EQ(manager.takeFirst(2),
              (std::vector<std::string>{"stop " + std::to_string(m), "free " + std::to_string(m)}));
  }

  ManualClock clock;
  FakeManager manager;
  JukeboxBGM* jukebox = nullptr;
};

TEST_F(Jukebox, RandomFirstTrackThenTheListInOrder) {
  make(4);
  jukebox->update();
  EXPECT_EQ(jukebox->getCurrentTrack(), nullptr);  // suspended until the first resume
  jukebox->resume();
  advance(499);
  EXPECT_TRUE(manager.takeLog().empty());
  advance(1);
  for (int m : {2, 3, 0, 1, 2}) {
    expectStarted(m);
    EXPECT_EQ(jukebox->getCurrentTrack()->media, m);
    playThrough(m);
  }
  expectStarted(3);
}

TEST_F(Jukebox, OneTrackStartsAgainAfterEachFadeOut) {
  make(1);
  jukebox->resume();
  advance(500);
  for (int i = 0; i < 3; ++i) {
    expectStarted(0);
    playThrough(0);
  }
  expectStarted(0);
}

struct SwitchCase {
  long long duration;     // microseconds
  long long switchAfter;  // ms after update first sees it
};

class JukeboxSwitch : public Jukebox, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(JukeboxSwitch, FadesOutOneAndAHalfSecondsBeforeTheEnd) {
  make(1);
  manager.durations[0] = GetParam().duration;
  jukebox->resume();
  advance(500);
  expectStarted(0);
  if (GetParam().switchAfter > 0) {
    playThrough(0, GetParam().switchAfter);
  } else {
    jukebox->update();
    advance(0);  // due at once
    EXPECT_EQ(manager.takeLog(), (std::vector<std::string>{"fade 0 0 1500"}));
    manager.endFadeOut(0);
  }
}

INSTANTIATE_TEST_SUITE_P(Media, JukeboxSwitch,
                         ::testing::Values(SwitchCase{kTrackMicros, 88500}, SwitchCase{2000000, 500},
                                           SwitchCase{1999999, 499}, SwitchCase{1000000, 0}));

struct SuspendCase {
  long long mediaTime;  // when suspended (-1: the queue was not running)
  bool fading;          // suspended during the fade-out
  long long offset;     // where it resumes
  long long switchAfter;
};

void PrintTo(const SuspendCase& c, std::ostream* os) { *os << "at " << c.mediaTime << (c.fading ? " fading" : ""); }

class JukeboxSuspend : public Jukebox, public ::testing::WithParamInterface<SuspendCase> {};

TEST_P(JukeboxSuspend, ResumesTheTrackWhereItWasCut) {
  const SuspendCase& c = GetParam();
  make(4);
  jukebox->resume();
  advance(500);
  expectStarted(2);
  jukebox->update();
  if (c.fading) {
    advance(88500);
    EXPECT_EQ(manager.takeLog(), (std::vector<std::string>{"fade 2 0 1500"}));
  }
  manager.mediaTime = c.mediaTime;
  jukebox->suspend();
  EXPECT_EQ(manager.takeLog(), (std::vector<std::string>{"stop 2", "free 2"}));
  EXPECT_EQ(jukebox->getCurrentTrack(), nullptr);
  EXPECT_EQ(jukebox->startOffset, c.offset);
  if (c.fading) manager.endFadeOut(2);  // the cut fade ends later: nothing happens
  advance(10000);
  EXPECT_TRUE(manager.takeLog().empty());

  jukebox->resume();
  advance(499);
  EXPECT_TRUE(manager.takeLog().empty());
  advance(1);
  expectStarted(2, c.offset);
  if (c.switchAfter > 0) {
    playThrough(2, c.switchAfter);
    expectStarted(3);  // the next one from its start
  } else {
    jukebox->update();
    advance(0);
    EXPECT_EQ(manager.takeLog(), (std::vector<std::string>{"fade 2 0 1500"}));
    manager.endFadeOut(2);
  }
}

INSTANTIATE_TEST_SUITE_P(Media, JukeboxSuspend,
                         ::testing::Values(SuspendCase{30000000, false, 30000000, 58500},
                                           // Cut inside the fade-out: 1.5 s earlier.
                                           SuspendCase{30000000, true, 28500000, 60000},
                                           // Earlier than the start, or not playing: the start.
                                           SuspendCase{1000000, true, 0, 88500}, SuspendCase{-1, false, 0, 88500},
                                           // Past the end: the end, and the switch is due at once.
                                           SuspendCase{95000000, false, kTrackMicros, 0}));

TEST_F(Jukebox, ResumeWhileRunningAndSuspendWithoutTrack) {
  make(4);
  jukebox->resume();
  long long due = jukebox->switchTime;
  clock.now += 100;
  jukebox->resume();  // not suspended: nothing changes
  EXPECT_EQ(jukebox->switchTime, due);

  jukebox->suspend();  // no track yet: only suspends
  EXPECT_TRUE(jukebox->suspended);
  EXPECT_EQ(jukebox->queuedIndex, -1);
  advance(1000);
  EXPECT_TRUE(manager.takeLog().empty());
  jukebox->resume();
  advance(500);
  expectStarted(2);  // a random one: none was remembered

  // A fade-in that ends changes nothing.
  jukebox->soundFadedTo(&manager, 0, 2, 100);
  EXPECT_EQ(jukebox->getCurrentTrack()->media, 2);
  EXPECT_FALSE(jukebox->fading);
  EXPECT_TRUE(manager.takeLog().empty());
}

TEST_F(Jukebox, StartCancelledBeforeItRunsLeavesTheTrackFree) {
  make(1);
  auto* track = static_cast<JukeboxTrack*>(jukebox->tracks.elementAt(0));
  auto* start = new TrackStartThread(track, 0);
  EXPECT_EQ(track->getRefCount(), 2);  // the playlist's and the start's
  EXPECT_EQ(track->pendingStarts(), 1);
  track->cancelStarts();  // what a suspend does
  start->start();
  // The start's thread gives its reference back just after it stops counting.
  while (track->pendingStarts() > 0 || track->getRefCount() > 1) midp::Thread::yield();
  EXPECT_EQ(track->getRefCount(), 1);
  EXPECT_FALSE(track->started.load());
  EXPECT_TRUE(manager.takeLog().empty());

  // A later request is not affected.
  (new TrackStartThread(track, 0))->start();
  expectStarted(0);
}

TEST_F(Jukebox, SuspendRacingATrackStartLeavesNothingPlaying) {
  make(4);
  for (int i = 0; i < 20; ++i) {
    jukebox->resume();
    advance(500);  // a start is under way on its thread
    jukebox->suspend();
    auto* track = static_cast<JukeboxTrack*>(jukebox->tracks.elementAt(2));
    while (track->pendingStarts() > 0) midp::Thread::yield();
    std::lock_guard<std::mutex> hold(manager.m_lock);
    EXPECT_TRUE(manager.playing.empty()) << "round " << i;
    EXPECT_TRUE(manager.loaded.empty()) << "round " << i;
  }
}

TEST_F(Jukebox, TrackThatCannotLoadIsWaitedOn) {
  make(4);
  manager.missing.insert(2);
  jukebox->resume();
  advance(500);
  ASSERT_TRUE(manager.waitFor("load 2"));
  auto* track = static_cast<JukeboxTrack*>(jukebox->tracks.elementAt(2));
  while (track->pendingStarts() > 0) midp::Thread::yield();
  EXPECT_EQ(manager.takeLog(), (std::vector<std::string>{"load 2"}));
  for (int i = 0; i < 10; ++i) advance(100000);
  EXPECT_TRUE(manager.takeLog().empty());  // no switching through silence
  jukebox->suspend();
  EXPECT_EQ(manager.takeLog(), (std::vector<std::string>{"free 2"}));
}

TEST_F(Jukebox, DeletedWhileAFadeOutRuns) {
  make(4);
  jukebox->resume();
  advance(500);
  expectStarted(2);
  jukebox->update();
  advance(88500);
  MediaManagerFadeListener* fade;
  {
    std::lock_guard<std::mutex> hold(manager.m_lock);
    fade = manager.fadeListener;
  }
  ASSERT_NE(fade, nullptr);
  delete jukebox;
  jukebox = nullptr;
  EXPECT_EQ(manager.takeLog(), (std::vector<std::string>{"fade 2 0 1500", "stop 2", "free 2"}));
  fade->soundFadedTo(&manager, 0, 2, 0);  // the fade ends later: nobody is told
  EXPECT_TRUE(manager.takeLog().empty());
}

TEST_F(Jukebox, DeletedWhileATrackStarts) {
  make(4);
  JukeboxTrack::m_threadLock.store(true);  // the start waits at the spin lock
  jukebox->resume();
  advance(500);
  std::thread owner([this] {
    delete jukebox;
    jukebox = nullptr;
  });
  JukeboxTrack::m_threadLock.store(false);
  owner.join();
  // Cancelled before it ran, or run and then stopped: nothing is left.
  std::vector<std::string> log = manager.takeLog();
  if (!log.empty()) {
    EXPECT_EQ(log, (std::vector<std::string>{"load 2", "play 2 0", "fade 2 100 1500", "stop 2", "free 2"}));
  }
  std::lock_guard<std::mutex> hold(manager.m_lock);
  EXPECT_TRUE(manager.playing.empty());
  EXPECT_TRUE(manager.loaded.empty());
}

}  // namespace
