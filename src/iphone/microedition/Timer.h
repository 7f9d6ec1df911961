// Timers whose tasks run on the main thread, once or periodically.
#pragma once

#include <atomic>
#include <mutex>

#include "iphone/microedition/Thread.h"

namespace midp {

class TimerTask : public Runnable {
 public:
  TimerTask() : hasRun(false), cancelled(false) {}
  ~TimerTask() override = default;

  // The base run only marks the task as run.
  void run() override;
  MIDP_OBJECT_CLASS

  // Marks the task cancelled. True when this call cancelled it and the base
  // run() had not run; false when it was cancelled already (nothing changes).
  bool cancel();
  bool wantsToCancel() const { return cancelled.load(); }

  std::atomic<bool> hasRun;
  std::atomic<bool> cancelled;
};

MIDP_METACLASS(TimerTaskClass)

class Timer : public Object {
 public:
  Timer() : task(nullptr), delay(0), period(0) {}
  ~Timer() override;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  MIDP_OBJECT_CLASS

  TimerTask* getTask() const;
  // Holds t and runs it once, delay ms from now.
  void schedule(TimerTask* t, long delay);
  // Holds t and runs it every period ms; the first run comes one period from
  // now (delay is kept but does not move the first run).
  void schedule(TimerTask* t, long delay, long period);
  // Drops the task and cancels it.
  void cancel();

  // The current task with a reference taken for the caller (or null).
  TimerTask* takeTask() const;

  TimerTask* task;
  int delay;
  int period;

 private:
  void hold(TimerTask* t, long delay, long period);

  // Guards task, delay and period: a timer may be scheduled on one thread
  // while its platform timer runs it on the main thread.
  mutable std::mutex m_lock;
};

MIDP_METACLASS(TimerClass)

}  // namespace midp
