#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "iphone/generic/SignalFilter.h"
#include "iphone/microedition/String.h"

namespace {

struct Filter {
  explicit Filter(int window, float initial = 0.0f) : f(new SignalFilter(window, initial)) { f->_incRef(); }
  ~Filter() { midp::DECREF(f); }
  SignalFilter* operator->() const { return f; }
  SignalFilter* f;
};

}  // namespace

TEST(SignalFilter, KernelSizes) {
  struct Case {
    int window;
    int taps;
  } cases[] = {
      {800, 26},
      {1250, 42},
      {1000, 34},
      {400, 14},
      {1800, 60},
      {90, 4},
      {120, 4},
      // Too short for a kernel with any weight: clamped to four taps.
      {89, 4},
      {60, 4},
      {30, 4},
      {0, 4},
      {-500, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    Filter f(c.window, 2.5f);
    EXPECT_EQ(f->taps, c.taps);
    ASSERT_EQ(f->kernel.length, c.taps);
    ASSERT_EQ(f->samples.length, c.taps);
    float sum = 0;
    for (int i = 0; i < c.taps; ++i) {
      sum += f->kernel[i];
      EXPECT_EQ(f->kernel[i], f->kernel[c.taps - 1 - i]) << "symmetric at " << i;
      EXPECT_EQ(f->samples[i], 2.5f);
    }
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    EXPECT_EQ(f->kernel[0], 0.0f);
    f->setTargetValue(7.0f);
    for (int t = 0; t < 200; ++t) {
      f->update(17);
      ASSERT_FALSE(std::isnan(f->getFilteredValue()));
    }
    EXPECT_NEAR(f->getFilteredValue(), 7.0f, 1e-4f);
  }
  Filter four(90);
  EXPECT_EQ(four->kernel[0], 0.0f);
  EXPECT_EQ(four->kernel[1], 0.5f);
  EXPECT_EQ(four->kernel[2], 0.5f);
  EXPECT_EQ(four->kernel[3], 0.0f);
}

TEST(SignalFilter, StepResponse) {
  Filter f(90);
  f->setTargetValue(1.0f);
  struct Step {
    int dt;
    float previous, current;
    int elapsed;
    float output;
  } steps[] = {
      {29, 0, 0, 29, 0},         // no tick yet
      {1, 0, 0, 0, 0},           // the first tick: the step is on a zero tap
      {30, 0, 0.5f, 0, 0},       // half of the step after two ticks
      {15, 0, 0.5f, 15, 0.25f},  // the output moves on between ticks
      {15, 0.5f, 1, 0, 0.5f},    // the whole step after three
      {10, 0.5f, 1, 10, 0.5f + 0.5f / 3},
      {100, 1, 1, 20, 1},  // three ticks at once
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.dt);
    f->update(s.dt);
    EXPECT_EQ(f->previous, s.previous);
    EXPECT_EQ(f->current, s.current);
    EXPECT_EQ(f->elapsed, s.elapsed);
    EXPECT_NEAR(f->getFilteredValue(), s.output, 1e-6f);
  }
}

TEST(SignalFilter, UpdateRunsOneTickPerPeriod) {
  // 26 taps of 3x^2 - 2x^3 at x = i / 13, i = 0 .. 12, mirrored: the raw
  // weights 0, 37/2197, 140/2197, ... add up to 12, so tap 1 weighs
  // 37/26364 and tap 2 140/26364.
  Filter f(800);
  f->setTargetValue(1.0f);
  f->update(100);  // three ticks: the step covers taps 0 and 1, then 0 to 2
  EXPECT_EQ(f->elapsed, 10);
  EXPECT_NEAR(f->previous, 37.0f / 26364, 1e-7f);
  EXPECT_NEAR(f->current, 177.0f / 26364, 1e-7f);
  // a third of the way from the previous output to the current one
  EXPECT_NEAR(f->getFilteredValue(), 251.0f / 79092, 1e-7f);
  EXPECT_NEAR(f->kernel[1], 37.0f / 26364, 1e-8f);
  EXPECT_NEAR(f->kernel[2], 140.0f / 26364, 1e-8f);
  EXPECT_EQ(f->kernel[12], f->kernel[13]);
  EXPECT_NEAR(f->kernel[12], (3 * 144.0f / 169 - 2 * 1728.0f / 2197) / 12, 1e-7f);
}

TEST(SignalFilter, SteadyState) {
  Filter f(1250, -3.0f);
  f->setTargetValue(9.0f);
  f->update(200);
  f->setSteadyState(5.0f);
  EXPECT_EQ(f->getFilteredValue(), 5.0f);
  for (int dt : {1, 29, 30, 31, 45, 300, 0, 7}) {
    f->update(dt);
    EXPECT_NEAR(f->getFilteredValue(), 5.0f, 1e-5f) << dt;
  }
}

TEST(SignalFilter, Class) {
  Filter f(400);
  midp::Class* meta = f->getClass();
  meta->_incRef();
  midp::String* name = meta->getName();
  EXPECT_STREQ(name->c_str(), "generic.SignalFilter");
  delete name;
  auto* made = static_cast<SignalFilter*>(meta->newInstance());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->taps, 34);
  EXPECT_EQ(made->getFilteredValue(), 0.0f);
  delete made;
  midp::DECREF(meta);
}
