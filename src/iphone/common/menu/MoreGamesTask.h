// The More Games launch: a one-shot timer task that starts the promotion
// module on the main thread, and the bridge it starts it through (the
// module's own, unless a test installs another).
#pragma once

#include <atomic>

#include "iphone/microedition/Timer.h"

class MoreGamesBridge {
 public:
  virtual ~MoreGamesBridge() = default;
  // True when the module started.
  virtual bool start() = 0;
  virtual bool isActive() = 0;

  // The bridge in use; null restores the module's own. Set it while no
  // frame runs.
  static void set(MoreGamesBridge* bridge);
  static MoreGamesBridge& current();
};

class MoreGamesTask : public midp::TimerTask {
 public:
  MoreGamesTask() = default;
  ~MoreGamesTask() override = default;
  // Main thread: starts the module; failed when it did not start.
  void run() override;
  MIDP_OBJECT_CLASS

  // Written by run on the main thread, read by the frame thread.
  std::atomic<bool> failed{false};
  std::atomic<bool> done{false};
};

MIDP_METACLASS(MoreGamesTaskClass)
