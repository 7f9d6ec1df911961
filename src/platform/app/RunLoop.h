// The main run loop: posted tasks and timers, run one at a time on the loop's
// thread. Tasks and timers may be added from any thread. Time comes from a
// replaceable clock, so tests drive timers by stepping a ManualClock and
// pumping the loop (runPending / runUntilIdle) instead of sleeping.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/app/Clock.h"

namespace platform {

// Names a timer of one loop; 0 never names a timer.
using TimerId = uint64_t;

class RunLoop {
 public:
  using Task = std::function<void()>;
  // A timer's action receives the id of the timer that fires.
  using TimerAction = std::function<void(TimerId)>;

  // Shortest interval of a repeating timer, in nanoseconds (0.1 ms).
  static constexpr int64_t kMinRepeatNanos = 100000;

  explicit RunLoop(Clock& clock = SystemClock::instance());
  // Drops the pending tasks and timers unrun; their callables are destroyed
  // on the calling thread, outside the loop's lock.
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The process's main loop: a loop on the system clock unless another one
  // was installed with setMain.
  static RunLoop& main();
  // Installs loop as the main loop (null: back to the default one) and
  // returns the loop installed before. Meant for start-up and tests, before
  // other threads reach main().
  static RunLoop* setMain(RunLoop* loop);

  Clock& clock() const { return m_clock; }

  // Queues task to run on the loop's thread after the tasks queued before it.
  void post(Task task);
  // Runs task on the loop's thread and returns once it has run; on the
  // loop's thread itself it runs at once. False when the loop was destroyed
  // before it could run the task.
  bool runOnMainAndWait(Task task);

  // A timer that fires `seconds` from now and, when it repeats, every
  // `seconds` after that. A repeating timer that falls behind fires once and
  // keeps its phase (missed firings are skipped); repeat intervals under
  // kMinRepeatNanos are raised to it; a first interval of 0 or less fires at
  // the next turn of the loop.
  TimerId addTimer(double seconds, bool repeats, TimerAction action);
  // The timer fires no more. A one-shot timer is invalid once it has fired.
  // When called while the timer's action runs, the action is destroyed after
  // it returns.
  void invalidateTimer(TimerId id);
  bool isTimerValid(TimerId id) const;
  int timerCount() const;
  // The earliest time a pending timer fires; false when none is pending.
  bool nextFireTime(int64_t* nanos) const;

  // One turn: runs the tasks queued so far, then every timer due at the
  // clock's current time (each at most once, earliest first, ties in the
  // order they were added). Returns how many tasks and timers ran.
  int runPending();
  // Turns until a turn finds nothing to run; returns the total.
  int runUntilIdle();
  // Turns on the calling thread, waiting for work in between, until quit().
  void run();
  // Any thread: run() returns after its current turn (at once when run()
  // starts after this call).
  void quit();

  // True on the thread that runs the loop (the one that created it until a
  // thread calls run or runPending).
  bool isLoopThread() const;

 private:
  struct Timer {
    TimerId id;
    int64_t fireAt;
    int64_t interval;
    bool repeats;
    TimerAction action;
  };
  using TimerPtr = std::shared_ptr<Timer>;

  void claimThread();
  int fireDueTimers();
  void unscheduleLocked(const TimerPtr& t);

  Clock& m_clock;
  std::atomic<std::thread::id> m_loopThread;

  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  uint64_t m_changes = 0;  // bumped by every post, timer change and quit
  bool m_quit = false;
  std::deque<Task> m_tasks;
  TimerId m_nextId = 1;
  std::map<TimerId, TimerPtr> m_timers;
  std::set<std::pair<int64_t, TimerId>> m_schedule;  // (fireAt, id) of every timer
};

}  // namespace platform
