/*
 * Turns device readings into roll angles. The delegate made by initWithCppInterface passes each
 * reading to addReading, which stores it raw and blends it into the filtered copy; getRoll and
 * getInstantRoll compute angles from those stored values on demand. The values are separate
 * relaxed atomics, so no lock is held between the writer and its readers.
 */
#include "iphone/microedition/iphone/AccelerometerIPhone.h"

#include <cmath>
#include <mutex>

namespace midp {

AccelerometerIPhone* AccelerometerIPhone::s_accelerometer = nullptr;

iPhoneAccelerometer::iPhoneAccelerometer(AccelerometerIPhone* a, platform::Accelerometer& device)
    : m_accelerometer(a), m_device(device) {}

iPhoneAccelerometer* iPhoneAccelerometer::initWithCppInterface(AccelerometerIPhone* a,
                                                               platform::Accelerometer& device) {
  auto* self = new iPhoneAccelerometer(a, device);
  // The device's callback holds a bare pointer to self, so the destructor must clear the delegate
  // before the object is gone.
  device.setDelegate([self](const platform::Acceleration& r) { self->didAccelerate(r.x, r.y, r.z); });
  device.setUpdateInterval(1.0 / 60.0);
  return self;
}

iPhoneAccelerometer::~iPhoneAccelerometer() { m_device.setDelegate(nullptr); }

void iPhoneAccelerometer::didAccelerate(double x, double y, double z) {
  if (m_accelerometer) m_accelerometer->addReading(x, y, z);
}

AccelerometerIPhone::AccelerometerIPhone()
    : delegate(nullptr),
      filterFactor(1.0f),
      rawX(0.0f),
      rawY(0.0f),
      rawZ(0.0f),
      filteredX(0.0f),
      filteredY(0.0f),
      filteredZ(0.0f) {}

AccelerometerIPhone::~AccelerometerIPhone() { delete delegate; }

AccelerometerIPhone* AccelerometerIPhone::getStaticAccelerometer() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto* a = new AccelerometerIPhone();
    a->delegate = iPhoneAccelerometer::initWithCppInterface(a);
    s_accelerometer = a;
  });
  return s_accelerometer;
}

namespace {

// With k = 0.25 and a filtered value of 0, two readings of 1 give 0.25 and then 0.4375; k = 1
// copies the reading. Load and store are two steps, so only one thread may fold.
void fold(std::atomic<float>& filtered, float raw, float k) {
  float f = filtered.load(std::memory_order_relaxed);
  filtered.store(raw * k + (1.0f - k) * f, std::memory_order_relaxed);
}

}  // namespace

void AccelerometerIPhone::addReading(double x, double y, double z) {
  // Read once, so one reading uses the same weight on all three axes.
  const float k = filterFactor.load(std::memory_order_relaxed);
  const float rx = static_cast<float>(x), ry = static_cast<float>(y), rz = static_cast<float>(z);
  rawX.store(rx, std::memory_order_relaxed);
  rawY.store(ry, std::memory_order_relaxed);
  rawZ.store(rz, std::memory_order_relaxed);
  fold(filteredX, rx, k);
  fold(filteredY, ry, k);
  fold(filteredZ, rz, k);
}

bool AccelerometerIPhone::getRoll(float* out) const {
  return convertVectorToRoll(out, filteredX.load(std::memory_order_relaxed), filteredY.load(std::memory_order_relaxed),
                             filteredZ.load(std::memory_order_relaxed));
}

bool AccelerometerIPhone::getInstantRoll(float* out) const {
  float raw = 0.0f, filtered = 0.0f;
  if (!convertVectorToRoll(&raw, rawX.load(std::memory_order_relaxed), rawY.load(std::memory_order_relaxed),
                           rawZ.load(std::memory_order_relaxed)))
    return false;
  if (!getRoll(&filtered)) return false;
  *out = raw - filtered;
  return true;
}

bool convertVectorToRoll(float* out, float x, float y, float z) {
  (void)z;
  const float m = std::sqrt(y * y + x * x);
  // Written as a negated test so that a NaN length is refused too.
  if (!(m > 0.15)) return false;
  // The vector (0, -1) gives 0 degrees, (1, 0) gives -90 and (-1, 0) gives 90.
  const float a = std::atan2(x / m, -(y / m)) * -180.0f;
  *out = static_cast<float>(a / M_PI);
  return true;
}

}  // namespace midp
