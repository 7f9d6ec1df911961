// The module's event queue, its touch view and the conversions into its
// screen space, its window functions and its GL view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "MoreGames/Source/App/MoreGames_AppEvents.h"
#include "MoreGames/Source/App/MoreGames_Controller.h"
#include "MoreGames/Source/App/MoreGames_Window.h"
#include "MoreGames/Source/Core/Core_Events.h"
#include "platform/app/Application.h"
#include "platform/window/HeadlessHost.h"
#include "platform/window/Window.h"
#include "support/GLTestContext.h"

namespace {

using namespace moregames;
using platform::Touch;
using platform::TouchSet;

// The struct is zeroed first, so the fields not given here are 0 in the queued event.
Core_EventInfo ofKind(uint32_t kind, float x = 0, float y = 0) {
  Core_EventInfo e = {};
  e.uiKind = kind;
  e.fX = x;
  e.fY = y;
  return e;
}

// Takes events until the queue answers 0, which is why 0 cannot be a valid kind. Just the kinds
// are kept; the details of each event are lost with the next take.
std::vector<uint32_t> drain() {
  std::vector<uint32_t> kinds;
  for (uint32_t k; (k = Core_GetNextEvent()) != 0;) kinds.push_back(k);
  return kinds;
}

// The queue belongs to the module and not to the fixture, so it is emptied before each test; a
// leftover event would make the first add of its kind a duplicate.
class MoreGamesQueue : public mgtest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    Core_ClearEvents();
  }
};

// The kinds go in as the exact reverse of the order they come out, so arrival order does not
// explain the result. The touch tests below, where a press queued first also comes out first, rule
// out last in, first out. Each event carries its kind as fX to show that the details travel with
// it.
TEST_F(MoreGamesQueue, OnePerKindTakenInItsOrder) {
  for (uint32_t k : {2u, 3u, 5u, 4u, 1u, 7u, 6u, 8u}) EXPECT_TRUE(Core_AddEvent(ofKind(k, static_cast<float>(k))));
  EXPECT_FALSE(Core_AddEvent(ofKind(3, 99)));
  EXPECT_FALSE(Core_AddEvent(ofKind(0)));
  EXPECT_FALSE(Core_AddEvent(ofKind(9)));
  EXPECT_EQ(Core_GetNextEvent(), 8u);
  EXPECT_EQ(Core_GetCurrentEventInfo().fX, 8.0f);
  EXPECT_EQ(drain(), (std::vector<uint32_t>{6, 7, 1, 4, 5, 3, 2}));
  EXPECT_EQ(Core_GetCurrentEventInfo().uiKind, 0u) << "the current event is cleared by each take";
  const std::vector<std::string>& log = mgtest::logLines();
  // Eight lines come before the refusals, as many as there were accepted events, so the three
  // refusals are at indexes 8 to 10. Fatal on mismatch because those indexes are read next.
  ASSERT_GE(log.size(), 11u);
  EXPECT_EQ(log[8], "Core_AddEvent: ** duplicate event 3\n");
  EXPECT_EQ(log[9], "Core_AddEvent: ** did not add 0\n");
  EXPECT_EQ(log[10], "Core_AddEvent: ** did not add 9\n");
  // The first of a duplicated kind stays.
  Core_AddEvent(ofKind(3, 1));
  Core_AddEvent(ofKind(3, 2));
  EXPECT_EQ(Core_GetNextEvent(), 3u);
  EXPECT_EQ(Core_GetCurrentEventInfo().fX, 1.0f);
}

// The touch view on the host's 320 x 480 portrait frame.
class MoreGamesTouches : public MoreGamesQueue {
 protected:
  void SetUp() override {
    MoreGamesQueue::SetUp();
    REQUIRE_GL();
    // The view is built with a portrait frame, while the events it queues are in landscape: a
    // touch at (x, y) is reported at (y, 320 - x).
    view = std::make_unique<MoreGames_AppEvents>(platform::Rect{0, 0, 320, 480});
    ASSERT_TRUE(view->ok());
    // Lines logged while the view was built are dropped, so the tests search only what their
    // touches caused.
    mgtest::logLines().clear();
  }
  void TearDown() override {
    view.reset();
    testsupport::glContext();
    MoreGamesQueue::TearDown();
  }
  // A set with one finger. The id is what ties a later move or lift to the touch that began it, so
  // tests reuse it for the same finger.
  static TouchSet touch(uint64_t id, double x, double y) {
    Touch t;
    t.id = id;
    t.location = {x, y};
    return {t};
  }
  // Each take replaces the current event, so its details are copied out before the next one.
  std::vector<Core_EventInfo> events() {
    std::vector<Core_EventInfo> list;
    while (Core_GetNextEvent()) list.push_back(Core_GetCurrentEventInfo());
    return list;
  }
  std::unique_ptr<MoreGames_AppEvents> view;
};

// X is the portrait y and Y is 320 minus the portrait x: (10, 470) gives (470, 310). A negative
// coordinate first has the view's size added, so x = -10 becomes 310 and gives Y = 10, and y =
// -100 gives X = 380. Points exactly on an edge are not wrapped: (0, 0) keeps Y = 320.
TEST_F(MoreGamesTouches, PortraitPointsBecomeLandscapeScreenPoints) {
  struct Case {
    double x, y, X, Y;
  };
  for (const Case& c : {Case{10, 470, 470, 310}, Case{0, 0, 0, 320}, Case{320, 480, 480, 0}, Case{160, 240, 240, 160},
                        Case{-10, 100, 100, 10}, Case{10, -100, 380, 310}, Case{-10, -100, 380, 10}}) {
    const platform::Point p = view->pointToView({c.x, c.y});
    EXPECT_DOUBLE_EQ(p.x, c.X) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(p.y, c.Y) << c.x << "," << c.y;
  }
}

// The three touch phases are different kinds, so they can wait in the queue together, and each
// take stands for one tick. The press at (100, 200) is reported at (200, 220) and the move to
// (110, 230) at (230, 210), which gives the deltas 30 and -10. The release has its own point,
// (290, 190), even though the move before it was dropped.
TEST_F(MoreGamesTouches, APressAMoveAndAReleaseInOneTickTakeThreeTicks) {
  view->touchesBegan(touch(1, 100, 200));
  view->touchesMoved(touch(1, 110, 230));
  view->touchesMoved(touch(1, 120, 260));  // a second move in the tick is dropped
  view->touchesBegan(touch(2, 50, 50));     // a second finger never presses
  view->touchesEnded(touch(1, 130, 290));
  ASSERT_EQ(Core_GetNextEvent(), kCore_EventPress);
  EXPECT_EQ(Core_GetCurrentEventInfo().fX, 200.0f);
  EXPECT_EQ(Core_GetCurrentEventInfo().fY, 220.0f);
  ASSERT_EQ(Core_GetNextEvent(), kCore_EventMove);
  EXPECT_EQ(Core_GetCurrentEventInfo().fX, 230.0f);
  EXPECT_EQ(Core_GetCurrentEventInfo().fDX, 30.0f);
  EXPECT_EQ(Core_GetCurrentEventInfo().fDY, -10.0f);
  ASSERT_EQ(Core_GetNextEvent(), kCore_EventRelease);
  EXPECT_EQ(Core_GetCurrentEventInfo().fX, 290.0f);
  EXPECT_EQ(Core_GetCurrentEventInfo().fY, 190.0f);
  EXPECT_EQ(Core_GetNextEvent(), 0u);
  // The touch state follows the calls on the view.
  EXPECT_FALSE(view->isTouchDown());
  const std::vector<std::string>& log = mgtest::logLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "Core_Events: touches (1) #1 \n"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Core_Events: touchesMoved #1 \n"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Core_AddEvent: ** duplicate event 3\n"), log.end());
}

// A touch lifted and put down again within one tick: the second press is a
// second event of its kind in the queue and is refused.
TEST_F(MoreGamesTouches, ASecondPressInOneTickIsRefused) {
  // The new touch would have been reported at (20, 310). The list holds just the first press, at
  // (200, 220), and its release, so the refused press neither replaces the waiting one nor is kept
  // for later.
  view->touchesBegan(touch(1, 100, 200));
  view->touchesEnded(touch(1, 100, 200));
  view->touchesBegan(touch(3, 10, 20));
  const std::vector<Core_EventInfo> list = events();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].fX, 200.0f);
  EXPECT_EQ(list[0].fY, 220.0f);
  const std::vector<std::string>& log = mgtest::logLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "Core_AddEvent: ** duplicate event 1\n"), log.end());
}

// Touch 1 is tracked at (200, 220). Touch 2 goes to (120, 100), so the move event repeats the
// first point with no delta, puts the second in fX2 and fY2, and has the distance hypot(200 - 120,
// 220 - 100), about 144.2.
TEST_F(MoreGamesTouches, ASecondFingerOnlyMovesTheSecondPoint) {
  view->touchesBegan(touch(1, 100, 200));
  view->touchesBegan(touch(2, 200, 100));
  // Besides checking that the second finger made no press, this empties the queue, so the next
  // list holds the move alone.
  EXPECT_EQ(events().size(), 1u);
  view->touchesMoved(touch(2, 220, 120));
  std::vector<Core_EventInfo> list = events();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].uiKind, kCore_EventMove);
  EXPECT_EQ(list[0].fX, 200.0f);  // the tracking touch has not moved
  EXPECT_EQ(list[0].fDX, 0.0f);
  EXPECT_EQ(list[0].fX2, 120.0f);
  EXPECT_EQ(list[0].fY2, 100.0f);
  EXPECT_FLOAT_EQ(list[0].fDistance, std::hypot(80.0f, 120.0f));
  // Lifting the second finger ends the sequence at its point.
  view->touchesEnded(touch(2, 230, 130));
  list = events();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].uiKind, kCore_EventRelease);
  EXPECT_EQ(list[0].fX, 130.0f);
  EXPECT_EQ(list[0].fY, 90.0f);
  // The first finger's later moves and lift make nothing; a new touch presses.
  view->touchesMoved(touch(1, 10, 10));
  view->touchesEnded(touch(1, 10, 10));
  EXPECT_TRUE(events().empty());
  view->touchesBegan(touch(3, 10, 10));
  list = events();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].uiKind, kCore_EventPress);
}

// A cancel is queued as a release at the cancelled point: (105, 210) gives X = 210. The code that
// reads the queue therefore sees a press closed in the same way whether the finger was lifted or
// the touch was taken away.
TEST_F(MoreGamesTouches, ACancelEndsTheSequence) {
  view->touchesBegan(touch(1, 100, 200));
  view->touchesCancelled(touch(1, 105, 210));
  std::vector<Core_EventInfo> list = events();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].uiKind, kCore_EventRelease);
  EXPECT_EQ(list[1].fX, 210.0f);
  view->touchesBegan(touch(2, 10, 20));
  list = events();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].uiKind, kCore_EventPress) << "the next touch is a new sequence";
}

TEST_F(MoreGamesTouches, TheSurfaceHasTheViewsSizeAndAResizeRebuildsIt) {
  EXPECT_EQ(view->surfaceWidth(), 320.0f);
  EXPECT_EQ(view->surfaceHeight(), 480.0f);
  EXPECT_NE(view->depthbuffer(), 0u);
  EXPECT_EQ(view->context()->drawableWidth(), 320);
  // View and surface have the same size here, so the conversion must leave the point as it is.
  const platform::Point p = view->convertPointFromViewToSurface({160, 120});
  EXPECT_EQ(p.x, 160);
  EXPECT_EQ(p.y, 120);
  // With no context current beforehand, the check after the layout can tell whether the rebuild
  // restored the caller's state or left its own context current.
  platform::gl::Context::clearCurrent();
  // Fractional sizes are rounded to the nearest pixel: 240.4 becomes 240 and 360.6 becomes 361.
  view->setFrame({0, 0, 240.4, 360.6});
  view->layoutSubviews();
  EXPECT_EQ(view->surfaceWidth(), 240.0f);
  EXPECT_EQ(view->surfaceHeight(), 361.0f);
  EXPECT_EQ(view->context()->drawableHeight(), 361);
  EXPECT_EQ(platform::gl::Context::current(), nullptr) << "the caller's context is given back";
  // It presents frames of the new size.
  view->setCurrentContext();
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_TRUE(view->swapBuffers());
  const platform::gl::Frame f = view->context()->lastFrame();
  // The presented frame is landscape, so the surface's height of 361 is its width and the
  // surface's width of 240 is its height.
  EXPECT_EQ(f.width, 361);
  EXPECT_EQ(f.height, 240);
  EXPECT_TRUE(testsupport::sameColour(f.pixel(100, 100), 0xFF0000));
}

// The window functions with an application on a headless host.
class RecordingHost : public platform::HeadlessHost {
 public:
  // A link is recorded and reported as opened, without going to a browser.
  bool openURL(const std::string& url) override {
    links.push_back(url);
    return true;
  }
  std::vector<std::string> links;
};

// Puts a game window with the test GL context on screen first, so that the module's window has
// something to cover and to hand back to. Tests may close the module's window themselves; TearDown
// closes it again, so the clean-up has to accept being called with no window.
class MoreGamesWindow : public MoreGamesQueue {
 protected:
  void SetUp() override {
    MoreGamesQueue::SetUp();
    REQUIRE_GL();
    gameView = new platform::View(platform::mainScreenBounds());
    gameWindow = platform::Window::create(platform::mainScreenBounds());
    gameWindow->addSubview(gameView);
    gameView->setLayerContext(testsupport::glContext());
    gameWindow->makeKeyAndVisible();
  }
  void TearDown() override {
    MoreGames_Window_Cleanup();
    // The test context is used by more than one fixture, so its present handler is removed before
    // the host, a member of this fixture, is destroyed.
    testsupport::glContext()->setPresentHandler(nullptr);
    app.finish();
    MoreGamesQueue::TearDown();
  }
  platform::gl::Frame presented() { return lastShown; }

  // The application is built from the host and the delegate, so both must be declared before it.
  // Members are destroyed in reverse order, which also makes the application go first.
  RecordingHost host;
  platform::ApplicationDelegate delegate;
  platform::Application app{host, delegate};
  platform::View* gameView = nullptr;
  platform::Window* gameWindow = nullptr;
  platform::gl::Frame lastShown;
};

// Only the size counts, in either orientation: the third case has an origin of (10, 10) and a
// negative width and still matches 320 x 480, while a height of 400 does not.
TEST_F(MoreGamesWindow, TheHostsFrameIsFullScreen) {
  struct Case {
    platform::Rect frame;
    bool full;
  };
  for (const Case& c : {Case{{0, 0, 320, 480}, true}, Case{{0, 0, 480, 320}, true}, Case{{10, 10, -320, 480}, true},
                        Case{{0, 0, 320, 400}, false}}) {
    MoreGames_Window_Setup(c.frame, 3);
    EXPECT_EQ(MoreGames_Window_IsFullScreen(), c.full) << c.frame.width << "x" << c.frame.height;
    // Needed in each round, since setting up while a window exists is fatal.
    MoreGames_Window_Cleanup();
  }
}

// A second set-up while the window exists is the module's own mistake: the
// fatal alert, and the first window stays.
TEST_F(MoreGamesWindow, ASecondSetUpIsFatalAndKeepsTheFirstWindow) {
  // The two frames differ in height, 480 and 400, so the bounds and the full-screen answer both
  // tell which window survived.
  MoreGames_Window_Setup({0, 0, 320, 480}, 3);
  const platform::Rect first = MoreGames_Window_GetBounds();
  MoreGames_Window_Setup({0, 0, 320, 400}, 3);
  ASSERT_EQ(mgtest::fatals().size(), 1u);
  EXPECT_EQ(mgtest::fatals()[0], "MoreGames_Window_Setup: expected uninitialized state");
  EXPECT_EQ(MoreGames_Window_GetBounds().height, first.height);
  EXPECT_TRUE(MoreGames_Window_IsFullScreen());
  mgtest::fatals().clear();
}

// The view's x is -y for orientations 0, 1 and 4, and 320 - y for 2, 3 and 7. Its y is x for 0, 1,
// 3 and 7, and x - 480 for 2 and 4. For (120, 80), orientation 2 thus gives (240, -360). The value
// 7 gives the same result as 3.
TEST_F(MoreGamesWindow, ScreenPointsToViewCoordinatesByOrientation) {
  struct Case {
    int orientation;
    double x, y;
  };
  // The point (120, 80) on the 320 x 480 view.
  for (const Case& c : {Case{0, -80, 120}, Case{1, -80, 120}, Case{2, 240, -360}, Case{3, 240, 120},
                        Case{4, -80, -360}, Case{7, 240, 120}}) {
    MoreGames_Window_Setup({0, 0, 320, 480}, c.orientation);
    const platform::Point p = MoreGames_Window_PointToView({120, 80});
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.orientation;
    EXPECT_DOUBLE_EQ(p.y, c.y) << c.orientation;
    MoreGames_Window_Cleanup();
  }
  MoreGames_Window_Setup({0, 0, 320, 480}, 3);
  // Orientation 3 again, with a point whose two coordinates are equal: only x is turned round, 320
  // - 240 = 80, and y stays 240.
  const platform::Point label = MoreGames_Window_PointToView({240, 240});
  EXPECT_DOUBLE_EQ(label.x, 80);
  EXPECT_DOUBLE_EQ(label.y, 240);
}

// Follows the screen from the game to the module and back. While the module's window is key, the
// host counts the module's frames and ignores the game's, and touches become module events; after
// the clean-up both go the other way.
TEST_F(MoreGamesWindow, TheModulesFramesAndTouchesWhileItsWindowIsKeyThenTheGamesAgain) {
  host.showLayer(testsupport::glContext());
  MoreGames_Window_Setup({0, 0, 320, 480}, 3);
  MoreGames_Window_Activate();
  MoreGames_AppEvents* view = MoreGames_Window_GetView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(app.keyWindow(), MoreGames_Window_GetController()->oWindow);
  // The window is already key while its view's alpha is just 0.02.
  EXPECT_FLOAT_EQ(MoreGames_Window_GetController()->fViewAlpha, 0.02f);
  // Earlier presents may have been counted already, so later checks compare with this number and
  // not with zero.
  const unsigned long before = host.frameCount();
  // The module clears to green and presents: that is the frame shown.
  MoreGames_Window_MakeCurrent();
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  MoreGames_Window_SwapBuffers();
  platform::gl::Context::clearCurrent();
  EXPECT_EQ(host.frameCount(), before + 1);
  // (240, 160) is the middle of the 480 x 320 landscape frame.
  EXPECT_TRUE(testsupport::sameColour(view->context()->lastFrame().pixel(240, 160), 0x00FF00));
  // The game's presents are not shown meanwhile.
  testsupport::presentFrame();
  // The count has not moved since the module's own present, so the game's frame was not shown.
  EXPECT_EQ(host.frameCount(), before + 1);
  // Touches reach the module.
  Touch t;
  t.id = 5;
  t.location = {10, 470};
  app.sendTouches(platform::TouchPhase::Began, {t});
  ASSERT_EQ(Core_GetNextEvent(), kCore_EventPress);
  EXPECT_EQ(Core_GetCurrentEventInfo().fX, 470.0f);
  EXPECT_EQ(Core_GetCurrentEventInfo().fY, 310.0f);
  // Closed: the game's window is key again with its frames.
  MoreGames_Window_Cleanup();
  EXPECT_EQ(app.keyWindow(), gameWindow);
  testsupport::presentFrame();
  // One frame from the module and one from the game after the clean-up; the present in between was
  // not counted.
  EXPECT_EQ(host.frameCount(), before + 2);
  // The same finger is lifted after the module's window has closed, and no release may reach the
  // module's queue.
  app.sendTouches(platform::TouchPhase::Ended, {t});
  EXPECT_EQ(Core_GetNextEvent(), 0u);
}

TEST_F(MoreGamesWindow, BecomingActiveAgainMakesTheModulesContextCurrent) {
  MoreGames_Window_Setup({0, 0, 320, 480}, 3);
  MoreGames_Window_Activate();
  platform::gl::Context::clearCurrent();
  // The application has to be launched and then made inactive, so that becoming active again is a
  // real change of state that the module can react to.
  app.launch();
  app.resignActive();
  // Emptied just before the step under test, so the comparison below can demand exactly one line.
  mgtest::logLines().clear();
  app.becomeActive();
  EXPECT_EQ(platform::gl::Context::current(), MoreGames_Window_GetView()->context());
  EXPECT_EQ(mgtest::logLines(), std::vector<std::string>{"setMoreGamesContext\n"});
  platform::gl::Context::clearCurrent();
  MoreGames_Window_Cleanup();
  app.resignActive();
  app.becomeActive();
  // The log was not cleared after the first round, so the one line is the earlier one; a second
  // would mean that the module still reacts after its window is gone.
  EXPECT_EQ(mgtest::logLines().size(), 1u) << "no observer after the clean-up";
}

// Death tests match their text against stderr only, so stdout is pointed at stderr in the child
// process to let the printed alert be found.
void toStderr() { dup2(2, 1); }

// These run without the module fixture. A fatal alert is not collected for the test to read here,
// but prints its text and ends the process with code 0. Each call runs in a child process, so the
// state it leaves behind does not reach the next case.
TEST(MoreGamesWindowDeath, WrongStateCallsEndTheProgram) {
  struct Case {
    // A plain function pointer, so the lambdas in the table cannot capture anything and have to
    // build whatever they need themselves.
    void (*call)();
    const char* text;
  };
  const Case cases[] = {
      {[] { MoreGames_Window_Activate(); }, "MoreGames_Window_Activate: expected initialized state"},
      {[] { MoreGames_Window_Deactivate(true); }, "MoreGames_Window_Deactivate: expected initialized state"},
      {[] { MoreGames_Window_SwapBuffers(); }, "MoreGames_Window_SwapBuffers: expected initialized state"},
      {[] { MoreGames_Window_PointToView({1, 2}); }, "MoreGames_Window_PointToView: expected initialized state"},
      {[] { MoreGames_Window_GetBounds(); }, "MoreGames_Window_GetBounds: expected initialized state"},
      {[] { MoreGames_Controller().Enter(); }, "MoreGames_Controller:Enter: expected initialized state"},
      {[] { MoreGames_Controller().Show(); }, "MoreGames_Controller:Show: expected initialized state"},
      {[] { MoreGames_Controller().SwapBuffers(); }, "MoreGames_Controller:SwapBuffers: expected initialized state"},
      {[] { MoreGames_Controller().setMoreGamesContext(); }, "setMoreGamesContext: expected initialized state"},
      {[] {
         MoreGames_Controller c;
         // The check looks for a view that is already set, and any non-null address will do for
         // that. It is not a real view and must not be used as one; the alert ends the process
         // before that could happen.
         c.opAppEvents = reinterpret_cast<MoreGames_AppEvents*>(&c);
         c.initWithFrame({0, 0, 320, 480});
       },
       "MoreGames_Controller:initWithFrame: expected uninitialized state"},
      {[] { MoreGames_Controller().initWithFrame({0, 0, 320, 480}); },
       "MoreGames_Controller:initWithFrame: alloc failed"},  // no application, no window
  };
  for (const Case& c : cases) {
    // The exit code alone would look like a normal end, so the text is what identifies the alert.
    // A call that simply returns fails the check as well. The text is matched as a regular
    // expression, and a new case should keep to characters without a special meaning there.
    EXPECT_EXIT(
        {
          toStderr();
          c.call();
        },
        ::testing::ExitedWithCode(0), std::string("Fatal Alert: ") + c.text) << c.text;
  }
  // Called in the test process itself and not in a child, so an alert from either call would end
  // the whole run; returning is all that is checked.
  MoreGames_Window_IsFullScreen();
  MoreGames_Window_MakeCurrent();  // neither needs a window
}

}  // namespace
