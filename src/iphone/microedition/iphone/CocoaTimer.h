// One scheduling of a midp::Timer: a platform timer on the main run loop
// that runs the timer's task. The platform timer owns this object; it goes
// when the platform timer is invalidated or a one-shot has fired, and
// detaches its timer (which leaves the runtime's registry) on the way.
#pragma once

#include <memory>

#include "platform/app/RunLoop.h"

namespace midp {

class Timer;

class CocoaTimer : public std::enable_shared_from_this<CocoaTimer> {
 public:
  CocoaTimer();
  ~CocoaTimer();
  CocoaTimer(const CocoaTimer&) = delete;
  CocoaTimer& operator=(const CocoaTimer&) = delete;

  // Detaches the held timer (it leaves the registry), then holds t.
  void setTimer(Timer* t);
  // Runs t's task once, delay ms from now.
  void scheduleOnce(Timer* t, int delay);
  // Runs t's task every period ms, the first time one period from now; the
  // delay is not used.
  void schedule(Timer* t, int delay, int period);
  // The platform timer's action (main thread).
  void run();

  Timer* timer;
  bool onceOnly;
  double runInterval;  // seconds
  platform::TimerId runTimer;

 private:
  void start(bool repeats);
  void invalidate();

  platform::RunLoop* m_loop;
};

}  // namespace midp
