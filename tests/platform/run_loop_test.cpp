/*
 * Checks the run loop that carries posted tasks and timers, mostly on a manual clock so that
 * deadlines are exact and need no waiting. A typical test queues work, moves the clock, lets the
 * loop take one turn or run until idle, and compares a log of names and milliseconds. The tests
 * that block in run() use the system clock and leave it through quit(). The last test swaps the
 * process-wide main loop and puts it back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Clock.h"
#include "platform/app/RunLoop.h"

namespace {

constexpr int64_t kMs = 1000000;

struct LoopOnManualClock : ::testing::Test {
  platform::ManualClock clock{0};
  // Works on the clock above, so it is declared after it and destroyed before it.
  platform::RunLoop loop{clock};
  std::vector<std::string> log;

  void at(int64_t ms) { clock.setNanos(ms * kMs); }
  // The time is read when the timer fires, so the entry shows the turn and not the deadline: a 100
  // ms timer whose turn comes at 300 logs "first@300".
  platform::RunLoop::TimerAction record(std::string name) {
    return [this, name](platform::TimerId) { log.push_back(name + "@" + std::to_string(clock.nowNanos() / kMs)); };
  }
};

TEST_F(LoopOnManualClock, PostedTasksRunInOrderAndTasksPostedByTasksRunNextTurn) {
  loop.post([&] {
    log.push_back("a");
    loop.post([&] { log.push_back("c"); });
  });
  loop.post([&] { log.push_back("b"); });
  EXPECT_TRUE(log.empty());
  // A turn takes just the tasks that were queued when it began. "c" is posted while "a" runs and
  // waits for the next turn; otherwise a task that posts itself again could keep one turn going
  // forever.
  EXPECT_EQ(loop.runPending(), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(loop.runUntilIdle(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(LoopOnManualClock, TimersFireAtTheirDeadlinesOnly) {
  struct Case {
    const char* name;
    double seconds;
    bool repeats;
    std::vector<int64_t> steps;  // clock times (ms) at which the loop turns
    std::vector<std::string> expected;
  };
  // A delay of zero or less is due at once, and a one-shot timer stays silent on later turns. In
  // "fast" the first deadline is 0.1 ms, so nothing fires at 0; by 1 ms ten periods have gone by,
  // yet the timer fires once.
  const Case cases[] = {
      {"once", 0.1, false, {99, 100, 200}, {"once@100"}},
      {"zero", 0.0, false, {0, 0}, {"zero@0"}},
      {"negative", -5.0, false, {0}, {"negative@0"}},
      {"repeat", 0.1, true, {99, 100, 150, 200, 300}, {"repeat@100", "repeat@200", "repeat@300"}},
      // Late turns fire once and keep the phase: 100, (late) 350, then 400.
      {"behind", 0.1, true, {350, 399, 400}, {"behind@350", "behind@400"}},
      // A repeat interval of 0 is raised to 0.1 ms instead of spinning.
      {"fast", 0.0, true, {0, 0, 1}, {"fast@1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A clock and loop for each case, so that a repeating timer cannot fire into the next one.
    platform::ManualClock cl{0};
    platform::RunLoop l{cl};
    log.clear();
    l.addTimer(c.seconds, c.repeats, [&, name = std::string(c.name)](platform::TimerId) {
      log.push_back(name + "@" + std::to_string(cl.nowNanos() / kMs));
    });
    for (int64_t t : c.steps) {
      cl.setNanos(t * kMs);
      l.runUntilIdle();
    }
    EXPECT_EQ(log, c.expected);
  }
}

TEST_F(LoopOnManualClock, DueTimersFireEarliestFirstThenInTheOrderAdded) {
  loop.addTimer(0.2, false, record("late"));
  loop.addTimer(0.1, false, record("first"));
  loop.addTimer(0.1, false, record("second"));
  at(300);
  // The timer added first has the latest deadline and fires last; the two at 100 ms keep the order
  // in which they were added.
  EXPECT_EQ(loop.runPending(), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"first@300", "second@300", "late@300"}));
  EXPECT_EQ(loop.timerCount(), 0);
}

TEST_F(LoopOnManualClock, InvalidatingFromTheActionStopsTheTimerAndFreesTheActionAfterItReturns) {
  // Once the local pointer is reset, the copy inside the action is the last owner, so the weak
  // pointer tells whether the loop still keeps the action.
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  bool heldDuringAction = false;
  // Captured by reference, because its timer gets an id only after the first action has been made.
  platform::TimerId other = 0;
  loop.addTimer(0.1, true, [&, alive](platform::TimerId self) {
    loop.invalidateTimer(self);
    loop.invalidateTimer(other);  // due in the same turn, after this one: it must not fire
    // Invalidating must not destroy the action while it runs, or its captures would vanish under
    // it.
    heldDuringAction = !watch.expired();
  });
  other = loop.addTimer(0.1, false, record("other"));
  alive.reset();
  at(100);
  // Two timers were due, but only the one that ran is counted.
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_TRUE(heldDuringAction);
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(log.empty());
  at(1000);
  EXPECT_EQ(loop.runUntilIdle(), 0);
}

TEST_F(LoopOnManualClock, NextFireTimeAndValidity) {
  int64_t next = -1;
  EXPECT_FALSE(loop.nextFireTime(&next));
  platform::TimerId a = loop.addTimer(0.25, true, record("a"));
  loop.addTimer(0.5, false, record("b"));
  ASSERT_TRUE(loop.nextFireTime(&next));
  EXPECT_EQ(next, 250 * kMs);
  EXPECT_TRUE(loop.isTimerValid(a));
  loop.invalidateTimer(a);
  EXPECT_FALSE(loop.isTimerValid(a));
  ASSERT_TRUE(loop.nextFireTime(&next));
  EXPECT_EQ(next, 500 * kMs);
  // Zero names no timer, so it can stand for "none".
  EXPECT_FALSE(loop.isTimerValid(0));
}

TEST_F(LoopOnManualClock, DestroyingTheLoopDropsWhatIsPendingUnrun) {
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  bool ran = false;
  {
    platform::ManualClock cl{0};
    platform::RunLoop l{cl};
    l.post([token, &ran] { ran = true; });
    l.addTimer(0.0, false, [token, &ran](platform::TimerId) { ran = true; });
    // From here only the task and the timer action own the token, so its expiry after the block
    // shows that the loop's destructor freed both.
    token.reset();
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(ran);
}

// Other threads add work while the loop thread runs the loop.
TEST(RunLoopThreads, WorkFromOtherThreadsRunsOnTheLoopThread) {
  platform::RunLoop loop;  // system clock
  std::atomic<int> tasks{0}, timers{0};
  std::atomic<bool> wrongThread{false};
  // The thread that calls run() is the loop thread, here the runner and not the thread that made
  // the loop.
  std::thread runner([&] { loop.run(); });
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        loop.post([&] {
          if (!loop.isLoopThread()) wrongThread = true;
          ++tasks;
        });
        loop.addTimer(0.0005, false, [&](platform::TimerId) {
          if (!loop.isLoopThread()) wrongThread = true;
          ++timers;
        });
      }
      // A plain local is enough: the call returns only after the loop thread has run the closure.
      bool onLoop = false;
      EXPECT_TRUE(loop.runOnMainAndWait([&] { onLoop = loop.isLoopThread(); }));
      EXPECT_TRUE(onLoop);
    });
  }
  // Joined workers have only queued their work, 4 x 50 = 200 tasks and as many timers. Both counts
  // are awaited before quit(), since run() could otherwise return with some still pending.
  for (auto& t : workers) t.join();
  while (tasks.load() < 200 || timers.load() < 200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  loop.quit();
  runner.join();
  EXPECT_FALSE(wrongThread.load());
  EXPECT_EQ(tasks.load(), 200);
  EXPECT_EQ(timers.load(), 200);
}

TEST(RunLoopThreads, RunOnMainAndWaitOnTheLoopThreadRunsAtOnce) {
  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  bool ran = false;
  // Nobody runs this loop, so queueing the closure and waiting for a turn would block forever.
  EXPECT_TRUE(loop.runOnMainAndWait([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

TEST(RunLoopThreads, QuitBeforeRunReturnsAfterOneTurn) {
  platform::RunLoop loop;
  int ran = 0;
  loop.post([&] { ++ran; });
  // The request is remembered: run() still takes one turn, so the posted task is not lost, and
  // then returns instead of sleeping.
  loop.quit();
  loop.run();
  EXPECT_EQ(ran, 1);
}

TEST(RunLoopThreads, RunSleepsUntilATimerIsDueOnTheSystemClock) {
  platform::RunLoop loop;
  const int64_t start = platform::SystemClock::instance().nowNanos();
  int64_t firedAt = 0;
  loop.addTimer(0.005, false, [&](platform::TimerId) {
    firedAt = platform::SystemClock::instance().nowNanos();
    loop.quit();
  });
  loop.run();
  // Only a lower bound, as a busy machine may wake the loop late. The start was read before the
  // timer was added, so the full 5 ms must lie between.
  EXPECT_GE(firedAt - start, 5 * kMs);
}

TEST(RunLoopMain, SetMainInstallsAndRestores) {
  platform::RunLoop& standard = platform::RunLoop::main();
  platform::ManualClock clock;
  platform::RunLoop mine{clock};
  platform::RunLoop* previous = platform::RunLoop::setMain(&mine);
  EXPECT_EQ(&platform::RunLoop::main(), &mine);
  // Must happen before the local loop is destroyed, or main() would refer to a dead object.
  platform::RunLoop::setMain(previous);
  EXPECT_EQ(&platform::RunLoop::main(), &standard);
}

}  // namespace
