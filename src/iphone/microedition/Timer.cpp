/*
 * Couples a timer with one counted task. schedule() first stores the task through hold(), then
 * asks the Runtime to arrange the run; cancel() takes the task out again. Tasks are released
 * outside m_lock, since a release may run a destructor.
 */
#include "iphone/microedition/Timer.h"

#include "iphone/microedition/Runtime.h"
#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(TimerTask, TimerTaskClass, "java.util.TimerTask", nullptr)
MIDP_CLASS_IMPL(Timer, TimerClass, "java.util.Timer", new Timer())

void TimerTask::run() { hasRun.store(true); }

bool TimerTask::cancel() {
  // The exchange lets just one of several concurrent callers get past this line.
  if (cancelled.exchange(true)) return false;
  return !hasRun.load();
}

Timer::~Timer() { releaseRef(task); }

TimerTask* Timer::getTask() const {
  std::lock_guard<std::mutex> g(m_lock);
  return task;
}

TimerTask* Timer::takeTask() const {
  std::lock_guard<std::mutex> g(m_lock);
  // Counted under the lock, so a concurrent cancel() cannot release the task first.
  if (task) task->_incRef();
  return task;
}

void Timer::hold(TimerTask* t, long newDelay, long newPeriod) {
  // Taken before the old task is dropped, so rescheduling the same task keeps it alive.
  if (t) t->_incRef();
  TimerTask* old;
  {
    std::lock_guard<std::mutex> g(m_lock);
    old = task;
    task = t;
    delay = static_cast<int>(newDelay);
    period = static_cast<int>(newPeriod);
  }
  if (old) DECREF(old);
}

void Timer::schedule(TimerTask* t, long newDelay) {
  hold(t, newDelay, 0);
  Runtime::getRuntime()->scheduleTimer(this, newDelay);
}

void Timer::schedule(TimerTask* t, long newDelay, long newPeriod) {
  hold(t, newDelay, newPeriod);
  Runtime::getRuntime()->scheduleTimer(this, newDelay, newPeriod);
}

void Timer::cancel() {
  TimerTask* t;
  {
    std::lock_guard<std::mutex> g(m_lock);
    t = task;  // the timer's reference passes to this call
    task = nullptr;
  }
  if (!t) return;
  t->cancel();
  DECREF(t);
}

}  // namespace midp
