/*
 * Checks how a display passes size, orientation, visibility and paint calls to its current canvas,
 * and how long it keeps that canvas alive. The canvases append their callbacks to a log, which the
 * tests compare with the exact expected order and clear between steps. The plain display is
 * exercised through a subclass that logs repaint requests. The iPhone display is given a view that
 * calls back into it, so a pending repaint runs from serviceRepaints through draw and refresh to
 * paint. The last test runs that path on a second thread while the current canvas is swapped.
 */
#include "iphone/microedition/Display.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "iphone/microedition/Canvas.h"
#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/iphone/DisplayIPhone.h"

namespace {

using Log = std::vector<std::string>;

// Keeps its requests in a log of its own, apart from the canvases' log, so the two kinds of call
// are compared separately.
struct TestDisplay : midp::Display {
  TestDisplay() : Display(320, 480) {}
  void serviceRepaints() override { log.push_back("serviceRepaints"); }
  void repaint(int x, int y, int w, int h) override {
    log.push_back("repaint " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                  std::to_string(h));
  }
  Log log;
};

// A canvas that writes its callbacks into a log.
struct RecordingCanvas : midp::Canvas {
  // The log is held by reference and must outlive the canvas. When destroyed is given, it is set
  // on deletion, which makes the release of the last reference visible to a test.
  RecordingCanvas(Log& log, std::string name, bool* destroyed = nullptr)
      : log(log), name(std::move(name)), destroyed(destroyed) {}
  ~RecordingCanvas() override {
    if (destroyed) *destroyed = true;
  }
  void showNotify() override { log.push_back(name + " show"); }
  void hideNotify() override { log.push_back(name + " hide"); }
  void sizeChanged(int w, int h) override {
    // The base version still runs, so overriding adds a log entry without taking away the canvas's
    // own handling.
    Canvas::sizeChanged(w, h);
    log.push_back(name + " size " + std::to_string(w) + "x" + std::to_string(h));
  }
  void orientationChanged(int o) override {
    Canvas::orientationChanged(o);
    log.push_back(name + " orientation " + std::to_string(o));
  }
  void paint(midp::Graphics* g) override { log.push_back(name + " paint"); }
  Log& log;
  std::string name;
  bool* destroyed;
};

struct DisplayTest : ::testing::Test {
  TestDisplay* display = new TestDisplay();
  Log log;
  // The fixture's own reference keeps the display alive until the destructor gives it back.
  DisplayTest() { display->_incRef(); }
  ~DisplayTest() override {
    // Done in the destructor's body, while the log member still exists: the canvas being removed
    // writes its hide entry there.
    display->setCurrent(nullptr);
    midp::DECREF(display);
  }
  RecordingCanvas* canvas(const char* name, bool* destroyed = nullptr) {
    return new RecordingCanvas(log, name, destroyed);
  }
};

TEST_F(DisplayTest, MakingCurrentNotifiesInOrder) {
  // The display is shown before it has a canvas, so setCurrent itself has to send the show call,
  // after size and orientation.
  display->showNotify();
  RecordingCanvas* a = canvas("a");
  display->setCurrent(a);
  EXPECT_EQ(log, (Log{"a size 320x480", "a orientation 0", "a show"}));
  EXPECT_EQ(a->getDisplay(), display);
  EXPECT_EQ(display->getCurrent(), a);

  log.clear();
  display->setCurrent(a);  // already current: nothing
  EXPECT_TRUE(log.empty());

  bool destroyed = false;
  // The old canvas hears hide before the new one hears anything. No other reference to b is taken,
  // so replacing it later deletes it.
  display->setCurrent(canvas("b", &destroyed));
  EXPECT_EQ(log, (Log{"a hide", "b size 320x480", "b orientation 0", "b show"}));

  log.clear();
  display->setCurrent(nullptr);
  EXPECT_EQ(log, (Log{"b hide"}));
  EXPECT_TRUE(destroyed);  // the display held the last reference
  EXPECT_EQ(display->getCurrent(), nullptr);
  display->refresh();  // paints nothing
  EXPECT_EQ(log, (Log{"b hide"}));
}

TEST_F(DisplayTest, HiddenDisplayShowsLaterAndOnlyOnce) {
  RecordingCanvas* a = canvas("a");
  // The extra reference keeps the canvas alive after setCurrent(nullptr), so that getDisplay can
  // still be asked below.
  a->_incRef();
  // The display is not shown yet: size and orientation arrive now, and show waits for showNotify.
  display->setCurrent(a);
  EXPECT_EQ(log, (Log{"a size 320x480", "a orientation 0"}));
  log.clear();
  display->showNotify();
  display->showNotify();
  EXPECT_EQ(log, (Log{"a show"}));
  log.clear();
  display->hideNotify();
  display->hideNotify();
  EXPECT_EQ(log, (Log{"a hide"}));
  log.clear();
  display->setCurrent(nullptr);  // hidden or not, the old one hears hideNotify
  EXPECT_EQ(log, (Log{"a hide"}));
  EXPECT_EQ(a->getDisplay(), nullptr);
  midp::DECREF(a);
}

TEST_F(DisplayTest, OrientationChangesAndLogicalSize) {
  RecordingCanvas* a = canvas("a");
  display->setCurrent(a);
  log.clear();
  // The rows build on one another. 0 is the starting value and the second 2 is a repeat, so
  // neither notifies. From 2 to 3 notifies though the size stays 480x320. From 0 to 2 swaps width
  // and height, yet still gives exactly one callback.
  struct Case {
    int orientation;
    bool notified;
    int width, height;
  } cases[] = {
      {0, false, 320, 480}, {2, true, 480, 320}, {2, false, 480, 320}, {3, true, 480, 320}, {1, true, 320, 480}};
  for (const Case& c : cases) {
    log.clear();
    display->setOrientation(c.orientation);
    EXPECT_EQ(display->getOrientation(), c.orientation);
    EXPECT_EQ(log.size(), c.notified ? 1u : 0u) << c.orientation;
    EXPECT_EQ(a->getWidth(), c.width) << c.orientation;
    EXPECT_EQ(a->getHeight(), c.height) << c.orientation;
  }
}

TEST_F(DisplayTest, CanvasRepaintsTheWholeSurfaceThroughItsDisplay) {
  RecordingCanvas* a = canvas("a");
  a->_incRef();
  a->repaint();  // no display yet: nothing
  a->serviceRepaints();
  EXPECT_TRUE(display->log.empty());
  display->setCurrent(a);
  display->setOrientation(2);
  // Without arguments the area is the full size as currently oriented, hence 480x320 for a display
  // made as 320x480.
  a->repaint();
  a->repaint(10, 10, 5, 5);
  a->serviceRepaints();
  EXPECT_EQ(display->log, (Log{"repaint 0,0,480,320", "repaint 10,10,5,5", "serviceRepaints"}));
  display->setCurrent(nullptr);
  midp::DECREF(a);
}

TEST(Canvas, KeyTables) {
  Log log;
  RecordingCanvas c(log, "c");
  c._incRef();
  // Digits 2, 4, 5, 6 and 8 map to actions; the codes 1, 5, 9 and 12 stand for themselves, and the
  // remaining inputs tried here give 0.
  struct Case {
    int key, action;
  } actions[] = {{'2', 1}, {'4', 2}, {'5', 8}, {'6', 5}, {'8', 6}, {'1', 0}, {'0', 0}, {'*', 0},
                 {1, 1},   {5, 5},   {9, 9},   {12, 12}, {3, 0},   {7, 0},   {13, 0},  {-1, 0}};
  for (const Case& a : actions) EXPECT_EQ(c.getGameAction(a.key), a.action) << a.key;
  // This is not a plain inverse of the table above: 8, 9 and 12 all lead back to '5', and digits,
  // '#' and '*' return themselves even where they have no action.
  struct Back {
    int action, key;
  } keys[] = {{1, '2'},   {2, '4'},   {5, '6'},   {6, '8'},   {8, '5'}, {9, '5'}, {12, '5'}, {'1', '1'},
              {'0', '0'}, {'9', '9'}, {'#', '#'}, {'*', '*'}, {3, 0},   {7, 0},   {13, 0},   {'A', 0}};
  for (const Back& k : keys) EXPECT_EQ(c.getKeyCode(k.action), k.key) << k.action;
  EXPECT_FALSE(c.hasPointerEvents());
  EXPECT_FALSE(c.hasPointerMotionEvents());
  EXPECT_FALSE(c.hasRepeatEvents());
  EXPECT_TRUE(c.isDoubleBuffered());
  c.setFullScreenMode(true);
  c._decRef();
}

TEST(Display, MetaobjectNames) {
  Log log;
  TestDisplay display;
  RecordingCanvas canvas(log, "c");
  // The third row goes through a Displayable pointer and still reports Canvas, so the name follows
  // the object and not the pointer's type.
  struct Case {
    midp::Object* object;
    const char* name;
  } cases[] = {{&display, "javax.microedition.lcdui.Display"},
               {&canvas, "javax.microedition.lcdui.Canvas"},
               {static_cast<midp::Displayable*>(&canvas), "javax.microedition.lcdui.Canvas"}};
  for (const Case& c : cases) {
    midp::Class* k = c.object->getClass();
    midp::String* name = k->getName();
    EXPECT_STREQ(name->c_str(), c.name);
    EXPECT_EQ(k->newInstance(), nullptr);
    // The name and the class object both belong to the caller, who deletes them.
    delete name;
    delete k;
  }
  midp::DisplayableClass dc;
  midp::String* name = dc.getName();
  EXPECT_STREQ(name->c_str(), "javax.microedition.lcdui.Displayable");
  delete name;
  EXPECT_FALSE(display.vibrate(100));
}

// A view that counts frames and paints through the display, as the GL view
// does (without GL: the recording canvas draws nothing).
struct CountingView : midp::DisplayView {
  // Set after construction, because the display takes the view in its constructor and the two
  // point at each other.
  midp::DisplayIPhone* display = nullptr;
  int draws = 0;
  void draw() override {
    ++draws;
    display->refresh();
  }
};

struct DisplayIPhoneTest : ::testing::Test {
  CountingView view;
  midp::DisplayIPhone* display;
  Log log;
  DisplayIPhoneTest() {
    display = new midp::DisplayIPhone(320, 480, &view);
    display->_incRef();
    view.display = display;
  }
  ~DisplayIPhoneTest() override {
    display->setCurrent(nullptr);
    display->setGraphics(nullptr);  // the display and its graphics hold each other
    midp::DECREF(display);
  }
};

TEST_F(DisplayIPhoneTest, RepaintOnlyRaisesTheFlagAndServicingDrawsOnce) {
  EXPECT_EQ(midp::DisplayIPhone::getStaticDisplay(), display);
  RecordingCanvas* a = new RecordingCanvas(log, "a");
  display->setCurrent(a);
  display->showNotify();
  EXPECT_EQ(a->getWidth(), 480);  // shown means landscape
  EXPECT_EQ(display->getOrientation(), 2);
  log.clear();

  // The canvas has no repaint pending here, so servicing must not reach the view.
  a->serviceRepaints();  // nothing pending: no frame
  EXPECT_EQ(view.draws, 0);
  // The request alone draws nothing; the frame comes with serviceRepaints.
  a->repaint(10, 10, 5, 5);
  EXPECT_EQ(view.draws, 0);
  a->serviceRepaints();
  EXPECT_EQ(view.draws, 1);
  EXPECT_EQ(log, (Log{"a paint"}));
  a->serviceRepaints();  // the refresh cleared the flag
  EXPECT_EQ(view.draws, 1);
  a->repaint();
  a->serviceRepaints();
  EXPECT_EQ(view.draws, 2);
}

TEST_F(DisplayIPhoneTest, FrameWithoutCurrentDisplayableStillDraws) {
  // The view is drawn even without a canvas, and refresh then has nothing to paint.
  display->repaint(0, 0, 1, 1);
  display->serviceRepaints();
  EXPECT_EQ(view.draws, 1);
  EXPECT_TRUE(log.empty());
}

// A canvas whose paint waits until the test lets it finish.
struct BlockingCanvas : midp::Canvas {
  // The mutex guards both flags, which the painting thread and the test thread share.
  std::mutex m;
  std::condition_variable cv;
  bool painting = false, release = false;
  bool* destroyed;
  explicit BlockingCanvas(bool* destroyed) : destroyed(destroyed) {}
  ~BlockingCanvas() override { *destroyed = true; }
  void paint(midp::Graphics*) override {
    std::unique_lock<std::mutex> hold(m);
    painting = true;
    cv.notify_all();
    // Waiting on the flag and not on the signal alone covers a release set before the wait begins
    // and a wake-up without cause.
    cv.wait(hold, [this] { return release; });
  }
};

// The main thread swaps the current displayable while the frame thread is in
// its paint: the swap does not wait for the paint, and the painted canvas
// lives until its paint has returned.
TEST_F(DisplayIPhoneTest, SwapDuringPaintNeitherWaitsNorFreesThePaintedCanvas) {
  bool destroyed = false;
  auto* blocking = new BlockingCanvas(&destroyed);
  display->setCurrent(blocking);
  // Even an empty area raises the flag, so the frame thread will draw.
  display->repaint(0, 0, 0, 0);
  std::thread frame([this] { display->serviceRepaints(); });
  {
    std::unique_lock<std::mutex> hold(blocking->m);
    // Holds the test back until paint has begun, so the swap is certain to fall inside it.
    blocking->cv.wait(hold, [&] { return blocking->painting; });
  }
  RecordingCanvas* next = new RecordingCanvas(log, "next");
  display->setCurrent(next);  // returns while the paint still runs
  EXPECT_EQ(display->getCurrent(), next);
  // This read cannot race: release is still false, so paint has not returned and the canvas cannot
  // have been deleted.
  EXPECT_FALSE(destroyed);
  {
    // Notified under the lock: the frame thread may free the canvas as soon
    // as its paint returns.
    std::lock_guard<std::mutex> hold(blocking->m);
    blocking->release = true;
    blocking->cv.notify_all();
  }
  // Joining comes before the flag is read, since destroyed is a plain bool that the frame thread
  // may write.
  frame.join();
  EXPECT_TRUE(destroyed);
  display->repaint(0, 0, 0, 0);
  display->serviceRepaints();
  EXPECT_EQ(log.back(), "next paint");
}

}  // namespace
