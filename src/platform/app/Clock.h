// Monotonic time sources for the main run loop; tests use the manual one.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time in nanoseconds; any thread may ask.
  virtual int64_t nowNanos() const = 0;
  // True when the time follows the wall: the loop may then sleep until a deadline.
  virtual bool isReal() const { return false; }
};

class SystemClock : public Clock {
 public:
  int64_t nowNanos() const override;
  bool isReal() const override { return true; }
  // The process's shared instance.
  static SystemClock& instance();
};

// Time that moves only when told to (thread-safe).
class ManualClock : public Clock {
 public:
  explicit ManualClock(int64_t startNanos = 0) : m_now(startNanos) {}
  int64_t nowNanos() const override { return m_now.load(std::memory_order_acquire); }
  void setNanos(int64_t t) { m_now.store(t, std::memory_order_release); }
  void advanceNanos(int64_t d) { m_now.fetch_add(d, std::memory_order_acq_rel); }
  void advanceMillis(int64_t ms) { advanceNanos(ms * 1000000); }

 private:
  std::atomic<int64_t> m_now;
};

}  // namespace platform
