/*
 * Ties a Timer to the main run loop. The schedule calls take a reference to the timer and hand the
 * loop an action that holds this object; run() then runs the task and detaches once it is
 * cancelled. The object must already be owned by a shared_ptr, as start() uses shared_from_this.
 */
#include "iphone/microedition/iphone/CocoaTimer.h"

#include "iphone/microedition/Runtime.h"
#include "iphone/microedition/Timer.h"

namespace midp {

CocoaTimer::CocoaTimer() : timer(nullptr), onceOnly(false), runInterval(1.0 / 60.0), runTimer(0), m_loop(nullptr) {}

CocoaTimer::~CocoaTimer() {
  setTimer(nullptr);
  invalidate();
}

void CocoaTimer::setTimer(Timer* t) {
  if (Timer* old = timer) {
    timer = nullptr;
    Runtime::getRuntime()->removeTimer(old);
    DECREF(old);
  }
  if (t) t->_incRef();
  timer = t;
}

void CocoaTimer::start(bool repeats) {
  m_loop = &platform::RunLoop::main();
  std::shared_ptr<CocoaTimer> self = shared_from_this();
  // Everything run() reads is set before the loop can fire the timer.
  m_loop->addTimer(runInterval, repeats, [self](platform::TimerId id) {
    // Kept before run(), whose invalidate() needs the id to stop a repeating timer.
    self->runTimer = id;
    self->run();
  });
}

void CocoaTimer::scheduleOnce(Timer* t, int delay) {
  setTimer(t);
  onceOnly = true;
  runInterval = delay * 0.001;
  start(false);
}

void CocoaTimer::schedule(Timer* t, int delay, int period) {
  setTimer(t);
  onceOnly = false;
  runInterval = period * 0.001;
  start(true);
}

void CocoaTimer::invalidate() {
  if (m_loop && runTimer) m_loop->invalidateTimer(runTimer);
  runTimer = 0;
}

void CocoaTimer::run() {
  if (!timer) return;
  TimerTask* task = timer->takeTask();
  if (!task) return;
  if (task->wantsToCancel()) {
    DECREF(task);
    setTimer(nullptr);
    invalidate();
    return;
  }
  task->run();
  if (onceOnly) timer->cancel();
  // Asked again, since the task may have been cancelled while it ran.
  if (task->wantsToCancel()) {
    setTimer(nullptr);
    invalidate();
  }
  DECREF(task);
}

}  // namespace midp
