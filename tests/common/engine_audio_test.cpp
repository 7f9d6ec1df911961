// The engine's volumes, interface sounds and movies, with a recording sound
// manager, jukebox and movie player in place of the real ones.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeMovie.h"
#include "RecordingScene.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/AppEngineThread.h"
#include "iphone/generic/JukeboxBGM.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/microedition/media/Player.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"
#include "iphone/microedition/Runtime.h"
#include "iphone/microedition/iphone/RuntimeIPhone.h"
#include "support/GameHarness.h"

namespace {

using enginetest::FakeMovie;

// Records what the engine asks of the sound manager.
class RecordingMedia : public MediaManager {
 public:
  RecordingMedia() : MediaManager(12) {}
  // Reports success for any sound, so no file is needed. The third argument is left out of the
  // line: loading sound 23 of group 1 logs "load 1 23".
  bool loadMedia(int g, int m, int) override {
    add("load " + std::to_string(g) + " " + std::to_string(m));
    return true;
  }
  void freeMedia(int g, int m) override { add("free " + std::to_string(g) + " " + std::to_string(m)); }
  void stopAllMedia() override { add("stop all"); }
  // The base still gets the value, so its own state stays right. What is kept here is the volume
  // after the engine's scaling.
  void setMusicVolume(float v) override {
    MediaManager::setMusicVolume(v);
    lastMusic = v;
  }
  void setSFXVolume(float v) override {
    MediaManager::setSFXVolume(v);
    lastSfx = v;
  }
  void add(const std::string& line) { calls.add(line); }
  std::vector<std::string> take() { return calls.take(); }
  // Volumes in these tests run from 0 to 1, so -1 means that nothing has been set yet.
  float lastMusic = -1, lastSfx = -1;
  // The same locked line log as the recording scenes'.
  enginetest::SceneLog calls;
};

// A jukebox whose playing track is set by the test; suspend stops it, and
// resume (which starts a track only later) is counted.
class RecordingJukebox : public JukeboxBGM {
 public:
  explicit RecordingJukebox(MediaManager* m) : JukeboxBGM(m, 0) { addTrack(0); }
  // Runs before the base destructor, which therefore finds no current track.
  ~RecordingJukebox() override { currentTrack = nullptr; }
  // Sets the track directly, without starting any sound. It needs the one track that the
  // constructor added.
  void play() { currentTrack = static_cast<JukeboxTrack*>(tracks.elementAt(0)); }
  void suspend() override {
    ++suspends;
    currentTrack = nullptr;
  }
  // The track is not put back, so playing() stays false after a resume and a test must call play()
  // again before its next movie.
  void resume() override { ++resumes; }
  bool playing() const { return getCurrentTrack() != nullptr; }
  std::atomic<int> suspends{0}, resumes{0};
};

// Time stands still except in sleep, which returns at once and moves the clock on by the time
// asked for. A test can thus read the engine's total wait from slept.
class FakeClock : public FrameClock {
 public:
  long long currentTimeMillis() override { return now; }
  void sleep(long ms) override {
    slept += ms;
    now += ms;
  }
  long long now = 0;
  long slept = 0;
};

class EngineAudio : public testing::Test {
 protected:
  // The clock and both factories go in before launch, so that whatever the engine builds or waits
  // for while starting already uses them.
  void SetUp() override {
    AppEngineThread::setClock(&clock);
    AppEngine::setMoviePlayerFactory([this](const char* name) -> midp::Player* {
      names.push_back(name);
      // The name is recorded before this check, so a refused movie adds to names but not to
      // movies.
      if (failMovies) return nullptr;
      FakeMovie* m = new FakeMovie();
      m->_incRef();  // the engine's
      m->_incRef();  // the test's
      movies.push_back(m);
      return m;
    });
    // A scene of its own: the engine's audio alone, with no menu loading.
    AppEngine::setSceneFactory([this](AppEngine* e, int id) -> Scene* {
      return new enginetest::RecordingScene(e, id, sceneLog);
    });
    game.copyBundle(DEMO_BUNDLE_PATH);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    // The recording manager and jukebox take the real ones' place.
    delete engine->jukebox;
    // A jukebox is built on a manager, so the old jukebox goes before its manager and the new
    // manager is made before its jukebox.
    delete engine->mediaManager;
    media = new RecordingMedia();
    jukebox = new RecordingJukebox(media);
    engine->mediaManager = media;
    engine->jukebox = jukebox;
    // One frame runs with the replacements in place. The log and counts are then cleared, so each
    // test starts from zero whatever that frame did.
    game.frame();
    media->take();
    jukebox->suspends = 0;
    jukebox->resumes = 0;
  }
  void TearDown() override {
    // The game ends first, while the movies, factories and clock it may still use are there. The
    // clock is a member of this fixture, so the engine's pointer to it must be cleared before the
    // fixture goes.
    game.terminate();
    for (FakeMovie* m : movies) midp::DECREF(m);
    AppEngine::setMoviePlayerFactory(nullptr);
    AppEngine::setSceneFactory(nullptr);
    AppEngineThread::setClock(nullptr);
  }
  FakeMovie* lastMovie() const { return movies.empty() ? nullptr : movies.back(); }

  // The clock and the scene log are declared before the game. Members are destroyed in reverse
  // order, so both outlive it.
  FakeClock clock;
  enginetest::SceneLog sceneLog;
  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
  RecordingMedia* media = nullptr;
  RecordingJukebox* jukebox = nullptr;
  std::vector<FakeMovie*> movies;
  std::vector<std::string> names;
  bool failMovies = false;
};

TEST_F(EngineAudio, VolumesReachTheSoundManagerWithTheMusicAtThreeQuarters) {
  engine->setMusicVolume(1.0f);
  engine->setSoundVolume(1.0f);
  EXPECT_FLOAT_EQ(media->lastMusic, 0.75f);
  EXPECT_FLOAT_EQ(media->lastSfx, 1.0f);
  EXPECT_FLOAT_EQ(engine->musicVolume, 1.0f);
  // 0.4 times 0.75 gives the manager 0.3, while the engine keeps the unscaled 0.4. Sound effects
  // are passed on unscaled.
  engine->setMusicVolume(0.4f);
  EXPECT_FLOAT_EQ(media->lastMusic, 0.3f);
  EXPECT_FLOAT_EQ(engine->musicVolume, 0.4f);
}

TEST_F(EngineAudio, InterfaceSoundsLoadAndFreeInTheirOrder) {
  engine->loadSounds();
  engine->unloadSounds();
  std::vector<std::string> want;
  // Eighteen lines are expected, from "load 1 23" to "free 1 15". Freeing follows the loading
  // order, not its reverse.
  for (const char* op : {"load 1 ", "free 1 "})
    for (int m : {23, 4, 5, 7, 6, 19, 20, 14, 15}) want.push_back(op + std::to_string(m));
  EXPECT_EQ(media->take(), want);
}

TEST_F(EngineAudio, AMovieOverMusicSuspendsItAndResumesItOnStop) {
  jukebox->play();
  engine->playVideo(539);
  ASSERT_NE(lastMovie(), nullptr);
  EXPECT_EQ(names, (std::vector<std::string>{"Movie01.m4v"}));
  // The flag has to be read before the suspend, which clears the current track; read afterwards it
  // would be false.
  EXPECT_TRUE(engine->musicWasPlaying);
  EXPECT_FALSE(jukebox->playing());
  EXPECT_EQ(media->take(), (std::vector<std::string>{"stop all"}));
  EXPECT_TRUE(engine->isVideoPlaying());
  EXPECT_EQ(engine->movieResId, 539);

  lastMovie()->end();
  // The stop's work waits for the next update.
  EXPECT_TRUE(engine->isVideoPlaying());
  EXPECT_EQ(engine->moviePlayer, lastMovie());
  game.frame();
  EXPECT_FALSE(engine->isVideoPlaying());
  EXPECT_EQ(engine->moviePlayer, nullptr);
  EXPECT_EQ(jukebox->resumes.load(), 1);
  EXPECT_FALSE(engine->noticeUp.load());
}

TEST_F(EngineAudio, OtherAudioAndASilentJukeboxShowTheNoticeOnce) {
  // The flag stays set for both rounds, so the second round goes without a notice because one was
  // already shown, not because the other audio ended.
  static_cast<midp::RuntimeIPhone*>(midp::Runtime::getRuntime())->otherAudioPlaying.store(true);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    engine->playVideo(539);
    EXPECT_TRUE(engine->otherAudioWasPlaying);
    EXPECT_FALSE(engine->musicWasPlaying);
    // A fade is under way when the movie stops, so the checks below show that the stop clears it.
    engine->startFadeOut();
    lastMovie()->end();
    game.frame();
    EXPECT_EQ(jukebox->resumes.load(), 0);
    if (round == 0) {
      // The notice over black, the fade gone; a touch and a release close it.
      EXPECT_TRUE(engine->noticeUp.load());
      EXPECT_EQ(engine->noticeText, AppEngine::NOTICE_TEXT);
      // The video still counts as playing while the notice is up; closing the notice is what ends
      // it.
      EXPECT_TRUE(engine->isVideoPlaying());
      EXPECT_EQ(engine->fadeLevel, AppEngine::FADE_CLEAR);
      EXPECT_FALSE(engine->fading);
      // The message box of text 424, drawn over black from the next frame.
      EXPECT_NE(engine->windowState, AppEngine::WINDOW_CLOSED);
      game.frames(10);
      const platform::gl::Frame f = game.lastFrame();
      // The points lie five pixels in from the corners of a 480 by 320 frame. The mask drops the
      // top eight bits, leaving the colour to compare.
      for (auto [x, y] : {std::pair{5, 5}, {474, 5}, {5, 314}, {474, 314}})
        EXPECT_EQ(f.pixel(x, y) & 0xFFFFFFu, 0u) << x << "," << y;
      EXPECT_NE(f.pixel(240, 160) & 0xFFFFFFu, 0u);
      // The press alone leaves the notice up, even after a frame. It closes in the frame after the
      // release.
      game.touchDown(1, 100, 100);
      game.frame();
      EXPECT_TRUE(engine->noticeUp.load());
      game.touchUp(1);
      game.frame();
      EXPECT_FALSE(engine->noticeUp.load());
      EXPECT_FALSE(engine->isVideoPlaying());
    } else {
      EXPECT_FALSE(engine->noticeUp.load());
      EXPECT_FALSE(engine->isVideoPlaying());
    }
  }
}

TEST_F(EngineAudio, APauseBeforeTheMovieBeginsRestartsItWithTheMusicFlag) {
  // The sound effects' device is there: the movie has not begun.
  midp::PlayerIPhoneOpenAL::createShared();
  ASSERT_TRUE(midp::PlayerIPhoneOpenAL::doesSharedContextExist());
  jukebox->play();
  engine->playVideo(539);
  // The test's own reference keeps this player valid after the engine lets go of it, so it can
  // still report a stop later.
  FakeMovie* first = lastMovie();
  game.resignActive();
  EXPECT_EQ(first->stops.load(), 1);
  EXPECT_TRUE(engine->moviePending);
  EXPECT_EQ(engine->moviePlayer, nullptr);
  EXPECT_FALSE(engine->videoPlaying.load());
  // The first start already silenced the jukebox, so a restart that looked at it again would find
  // no music. The saved flag carries the first answer across the pause.
  EXPECT_TRUE(engine->savedMusicWasPlaying);
  // The stopped player's own report no longer counts.
  first->end();
  game.becomeActive();
  // Counted after the return to the foreground, so that suspends made by the pause itself are left
  // out and the difference belongs to the restart.
  const int suspends = jukebox->suspends.load();
  game.frame();
  ASSERT_EQ(movies.size(), 2u);
  EXPECT_EQ(names, (std::vector<std::string>{"Movie01.m4v", "Movie01.m4v"}));
  // The restart suspends the music again and keeps the flag of the first start.
  EXPECT_EQ(jukebox->suspends.load(), suspends + 1);
  EXPECT_EQ(engine->moviePlayer, lastMovie());
  EXPECT_FALSE(engine->moviePending);
  EXPECT_TRUE(engine->videoPlaying.load());
  EXPECT_TRUE(engine->musicWasPlaying);
  const int resumes = jukebox->resumes.load();
  lastMovie()->end();
  game.frame();
  EXPECT_EQ(jukebox->resumes.load(), resumes + 1);
  EXPECT_FALSE(engine->isVideoPlaying());
}

TEST_F(EngineAudio, CutsceneMoviesWaitHalfASecondAndOnlyUnplayedOnesPlayOnce) {
  engine->setCurrentRaceSectorIndex(0);
  engine->setCurrentRaceEventIndex(0);
  EXPECT_TRUE(engine->checkPlayCutsceneVideo(1, true));
  EXPECT_EQ(clock.slept, AppEngine::CUTSCENE_MOVIE_DELAY_MS);
  EXPECT_EQ(names, (std::vector<std::string>{"Movie01.m4v"}));
  EXPECT_TRUE(engine->getCurrentEventCutscene(1)->steps[0].shown);
  // The movie is ended first, so that a movie still running cannot be the reason for the refusal
  // below.
  lastMovie()->end();
  game.frame();
  EXPECT_FALSE(engine->checkPlayCutsceneVideo(1, true));
  // The refused call adds no wait: the total stays at one delay here and reaches two after the
  // third call.
  EXPECT_EQ(clock.slept, AppEngine::CUTSCENE_MOVIE_DELAY_MS);
  EXPECT_EQ(names.size(), 1u);
  // Played or not, a movie plays when unplayed ones are not asked for.
  EXPECT_TRUE(engine->checkPlayCutsceneVideo(1, false));
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(clock.slept, 2 * AppEngine::CUTSCENE_MOVIE_DELAY_MS);
}

TEST_F(EngineAudio, ACutsceneWithoutAMovieStepReturnsAtOnce) {
  engine->setCurrentRaceSectorIndex(0);
  engine->setCurrentRaceEventIndex(0);
  // Slot 0 holds messages only; slot 5 nothing; 40 is no slot.
  for (int k : {0, 5, 40, -1}) {
    EXPECT_FALSE(engine->checkPlayCutsceneVideo(k, false)) << k;
    EXPECT_FALSE(engine->checkPlayCutsceneVideo(k, true)) << k;
  }
  // The wait is skipped as well as the movie, for slots in and out of range and for both values of
  // the flag.
  EXPECT_EQ(clock.slept, 0);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(engine->isVideoPlaying());
}

TEST_F(EngineAudio, AMovieThatCannotBeMadeRecoversAtTheNextUpdate) {
  failMovies = true;
  jukebox->play();
  engine->playVideo(539);
  EXPECT_EQ(engine->moviePlayer, nullptr);
  // The failed start still counts as a playing video until the next frame, which finishes it as it
  // would a normal stop and resumes the music.
  EXPECT_TRUE(engine->isVideoPlaying());
  game.frame();
  EXPECT_FALSE(engine->isVideoPlaying());
  EXPECT_EQ(jukebox->resumes.load(), 1);
  // A resource without a file name fails the same way.
  failMovies = false;
  engine->playVideo(9999);
  // The count stays at the one earlier request: without a file name the factory is not even asked.
  EXPECT_EQ(names.size(), 1u);
  game.frame();
  EXPECT_FALSE(engine->isVideoPlaying());
}

TEST_F(EngineAudio, OtherEventsAndOtherPlayersOnlyPrint) {
  engine->playVideo(539);
  FakeMovie other;
  // The player lives on the stack. This reference keeps its count above zero if the engine takes
  // and releases one of its own, so it is not deleted.
  other._incRef();
  testing::internal::CaptureStdout();
  // Two near misses: a stop from a player that is not the engine's, then an end of media from the
  // one that is. Both print, and the video goes on until its own player stops.
  engine->playerUpdate(&other, midp::PlayerListener::STOPPED, nullptr);
  engine->playerUpdate(lastMovie(), midp::PlayerListener::END_OF_MEDIA, nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("AppEngine::playerUpdate: stopped"), std::string::npos) << out;
  EXPECT_NE(out.find("AppEngine::playerUpdate: endOfMedia"), std::string::npos) << out;
  game.frame();
  EXPECT_TRUE(engine->isVideoPlaying());
  lastMovie()->end();
  game.frame();
  EXPECT_FALSE(engine->isVideoPlaying());
}

// Stop events arrive on another thread while frames run.
TEST_F(EngineAudio, StopEventsFromAnotherThreadDuringFrames) {
  for (int i = 0; i < 30; ++i) {
    jukebox->play();
    engine->playVideo(539);
    // Fetched on the test's thread before the other starts, because the list of movies has no
    // lock.
    FakeMovie* m = lastMovie();
    std::thread main([m] { m->end(); });
    // The stop may land before, between or after these two frames. The join makes sure it has been
    // reported, so the frame that follows must finish it.
    game.frames(2);
    main.join();
    game.frame();
    EXPECT_FALSE(engine->isVideoPlaying()) << i;
  }
  // One resume for each of the 30 rounds: no stop was lost and none was handled twice.
  EXPECT_EQ(jukebox->resumes.load(), 30);
}

}  // namespace
