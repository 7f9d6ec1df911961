/*
 * Drives an accelerometer from a hand-set clock, so each reading falls due at a known millisecond.
 * The fixture builds clock, loop and device in that order because each takes the one before it.
 * Moving the clock alone delivers nothing: the loop has to run after each step, and the delegate
 * then appends to xs.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/sensors/Accelerometer.h"

namespace {

constexpr int64_t kMs = 1000000;

struct Device : ::testing::Test {
  platform::ManualClock clock{0};
  platform::RunLoop loop{clock};
  platform::Accelerometer device{loop};
  std::vector<double> xs;  // x of each reading delivered

  void listen() {
    device.setDelegate([this](const platform::Acceleration& a) { xs.push_back(a.x); });
  }
  void runUntil(int64_t ms) {
    // Step in 1 ms turns like a busy main loop.
    for (int64_t t = clock.nowNanos() / kMs + 1; t <= ms; ++t) {
      clock.setNanos(t * kMs);
      loop.runUntilIdle();
    }
  }
};

TEST_F(Device, ReadingsArriveAtTheIntervalWithTheCurrentValue) {
  device.setUpdateInterval(0.010);
  listen();
  device.setAcceleration({0.5, -1.0, 0.0});
  runUntil(25);
  device.setAcceleration({-0.25, 0.0, 0.0});
  runUntil(30);
  EXPECT_EQ(xs, (std::vector<double>{0.5, 0.5, -0.25}));
}

TEST_F(Device, DefaultIntervalIsSixtyReadingsASecond) {
  listen();
  runUntil(1001);  // 60 intervals of 1/60 s, rounded to the nanosecond, end just after 1 s
  EXPECT_EQ(device.updateInterval(), 1.0 / 60.0);
  EXPECT_EQ(xs.size(), 60u);
}

TEST_F(Device, NoDelegateOrNoIntervalMeansNoReadings) {
  device.setUpdateInterval(0.010);
  runUntil(50);  // no delegate yet
  listen();
  runUntil(70);
  EXPECT_EQ(xs.size(), 2u);
  device.setUpdateInterval(0.0);
  runUntil(200);
  EXPECT_EQ(xs.size(), 2u);
  device.setUpdateInterval(0.010);
  device.setDelegate(nullptr);
  runUntil(300);
  EXPECT_EQ(xs.size(), 2u);
  EXPECT_EQ(loop.timerCount(), 0);
}

TEST_F(Device, ValuesMaySetFromAnotherThread) {
  listen();
  std::thread feeder([&] {
    for (int i = 1; i <= 100; ++i) device.setAcceleration({static_cast<double>(i), 0.0, 0.0});
  });
  // How many readings fall between the feeder's writes depends on scheduling, so the test checks
  // just the last one. After join the value is 100, and the later turns up to 200 ms deliver it.
  runUntil(100);
  feeder.join();
  runUntil(200);
  ASSERT_FALSE(xs.empty());
  EXPECT_EQ(xs.back(), 100.0);
}

}  // namespace
