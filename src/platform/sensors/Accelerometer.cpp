/*
 * Repeats the acceleration last set from outside to one delegate, at the pace of a run loop timer.
 * Changing the delegate or the interval replaces the timer, so the wait starts afresh. One mutex
 * guards the delegate, interval, value and timer id.
 */
#include "platform/sensors/Accelerometer.h"

namespace platform {

Accelerometer::Accelerometer(RunLoop& loop) : m_loop(loop) {}

Accelerometer::~Accelerometer() {
  std::lock_guard<std::mutex> g(m_lock);
  // The timer's callback holds this object's address.
  if (m_timer) m_loop.invalidateTimer(m_timer);
}

Accelerometer& Accelerometer::shared() {
  static Accelerometer* device = new Accelerometer(RunLoop::main());  // lives as long as the process
  return *device;
}

// The loop never calls out while holding its own lock, so calling it under
// ours cannot deadlock.
void Accelerometer::restartLocked() {
  if (m_timer) m_loop.invalidateTimer(m_timer);
  m_timer = 0;
  // A timer exists only with both a delegate and a positive interval; id 0 stands for none.
  if (m_delegate && m_interval > 0.0) m_timer = m_loop.addTimer(m_interval, true, [this](TimerId) { deliver(); });
}

void Accelerometer::setDelegate(Delegate d) {
  std::lock_guard<std::mutex> g(m_lock);
  m_delegate = std::move(d);
  restartLocked();
}

void Accelerometer::setUpdateInterval(double seconds) {
  std::lock_guard<std::mutex> g(m_lock);
  m_interval = seconds;
  restartLocked();
}

double Accelerometer::updateInterval() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_interval;
}

void Accelerometer::setAcceleration(const Acceleration& a) {
  std::lock_guard<std::mutex> g(m_lock);
  m_value = a;
}

Acceleration Accelerometer::acceleration() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_value;
}

void Accelerometer::deliver() {
  Delegate d;
  Acceleration a;
  {
    std::lock_guard<std::mutex> g(m_lock);
    d = m_delegate;
    a = m_value;
  }
  // Called on copies, outside the lock, so the delegate may itself call the setters, which take
  // the same mutex.
  if (d) d(a);
}

}  // namespace platform
