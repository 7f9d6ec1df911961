// A main run loop on a manual clock, installed for the lifetime of the
// object: tests move time with advance() and the loop runs what falls due.
#pragma once

#include <cstdint>

#include "platform/app/Clock.h"
#include "platform/app/RunLoop.h"

namespace testsupport {

class FakeMainLoop {
 public:
  FakeMainLoop();
  // Drops what is still pending and puts the previous main loop back.
  ~FakeMainLoop();
  FakeMainLoop(const FakeMainLoop&) = delete;
  FakeMainLoop& operator=(const FakeMainLoop&) = delete;

  platform::RunLoop& loop() { return m_loop; }
  platform::ManualClock& clock() { return m_clock; }
  int64_t nowMillis() const { return m_clock.nowNanos() / 1000000; }

  // Runs everything due now. Returns how many tasks and timers ran.
  int pump() { return m_loop.runUntilIdle(); }
  // Moves time forward by ms, stopping at each timer's deadline on the way
  // so that every firing happens at its own time. Returns how many ran.
  int advance(int64_t ms);

 private:
  platform::ManualClock m_clock;
  platform::RunLoop m_loop;
  platform::RunLoop* m_previous;
};

}  // namespace testsupport
