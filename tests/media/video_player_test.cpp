#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "FakeAudioFile.h"
#include "SoundFiles.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/Thread.h"
#include "iphone/microedition/media/Manager.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneCoreAudio.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneVideo.h"
#include "platform/audio/AudioQueue.h"
#include "platform/media/MoviePlayer.h"
#include "support/AppFolders.h"
#include "support/FakeMainLoop.h"
#include "support/GLTestContext.h"
#include "support/MovieFile.h"

namespace {

using mediatest::EventLog;
using midp::Manager;
using midp::Player;
using midp::PlayerIPhoneOpenAL;
using midp::PlayerIPhoneVideo;
using platform::media::MoviePlayer;

const std::vector<std::string> kFinished = {"started", "endOfMedia", "stopped"};

class VideoPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    MoviePlayer::setClock(&pace);
    platform::audio::setQueueOutput(platform::audio::QueueOutput::Stepped);
    PlayerIPhoneOpenAL::destroyShared();
    testsupport::MovieContent movie;
    movie.frames = 6;
    movie.sound = true;
    ASSERT_TRUE(testsupport::writeMovie(folders.bundle + "/intro.m4v", movie));
    std::ofstream(folders.bundle + "/damaged.m4v") << "not really a movie";
  }
  void TearDown() override {
    if (movie) {
      movie->close();
      midp::DECREF(movie);
    }
    main.pump();
    midp::DECREF(log);
    mediatest::resetAudio();
    MoviePlayer::setClock(nullptr);
    platform::audio::setQueueOutput(platform::audio::QueueOutput::Device);
  }
  void make(const char* name) {
    movie = dynamic_cast<PlayerIPhoneVideo*>(Manager::createPlayer(new midp::String(name)));
    ASSERT_NE(movie, nullptr);
    movie->addPlayerListener(log);
  }
  // Runs the main loop, with time passing for movies and timers, until the
  // movie has told "stopped"; false after about 10 s.
  bool runUntilStopped() {
    for (int i = 0; i < 10000 && !log->has("stopped"); ++i) {
      pace.advanceMillis(100);
      main.advance(10);
      if (!log->has("stopped")) midp::Thread::yield();
    }
    return log->has("stopped");
  }

  testsupport::AppFolders folders;
  testsupport::FakeMainLoop main;
  platform::ManualClock pace{1000000000};
  EventLog* log = [] {
    auto* l = new EventLog();
    l->_incRef();
    return l;
  }();
  PlayerIPhoneVideo* movie = nullptr;
};

TEST_F(VideoPlayer, PlaysHeadlessFullScreenToTheEnd) {
  REQUIRE_GL();
  make("intro.m4v");
  EXPECT_TRUE(movie->isExclusive());
  EXPECT_EQ(movie->getControl(new midp::String("VolumeControl")), nullptr);
  movie->start();  // no OpenAL context: at once
  EXPECT_EQ(movie->state.load(), Player::STARTED);
  EXPECT_FALSE(movie->waiting.load());
  EXPECT_TRUE(MoviePlayer::isShowing());
  EXPECT_EQ(log->events(), std::vector<std::string>{"started"});
  movie->start();  // a second start does nothing
  EXPECT_EQ(log->events(), std::vector<std::string>{"started"});

  // The game's frame, presented while the first picture (red) is up, shows
  // the movie over all of it.
  for (int i = 0; i < 10000; ++i) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    platform::gl::Frame f = testsupport::presentFrame();
    if (testsupport::sameColour(f.pixel(240, 160), 0xFF0000, 40)) {
      EXPECT_TRUE(testsupport::sameColour(f.pixel(0, 0), 0xFF0000, 40));
      EXPECT_TRUE(testsupport::sameColour(f.pixel(479, 319), 0xFF0000, 40));
      break;
    }
    ASSERT_LT(i, 9999) << "no movie picture over the game";
    midp::Thread::yield();
  }

  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(log->events(), kFinished);
  EXPECT_EQ(movie->state.load(), Player::STARTED);  // until somebody stops it
  EXPECT_FALSE(MoviePlayer::isShowing());
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_TRUE(testsupport::sameColour(testsupport::presentFrame().pixel(240, 160), 0x0000FF));

  // Once the owner lets go, the registry drops it.
  EXPECT_EQ(movie->getRefCount(), 2);
  midp::DECREF(movie);
  movie = nullptr;
  int before = Manager::registeredCount();
  Manager::update();
  EXPECT_EQ(Manager::registeredCount(), before - 1);
}

TEST_F(VideoPlayer, DamagedMovieEndsWithTheSameEvents) {
  make("damaged.m4v");
  movie->start();
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(log->events(), kFinished);
  EXPECT_FALSE(MoviePlayer::isShowing());
}

TEST_F(VideoPlayer, BeginsOnceTheRegistryHasDestroyedTheOpenALContext) {
  make("intro.m4v");
  PlayerIPhoneOpenAL::createShared();
  ASSERT_TRUE(PlayerIPhoneOpenAL::doesSharedContextExist());
  std::thread frameThread([this] { movie->start(); });  // returns at once
  frameThread.join();
  EXPECT_TRUE(movie->waiting.load());
  main.advance(50);
  EXPECT_TRUE(movie->waiting.load());
  EXPECT_FALSE(MoviePlayer::isShowing());

  Manager::update();  // a started exclusive player: the context goes
  EXPECT_FALSE(PlayerIPhoneOpenAL::doesSharedContextExist());
  main.advance(10);
  EXPECT_FALSE(movie->waiting.load());
  EXPECT_TRUE(MoviePlayer::isShowing());
  EXPECT_EQ(log->events(), std::vector<std::string>{"started"});

  movie->stop();  // on the main thread: the movie ends at once
  EXPECT_EQ(movie->state.load(), Player::REALIZED);
  EXPECT_FALSE(MoviePlayer::isShowing());
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(log->events(), kFinished);
}

TEST_F(VideoPlayer, StoppedWhileWaitingClosesInsteadOfPlaying) {
  make("intro.m4v");
  PlayerIPhoneOpenAL::createShared();
  std::thread frameThread([this] { movie->start(); });
  frameThread.join();
  movie->stop();
  EXPECT_EQ(movie->state.load(), Player::REALIZED);
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(log->events(), kFinished);
  EXPECT_FALSE(movie->waiting.load());
  EXPECT_FALSE(MoviePlayer::isShowing());
  EXPECT_TRUE(PlayerIPhoneOpenAL::doesSharedContextExist());  // never taken away
}

// The engine's hand-over around a movie start: the frame thread starts the
// movie inside its update while the OpenAL context still exists; the main
// thread pauses (or ends) the game and waits for the frame thread to leave
// update and paint before it does anything else, the registry's update
// included. Both must get through.
enum class MainDoes { Pause, End };

class MovieStartHandOver : public VideoPlayer, public ::testing::WithParamInterface<MainDoes> {};

TEST_P(MovieStartHandOver, PauseOrEndOfTheGameDuringAMovieStartFinishes) {
  make("intro.m4v");
  PlayerIPhoneOpenAL::createShared();
  std::atomic<bool> running{true}, paused{false}, updating{false}, painting{false}, quit{false};
  std::atomic<bool> startCalled{false};
  std::thread frameThread([&] {
    bool movieStarted = false;
    while (!quit.load()) {
      if (running.load() && !paused.load()) {
        updating.store(true);
        if (!movieStarted) {
          movieStarted = true;
          startCalled.store(true);
          movie->start();
        }
        updating.store(false);
        painting.store(true);
        painting.store(false);
      }
      midp::Thread::yield();
    }
  });
  while (!startCalled.load()) midp::Thread::yield();

  // Main thread, without a turn of its loop in between.
  auto waitForFrameThread = [&] {
    for (int i = 0; i < 10000; ++i) {
      if (!updating.load() && !painting.load()) return true;
      midp::Thread::yield();
    }
    return false;
  };
  if (GetParam() == MainDoes::Pause)
    paused.store(true);
  else
    running.store(false);
  EXPECT_TRUE(waitForFrameThread()) << "the frame thread is stuck in the movie start";
  // A movie that has not begun is stopped (to start again on resume, or for good).
  EXPECT_TRUE(PlayerIPhoneOpenAL::doesSharedContextExist());
  movie->stop();
  quit.store(true);
  frameThread.join();
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(log->events(), kFinished);
  EXPECT_FALSE(MoviePlayer::isShowing());
}

INSTANTIATE_TEST_SUITE_P(Media, MovieStartHandOver, ::testing::Values(MainDoes::Pause, MainDoes::End));

TEST_F(VideoPlayer, MusicIsPausedForTheMovieAndGoesOnAfterIt) {
  ASSERT_TRUE(mediatest::writeSine(folders.bundle + "/music.caf", 44100, 1, 8000,
                                   platform::audio::SampleEncoding::Alac16, platform::audio::FileKind::Caf));
  auto* music = dynamic_cast<midp::PlayerIPhoneCoreAudio*>(Manager::createPlayer(new midp::String("music.caf")));
  ASSERT_NE(music, nullptr);
  music->start();
  platform::audio::OutputQueue* q = music->queue;
  ASSERT_NE(q, nullptr);
  const int pauses = q->pauseCount(), starts = q->startCount();
  PlayerIPhoneOpenAL::createShared();

  make("intro.m4v");
  std::thread frameThread([this] { movie->start(); });
  frameThread.join();
  Manager::update();
  Manager::update();
  EXPECT_FALSE(PlayerIPhoneOpenAL::doesSharedContextExist());
  EXPECT_TRUE(music->paused.load());
  EXPECT_EQ(q->pauseCount(), pauses + 1);
  EXPECT_EQ(music->state.load(), Player::STARTED);
  main.advance(10);
  EXPECT_TRUE(MoviePlayer::isShowing());

  ASSERT_TRUE(runUntilStopped());
  movie->stop();  // what the engine's "stopped" handling leads to
  Manager::update();
  EXPECT_FALSE(music->paused.load());
  EXPECT_EQ(q->startCount(), starts + 1);
  std::vector<uint8_t> heard;
  q->step(100, &heard);
  EXPECT_NE(heard, std::vector<uint8_t>(200, 0));  // still playing where it was
  music->close();
  midp::DECREF(music);
}

}  // namespace
