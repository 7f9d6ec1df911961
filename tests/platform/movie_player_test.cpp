#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/audio/AudioQueue.h"
#include "platform/gl/GLContext.h"
#include "platform/media/MoviePlayer.h"
#include "platform/thread/NativeThread.h"
#include "platform/window/HeadlessHost.h"
#include "platform/window/View.h"
#include "platform/window/Window.h"
#include "support/FakeMainLoop.h"
#include "support/MovieFile.h"
#include "support/TempFolder.h"

namespace {

using platform::media::MovieFinish;
using platform::media::MoviePlayer;
using testsupport::MovieContent;

// What the screen shows now: a 480x320 frame of grey with the overlay on it.
platform::gl::Frame screen() {
  platform::gl::Frame f;
  f.width = 480;
  f.height = 320;
  f.rgba.assign(static_cast<size_t>(480) * 320 * 4, 128);
  if (auto overlay = platform::gl::frameOverlay()) overlay->drawOver(f);
  return f;
}

bool near(unsigned int argb, uint32_t rgb, int tolerance = 24) {
  for (int shift : {0, 8, 16}) {
    int a = static_cast<int>((argb >> shift) & 255), b = static_cast<int>((rgb >> shift) & 255);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

class Movie : public ::testing::Test {
 protected:
  void SetUp() override {
    MoviePlayer::setClock(&clock);
    platform::audio::setQueueOutput(platform::audio::QueueOutput::Null);
  }
  void TearDown() override {
    player.reset();
    main.pump();
    MoviePlayer::setClock(nullptr);
    platform::audio::setQueueOutput(platform::audio::QueueOutput::Device);
    EXPECT_EQ(platform::gl::frameOverlay(), nullptr);
  }
  void open(const std::string& file) {
    player = std::make_unique<MoviePlayer>(file);
    player->setDidFinishHandler([this](MovieFinish why) { finished.push_back(why); });
  }
  // Waits (yielding) until `n` pictures have been shown; false after ~10 s.
  bool waitShown(int n) {
    for (int i = 0; i < 10000 && player->framesShown() < n; ++i) platform::sleepMillis(1);
    return player->framesShown() == n;
  }
  // Pumps the main loop until the finish was told; false after ~10 s.
  bool waitFinished() {
    for (int i = 0; i < 10000 && finished.empty(); ++i) {
      main.pump();
      if (finished.empty()) platform::sleepMillis(1);
    }
    return !finished.empty();
  }

  testsupport::TempFolder tmp;
  testsupport::FakeMainLoop main;
  platform::ManualClock clock{5000000000};
  std::unique_ptr<MoviePlayer> player;
  std::vector<MovieFinish> finished;
};

TEST_F(Movie, PicturesFollowTheirTimesFullScreenUntilTheEnd) {
  MovieContent movie;
  movie.frames = 6;
  movie.sound = true;
  ASSERT_TRUE(testsupport::writeMovie(tmp / "m.m4v", movie));
  open(tmp / "m.m4v");
  EXPECT_FALSE(MoviePlayer::isShowing());
  player->play();
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(MoviePlayer::isShowing());
  for (int i = 0; i < 6; ++i) {
    // Picture i is due 100 ms after picture i - 1, and not before.
    if (i > 0) {
      clock.advanceMillis(99);
      EXPECT_EQ(player->framesShown(), i);
      clock.advanceMillis(1);
    }
    ASSERT_TRUE(waitShown(i + 1)) << "picture " << i;
    platform::gl::Frame f = screen();
    uint32_t want = movie.colours[static_cast<size_t>(i) % movie.colours.size()];
    for (auto [x, y] : {std::pair{0, 0}, {479, 0}, {240, 160}, {0, 319}, {479, 319}})
      EXPECT_TRUE(near(f.pixel(x, y), want))
          << "picture " << i << " at " << x << "," << y << ": " << std::hex << f.pixel(x, y);
  }
  EXPECT_TRUE(finished.empty());
  clock.advanceMillis(100);  // the last picture's time is over
  ASSERT_TRUE(waitFinished());
  EXPECT_EQ(finished, std::vector<MovieFinish>{MovieFinish::Ended});
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(MoviePlayer::isShowing());
  EXPECT_EQ(platform::gl::frameOverlay(), nullptr);
}

TEST_F(Movie, SmallerPictureInTheMiddleOnBlack) {
  MovieContent movie;
  movie.width = 240;
  movie.height = 160;
  movie.frames = 2;
  movie.colours = {0xFFFFFF};
  ASSERT_TRUE(testsupport::writeMovie(tmp / "small.m4v", movie));
  open(tmp / "small.m4v");
  player->play();
  ASSERT_TRUE(waitShown(1));
  platform::gl::Frame f = screen();
  EXPECT_TRUE(near(f.pixel(240, 160), 0xFFFFFF));
  EXPECT_TRUE(near(f.pixel(121, 81), 0xFFFFFF));
  EXPECT_EQ(f.pixel(119, 160), 0xFF000000u);
  EXPECT_EQ(f.pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(f.pixel(360, 240), 0xFF000000u);
}

enum class Ending { Stop, Tap, Destroy };

struct EndingCase {
  Ending how;
  std::optional<MovieFinish> told;
};

class MovieEnding : public Movie, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(MovieEnding, EndsOnceAndGivesTheScreenBack) {
  MovieContent movie;
  movie.frames = 30;
  ASSERT_TRUE(testsupport::writeMovie(tmp / "m.m4v", movie));
  open(tmp / "m.m4v");
  EXPECT_FALSE(MoviePlayer::takeTouch(true));  // nothing on the screen: the game's touch
  player->play();
  ASSERT_TRUE(waitShown(1));
  switch (GetParam().how) {
    case Ending::Stop:
      player->stop();
      player->stop();
      break;
    case Ending::Tap:
      EXPECT_TRUE(MoviePlayer::takeTouch(false));  // touching down only: taken, still playing
      EXPECT_TRUE(player->isPlaying());
      EXPECT_TRUE(MoviePlayer::takeTouch(true));
      EXPECT_FALSE(MoviePlayer::takeTouch(true));
      break;
    case Ending::Destroy:
      player.reset();
      break;
  }
  EXPECT_FALSE(MoviePlayer::isShowing());
  EXPECT_EQ(platform::gl::frameOverlay(), nullptr);
  clock.advanceMillis(10000);
  main.pump();
  if (!GetParam().told) {
    for (int i = 0; i < 100; ++i) main.pump();
    EXPECT_TRUE(finished.empty());
    return;
  }
  ASSERT_TRUE(waitFinished());
  player.reset();  // joins the decoding thread
  main.pump();
  EXPECT_EQ(finished, std::vector<MovieFinish>{*GetParam().told});
}

INSTANTIATE_TEST_SUITE_P(Platform, MovieEnding,
                         ::testing::Values(EndingCase{Ending::Stop, MovieFinish::Stopped},
                                           EndingCase{Ending::Tap, MovieFinish::Tapped},
                                           EndingCase{Ending::Destroy, std::nullopt}));

TEST_F(Movie, DamagedMoviesFailCleanly) {
  MovieContent movie;
  ASSERT_TRUE(testsupport::writeMovie(tmp / "whole.m4v", movie));
  std::ifstream in(tmp / "whole.m4v", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(tmp / "cut.m4v", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::ofstream(tmp / "noise.m4v", std::ios::binary) << "not really a movie at all";
  std::ofstream(tmp / "empty.m4v", std::ios::binary) << "";
  // The index survives, the pictures do not.
  std::string scrambled = bytes;
  size_t mdat = scrambled.find("mdat");
  ASSERT_NE(mdat, std::string::npos);
  for (size_t i = mdat + 8; i < scrambled.size() && i < mdat + 8 + 40000; ++i) scrambled[i] = static_cast<char>(i * 7);
  std::ofstream(tmp / "scrambled.m4v", std::ios::binary) << scrambled;

  for (const char* name : {"cut.m4v", "noise.m4v", "empty.m4v", "missing.m4v", "scrambled.m4v"}) {
    finished.clear();
    open(tmp / name);
    player->play();
    clock.advanceMillis(100000);
    ASSERT_TRUE(waitFinished()) << name;
    EXPECT_EQ(finished.size(), 1u) << name;
    // Pictures that decoded count as a (short) movie; none is a failure.
    EXPECT_EQ(finished[0], player->framesShown() > 0 ? MovieFinish::Ended : MovieFinish::Failed) << name;
    EXPECT_FALSE(MoviePlayer::isShowing()) << name;
    player.reset();
  }
}

TEST_F(Movie, PicturesTooFarApartEndTheMovieAsFailed) {
  MovieContent movie;
  movie.frames = 4;
  ASSERT_TRUE(testsupport::writeMovie(tmp / "whole.m4v", movie));
  std::ifstream in(tmp / "whole.m4v", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The video track's time scale (ticks a second, 10240 as written) turned
  // to 100: every picture comes ten seconds after the one before it, and far
  // past the movie's length as the container gives it.
  size_t mdhd = bytes.find("mdhd");
  ASSERT_NE(mdhd, std::string::npos);
  size_t scale = mdhd + 4 + 4 + 4 + 4;  // type, version and flags, creation, modification
  ASSERT_LT(scale + 4, bytes.size());
  ASSERT_EQ(bytes.substr(scale, 4), std::string("\0\0\x28\0", 4));
  bytes[scale + 2] = 0;
  bytes[scale + 3] = 100;
  // The edit list's first segment made to last for years, so that the
  // pictures are not simply cut off at its end.
  size_t elst = bytes.find("elst");
  ASSERT_NE(elst, std::string::npos);
  bytes[elst + 4 + 4 + 4] = 0x7F;  // type, version and flags, entry count: the segment's length
  std::ofstream(tmp / "late.m4v", std::ios::binary) << bytes;

  open(tmp / "late.m4v");
  player->play();
  // Nobody taps and no time passes: the damage alone ends it.
  ASSERT_TRUE(waitFinished());
  EXPECT_EQ(finished, std::vector<MovieFinish>{MovieFinish::Failed});
  EXPECT_EQ(player->framesShown(), 1);
  EXPECT_FALSE(MoviePlayer::isShowing());
}

TEST_F(Movie, SoundReachesTheSoundDevice) {
  // SDL's file-writing audio driver stands for the sound card.
  std::string file = tmp / "device.raw";
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
  ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", file.c_str(), 1), 0);
  ASSERT_EQ(setenv("SDL_DISKAUDIODELAY", "1", 1), 0);
  platform::audio::setQueueOutput(platform::audio::QueueOutput::Device);
  MoviePlayer::setClock(nullptr);  // in real time, as the sound
  MovieContent movie;
  movie.frames = 5;
  movie.sound = true;
  ASSERT_TRUE(testsupport::writeMovie(tmp / "m.m4v", movie));
  open(tmp / "m.m4v");
  player->play();
  ASSERT_TRUE(waitFinished());
  EXPECT_EQ(finished, std::vector<MovieFinish>{MovieFinish::Ended});
  player.reset();
  unsetenv("SDL_DISKAUDIOFILE");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> s(bytes.size() / 2);
  if (!s.empty()) std::memcpy(s.data(), bytes.data(), s.size() * 2);
  int loud = 0;
  for (int16_t v : s) loud += std::abs(v) > 8000;
  EXPECT_GT(loud, 2000);  // a good part of half a second of the tone
}

// A view that counts the touches it gets.
class CountingView : public platform::View {
 public:
  CountingView() : View({0, 0, 320, 480}) {}
  void touchesBegan(const platform::TouchSet&) override { ++touches; }
  void touchesEnded(const platform::TouchSet&) override { ++touches; }
  int touches = 0;
};

TEST_F(Movie, TapOnTheScreenEndsTheMovieInsteadOfReachingTheGame) {
  platform::HeadlessHost host;
  platform::ApplicationDelegate delegate;
  platform::Application app(host, delegate);
  platform::Window* window = platform::Window::create({0, 0, 320, 480});
  auto* view = new CountingView();
  window->addSubview(view);
  window->makeKeyAndVisible();
  platform::TouchSet tap(1);
  app.sendTouches(platform::TouchPhase::Began, tap);
  app.sendTouches(platform::TouchPhase::Ended, tap);
  EXPECT_EQ(view->touches, 2);  // no movie: the game's

  MovieContent movie;
  movie.frames = 30;
  ASSERT_TRUE(testsupport::writeMovie(tmp / "m.m4v", movie));
  open(tmp / "m.m4v");
  player->play();
  app.sendTouches(platform::TouchPhase::Began, tap);
  EXPECT_TRUE(player->isPlaying());
  app.sendTouches(platform::TouchPhase::Ended, tap);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(view->touches, 2);
  ASSERT_TRUE(waitFinished());
  EXPECT_EQ(finished, std::vector<MovieFinish>{MovieFinish::Tapped});
}

}  // namespace
