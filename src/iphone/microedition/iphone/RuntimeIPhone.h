// The runtime on this platform: memory queries and timers on the main run loop.
#pragma once

#include <cstdint>

#include "iphone/microedition/Runtime.h"

namespace midp {

class RuntimeIPhone : public Runtime {
 public:
  RuntimeIPhone() = default;
  ~RuntimeIPhone() override = default;

  // Bytes of memory still available, at most the largest int; 0 when the
  // system cannot say.
  int freeMemory() override;
  // Bytes of physical memory, at most the largest int; 0 when the system cannot say.
  int totalMemory() override;
  bool eventLoop() override;
  // Registers t and runs its task once, delay ms from now, on the main thread.
  void scheduleTimer(Timer* t, long delay) override;
  // Registers t and runs its task every period ms on the main thread.
  void scheduleTimer(Timer* t, long delay, long period) override;
  void scheduleTimerAtFixedRate(Timer* t, long delay, long period) override;

  // A byte count as an int, saturated at the largest int.
  static int saturateToInt(uint64_t bytes);
};

}  // namespace midp
