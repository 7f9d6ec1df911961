// The device's accelerometer: readings of the acceleration the device feels,
// in units of gravity, handed to one delegate on a run loop at the update
// interval asked for. What the device feels is set from outside: scripted
// values in headless runs and tests, keys or a controller in a window.
#pragma once

#include <functional>
#include <mutex>

#include "platform/app/RunLoop.h"

namespace platform {

struct Acceleration {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

class Accelerometer {
 public:
  using Delegate = std::function<void(const Acceleration&)>;

  static constexpr double kDefaultInterval = 1.0 / 60.0;

  // Readings are delivered on `loop`, which must outlive this object.
  explicit Accelerometer(RunLoop& loop);
  ~Accelerometer();
  Accelerometer(const Accelerometer&) = delete;
  Accelerometer& operator=(const Accelerometer&) = delete;

  // The device's accelerometer, delivering on the main loop (the one
  // installed when this is first called).
  static Accelerometer& shared();

  // Readings go to d, the first one an update interval from now; null stops them.
  void setDelegate(Delegate d);
  // Seconds between readings; a value of 0 or less stops them.
  void setUpdateInterval(double seconds);
  double updateInterval() const;

  // Any thread: the acceleration that the following readings report.
  void setAcceleration(const Acceleration& a);
  Acceleration acceleration() const;

 private:
  void restartLocked();
  void deliver();

  RunLoop& m_loop;
  mutable std::mutex m_lock;
  Delegate m_delegate;
  double m_interval = kDefaultInterval;
  Acceleration m_value;
  TimerId m_timer = 0;
};

}  // namespace platform
