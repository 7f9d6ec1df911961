/*
 * Checks how the sound manager turns calls on a group and a sound id into calls on players. Fake
 * players are put straight into the slots, the manager is driven, and the level, log or state kept
 * by the fake is compared; the loading test uses real sound files and the registry instead. Fades
 * run on their own thread against a clock that moves only when they sleep, so a test must wait for
 * the listener's report, or for the manager's end, before it reads what the clock recorded. A new
 * manager has master volume 0, so tests that expect an audible level raise it first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>

#include "FakePlayer.h"
#include "SoundFiles.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/generic/ResourceManager.h"
#include "support/AppFolders.h"

namespace {

using mediatest::FakePlayer;
using midp::Player;

// A manager whose slots tests fill with fake players.
class TestManager : public MediaManager {
 public:
  explicit TestManager(int groups = 12) : MediaManager(groups) {}
  // Fills a slot without loading a file, with the player already in the given state. The slot
  // holds the only reference, so the returned pointer is good only until the slot is freed, unless
  // the test takes a reference of its own.
  FakePlayer* put(int g, int m, int state = Player::UNREALIZED) {
    auto* p = new FakePlayer();
    p->stateTransition(state);
    storePlayer(g, m, p);
    return p;
  }
};

// ---- volumes

struct VolumeCase {
  // Factors from 0 to 1. Only one of music and sfx counts for a sound, depending on whether its
  // group is the music group.
  float master, group, music, sfx;
  bool musicGroup;
  int media;                          // the sound's volume as set
  int viaMedia, viaGroup, viaMaster;  // the level each setter gives
};

// Lets googletest name a failing case by its settings.
void PrintTo(const VolumeCase& c, std::ostream* os) {
  *os << "master " << c.master << " group " << c.group << (c.musicGroup ? " music " : " sfx ")
      << (c.musicGroup ? c.music : c.sfx) << " media " << c.media;
}

class Volumes : public ::testing::TestWithParam<VolumeCase> {};

// The factors are the same for each setter, but float rounding makes their order visible once the
// level is truncated. With master and group 0.7, 100 * 0.7f rounds to 70 and 70 * 0.7f to 49,
// while 0.7f * 0.7f is just under 0.49 and gives 48.
TEST_P(Volumes, EachSetterMultipliesInItsOwnOrder) {
  const VolumeCase& c = GetParam();
  TestManager mm;
  // Without this no group is the music group, and group 0 would follow the sfx volume.
  mm.setMusicGroup(0);
  int g = c.musicGroup ? 0 : 3;
  FakePlayer* p = mm.put(g, 7);
  mm.setMusicVolume(c.music);
  mm.setSFXVolume(c.sfx);
  mm.setVolume(c.master);
  mm.setGroupVolume(g, c.group);

  mm.setMediaVolume(g, 7, c.media);
  EXPECT_EQ(p->volume, c.viaMedia);
  // The same value again: the setter must work out the level even when nothing changed, or the 49
  // left by setMediaVolume would stay where 48 is expected.
  mm.setGroupVolume(g, c.group);
  EXPECT_EQ(p->volume, c.viaGroup);
  mm.setVolume(c.master);
  EXPECT_EQ(p->volume, c.viaMaster);
}

// The second case truncates 37.5 to 37. The third has sfx at 0.5 and still expects 100, since a
// music group ignores it. The one before the last gives 50 and not 75, because the clamp to 100
// comes before the master's 0.5.
INSTANTIATE_TEST_SUITE_P(MediaManager, Volumes,
                         ::testing::Values(VolumeCase{1, 1, 1, 0.7f, false, 100, 70, 70, 70},
                                           // The engine hands over the music setting 0.5 scaled by 0.75.
                                           VolumeCase{1, 1, 0.5f * 0.75f, 1, true, 100, 37, 37, 37},
                                           VolumeCase{1, 1, 1, 0.5f, true, 100, 100, 100, 100},
                                           // Float products truncated: the order shows.
                                           VolumeCase{0.7f, 0.7f, 1, 1, false, 100, 49, 48, 48},
                                           VolumeCase{0.9f, 0.9f, 1, 1, false, 100, 81, 80, 80},
                                           VolumeCase{0.9f, 0.75f, 1, 0.8f, false, 50, 27, 26, 26},
                                           VolumeCase{0.5f, 1, 1, 1, false, 150, 50, 50, 50},  // 150 is stored as 100
                                           VolumeCase{1, 1, 1, 1, false, -5, 0, 0, 0}));

TEST(MediaManager, StartsSilentWithOpenGroups) {
  TestManager mm(4);
  EXPECT_EQ(mm.getVolume(), 0.0f);
  EXPECT_EQ(mm.musicVolume.load(), 1.0f);
  EXPECT_EQ(mm.sfxVolume.load(), 1.0f);
  EXPECT_EQ(mm.musicGroup.load(), -1);
  for (int g = 0; g < 4; ++g) {
    EXPECT_EQ(mm.getGroupVolume(g), 1.0f);
    EXPECT_TRUE(mm.isGroupEnabled(g));
    EXPECT_EQ(mm.getMediaVolume(g, 147), 0);
  }
  FakePlayer* p = mm.put(1, 0);
  mm.setMediaVolume(1, 0, 100);
  EXPECT_EQ(p->volume, 0);  // master volume 0
  // The volume as asked for is stored apart from the level sent to the player, so a later change
  // of the master can work out the level again.
  EXPECT_EQ(mm.getMediaVolume(1, 0), 100);
}

TEST(MediaManager, VolumesAreClampedAndEmptySlotsKeepTheirs) {
  TestManager mm;
  mm.setVolume(1.5f);
  EXPECT_EQ(mm.getVolume(), 1.0f);
  mm.setGroupVolume(2, -0.25f);
  EXPECT_EQ(mm.getGroupVolume(2), 0.0f);
  mm.setMusicVolume(2.0f);
  EXPECT_EQ(mm.musicVolume.load(), 1.0f);

  mm.put(1, 4);
  mm.setMediaVolume(1, 4, 150);
  EXPECT_EQ(mm.getMediaVolume(1, 4), 100);
  mm.setMediaVolume(1, 4, -5);
  EXPECT_EQ(mm.getMediaVolume(1, 4), 0);
  mm.setMediaVolume(1, 5, 60);  // empty slot: nothing stored
  EXPECT_EQ(mm.getMediaVolume(1, 5), 0);
  // -1 covers the group's loaded slots.
  FakePlayer* other = mm.put(1, 9);
  mm.setMediaVolume(1, -1, 40);
  EXPECT_EQ(mm.getMediaVolume(1, 4), 40);
  EXPECT_EQ(mm.getMediaVolume(1, 9), 40);
  EXPECT_EQ(mm.getMediaVolume(1, 5), 0);
  // The full 40 arrives because the master was clamped to 1 above and the group and sfx volumes
  // are still 1.
  EXPECT_EQ(other->volume, 40);
}

TEST(MediaManager, ClassVolumeChangesReachEveryGroup) {
  TestManager mm;
  mm.setMusicGroup(0);
  mm.setVolume(1);
  FakePlayer* music = mm.put(0, 0);
  FakePlayer* click = mm.put(1, 5);
  mm.setMediaVolume(0, 0, 100);
  mm.setMediaVolume(1, 5, 100);
  // Only the music group follows: 100 * 0.25 gives 25, and the click stays at 100 until the sfx
  // volume changes.
  mm.setMusicVolume(0.25f);
  EXPECT_EQ(music->volume, 25);
  EXPECT_EQ(click->volume, 100);
  mm.setSFXVolume(0.5f);
  EXPECT_EQ(music->volume, 25);
  EXPECT_EQ(click->volume, 50);
}

TEST(MediaManager, PlayersWithoutTheControlAreSkipped) {
  TestManager mm;
  mm.setVolume(1);
  FakePlayer* movie = mm.put(2, 1);
  // getControl now answers null for every name, so each setter below has to check before it uses
  // the control.
  movie->controls = false;
  mm.setMediaVolume(2, 1, 80);
  mm.setMediaPosition(2, 1, 1, 2, 3);
  mm.setMediaPitchFactor(2, 1, 2.0f);
  EXPECT_EQ(movie->volume, -1);
  EXPECT_TRUE(movie->position.empty());
  EXPECT_EQ(movie->pitch, 1.0f);
  // The volume is stored even though no control could take it.
  EXPECT_EQ(mm.getMediaVolume(2, 1), 80);
}

// ---- playing

TEST(MediaManager, PlayPrefetchesResetsTheLoopSetsTheVolumeAndStarts) {
  TestManager mm;
  mm.setVolume(1);
  mm.playMedia(1, 3, 50);  // empty slot: nothing
  FakePlayer* p = mm.put(1, 3);
  mm.playMedia(1, 3, 50);
  // One play of an unrealized player. The loop count is set to 0 before the start, so one left
  // from an earlier play does not carry over. The fake does not log the volume, so its place in
  // this order is not checked.
  EXPECT_EQ(p->log, (std::vector<std::string>{"prefetch", "realize", "loop 0", "start"}));
  EXPECT_EQ(p->volume, 50);
  EXPECT_TRUE(mm.isMediaPlaying(1, 3));

  p->log.clear();
  mm.playMedia(1, 3, 90);  // playing: not restarted, volume kept
  EXPECT_TRUE(p->log.empty());
  EXPECT_EQ(p->volume, 50);
  // Has to follow playMedia, which would reset the count to 0.
  mm.setLoopCount(1, 3, -1);
  EXPECT_EQ(p->getLoopCount(), -1);
}

TEST(MediaManager, DisabledGroupRefusesPlayButKeepsWhatPlays) {
  TestManager mm;
  FakePlayer* playing = mm.put(6, 0);
  FakePlayer* idle = mm.put(6, 1);
  // The master volume is still 0 here; a silent sound starts all the same.
  mm.playMedia(6, 0, 100);
  mm.setGroupEnabled(6, false);
  EXPECT_FALSE(mm.isGroupEnabled(6));
  mm.playMedia(6, 1, 100);
  // The refusal comes before the player is touched: not even a prefetch is logged.
  EXPECT_TRUE(idle->log.empty());
  EXPECT_EQ(playing->state.load(), Player::STARTED);
  mm.setGroupEnabled(6, true);
  mm.playMedia(6, 1, 100);
  EXPECT_EQ(idle->state.load(), Player::STARTED);
}

TEST(MediaManager, PauseStopAndFree) {
  TestManager mm;
  mm.setVolume(1);
  FakePlayer* idle = mm.put(1, 0, Player::REALIZED);
  FakePlayer* a = mm.put(1, 1);
  FakePlayer* b = mm.put(1, 2);
  mm.setMediaVolume(1, 0, 70);
  mm.playMedia(1, 1, 80);
  mm.playMedia(1, 2, 90);
  a->log.clear();
  b->log.clear();

  mm.pauseMedia(1, 0);  // not playing: only the stored volume goes to 0
  EXPECT_TRUE(idle->log.empty());
  EXPECT_EQ(mm.getMediaVolume(1, 0), 0);

  mm.pauseMedia(1, 1);
  // No "time 0" here, unlike a stop: a paused sound keeps its position.
  EXPECT_EQ(a->log, (std::vector<std::string>{"stop", "realize"}));
  // The pause also silences the sound, so whoever resumes it has to give a volume again, as
  // playMedia does.
  EXPECT_EQ(a->volume, 0);
  EXPECT_EQ(mm.getMediaVolume(1, 1), 0);

  // The pause above set it to 0; with 70 back, a stop that wrongly touched this idle sound would
  // show.
  mm.setMediaVolume(1, 0, 70);
  mm.stopMedia(1, -1);  // only the playing one is touched
  EXPECT_EQ(mm.getMediaVolume(1, 0), 70);
  EXPECT_EQ(b->log, (std::vector<std::string>{"stop", "realize", "time 0"}));
  EXPECT_EQ(mm.getMediaVolume(1, 2), 0);

  // Plays again so that freeMedia meets a running sound and has to stop it before the close.
  mm.playMedia(1, 2, 90);
  b->log.clear();
  b->_incRef();  // keep it to look at after the slot lets go
  mm.freeMedia(1, 2);
  EXPECT_EQ(b->log, (std::vector<std::string>{"stop", "realize", "time 0", "close"}));
  EXPECT_FALSE(mm.isMediaPlayingOrQueued(1, 2));
  // What is left is the test's own reference, so the slot has dropped its one.
  EXPECT_EQ(b->getRefCount(), 1);
  midp::DECREF(b);

  idle->_incRef();
  mm.freeAllMedia();
  // A sound that is not playing is closed without a stop.
  EXPECT_EQ(idle->log, std::vector<std::string>{"close"});
  midp::DECREF(idle);
}

TEST(MediaManager, StateQueriesTable) {
  TestManager mm;
  const int states[] = {Player::UNREALIZED, Player::REALIZED, Player::PREFETCHED, Player::STARTED};
  // Slot m gets the m-th state, and slot 4 stays empty. Queued means prefetched but not started,
  // so the queued and playing answers exclude each other.
  for (int m = 0; m < 4; ++m) mm.put(0, m, states[m]);
  struct Row {
    int m;
    bool playing, queued, either;
  };
  const Row rows[] = {{0, false, false, false},
                      {1, false, false, false},
                      {2, false, true, true},
                      {3, true, false, true},
                      {4, false, false, false}};  // empty
  for (const Row& r : rows) {
    EXPECT_EQ(mm.isMediaPlaying(0, r.m), r.playing) << r.m;
    EXPECT_EQ(mm.isMediaQueued(0, r.m), r.queued) << r.m;
    EXPECT_EQ(mm.isMediaPlayingOrQueued(0, r.m), r.either) << r.m;
  }
}

TEST(MediaManager, TimesPositionsAndPitchReachThePlayers) {
  TestManager mm;
  // Empty slots answer 0 for both times.
  EXPECT_EQ(mm.getMediaTime(3, 0), 0);
  EXPECT_EQ(mm.getDuration(3, 0), 0);
  FakePlayer* engine = mm.put(3, 0);
  FakePlayer* turbo = mm.put(3, 1);
  engine->duration = 2000000;
  mm.setMediaTime(3, 0, 1500000);
  EXPECT_EQ(mm.getMediaTime(3, 0), 1500000);
  EXPECT_EQ(mm.getDuration(3, 0), 2000000);

  // Sound id -1 reaches each loaded slot of the group, which is why turbo is checked here; the
  // calls with id 0 below must leave it alone.
  mm.setMediaPositionAndVelocity(3, -1, 1, 2, 3, 4, 5, 6);
  EXPECT_EQ(turbo->position, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(turbo->velocity, (std::vector<float>{4, 5, 6}));
  mm.setMediaPosition(3, 0, 7, 8, 9);
  mm.setMediaVelocity(3, 0, 0, 0, 1);
  EXPECT_EQ(engine->position, (std::vector<float>{7, 8, 9}));
  EXPECT_EQ(engine->velocity, (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(turbo->position, (std::vector<float>{1, 2, 3}));
  mm.setMediaPitchFactor(3, -1, 1.5f);
  EXPECT_EQ(engine->pitch, 1.5f);
  EXPECT_EQ(turbo->pitch, 1.5f);
}

// ---- loading through the registry

const char* testMediaName(int m) {
  // Two ways to fail are covered: id 5 has a name but its file is never written, and ids such as 6
  // have no name at all.
  switch (m) {
    case 0:
      return "music.caf";
    case 4:
      return "sfx_Accept.wav";
    case 5:
      return "missing.wav";
    default:
      return nullptr;
  }
}

TEST(MediaManager, LoadMediaMakesOnePlayerPerSlot) {
  testsupport::AppFolders folders;
  ASSERT_TRUE(mediatest::writeSine(folders.bundle + "/sfx_Accept.wav", 2205));
  ASSERT_TRUE(mediatest::writeSine(folders.bundle + "/music.caf", 2205, 2, 44100,
                                   platform::audio::SampleEncoding::Signed16, platform::audio::FileKind::Caf));
  MediaManager::setMediaFileNameLookup(&testMediaName);
  {
    // Lives in its own block, so that its destructor has run before the registry is counted below.
    MediaManager mm(12);
    EXPECT_TRUE(mm.loadMedia(1, 4, 0));
    Player* click = mm.groupPlayers->elementAt(1)->elementAt(4);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->state.load(), Player::UNREALIZED);  // read on its first prefetch
    EXPECT_EQ(click->getRefCount(), 2);                  // the slot's and the registry's
    // A full slot counts as loaded: the call succeeds and keeps the same player, whatever the
    // third argument is.
    EXPECT_TRUE(mm.loadMedia(1, 4, 99));
    EXPECT_EQ(mm.groupPlayers->elementAt(1)->elementAt(4), click);
    EXPECT_TRUE(mm.loadMedia(2, 4, 0));  // another group: its own player
    EXPECT_NE(mm.groupPlayers->elementAt(2)->elementAt(4), click);

    EXPECT_TRUE(mm.loadMedia(0, 0, 0));  // streamed: opened at once
    EXPECT_EQ(mm.groupPlayers->elementAt(0)->elementAt(0)->state.load(), Player::REALIZED);
    EXPECT_FALSE(mm.loadMedia(1, 5, 0));
    EXPECT_FALSE(mm.loadMedia(1, 6, 0));
    // A failed load leaves the slot empty.
    EXPECT_EQ(mm.groupPlayers->elementAt(1)->elementAt(5), nullptr);

    mm.setVolume(1);
    mm.playMedia(1, 4, 100);
    EXPECT_TRUE(mm.isMediaPlaying(1, 4));
  }
  MediaManager::setMediaFileNameLookup(nullptr);
  EXPECT_STREQ(MediaManager::mediaFileName(4), "sfx_Accept.wav");  // the resource table again
  EXPECT_STREQ(MediaManager::mediaFileName(0), ResourceManager::RESOURCE_FILENAMES_LIST[372]);
  EXPECT_EQ(MediaManager::mediaFileName(148), nullptr);
  // The manager's end gives back only the slots' references. The registry still has its own, and
  // lets go of such players during its updates, so the count is 0 only after this.
  mediatest::drainRegistry();
  EXPECT_EQ(midp::Manager::registeredCount(), 0);  // the manager's end freed them all
  mediatest::resetAudio();
}

// ---- fades

// Time moves only when a fade sleeps; each sleep records a probe of the state.
class SteppingClock : public MediaFadeClock {
 public:
  // The probe runs on the fade's thread while the clock's lock is held, so it must not call this
  // clock: the mutex is not recursive and the thread would block itself.
  explicit SteppingClock(std::function<float()> probe) : m_probe(std::move(probe)) {}
  long long currentTimeMillis() override {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_now;
  }
  void sleep(long ms) override {
    std::lock_guard<std::mutex> hold(m_lock);
    sleeps.push_back(ms);
    // Taken before the time moves, so it shows the volume during the step, not the one that
    // follows it.
    probes.push_back(m_probe());
    m_now += ms;
  }
  // Read by the tests without the lock, so only once the fade has ended.
  std::vector<long> sleeps;
  std::vector<float> probes;

 private:
  std::function<float()> m_probe;
  std::mutex m_lock;
  long long m_now = 1000000;
};

// Hands one report from the fade's thread to the test. A promise can be set only once and gives
// out its future only once, so each fade needs its own listener and a single wait().
class FadeDone : public MediaManagerFadeListener {
 public:
  void soundFadedTo(MediaManager* manager, int group, int media, int volume) override {
    done.set_value({manager, group, media, volume});
  }
  struct Report {
    MediaManager* manager;
    int group, media, volume;
  };
  // Waits for the fade thread's report.
  Report wait() {
    auto f = done.get_future();
    // After 20 seconds a report that matches no fade makes the test fail instead of hanging.
    if (f.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return {nullptr, -1, -1, -1};
    return f.get();
  }
  std::promise<Report> done;
};

class Fades : public ::testing::Test {
 protected:
  // The clock pointer is static while each clock is local to its test, so a fade in a later test
  // must not find it still set.
  void TearDown() override { MediaFadeThread::setClock(nullptr); }
};

TEST_F(Fades, MasterFadeStepsEvery50MsAndReportsItsTarget) {
  TestManager mm;
  SteppingClock clock([&] { return mm.getVolume(); });
  MediaFadeThread::setClock(&clock);
  FadeDone listener;
  // The volume follows the share of time that has passed: 50 of 200 ms gives 0.25, 100 gives 0.5.
  // The fourth sleep ends at 200 ms, where the target is set and reported, so 1 is never probed.
  mm.fadeVolumeTo(1.0f, 200, &listener);
  FadeDone::Report r = listener.wait();
  EXPECT_EQ(r.manager, &mm);
  EXPECT_EQ(r.volume, 1);
  EXPECT_EQ(clock.sleeps, (std::vector<long>{50, 50, 50, 50}));
  EXPECT_THAT(clock.probes, ::testing::Pointwise(::testing::FloatEq(), {0.0f, 0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(mm.getVolume(), 1.0f);
}

TEST_F(Fades, GroupFadeReportsItsTargetTruncated) {
  TestManager mm;
  SteppingClock clock([&] { return mm.getGroupVolume(5); });
  MediaFadeThread::setClock(&clock);
  FadeDone listener;
  mm.fadeGroupVolumeTo(5, 0.5f, 100, &listener);
  FadeDone::Report r = listener.wait();
  EXPECT_EQ(r.group, 5);
  EXPECT_EQ(r.media, 0);
  // The report carries whole numbers: a target of 0.5 arrives as 0, just like a fade to silence.
  // The media field is 0 because no single sound was faded.
  EXPECT_EQ(r.volume, 0);
  EXPECT_THAT(clock.probes, ::testing::Pointwise(::testing::FloatEq(), {1.0f, 0.75f}));
  EXPECT_EQ(mm.getGroupVolume(5), 0.5f);
}

TEST_F(Fades, MediaFadeOfAPlayingSound) {
  TestManager mm;
  mm.setVolume(1);
  FakePlayer* p = mm.put(0, 2);
  // The sound has to play: a fade to 0 of one that does not play ends at once, as the InstantFades
  // cases show.
  mm.playMedia(0, 2, 100);
  SteppingClock clock([&] { return static_cast<float>(mm.getMediaVolume(0, 2)); });
  MediaFadeThread::setClock(&clock);
  FadeDone listener;
  mm.fadeMediaVolumeTo(0, 2, 0.0f, 150, &listener);
  FadeDone::Report r = listener.wait();
  EXPECT_EQ(r.media, 2);
  EXPECT_EQ(r.volume, 0);
  // Sound volumes are whole numbers, so 66.7 and 33.3 are cut to 66 and 33, and the floats can be
  // compared exactly.
  EXPECT_EQ(clock.probes, (std::vector<float>{100, 66, 33}));
  EXPECT_EQ(p->volume, 0);
}

struct InstantFade {
  const char* what;
  bool playing;
  float target;
  int duration;
  // In the first case it stays 60, not the target 0: fading out a sound that does not play reports
  // success but leaves its stored volume for the next play.
  int finalVolume;  // stored afterwards
};

void PrintTo(const InstantFade& c, std::ostream* os) { *os << c.what; }

class InstantFades : public Fades, public ::testing::WithParamInterface<InstantFade> {};

TEST_P(InstantFades, CompleteWithoutSleeping) {
  const InstantFade& c = GetParam();
  TestManager mm;
  mm.setVolume(1);
  mm.put(4, 8);
  // 60 is the starting volume in each case, and makes the second one a fade to where the sound
  // already is.
  mm.setMediaVolume(4, 8, 60);
  if (c.playing) mm.playMedia(4, 8, 60);
  SteppingClock clock([] { return 0.0f; });
  MediaFadeThread::setClock(&clock);
  FadeDone listener;
  mm.fadeMediaVolumeTo(4, 8, c.target, c.duration, &listener);
  FadeDone::Report r = listener.wait();
  EXPECT_EQ(r.manager, &mm);
  EXPECT_EQ(r.group, 4);
  EXPECT_EQ(r.media, 8);
  EXPECT_EQ(r.volume, static_cast<int>(c.target));
  // The listener is told even when there was nothing to fade, so a caller that waits for the
  // report is not left hanging.
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_EQ(mm.getMediaVolume(4, 8), c.finalVolume);
}

INSTANTIATE_TEST_SUITE_P(MediaManager, InstantFades,
                         ::testing::Values(InstantFade{"silent sound to 0", false, 0, 1500, 60},
                                           InstantFade{"already at the target", true, 60, 1500, 60},
                                           InstantFade{"duration 0", true, 20, 0, 20},
                                           InstantFade{"negative duration", true, 90, -5, 90}));

TEST_F(Fades, ManagerWaitsForItsFadesWhenDestroyed) {
  // Each step takes a real millisecond; were the fade left running, it would
  // use the destroyed manager (the sanitizers catch that).
  SteppingClock clock([] {
    midp::Thread::yield();
    return 0.0f;
  });
  MediaFadeThread::setClock(&clock);
  {
    TestManager mm;
    // With no listener, only the manager's destructor can wait for this fade.
    mm.fadeVolumeTo(1.0f, 1000, nullptr);
  }
  // 1000 ms in steps of 50 are 20 sleeps: the destructor lets the fade run to its end and does not
  // cut it short.
  EXPECT_EQ(clock.sleeps.size(), 20u);
}

}  // namespace

// An id outside the tables (a car without a sound answers -1) names no
// player: every call is a no-op or answers nothing, and slot 0 is untouched.
TEST(MediaManager, IdsOutsideTheTablesNameNoPlayer) {
  TestManager mm;
  // A playing sound in slot 0 is the witness: a bad id that was turned into 0, or taken for every
  // sound, would stop or free it.
  FakePlayer* p = mm.put(0, 0, Player::STARTED);
  const int groups = mm.groupCount();
  // The first id past the table, a group on either side of the range, and sound id -2, since -1
  // means every sound to calls such as stopMedia.
  const std::pair<int, int> bad[] = {{0, MediaManager::MEDIA_COUNT}, {-1, 0}, {groups, 0}, {0, -2}};
  for (auto [g, m] : bad) {
    EXPECT_FALSE(mm.loadMedia(g, m, 0)) << g << " " << m;
    mm.playMedia(g, m, 100);
    mm.setMediaVolume(g, m, 50);
    EXPECT_EQ(mm.getMediaVolume(g, m), 0);
    EXPECT_FALSE(mm.isMediaPlaying(g, m));
    EXPECT_FALSE(mm.isMediaPlayingOrQueued(g, m));
    mm.stopMedia(g, m);
    mm.freeMedia(g, m);
  }
  // A single sound id of -1 is not "every sound".
  EXPECT_FALSE(mm.isMediaPlaying(0, -1));
  mm.setGroupVolume(groups, 0.5f);
  // An unknown group reads as 0, not as the 1 that a real group starts with, and likewise as
  // disabled below.
  EXPECT_EQ(mm.getGroupVolume(groups), 0.0f);
  mm.setGroupEnabled(-1, false);
  EXPECT_FALSE(mm.isGroupEnabled(-1));
  EXPECT_TRUE(mm.isMediaPlaying(0, 0));
  EXPECT_EQ(p->state.load(), Player::STARTED);
}
