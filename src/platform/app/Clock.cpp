/*
 * Reads the steady clock as nanoseconds since its own epoch, through one shared instance built on
 * first use.
 */
#include "platform/app/Clock.h"

#include <chrono>

namespace platform {

int64_t SystemClock::nowNanos() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SystemClock& SystemClock::instance() {
  static SystemClock clock;
  return clock;
}

}  // namespace platform
