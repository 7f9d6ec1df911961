/*
 * A turn swaps out the queued tasks, runs them, then fires the timers that are due. m_lock guards
 * the queue, both timer indexes, m_changes and m_quit, and is released while a callable runs
 * because it may call back into the loop. m_timers finds a timer by id and m_schedule orders the
 * same timers by time, so the two must be changed together. Adding work bumps m_changes and
 * signals m_wake, which is how a waiting run notices it.
 */
#include "platform/app/RunLoop.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace platform {

namespace {

std::atomic<RunLoop*> g_installedMain{nullptr};

RunLoop& defaultMain() {
  static RunLoop* loop = new RunLoop();  // lives as long as the process
  return *loop;
}

// Seconds to nanoseconds, clamped to about 30 years either way (NaN gives 0).
int64_t toNanos(double seconds) {
  if (std::isnan(seconds)) return 0;
  const double limit = 1e18;
  double ns = seconds * 1e9;
  if (ns > limit) ns = limit;
  if (ns < -limit) ns = -limit;
  return static_cast<int64_t>(std::llround(ns));
}

// Signals the waiter of runOnMainAndWait when the posted task is destroyed,
// whether or not it ran.
struct Rendezvous {
  std::mutex lock;
  std::condition_variable cv;
  bool done = false;
  bool ran = false;
};

// Held through a shared_ptr by the posted callable, so the signal comes when the last copy of that
// callable goes, be it after a run or when the loop drops its queue.
struct RendezvousGuard {
  explicit RendezvousGuard(std::shared_ptr<Rendezvous> r) : r(std::move(r)) {}
  ~RendezvousGuard() {
    std::lock_guard<std::mutex> g(r->lock);
    r->done = true;
    r->cv.notify_all();
  }
  std::shared_ptr<Rendezvous> r;
};

}  // namespace

RunLoop::RunLoop(Clock& clock) : m_clock(clock), m_loopThread(std::this_thread::get_id()) {}

RunLoop::~RunLoop() {
  std::deque<Task> tasks;
  std::map<TimerId, TimerPtr> timers;
  {
    std::lock_guard<std::mutex> g(m_lock);
    tasks.swap(m_tasks);
    timers.swap(m_timers);
    m_schedule.clear();
  }
  // Destroyed here, unlocked: a callable's destructor may call back into the loop.
  tasks.clear();
  timers.clear();
}

RunLoop& RunLoop::main() {
  RunLoop* loop = g_installedMain.load(std::memory_order_acquire);
  return loop ? *loop : defaultMain();
}

RunLoop* RunLoop::setMain(RunLoop* loop) { return g_installedMain.exchange(loop, std::memory_order_acq_rel); }

void RunLoop::post(Task task) {
  if (!task) return;
  std::lock_guard<std::mutex> g(m_lock);
  m_tasks.push_back(std::move(task));
  ++m_changes;
  m_wake.notify_all();
}

bool RunLoop::runOnMainAndWait(Task task) {
  if (!task) return false;
  // Waiting here would deadlock, as the blocked thread would be the one that has to run the task.
  if (isLoopThread()) {
    task();
    return true;
  }
  auto r = std::make_shared<Rendezvous>();
  auto guard = std::make_shared<RendezvousGuard>(r);
  post([task = std::move(task), guard]() {
    task();
    std::lock_guard<std::mutex> g(guard->r->lock);
    guard->r->ran = true;
  });
  // Gives up the caller's own reference; if it were kept, the guard would not be destroyed and the
  // wait below would not end.
  guard.reset();
  std::unique_lock<std::mutex> l(r->lock);
  r->cv.wait(l, [&] { return r->done; });
  return r->ran;
}

TimerId RunLoop::addTimer(double seconds, bool repeats, TimerAction action) {
  auto t = std::make_shared<Timer>();
  int64_t interval = toNanos(seconds);
  // A repeat of 0.00001 s is 10000 ns and is raised to 100000, while a one-shot keeps its 10000.
  // fireDueTimers divides by a repeating timer's interval, so that must stay above 0.
  t->interval = repeats && interval < kMinRepeatNanos ? kMinRepeatNanos : interval;
  t->repeats = repeats;
  t->action = std::move(action);
  std::lock_guard<std::mutex> g(m_lock);
  t->id = m_nextId++;
  t->fireAt = m_clock.nowNanos() + ((interval > 0 || repeats) ? t->interval : 0);
  m_timers.emplace(t->id, t);
  m_schedule.emplace(t->fireAt, t->id);
  ++m_changes;
  m_wake.notify_all();
  return t->id;
}

void RunLoop::unscheduleLocked(const TimerPtr& t) {
  // The set is searched by time and id, so fireAt must still be the value the entry was inserted
  // with.
  m_schedule.erase({t->fireAt, t->id});
  m_timers.erase(t->id);
}

void RunLoop::invalidateTimer(TimerId id) {
  TimerPtr dropped;
  {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_timers.find(id);
    if (it == m_timers.end()) return;
    dropped = it->second;
    unscheduleLocked(dropped);
    ++m_changes;
  }
  // `dropped` (and with it the action, unless it is running) goes here, unlocked.
}

bool RunLoop::isTimerValid(TimerId id) const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_timers.count(id) != 0;
}

int RunLoop::timerCount() const {
  std::lock_guard<std::mutex> g(m_lock);
  return static_cast<int>(m_timers.size());
}

bool RunLoop::nextFireTime(int64_t* nanos) const {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_schedule.empty()) return false;
  if (nanos) *nanos = m_schedule.begin()->first;
  return true;
}

void RunLoop::claimThread() { m_loopThread.store(std::this_thread::get_id(), std::memory_order_release); }

bool RunLoop::isLoopThread() const {
  return m_loopThread.load(std::memory_order_acquire) == std::this_thread::get_id();
}

int RunLoop::fireDueTimers() {
  // One clock reading and one list of ids settle the pass: a timer added by an action waits for a
  // later turn, even if it is due at once.
  const int64_t now = m_clock.nowNanos();
  std::vector<TimerId> due;
  {
    std::lock_guard<std::mutex> g(m_lock);
    for (auto it = m_schedule.begin(); it != m_schedule.end() && it->first <= now; ++it) due.push_back(it->second);
  }
  int fired = 0;
  for (TimerId id : due) {
    TimerPtr t;
    {
      std::lock_guard<std::mutex> g(m_lock);
      auto it = m_timers.find(id);
      if (it == m_timers.end()) continue;  // invalidated by an earlier action of this turn
      t = it->second;
      m_schedule.erase({t->fireAt, t->id});
      // Rescheduled or removed before the action runs, so the action sees the timer's new state
      // and can invalidate a repeating timer for good.
      if (t->repeats) {
        int64_t next = t->fireAt + t->interval;
        // With fireAt 100, interval 30 and now 175, next is first 130, then gains (45 / 30 + 1) *
        // 30 = 60. The result, 190, is after now and still in phase.
        if (next <= now) next += ((now - next) / t->interval + 1) * t->interval;
        t->fireAt = next;
        m_schedule.emplace(t->fireAt, t->id);
      } else {
        m_timers.erase(t->id);
      }
    }
    if (t->action) t->action(id);
    ++fired;
    // A one-shot timer, or one invalidated by its own action, is freed here.
  }
  return fired;
}

int RunLoop::runPending() {
  claimThread();
  std::deque<Task> tasks;
  {
    std::lock_guard<std::mutex> g(m_lock);
    // Tasks posted during this turn land in the emptied queue and run in the next one, so a task
    // that posts itself again cannot hold up the timers.
    tasks.swap(m_tasks);
  }
  int ran = 0;
  while (!tasks.empty()) {
    // Moved into the loop body so that each task is destroyed right after it ran; that releases a
    // caller of runOnMainAndWait before the next task starts.
    Task task = std::move(tasks.front());
    tasks.pop_front();
    task();
    ++ran;
  }
  return ran + fireDueTimers();
}

int RunLoop::runUntilIdle() {
  int total = 0;
  // Does not return while each turn's tasks post new ones.
  for (int n = runPending(); n > 0; n = runPending()) total += n;
  return total;
}

void RunLoop::run() {
  claimThread();
  // Without a real clock the loop cannot know when time moves; it looks again this often.
  const auto kPoll = std::chrono::milliseconds(10);
  for (;;) {
    runPending();
    std::unique_lock<std::mutex> l(m_lock);
    if (m_quit) {
      // Cleared so that run can be called again later.
      m_quit = false;
      return;
    }
    if (!m_tasks.empty()) continue;
    // The lock is held from these checks into the wait, so a post cannot slip in between
    // unnoticed. The counter also tells a real change from a spurious wakeup.
    const uint64_t seen = m_changes;
    auto changed = [&] { return m_changes != seen || m_quit; };
    if (m_schedule.empty()) {
      if (m_clock.isReal()) {
        m_wake.wait(l, changed);
      } else {
        m_wake.wait_for(l, kPoll, changed);
      }
      continue;
    }
    int64_t wait = m_schedule.begin()->first - m_clock.nowNanos();
    if (wait <= 0) continue;
    auto d = std::chrono::nanoseconds(wait);
    if (!m_clock.isReal() && d > kPoll) d = kPoll;
    // A newly added earlier timer ends this wait, and the next round works out a shorter one.
    m_wake.wait_for(l, d, changed);
  }
}

void RunLoop::quit() {
  std::lock_guard<std::mutex> g(m_lock);
  m_quit = true;
  ++m_changes;
  m_wake.notify_all();
}

}  // namespace platform
