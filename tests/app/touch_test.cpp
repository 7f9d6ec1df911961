#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "iphone/microedition/Runtime.h"
#include "iphone/microedition/iphone/EAGLView.h"
#include "platform/gl/GLContext.h"

namespace {

using apptest::log;
using apptest::touchAt;
using platform::Touch;
using platform::TouchSet;

// One view for the whole program: it makes the display, which lives as long
// as the process.
midp::EAGLView* sharedView() {
  static midp::EAGLView* view = [] {
    midp::EAGLView* v = midp::EAGLView::initWithFrame(platform::mainScreenBounds());
    if (v) v->getDisplay()->showNotify();
    return v;
  }();
  return view;
}

class TouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = sharedView();
    ASSERT_NE(view, nullptr) << "no OpenGL ES 1.1";
    apptest::resetPointers();
    midlet = new apptest::RecordingMIDlet();
    midp::Runtime::getRuntime()->setMIDlet(midlet, view->getDisplay());
    midlet->startApp();
    log().clear();
  }
  void TearDown() override {
    if (!view) return;
    view->getDisplay()->setCurrent(nullptr);
    view->getDisplay()->setOrientation(2);
    midp::Runtime::getRuntime()->destroyMIDlet(true);
    log().clear();
  }

  midp::EAGLView* view = nullptr;
  apptest::RecordingMIDlet* midlet = nullptr;
};

TEST_F(TouchTest, LocationsAreTruncatedIntoTheDisplaysOrientation) {
  struct Case {
    int orientation;
    double vx, vy;  // location in the view (portrait points)
    std::string press;
  };
  const Case cases[] = {
      {2, 100.0, 50.0, "press 50,220 id 0 taps 1"},
      {2, 319.5, 0.25, "press 0,0 id 0 taps 1"},
      {2, 0.0, 479.9, "press 479,320 id 0 taps 1"},
      {0, 100.0, 50.0, "press 100,50 id 0 taps 1"},
      {0, 319.5, 0.25, "press 319,0 id 0 taps 1"},
  };
  for (const Case& c : cases) {
    view->getDisplay()->setOrientation(c.orientation);
    Touch t;
    t.location = t.previousLocation = {c.vx, c.vy};
    log().clear();
    view->touchesBegan({t});
    view->touchesEnded({t});
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0], c.press) << "orientation " << c.orientation << " at " << c.vx << "," << c.vy;
  }
}

TEST_F(TouchTest, LocationsFarOffTheScreenAreHeldToTheirRange) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int orientation;
    double vx, vy;
    std::string press;
  };
  const Case cases[] = {
      {2, -1e300, 1e300, "press 32767,32767 id 0 taps 1"},
      {2, 1e300, -1e300, "press -32768,-32768 id 0 taps 1"},
      {0, inf, -inf, "press 32767,-32768 id 0 taps 1"},
      {0, std::nan(""), 2147483648.0, "press 0,32767 id 0 taps 1"},
      {0, -32768.5, 32767.9, "press -32768,32767 id 0 taps 1"},
  };
  for (const Case& c : cases) {
    view->getDisplay()->setOrientation(c.orientation);
    Touch t;
    t.location = t.previousLocation = {c.vx, c.vy};
    log().clear();
    view->touchesBegan({t});
    view->touchesEnded({t});
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0], c.press) << "orientation " << c.orientation << " at " << c.vx << "," << c.vy;
  }
}

TEST_F(TouchTest, TouchSequencesGetThePointerIds) {
  enum Phase { Began, Moved, Ended, Cancelled };
  struct Step {
    Phase phase;
    TouchSet touches;  // built from landscape positions
    std::vector<std::string> expected;
  };
  const std::vector<Step> steps = {
      // Three fingers get 0, 1 and 2; a fourth while they are down gets 2 as well.
      {Began, {touchAt(10, 10, 10, 10, 2)}, {"press 10,10 id 0 taps 2"}},
      {Began, {touchAt(20, 20, 20, 20)}, {"press 20,20 id 1 taps 1"}},
      {Began, {touchAt(30, 30, 30, 30)}, {"press 30,30 id 2 taps 1"}},
      {Began, {touchAt(40, 40, 40, 40)}, {"press 40,40 id 2 taps 1"}},
      // Moves are matched by where the pointer last was, whatever the set's order.
      {Moved, {touchAt(21, 21, 20, 20), touchAt(11, 11, 10, 10)}, {"drag 21,21 id 1", "drag 11,11 id 0"}},
      // A move from nowhere a pointer was is pointer 2.
      {Moved, {touchAt(50, 50, 99, 99)}, {"drag 50,50 id 2"}},
      // An end found at its current location (not its previous one) releases that pointer.
      {Ended, {touchAt(21, 21, 77, 77)}, {"release 21,21 id 1"}},
      // The freed id 1 and then 0 come back to new touches.
      {Ended, {touchAt(11, 11, 11, 11)}, {"release 11,11 id 0"}},
      {Began, {touchAt(60, 60, 60, 60)}, {"press 60,60 id 0 taps 1"}},
      {Began, {touchAt(70, 70, 70, 70)}, {"press 70,70 id 1 taps 1"}},
      // A cancel releases its pointer as an end does.
      {Cancelled, {touchAt(70, 70, 70, 70)}, {"release 70,70 id 1"}},
      {Cancelled, {touchAt(61, 61, 60, 60)}, {"release 61,61 id 0"}},
      // An end that matches neither pointer 0 nor 1 is pointer 2.
      {Ended, {touchAt(50, 50, 50, 50)}, {"release 50,50 id 2"}},
  };
  int n = 0;
  for (const Step& s : steps) {
    ++n;
    log().clear();
    switch (s.phase) {
      case Began:
        view->touchesBegan(s.touches);
        break;
      case Moved:
        view->touchesMoved(s.touches);
        break;
      case Ended:
        view->touchesEnded(s.touches);
        break;
      case Cancelled:
        view->touchesCancelled(s.touches);
        break;
    }
    EXPECT_EQ(log(), s.expected) << "step " << n;
  }
  midp::Runtime* rt = midp::Runtime::getRuntime();
  EXPECT_FALSE(rt->getPointerStatus(0)->pressed);
  EXPECT_FALSE(rt->getPointerStatus(1)->pressed);
  EXPECT_EQ(rt->getPointerStatus(0)->tapCount, 1);  // a release keeps the press's tap count
}

TEST_F(TouchTest, DrawPresentsEveryTimeAndBindsOnAnyThread) {
  platform::gl::Context* context = view->getContext();
  const unsigned long before = context->presentCount();
  view->draw();
  view->draw();
  EXPECT_EQ(context->presentCount(), before + 2);
  EXPECT_EQ(platform::gl::Context::current(), context);
  EXPECT_EQ(view->getWidth(), 320);
  EXPECT_EQ(view->getHeight(), 480);
  platform::gl::Context::clearCurrent();
}

}  // namespace
