/*
 * Tests how a roll angle is taken from acceleration, smoothed and fed by the device. The
 * conversion comes first, on bare vectors. Readings are then added by hand to check the filter,
 * where getRoll gives the smoothed angle and getInstantRoll the raw angle minus the smoothed one.
 * The last tests connect a delegate that passes device readings on from a main loop, first a fake
 * one with a stepped clock and then the shared one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "iphone/microedition/iphone/AccelerometerIPhone.h"
#include "support/FakeMainLoop.h"

namespace {

using midp::AccelerometerIPhone;
using midp::convertVectorToRoll;

// Roll is -atan2(x, -y) in degrees: (0.5, 0.5) gives -atan2(0.5, -0.5) = -135. Vectors too short
// in x and y are refused: (0.1, 0.1) has length 0.141 and fails, while 0.2 passes.
TEST(Roll, OfAVector) {
  struct Case {
    float x, y;
    bool ok;
    float roll;
  };
  const Case cases[] = {
      {0.0f, -1.0f, true, 0.0f},   {1.0f, 0.0f, true, -90.0f},        {-1.0f, 0.0f, true, 90.0f},
      {0.0f, 1.0f, true, -180.0f}, {-0.7071f, -0.7071f, true, 45.0f}, {0.7071f, -0.7071f, true, -45.0f},
      {0.5f, 0.5f, true, -135.0f}, {0.0f, -0.2f, true, 0.0f},         {0.1f, 0.1f, false, 0.0f},
      {0.0f, 0.0f, false, 0.0f},   {0.1499f, 0.0f, false, 0.0f},      {NAN, 0.0f, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    float out = 1234.0f;
    EXPECT_EQ(convertVectorToRoll(&out, c.x, c.y, -0.98f), c.ok);
    if (c.ok) {
      EXPECT_NEAR(out, c.roll, 1e-3f);
    } else {
      EXPECT_EQ(out, 1234.0f);  // untouched
    }
  }
  // z plays no part.
  float a = 0.0f, b = 0.0f;
  convertVectorToRoll(&a, 0.3f, -0.4f, 0.0f);
  convertVectorToRoll(&b, 0.3f, -0.4f, 5.0f);
  EXPECT_EQ(a, b);
}

TEST(Roll, RoundsLikeTheSinglePrecisionFormula) {
  const float x = 0.3f, y = -0.8f;
  const float m = std::sqrt(y * y + x * x);
  // The work stays in float until the division by a double pi, then rounds once. The comparison
  // below is exact, so another order of operations could fail it.
  const float expected = static_cast<float>((std::atan2(x / m, -(y / m)) * -180.0f) / 3.141592653589793);
  float out = 0.0f;
  ASSERT_TRUE(convertVectorToRoll(&out, x, y, 0.0f));
  EXPECT_EQ(out, expected);
}

TEST(Accelerometer, StartsFlatAndUnfiltered) {
  AccelerometerIPhone a;
  float out = 7.0f;
  EXPECT_EQ(a.filterFactor.load(), 1.0f);
  EXPECT_FALSE(a.getRoll(&out));
  EXPECT_FALSE(a.getInstantRoll(&out));
  EXPECT_EQ(out, 7.0f);
  a.addReading(0.1, 0.1, -0.98);  // too flat to tell
  EXPECT_FALSE(a.getRoll(&out));
  a.addReading(1.0, 0.0, 0.0);
  ASSERT_TRUE(a.getRoll(&out));
  EXPECT_FLOAT_EQ(out, -90.0f);
  ASSERT_TRUE(a.getInstantRoll(&out));
  // With factor 1 the filtered vector equals the raw one, so their rolls cancel out.
  EXPECT_EQ(out, 0.0f);
}

TEST(Accelerometer, FilterFollowsTheReadings) {
  AccelerometerIPhone a;
  a.addReading(0.0, -1.0, 0.0);  // with factor 1 the filter takes the reading as is
  a.setFilterFactor(0.12f);
  // The factor only weighs readings that come after it.
  EXPECT_EQ(a.filteredY.load(), -1.0f);
  float filtered = -1.0f;
  float previousInstant = 1e9f;
  for (int i = 0; i < 40; ++i) {
    a.addReading(-0.7071, -0.7071, 0.0);  // a step to 45 degrees
    // The first pass gives -0.7071 * 0.12 + 0.88 * -1 = -0.965. The expression is kept in float
    // because the result is compared exactly.
    filtered = -0.7071f * 0.12f + (1.0f - 0.12f) * filtered;
    EXPECT_EQ(a.filteredY.load(), filtered);
    float instant = 0.0f, roll = 0.0f;
    ASSERT_TRUE(a.getInstantRoll(&instant));
    ASSERT_TRUE(a.getRoll(&roll));
    EXPECT_GT(instant, 0.0f);
    EXPECT_LT(instant, previousInstant);  // the jump decays reading by reading
    EXPECT_NEAR(instant + roll, 45.0f, 1e-3f);
    previousInstant = instant;
  }
  // After 40 readings 0.88^40, about 0.6 percent, of the step is left.
  EXPECT_LT(previousInstant, 0.5f);
  EXPECT_EQ(a.rawX.load(), -0.7071f);
}

TEST(Accelerometer, ReadingsComeFromTheDeviceOnItsLoop) {
  testsupport::FakeMainLoop loop;
  platform::Accelerometer device(loop.loop());
  AccelerometerIPhone a;
  a.delegate = midp::iPhoneAccelerometer::initWithCppInterface(&a, device);
  EXPECT_EQ(device.updateInterval(), 1.0 / 60.0);
  device.setAcceleration({-1.0, 0.0, 0.0});
  // The interval is 16.67 ms, so 16 ms is just too short and one more is enough.
  loop.advance(16);
  float roll = 0.0f;
  EXPECT_FALSE(a.getRoll(&roll));  // first reading comes after 1/60 s
  loop.advance(1);
  ASSERT_TRUE(a.getRoll(&roll));
  EXPECT_FLOAT_EQ(roll, 90.0f);
  delete a.delegate;  // stops the readings
  a.delegate = nullptr;
  EXPECT_EQ(loop.loop().timerCount(), 0);
}

TEST(Accelerometer, TheStaticOneRunsOnTheMainLoop) {
  AccelerometerIPhone* a = AccelerometerIPhone::getStaticAccelerometer();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(AccelerometerIPhone::getStaticAccelerometer(), a);
  EXPECT_EQ(AccelerometerIPhone::s_accelerometer, a);
  ASSERT_NE(a->delegate, nullptr);
  EXPECT_EQ(a->delegate->m_accelerometer, a);
  EXPECT_EQ(platform::Accelerometer::shared().updateInterval(), 1.0 / 60.0);
}

}  // namespace
