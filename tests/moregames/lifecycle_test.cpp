// The module's start, ticks, events and close, driven through the game's
// bridge and the module's entry points on a fake main loop, with touches
// sent through the application in portrait points.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "MoreGames/Source/App/MoreGames_Carousel.h"
#include "MoreGames/Source/App/MoreGames_DataWriter.h"
#include "MoreGames/Source/App/MoreGames_Controller.h"
#include "MoreGames/Source/App/MoreGames_AppEvents.h"
#include "MoreGames/Source/App/MoreGames_Main.h"
#include "MoreGames/Source/App/MoreGames_Window.h"
#include "MoreGames/Source/Core/Core_Events.h"
#include "MoreGames/Source/Core/Core_Networking.h"
#include "iphone/zel_sdk/MoreGamesZel.h"
#include "platform/app/Application.h"
#include "platform/media/MoviePlayer.h"
#include "platform/thread/NativeThread.h"
#include "platform/window/HeadlessHost.h"
#include "platform/window/Window.h"
#include "support/FakeMainLoop.h"
#include "support/GLTestContext.h"

namespace {

using namespace moregames;
using Events = std::vector<int>;

// Runs the whole module, from start through fades, touches, links and movies to its close, and
// checks the order of the event numbers it reports. A test opens it with start() or show(), moves
// it on with ticks(), and sends touches in landscape coordinates through touch() and tap().
// Events, fatal messages and the opened links gathered here are global lists, which SetUp empties.
// TearDown closes a run still open and checks that controller and memory pool are gone.
std::vector<std::string> g_opened;

// Sets up a game window beside the module, so that tests can see the key window pass to the module
// and come back.
class MoreGamesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    mgtest::events().clear();
    mgtest::fatals().clear();
    previousFatal = Core_SetFatalHandler(mgtest::recordFatal);
    previousLog = Core_SetLogSink(mgtest::recordLog);
    Core_SetSystemLanguageOverride("en");
    ASSERT_NE(testsupport::glContext(), nullptr);
    platform::gl::Context::clearCurrent();
    // The demo files are written anew for each test, since some tests remove or replace them.
    ASSERT_TRUE(demodata::writeMoreGames(demodata::Bundle(folders.bundle)));
    g_opened.clear();
    // Records the URL and reports success; nothing is really opened.
    Core_SetLinkOpener([](const std::string& url) {
      g_opened.push_back(url);
      return true;
    });
    gameView = new platform::View(platform::mainScreenBounds());
    gameWindow = platform::Window::create(platform::mainScreenBounds());
    gameWindow->addSubview(gameView);
    gameView->setLayerContext(testsupport::glContext());
    gameWindow->makeKeyAndVisible();
    platform::gl::Context::clearCurrent();
    // The carousel's position is global and outlasts a run, so each test is put back on the first
    // card.
    MoreGames_Carousel().curIndex = 0;
    MoreGames_Carousel().destination = 0;
  }
  void TearDown() override {
    // A run left open is closed.
    if (MoreGames_IsActive()) {
      // MoreGames_Terminate is followed by a tick, which carries out the close; the checks below
      // expect it to be complete.
      MoreGames_Terminate();
      MoreGames_Simulate();
    }
    EXPECT_FALSE(MoreGames_IsActive());
    EXPECT_EQ(MoreGames_Window_GetController(), nullptr);
    EXPECT_EQ(gCrs_MemMgr, nullptr);
    Core_SetLinkOpener(nullptr);
    testsupport::glContext()->setPresentHandler(nullptr);
    app.finish();
    Core_SetSystemLanguageOverride(nullptr);
    Core_SetLogSink(previousLog);
    Core_SetFatalHandler(previousFatal);
    EXPECT_TRUE(mgtest::fatals().empty()) << (mgtest::fatals().empty() ? "" : mgtest::fatals().front());
  }
  bool start(platform::Rect frame = {0, 0, 320, 480}, uint16_t options = 6) {
    return MoreGames_Start(mgtest::recordEvent, "moregames", frame, 3, options, nullptr);
  }
  // Stops as soon as the module has closed, so a caller can ask for more ticks than the close
  // needs.
  void ticks(int n) {
    for (int i = 0; i < n && MoreGames_IsActive(); ++i) MoreGames_Simulate();
  }
  // Until shown (event 2).
  void show() {
    // A failed ASSERT leaves only show(), not the test that called it. Ten ticks are one more than
    // the fade-in takes.
    ASSERT_TRUE(start());
    ticks(10);
    ASSERT_EQ(mgtest::events(), (Events{1, 2}));
    // Tests that begin with show() then see only the events of their own actions.
    mgtest::events().clear();
  }
  // A touch at screen point (X, Y), sent as the platform gives it: portrait.
  void touch(platform::TouchPhase phase, float X, float Y, uint64_t id = 1) {
    // The module's view maps its own bounds onto the whole screen space.
    const platform::Rect b = MoreGames_Window_GetView() ? MoreGames_Window_GetView()->bounds() : platform::Rect{0, 0, 320, 480};
    platform::Touch t;
    t.id = id;
    // Landscape (X, Y) becomes portrait (320 - Y, X), scaled to the view's bounds. The exit
    // button's (21, 299) turns into (21, 21) in a full 320 x 480 view. In a 320 x 400 view, X is
    // scaled by 400 / 480.
    t.location = {(320.0 - Y) * b.width / 320.0, X * b.height / 480.0};
    app.sendTouches(phase, {t});
  }
  void tap(float X, float Y) {
    touch(platform::TouchPhase::Began, X, Y);
    // A tick after each phase lets the module handle the press before the release arrives.
    ticks(1);
    touch(platform::TouchPhase::Ended, X, Y);
    ticks(1);
  }

  testsupport::FakeMainLoop main;
  testsupport::AppFolders folders;
  platform::HeadlessHost host;
  platform::ApplicationDelegate delegate;
  // Built from the host and the delegate, so it is declared after both and destroyed before them.
  platform::Application app{host, delegate};
  platform::View* gameView = nullptr;
  platform::Window* gameWindow = nullptr;
  Core_FatalHandler previousFatal = nullptr;
  Core_LogSink previousLog = nullptr;
};

TEST_F(MoreGamesRun, AStartSendsOneThenTwoOnceTheFadeReachesFull) {
  ASSERT_TRUE(start());
  EXPECT_TRUE(MoreGames_IsActive());
  EXPECT_EQ(mgtest::events(), Events{1});
  EXPECT_FLOAT_EQ(MoreGames_GetAlpha(), 0.02f);
  int shownAt = -1;
  // The loop runs on past the expected tick to show that no further event follows the second.
  for (int t = 1; t <= 20; ++t) {
    MoreGames_Simulate();
    if (shownAt < 0 && mgtest::events().size() == 2) shownAt = t;
  }
  // 0.02 + 4/36 a tick reaches 1.0 on the ninth tick.
  EXPECT_EQ(shownAt, 9);
  EXPECT_EQ(mgtest::events(), (Events{1, 2}));
  EXPECT_EQ(app.keyWindow(), MoreGames_Window_GetController()->oWindow);
}

TEST_F(MoreGamesRun, TheTickRunsOnTheMainLoopEvery36thOfASecond) {
  ASSERT_TRUE(start());
  // Nine ticks of 1/36 s are 250 ms; the extra millisecond keeps rounding from leaving out the
  // ninth.
  main.advance(1000 * 9 / 36 + 1);
  EXPECT_EQ(mgtest::events(), (Events{1, 2}));
}

TEST_F(MoreGamesRun, RefusedStartsSendNothing) {
  // Without an event callback the start is refused before anything is sent.
  EXPECT_FALSE(MoreGames_Start(nullptr, "moregames", {0, 0, 320, 480}, 3, 6, nullptr));
  EXPECT_TRUE(mgtest::events().empty());
  ASSERT_TRUE(start());
  mgtest::events().clear();
  // A second start during a run is refused too, and the run goes on undisturbed.
  EXPECT_FALSE(start());
  EXPECT_TRUE(mgtest::events().empty());
}

TEST_F(MoreGamesRun, AFailedLoadSendsElevenFiveSixAndReturnsFalse) {
  struct Case {
    const char* what;
    std::function<void()> damage;
  };
  const std::vector<Case> cases = {
      {"no texture pack", [&] { std::remove((folders.bundle + "/moregames/mgtexture.dat").c_str()); }},
      {"a pack without glow",
       [&] {
         namespace w = moregames::writer;
         // A well-formed pack with the single texture "default", so the load fails for the lack of
         // "glow" and not for a broken file.
         w::PackTexture t{"default", 4, 8, 2, 2, std::vector<uint8_t>(8, 0), false};
         testsupport::writeFile(folders.bundle + "/moregames/mgtexture.dat", w::texturePack({t}));
       }},
      {"a pack larger than the pool",
       [&] {
         testsupport::Bytes big(17u << 20, 0);
         big[0] = 1;            // one texture
         // Bytes 4 to 7 are a little-endian size: 0x01100000 = 17 x 1,048,576.
         big[6] = 0x10, big[7] = 0x01;  // of 17 MiB
         testsupport::writeFile(folders.bundle + "/moregames/mgtexture.dat", big);
       }},
  };
  for (const Case& c : cases) {
    // Each case starts from complete files, so only its own damage counts.
    ASSERT_TRUE(demodata::writeMoreGames(demodata::Bundle(folders.bundle)));
    c.damage();
    mgtest::events().clear();
    EXPECT_FALSE(start()) << c.what;
    // Even a failed start sends the closing pair 5 and 6, after the 11 for the failure.
    EXPECT_EQ(mgtest::events(), (Events{1, 11, 5, 6})) << c.what;
    EXPECT_FALSE(MoreGames_IsActive()) << c.what;
    // The game has its key window back although the module never got as far as being shown.
    EXPECT_EQ(app.keyWindow(), gameWindow) << c.what;
    EXPECT_EQ(MoreGames_BytesInUseAtLastClose(), 0u) << c.what;
  }
}

TEST_F(MoreGamesRun, TheExitButtonFadesOutAndCloses) {
  show();
  tap(21, 299);
  // Both events come with the tap; 6 has to wait until the fade is over and the module has closed.
  EXPECT_EQ(mgtest::events(), (Events{7, 5}));
  int closedAt = 0;
  while (closedAt < 20 && MoreGames_IsActive()) {
    MoreGames_Simulate();
    ++closedAt;
  }
  // 1.0 - 5/36 a tick reaches 0 on the eighth tick; the next one closes.
  EXPECT_EQ(closedAt, 9);
  EXPECT_EQ(mgtest::events(), (Events{7, 5, 6}));
  EXPECT_EQ(MoreGames_BytesInUseAtLastClose(), 0u);
  EXPECT_EQ(app.keyWindow(), gameWindow);
  EXPECT_TRUE(g_opened.empty());
}

TEST_F(MoreGamesRun, ALinkInFullScreenClosesOnTheNextTickAndIsOpened) {
  show();
  tap(459, 299);  // info
  EXPECT_EQ(mgtest::events(), (Events{7, 10, 5}));
  // The link is held back until the module has closed.
  EXPECT_TRUE(g_opened.empty());
  // In full screen a link skips the fade, so one tick is enough where the exit button needs nine.
  ticks(1);
  EXPECT_EQ(mgtest::events(), (Events{7, 10, 5, 6}));
  EXPECT_EQ(g_opened, std::vector<std::string>{"http://example.invalid/neon-drift"});
  EXPECT_EQ(MoreGames_BytesInUseAtLastClose(), 0u);
}

TEST_F(MoreGamesRun, ALinkInASmallerFrameFadesOutFirst) {
  // A frame 400 points high does not fill the 480-point screen, and that alone makes the link fade
  // first.
  ASSERT_TRUE(start({0, 0, 320, 400}));
  ticks(12);
  mgtest::events().clear();
  MoreGames_Carousel().destination = 1;  // Harbour Run: a web play link
  // Gives the carousel time to slide to the card chosen above, whose link the tap is to use.
  ticks(30);
  tap(389, 299);  // play (the info button is large with option bit 4)
  EXPECT_EQ(mgtest::events(), (Events{7, 10, 5}));
  ticks(1);
  EXPECT_TRUE(MoreGames_IsActive()) << "fading out";
  ticks(20);
  EXPECT_EQ(mgtest::events(), (Events{7, 10, 5, 6}));
  EXPECT_EQ(g_opened, std::vector<std::string>{"http://example.invalid/harbour-run/play"});
}

TEST_F(MoreGamesRun, MoviesSendThreeAndFour) {
  // The clock stands still, so the movie cannot play to its end; it is the touch that ends it.
  platform::ManualClock clock{1000000000};
  platform::media::MoviePlayer::setClock(&clock);
  show();
  tap(389, 299);  // play "trailer.mov"
  EXPECT_EQ(mgtest::events(), (Events{7, 3}));
  // The player may not be ready for a touch yet, so it is tried once a millisecond, up to 5000
  // times.
  for (int i = 0; i < 5000 && !platform::media::MoviePlayer::takeTouch(true); ++i) platform::sleepMillis(1);
  for (int i = 0; i < 5000 && mgtest::events().size() < 3; ++i) {
    // The main loop is pumped while waiting, so that the end of the movie can reach the module.
    main.pump();
    platform::sleepMillis(1);
  }
  EXPECT_EQ(mgtest::events(), (Events{7, 3, 4}));
  // The clock is a local variable, so the player must drop it before the test returns.
  platform::media::MoviePlayer::setClock(nullptr);
  // A missing movie, and one named with a path.
  std::filesystem::remove(folders.bundle + "/moregames/Movies/trailer.mov");
  mgtest::events().clear();
  tap(389, 299);
  // A movie that cannot be opened still gets its 3 and 4, with the 11 between them.
  EXPECT_EQ(mgtest::events(), (Events{7, 3, 11, 4}));
}

TEST_F(MoreGamesRun, AMovieNamedWithAPathIsRefused) {
  namespace w = moregames::writer;
  std::vector<w::CatalogueEntry> list(1);
  list[0].title.assign(1, u'x');
  // The file name alone would be a valid link in the demo; the folders in front of it are what
  // gets it refused.
  list[0].playLink = "../../Movies/trailer.mov";
  testsupport::writeFile(folders.bundle + "/moregames/mgtoc.dat", w::catalogue(list, 0));
  show();
  tap(389, 299);
  EXPECT_EQ(mgtest::events(), (Events{7, 3, 11, 4}));
  EXPECT_FALSE(platform::media::MoviePlayer::isShowing());
}

TEST_F(MoreGamesRun, ADragSendsNineAndAFlipEight) {
  show();
  touch(platform::TouchPhase::Began, 300, 160);
  ticks(1);
  // A move of 70 points to the left is enough to go on to the next card.
  touch(platform::TouchPhase::Moved, 230, 160);
  ticks(1);
  touch(platform::TouchPhase::Ended, 230, 160);
  ticks(1);
  // The whole drag gives a single 9, and no 7 or 8 for its press and release.
  EXPECT_EQ(mgtest::events(), Events{9});
  EXPECT_EQ(MoreGames_Carousel().destination, 1u);
  // The card has to come to rest before the tap that turns it.
  ticks(40);
  mgtest::events().clear();
  tap(240, 160);  // Harbour Run has a back side
  EXPECT_EQ(mgtest::events(), Events{8});
  ticks(30);
  EXPECT_EQ(MoreGames_Carousel().rotation, 1.0f);
  // Turned over, the card does not slide; a tap turns it back.
  touch(platform::TouchPhase::Began, 300, 160);
  ticks(1);
  touch(platform::TouchPhase::Moved, 230, 160);
  ticks(1);
  touch(platform::TouchPhase::Ended, 230, 160);
  ticks(1);
  // The list was not cleared after the first flip, so the second 8 is the turn back. There is no
  // 9, and the card stays the same.
  EXPECT_EQ(mgtest::events(), (Events{8, 8}));
  EXPECT_EQ(MoreGames_Carousel().destination, 1u);
}

TEST_F(MoreGamesRun, TheBridgeStartsTheModuleAndReportsItActive) {
  EXPECT_FALSE(MoreGamesZel_isActive());
  ASSERT_TRUE(MoreGamesZel_start());
  EXPECT_TRUE(MoreGamesZel_isActive());
  EXPECT_TRUE(MoreGames_Window_IsFullScreen());
  // The bridge takes no arguments; it starts the module in full screen with options 6.
  EXPECT_EQ(MoreGames_GetOptionFlags(), 6);
  EXPECT_FALSE(MoreGamesZel_start());
  ticks(10);
  tap(21, 299);
  ticks(20);
  EXPECT_FALSE(MoreGamesZel_isActive());
  EXPECT_EQ(app.keyWindow(), gameWindow);
}

TEST_F(MoreGamesRun, RepeatedRunsAreClean) {
  // Three runs in one process: state or memory left behind by one would show in the next.
  for (int run = 0; run < 3; ++run) {
    mgtest::events().clear();
    show();
    tap(21, 299);
    ticks(20);
    EXPECT_EQ(mgtest::events(), (Events{7, 5, 6})) << run;
    EXPECT_EQ(MoreGames_BytesInUseAtLastClose(), 0u) << run;
  }
}

}  // namespace
