/*
 * Checks when timers run their tasks, on a main loop whose clock moves only when a test moves it.
 * Scheduling gives the timer its task, adds the timer to the runtime's registry and sets a
 * platform timer on the main loop; advancing the clock fires it and the task records the time. The
 * tests then compare run times, registry entries and reference counts. The registry belongs to the
 * shared Runtime, and a FakeMainLoop must exist before anything is scheduled.
 */
#include "iphone/microedition/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "iphone/microedition/Runtime.h"
#include "support/FakeMainLoop.h"

namespace {

using midp::Runtime;
using midp::Timer;
using midp::TimerTask;

// Counts instead of just finding, because each schedule call adds an entry and one timer may stand
// there twice.
int registryEntries(Timer* t) {
  Runtime* rt = Runtime::getRuntime();
  int n = 0;
  for (int i = 0; i < rt->timers.size(); ++i) n += rt->timers.elementAt(i) == t;
  return n;
}

// Records the time of each run; may cancel itself on a given run.
struct RecordingTask : TimerTask {
  RecordingTask(testsupport::FakeMainLoop& loop, std::vector<int64_t>& runs) : loop(loop), runs(runs) {}
  void run() override {
    runs.push_back(loop.nowMillis());
    // This run is already recorded, so cancelOnRun 2 cancels during the second run, and 0 never
    // matches.
    if (static_cast<int>(runs.size()) == cancelOnRun) cancel();
  }
  testsupport::FakeMainLoop& loop;
  std::vector<int64_t>& runs;
  int cancelOnRun = 0;
};

struct TimerTest : ::testing::Test {
  testsupport::FakeMainLoop loop;  // times below are ms after the start of the test
  int64_t start = loop.nowMillis();
  // Turns a time since the start into a step: from 100, advanceTo(250) moves 150 ms.
  void advanceTo(int64_t ms) { loop.advance(start + ms - loop.nowMillis()); }
};

TEST_F(TimerTest, SchedulingSemantics) {
  enum Kind { kOnce, kPeriodic, kFixedRate };
  struct Case {
    const char* name;
    Kind kind;
    long delay, period;
    bool twice;             // the same timer scheduled a second time
    int64_t cancelTaskAt;   // TimerTask::cancel at this time (-1: never)
    int64_t cancelTimerAt;  // Timer::cancel at this time (-1: never)
    int cancelOnRun;        // the task cancels itself on this run (0: never)
    int64_t until;
    std::vector<int64_t> runs;
    int registered;  // registry entries at the end
    bool keepsTask;  // the timer still holds its task at the end (it leaves with Timer::cancel)
  };
  // A periodic task first runs after one period, whatever the delay: with period 100 and until
  // 350, at 100, 200 and 300. Scheduling it twice sets two platform timers, so each time appears
  // twice, while a one-shot scheduled twice still runs once. A cancelled task takes the timer out
  // of the registry but stays held; a cancelled periodic timer drops its task but stays
  // registered.
  const Case cases[] = {
      {"once, delay 0", kOnce, 0, 0, false, -1, -1, 0, 500, {0}, 0, false},
      {"once, delay 250", kOnce, 250, 0, false, -1, -1, 0, 500, {250}, 0, false},
      {"once, negative delay", kOnce, -10, 0, false, -1, -1, 0, 100, {0}, 0, false},
      {"once, scheduled twice", kOnce, 100, 0, true, -1, -1, 0, 500, {100}, 0, false},
      {"once, timer cancelled first", kOnce, 100, 0, false, -1, 50, 0, 500, {}, 0, false},
      {"periodic", kPeriodic, 0, 100, false, -1, -1, 0, 350, {100, 200, 300}, 1, true},
      {"periodic, delay unused", kPeriodic, 500, 100, false, -1, -1, 0, 250, {100, 200}, 1, true},
      {"fixed rate, delay unused", kFixedRate, 500, 100, false, -1, -1, 0, 250, {100, 200}, 1, true},
      {"periodic, task cancelled before the first run", kPeriodic, 0, 100, false, 50, -1, 0, 500, {}, 0, true},
      {"periodic, task cancelled between runs", kPeriodic, 0, 100, false, 150, -1, 0, 500, {100}, 0, true},
      {"periodic, task cancels itself", kPeriodic, 0, 100, false, -1, -1, 2, 500, {100, 200}, 0, true},
      {"periodic, timer cancelled", kPeriodic, 0, 100, false, -1, 150, 0, 500, {100}, 1, false},
      {"periodic, scheduled twice", kPeriodic, 0, 100, true, -1, -1, 0, 250, {100, 100, 200, 200}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own loop, which stands in for the fixture's as the main loop until the
    // case ends.
    testsupport::FakeMainLoop l;
    const int64_t t0 = l.nowMillis();
    std::vector<int64_t> runs;
    auto* timer = new Timer();
    timer->_incRef();
    auto* task = new RecordingTask(l, runs);
    task->_incRef();
    task->cancelOnRun = c.cancelOnRun;
    for (int i = 0; i < (c.twice ? 2 : 1); ++i) {
      if (c.kind == kOnce) {
        timer->schedule(task, c.delay);
      } else if (c.kind == kPeriodic) {
        timer->schedule(task, c.delay, c.period);
      } else {
        // The fixed-rate form belongs to the runtime only: give the timer its task by hand.
        midp::setRef(timer->task, task);
        timer->delay = static_cast<int>(c.delay);
        timer->period = static_cast<int>(c.period);
        Runtime::getRuntime()->scheduleTimerAtFixedRate(timer, c.delay, c.period);
      }
    }
    EXPECT_EQ(timer->delay, c.delay);
    EXPECT_EQ(timer->period, c.kind == kOnce ? 0 : c.period);
    EXPECT_EQ(registryEntries(timer), c.twice ? 2 : 1);
    // Nothing runs on the scheduling call itself.
    EXPECT_TRUE(runs.empty());
    struct Event {
      int64_t at;
      std::function<void()> act;
    };
    std::vector<Event> events;
    if (c.cancelTaskAt >= 0) events.push_back({c.cancelTaskAt, [&] { task->cancel(); }});
    if (c.cancelTimerAt >= 0) events.push_back({c.cancelTimerAt, [&] { timer->cancel(); }});
    for (const Event& e : events) {
      // Firings due up to and including the event's time run before the event acts. No row sets
      // both cancel times, so the order in which events are pushed does not matter.
      l.advance(t0 + e.at - l.nowMillis());
      e.act();
    }
    l.advance(t0 + c.until - l.nowMillis());
    for (int64_t& r : runs) r -= t0;
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(registryEntries(timer), c.registered);
    EXPECT_EQ(timer->getTask() != nullptr, c.keepsTask);
    // A task is marked cancelled when its timer let go of it, when the test cancelled it or when
    // it cancelled itself.
    EXPECT_EQ(task->wantsToCancel(), !c.keepsTask || c.cancelTaskAt >= 0 || c.cancelOnRun > 0);
    midp::DECREF(task);
    midp::DECREF(timer);
  }
}

TEST(TimerTaskCancel, Results) {
  struct Plain : TimerTask {};
  struct Overriding : TimerTask {
    void run() override {}
  };
  Plain fresh;
  EXPECT_FALSE(fresh.wantsToCancel());
  EXPECT_TRUE(fresh.cancel());
  EXPECT_TRUE(fresh.wantsToCancel());
  EXPECT_FALSE(fresh.cancel());

  Plain ran;
  ran.run();
  EXPECT_TRUE(ran.hasRun);
  // After the base run, cancel reports false but still marks the task as cancelled.
  EXPECT_FALSE(ran.cancel());
  EXPECT_TRUE(ran.wantsToCancel());
  EXPECT_FALSE(ran.cancel());

  // A run that does not call the base never marks the task as run.
  Overriding own;
  own.run();
  EXPECT_TRUE(own.cancel());
}

TEST_F(TimerTest, CancelDropsAndCancelsTheTask) {
  Timer idle;
  idle.cancel();
  EXPECT_EQ(idle.getTask(), nullptr);

  static std::atomic<int> destroyed;
  // A local class cannot use the test's automatic variables, hence the static; the reset keeps the
  // count right when the test is repeated.
  destroyed = 0;
  struct Counted : TimerTask {
    ~Counted() override { ++destroyed; }
  };
  auto* timer = new Timer();
  timer->_incRef();
  auto* task = new Counted();
  task->_incRef();
  timer->schedule(task, 1000);
  EXPECT_EQ(task->getRefCount(), 2);
  timer->cancel();
  EXPECT_EQ(timer->getTask(), nullptr);
  EXPECT_TRUE(task->wantsToCancel());
  EXPECT_EQ(task->getRefCount(), 1);
  // The last reference goes with the caller's.
  midp::DECREF(task);
  EXPECT_EQ(destroyed.load(), 1);
  // Goes past the 1000 ms deadline, since the entry need not leave at the cancel itself.
  advanceTo(2000);
  EXPECT_EQ(registryEntries(timer), 0);
  midp::DECREF(timer);
}

TEST_F(TimerTest, ReschedulingReplacesTheTask) {
  std::vector<int64_t> first, second;
  auto* timer = new Timer();
  timer->_incRef();
  auto* a = new RecordingTask(loop, first);
  a->_incRef();
  timer->schedule(a, 0, 100);
  timer->schedule(new RecordingTask(loop, second), 0, 100);
  EXPECT_EQ(a->getRefCount(), 1);
  advanceTo(100);
  // Both platform timers run the timer's current task.
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second.size(), 2u);
  timer->cancel();
  midp::DECREF(a);
  midp::DECREF(timer);
}

TEST_F(TimerTest, ScheduledFromAnotherThreadRunsOnTheMainThread) {
  struct Where : TimerTask {
    void run() override {
      onMain = std::this_thread::get_id() == mainId;
      ++runs;
    }
    std::thread::id mainId;
    // Plain fields suffice, as run is expected on the thread that reads them.
    bool onMain = false;
    int runs = 0;
  };
  auto* timer = new Timer();
  timer->_incRef();
  auto* task = new Where();
  task->_incRef();
  task->mainId = std::this_thread::get_id();
  std::atomic<bool> scheduled{false};
  std::thread frame([&] {
    timer->schedule(task, 0, 50);
    scheduled = true;
  });
  // Meanwhile the main thread keeps turning the loop.
  while (!scheduled) loop.pump();
  frame.join();
  advanceTo(200);
  // Pumping does not move the clock, so the first run is still due at 50 ms: 50, 100, 150 and 200
  // make four.
  EXPECT_EQ(task->runs, 4);
  EXPECT_TRUE(task->onMain);
  task->cancel();
  // One more period, so that a firing can find the task cancelled and drop the entry.
  advanceTo(250);
  EXPECT_EQ(registryEntries(timer), 0);
  midp::DECREF(task);
  midp::DECREF(timer);
}

TEST_F(TimerTest, ManyThreadsScheduleAtOnce) {
  constexpr int kThreads = 4, kEach = 25;
  std::atomic<int> runs{0};
  struct Counting : TimerTask {
    explicit Counting(std::atomic<int>& n) : n(n) {}
    void run() override { ++n; }
    std::atomic<int>& n;
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < kEach; ++j) {
        auto* timer = new Timer();
        timer->_incRef();
        timer->schedule(new Counting(runs), 10);
        midp::DECREF(timer);  // the registry and the platform timer keep it
      }
    });
  }
  for (auto& t : threads) t.join();
  // The whole registry is counted, so it must be empty when this test starts; the clock has not
  // moved, so none of the 100 one-shots has fired.
  EXPECT_EQ(Runtime::getRuntime()->timers.size(), kThreads * kEach);
  advanceTo(10);
  EXPECT_EQ(runs.load(), kThreads * kEach);
  EXPECT_EQ(Runtime::getRuntime()->timers.size(), 0);
}

}  // namespace
