// The device's tilt: the latest accelerometer reading, a low-pass filtered
// copy of it, and their roll angles in degrees.
#pragma once

#include <atomic>

#include "platform/sensors/Accelerometer.h"

namespace midp {

class AccelerometerIPhone;

// Receives the device's readings for one AccelerometerIPhone.
class iPhoneAccelerometer {
 public:
  // Makes itself the device's delegate and asks for a reading every 1/60 s.
  static iPhoneAccelerometer* initWithCppInterface(AccelerometerIPhone* a,
                                                   platform::Accelerometer& device = platform::Accelerometer::shared());
  ~iPhoneAccelerometer();
  iPhoneAccelerometer(const iPhoneAccelerometer&) = delete;
  iPhoneAccelerometer& operator=(const iPhoneAccelerometer&) = delete;

  // One reading, in units of gravity (main thread).
  void didAccelerate(double x, double y, double z);

  AccelerometerIPhone* m_accelerometer;

 private:
  iPhoneAccelerometer(AccelerometerIPhone* a, platform::Accelerometer& device);
  platform::Accelerometer& m_device;
};

class AccelerometerIPhone {
 public:
  // Filter factor 1, every value 0, no delegate.
  AccelerometerIPhone();
  virtual ~AccelerometerIPhone();
  AccelerometerIPhone(const AccelerometerIPhone&) = delete;
  AccelerometerIPhone& operator=(const AccelerometerIPhone&) = delete;

  // The single instance; the first call creates it and starts the readings.
  static AccelerometerIPhone* getStaticAccelerometer();

  // Weight of each new reading in the filtered one, from the next reading on.
  void setFilterFactor(float k) { filterFactor.store(k, std::memory_order_relaxed); }
  // The roll of the filtered reading; false when the device lies too flat.
  bool getRoll(float* out) const;
  // Roll of the latest reading minus roll of the filtered one; false (out
  // untouched) when either cannot be told.
  bool getInstantRoll(float* out) const;

  // Takes one reading: stores it and folds it into the filtered one.
  void addReading(double x, double y, double z);

  iPhoneAccelerometer* delegate;
  // Written on the main thread and read on the frame thread: each value is
  // whole, a reader may mix two successive readings.
  std::atomic<float> filterFactor;
  std::atomic<float> rawX, rawY, rawZ;
  std::atomic<float> filteredX, filteredY, filteredZ;

  static AccelerometerIPhone* s_accelerometer;
};

// The roll in degrees (-180 to 180, 0 with the y axis straight down) of the
// vector (x, y); z is not used. False, out untouched, when the vector's
// length in x and y is 0.15 or less.
bool convertVectorToRoll(float* out, float x, float y, float z);

}  // namespace midp
