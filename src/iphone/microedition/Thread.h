// Runnables and threads; the static waits used by every polling loop.
#pragma once

#include "iphone/microedition/Object.h"

namespace midp {

class Runnable : public virtual Object {
 public:
  ~Runnable() override = default;
  virtual void run() {}
};

class Thread : public Runnable {
 public:
  // Suspends the caller for ms milliseconds.
  static void sleep(long ms);
  // A 1 ms sleep (not a scheduler yield): the step of every spinning wait.
  static void yield();
};

}  // namespace midp
