/*
 * Drives the runtime's stack of MIDlets, its pointer records, its timers and its memory queries.
 * Recording MIDlets and a recording canvas write to one shared log, so a single comparison checks
 * the order of callbacks and deletions across objects. Fixture tests work on a runtime of their
 * own, while the others use the process runtime and leave no MIDlet on it. Reference counts decide
 * when objects die, so tests that look at an object after its removal take a reference first.
 */
#include "iphone/microedition/Runtime.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "iphone/microedition/Display.h"
#include "iphone/microedition/MIDlet.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/Timer.h"
#include "iphone/microedition/iphone/RuntimeIPhone.h"
#include "support/FakeMainLoop.h"

namespace {

using midp::Runtime;
using midp::RuntimeIPhone;
using Log = std::vector<std::string>;

// The log is held by reference and must outlive the MIDlet, because the destructor writes to it
// too. That entry shows when the last reference was dropped.
struct RecordingMIDlet : midp::MIDlet {
  RecordingMIDlet(Log& log, std::string name) : log(log), name(std::move(name)) {}
  ~RecordingMIDlet() override { log.push_back(name + " deleted"); }
  void startApp() override { log.push_back(name + " start"); }
  void pauseApp() override { log.push_back(name + " pause"); }
  void destroyApp(bool unconditional) override {
    log.push_back(name + " destroy " + (unconditional ? "true" : "false"));
  }
  Log& log;
  std::string name;
};

// The repaint methods do nothing, so the tests need no drawing surface.
struct TestDisplay : midp::Display {
  TestDisplay() : Display(320, 480) {}
  void serviceRepaints() override {}
  void repaint(int, int, int, int) override {}
};

// The id is logged as it arrives, which shows whether the runtime changed it on the way.
struct RecordingCanvas : midp::Displayable {
  explicit RecordingCanvas(Log& log) : log(log) {}
  void pointerPressed(int x, int y, int id, int taps) override {
    log.push_back("press " + std::to_string(x) + "," + std::to_string(y) + " id " + std::to_string(id) + " taps " +
                  std::to_string(taps));
  }
  void pointerDragged(int x, int y, int id) override {
    log.push_back("drag " + std::to_string(x) + "," + std::to_string(y) + " id " + std::to_string(id));
  }
  void pointerReleased(int x, int y, int id) override {
    log.push_back("release " + std::to_string(x) + "," + std::to_string(y) + " id " + std::to_string(id));
  }
  Log& log;
};

// The log is a member, so it still exists while the destructor's body releases the runtime and the
// MIDlets left on its stack write their last entries.
struct RuntimeTest : ::testing::Test {
  Log log;
  RuntimeIPhone* rt = new RuntimeIPhone();
  TestDisplay* display = new TestDisplay();
  RuntimeTest() {
    rt->_incRef();
    display->_incRef();
  }
  ~RuntimeTest() override {
    // The runtime prints a line when it is destroyed; capturing it keeps the test output clear.
    testing::internal::CaptureStdout();
    midp::DECREF(rt);
    testing::internal::GetCapturedStdout();
    // MIDlets do not release their display: drop what they left behind.
    delete display;
  }
  RecordingMIDlet* midlet(const char* name) { return new RecordingMIDlet(log, name); }
};

TEST_F(RuntimeTest, LifecycleOrder) {
  EXPECT_FALSE(rt->eventLoop());
  rt->startMIDlet();  // nothing current: nothing happens
  rt->pauseMIDlet();
  rt->destroyMIDlet(true);
  EXPECT_TRUE(log.empty());

  RecordingMIDlet* a = midlet("a");
  rt->setMIDlet(a, display);
  EXPECT_EQ(a->getDisplay(), display);
  EXPECT_EQ(midp::Display::getDisplay(a), display);
  // The stack holds the sole reference, so taking the MIDlet off it also deletes it.
  EXPECT_EQ(a->getRefCount(), 1);
  EXPECT_TRUE(rt->eventLoop());
  rt->startMIDlet();
  rt->pauseMIDlet();
  // A second MIDlet pauses the current one and is not started.
  RecordingMIDlet* b = midlet("b");
  rt->setMIDlet(b, display);
  rt->startMIDlet();
  rt->destroyMIDlet(false);
  // Destroying b makes a current again but does not restart it; this call does.
  rt->startMIDlet();
  rt->destroyMIDlet(true);
  EXPECT_FALSE(rt->eventLoop());
  // The first "a pause" comes from pauseMIDlet and the second from setMIDlet(b), which pauses a
  // MIDlet even if it is paused already.
  EXPECT_EQ(log, (Log{"a start", "a pause", "a pause", "b start", "b destroy false", "b deleted", "a start",
                      "a destroy true", "a deleted"}));
}

TEST_F(RuntimeTest, DestroyMIDletByPointerSkipsDestroyApp) {
  RecordingMIDlet* a = midlet("a");
  RecordingMIDlet* b = midlet("b");
  rt->setMIDlet(a, display);
  rt->setMIDlet(b, display);
  // The cast names the overload that takes a pointer, beside the one that takes a bool. Null
  // leaves the stack as it was.
  rt->destroyMIDlet(static_cast<midp::MIDlet*>(nullptr));
  rt->destroyMIDlet(a);  // not on top: removed all the same
  EXPECT_EQ(rt->midlets.size(), 1);
  EXPECT_EQ(rt->midlets.lastElement(), b);
  // This MIDlet is a local variable, so it must never be released to a count that deletes it.
  RecordingMIDlet stray(log, "stray");
  rt->removeMIDlet(&stray);  // not on the stack: no change
  EXPECT_EQ(rt->midlets.size(), 1);
  EXPECT_EQ(log, (Log{"a pause", "a deleted"}));
  log.clear();
}

TEST(RuntimeSingleton, NotifyDestroyedLeavesTheStackWithoutDestroyApp) {
  Log log;
  Runtime* rt = Runtime::getRuntime();
  EXPECT_EQ(Runtime::getRuntime(), rt);
  auto* m = new RecordingMIDlet(log, "m");
  // Without this reference the MIDlet would be deleted when notifyDestroyed takes it off the
  // stack, and the checks below would read freed memory.
  m->_incRef();
  rt->setMIDlet(m, nullptr);
  EXPECT_TRUE(rt->eventLoop());
  m->notifyDestroyed();
  EXPECT_FALSE(rt->eventLoop());
  // With the stack empty these two calls reach no MIDlet, so the log stays empty.
  rt->startMIDlet();
  rt->destroyMIDlet(true);
  EXPECT_EQ(log, Log{});
  EXPECT_EQ(m->getRefCount(), 1);
  midp::DECREF(m);
  EXPECT_EQ(log, Log{"m deleted"});
}

TEST_F(RuntimeTest, PointerRecords) {
  struct Case {
    int id;
    Runtime::PointerStatus* record;
  };
  const Case cases[] = {{0, &rt->pointer0}, {1, &rt->pointer1},  {2, &rt->pointer2},
                        {3, &rt->pointer0}, {-1, &rt->pointer0}, {INT_MIN, &rt->pointer0}};
  for (const Case& c : cases) EXPECT_EQ(rt->getPointerStatus(c.id), c.record) << c.id;

  Runtime::PointerStatus* p = &rt->pointer1;
  EXPECT_EQ((std::vector<int>{p->pressed, p->x, p->y, p->tapCount}), (std::vector<int>{0, 0, 0, 0}));
  rt->pointerPressed(10, 20, 1, 2);
  EXPECT_EQ((std::vector<int>{p->pressed, p->x, p->y, p->tapCount}), (std::vector<int>{1, 10, 20, 2}));
  rt->pointerDragged(11, 21, 1);
  EXPECT_EQ((std::vector<int>{p->pressed, p->x, p->y, p->tapCount}), (std::vector<int>{1, 11, 21, 2}));
  rt->pointerReleased(12, 22, 1);
  // A release carries no tap count, so the 2 from the press stays, while the position moves to
  // where the pointer was lifted.
  EXPECT_EQ((std::vector<int>{p->pressed, p->x, p->y, p->tapCount}), (std::vector<int>{0, 12, 22, 2}));
  // An id outside 0..2 lands in pointer 0's record.
  rt->pointerPressed(5, 6, 5, 1);
  EXPECT_EQ((std::vector<int>{rt->pointer0.pressed, rt->pointer0.x, rt->pointer0.y, rt->pointer0.tapCount}),
            (std::vector<int>{1, 5, 6, 1}));
  EXPECT_EQ(rt->pointer2.pressed, 0);
}

TEST_F(RuntimeTest, PointerEventsReachTheCurrentDisplayableWithTheirOwnId) {
  auto* canvas = new RecordingCanvas(log);
  // No MIDlet, then a MIDlet without display, then a display without current: records only.
  rt->pointerPressed(1, 1, 0, 1);
  RecordingMIDlet* m = midlet("m");
  rt->setMIDlet(m, nullptr);
  rt->pointerPressed(2, 2, 0, 1);
  m->setDisplay(display);
  rt->pointerPressed(3, 3, 0, 1);
  // Presses that nobody receives still update the record: the last of the three leaves x at 3.
  EXPECT_EQ(rt->pointer0.x, 3);
  EXPECT_TRUE(log.empty());

  display->setCurrent(canvas);
  // Id 5 shares pointer 0's record, yet the canvas is told 5, so a receiver can still tell such
  // pointers apart.
  rt->pointerPressed(100, 50, 5, 2);
  rt->pointerDragged(110, 60, 5);
  rt->pointerReleased(120, 70, 2);
  EXPECT_EQ(log, (Log{"press 100,50 id 5 taps 2", "drag 110,60 id 5", "release 120,70 id 2"}));
  display->setCurrent(nullptr);
  log.clear();
}

TEST_F(RuntimeTest, DestroyingTheRuntimeDestroysMIDletsAndCancelsTimers) {
  testsupport::FakeMainLoop loop;
  rt->setMIDlet(midlet("a"), display);
  rt->setMIDlet(midlet("b"), display);
  midp::Timer* timers[2];
  midp::TimerTask* tasks[2];
  for (int i = 0; i < 2; ++i) {
    timers[i] = new midp::Timer();
    timers[i]->_incRef();
    tasks[i] = new midp::TimerTask();
    tasks[i]->_incRef();
    // This puts the timer on the fixture runtime's list, the one whose destruction is tested;
    // schedule does not use that list.
    rt->addTimer(timers[i]);
  }
  // Each is also registered with the process runtime and has a platform timer.
  timers[0]->schedule(tasks[0], 100);
  timers[1]->schedule(tasks[1], 100, 100);
  EXPECT_EQ(rt->timers.size(), 2);
  // The four references belong to the test, the fixture runtime, the process runtime and the
  // platform timer.
  EXPECT_EQ(timers[0]->getRefCount(), 4);
  testing::internal::CaptureStdout();
  midp::DECREF(rt);
  rt = nullptr;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "~Runtime\n");
  // The pause comes from setting b over a. Destruction then runs from the top of the stack down,
  // and each MIDlet gets destroyApp(true) before it is deleted.
  EXPECT_EQ(log, (Log{"a pause", "b destroy true", "b deleted", "a destroy true", "a deleted"}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(timers[i]->getTask(), nullptr);
    EXPECT_TRUE(tasks[i]->wantsToCancel());
    EXPECT_FALSE(tasks[i]->hasRun);
    EXPECT_EQ(timers[i]->getRefCount(), 3);  // the test, the process runtime, the platform timer
  }
  // The one-shot fires, finds no task and lets its timer go; the periodic
  // one keeps firing without a task and keeps its registration.
  loop.advance(300);
  EXPECT_EQ(Runtime::getRuntime()->timers.indexOf(timers[0]), -1);
  // The process runtime and the platform timer have let go, which leaves the test's own reference.
  EXPECT_EQ(timers[0]->getRefCount(), 1);
  EXPECT_NE(Runtime::getRuntime()->timers.indexOf(timers[1]), -1);
  EXPECT_EQ(timers[1]->getRefCount(), 3);
  EXPECT_FALSE(tasks[1]->hasRun);
  for (int i = 0; i < 2; ++i) {
    midp::DECREF(timers[i]);
    midp::DECREF(tasks[i]);
  }
}

TEST(RuntimeMemory, QueriesSaturateAtTheLargestInt) {
  struct Case {
    uint64_t bytes;
    int expected;
  };
  const Case cases[] = {{0, 0},
                        {1, 1},
                        {INT_MAX, INT_MAX},
                        {static_cast<uint64_t>(INT_MAX) + 1, INT_MAX},
                        {4ull << 30, INT_MAX},
                        {UINT64_MAX, INT_MAX}};
  // INT_MAX + 1 is the first value to be cut down. 4ull << 30 has 32 zero low bits, so a plain
  // cast to int would give 0 instead of INT_MAX.
  for (const Case& c : cases) EXPECT_EQ(RuntimeIPhone::saturateToInt(c.bytes), c.expected) << c.bytes;
  Runtime* rt = Runtime::getRuntime();
  EXPECT_GT(rt->totalMemory(), 0);
  EXPECT_GT(rt->freeMemory(), 0);
  EXPECT_LE(rt->freeMemory(), rt->totalMemory());
}

TEST(RuntimeClasses, MetaobjectsNameTheirClasses) {
  // Tiny fills in the three callbacks so that it can be created. It has no metaobject of its own
  // and reports the name of its base class.
  struct Tiny : midp::MIDlet {
    void startApp() override {}
    void pauseApp() override {}
    void destroyApp(bool) override {}
  };
  Tiny m;
  midp::Timer timer;
  midp::TimerTask task;
  struct Case {
    midp::Object* object;
    const char* name;
    bool makes;
  };
  const Case cases[] = {{&m, "javax.microedition.midlet.MIDlet", false},
                        {Runtime::getRuntime(), "java.lang.Runtime", false},
                        {&timer, "java.util.Timer", true},
                        {&task, "java.util.TimerTask", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    midp::Class* k = c.object->getClass();
    // The reference is held while k is in use and dropped at the end of the pass.
    k->_incRef();
    midp::String* name = k->getName();
    EXPECT_STREQ(name->c_str(), c.name);
    // The caller owns the string that getName returns.
    delete name;
    midp::Object* made = k->newInstance();
    EXPECT_EQ(made != nullptr, c.makes);
    // Casting a null pointer gives null, so classes that make no instance skip this check, and
    // deleting null below does nothing.
    if (auto* t = dynamic_cast<midp::Timer*>(made)) {
      EXPECT_EQ(t->getTask(), nullptr);
    }
    delete made;
    midp::DECREF(k);
  }
}

}  // namespace
