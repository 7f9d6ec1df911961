// The engine's random numbers and array helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/JRandom.h"
#include "support/GameHarness.h"

namespace midp {
// Returns a reference to the generator's own seed, so a test can both set it for repeatable draws
// and read it back to see whether a call drew a number.
struct JRandomTestAccess {
  static uint64_t& seed(JRandom& r) { return r.m_seed; }
};
}  // namespace midp

namespace {

using midp::JRandomTestAccess;

// Launches the game before each test and then fixes the seed, so every run draws the same
// sequence. A failed ASSERT in SetUp skips the test body, so no test goes on to use a null engine.
struct Utils : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    JRandomTestAccess::seed(engine->random) = 0x5DEECE66DULL;
  }
  uint64_t& seed() { return JRandomTestAccess::seed(engine->random); }
  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
};

TEST_F(Utils, RandDrawsFromMinToMaxInclusive) {
  // The same draws as the generator's own bound of max - min + 1.
  midp::JRandom mirror;
  // Both generators now hold the same state, so they stay in step only while each call on the
  // engine is matched by exactly one draw from the mirror, in the same order.
  JRandomTestAccess::seed(mirror) = seed();
  std::set<int> seen;
  for (int i = 0; i < 700; ++i) {
    const int v = engine->rand(-3, 3);
    // For -3 to 3 the bound is 3 - (-3) + 1 = 7; a draw of 0 to 6, less 3, covers both ends.
    ASSERT_EQ(v, mirror.nextInt(7) - 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
  for (int i = 0; i < 200; ++i) {
    const int p = engine->randPercent();
    ASSERT_EQ(p, mirror.nextInt(100));
    ASSERT_GE(p, 0);
    ASSERT_LE(p, 99);
  }
  // The widest spans stay in range without overflowing.
  for (int i = 0; i < 100; ++i) {
    const int w = engine->rand(INT_MAX - 1, INT_MAX);
    ASSERT_GE(w, INT_MAX - 1);
    // This span has 4000000001 values, more than a 32-bit int holds, so the width cannot be worked
    // out in plain int arithmetic.
    const int n = engine->rand(-2000000000, 2000000000);
    ASSERT_GE(n, -2000000000);
    ASSERT_LE(n, 2000000000);
  }
}

TEST_F(Utils, AnEmptyOrReversedRangeGivesItsMinimumWithoutADraw) {
  // A draw moves the seed on, so an unchanged seed at the end shows that none of the three calls
  // used the generator.
  const uint64_t before = seed();
  EXPECT_EQ(engine->rand(5, 5), 5);
  EXPECT_EQ(engine->rand(3, 1), 3);
  EXPECT_EQ(engine->rand(INT_MAX, INT_MIN), INT_MAX);
  EXPECT_EQ(seed(), before);
}

TEST(EngineUtils, IndexOfComparesSignedValuesFromItsStart) {
  midp::array<signed char> bytes(4);
  bytes[0] = 5;
  bytes[1] = static_cast<signed char>(0xFF);
  bytes[2] = 5;
  bytes[3] = -128;
  midp::array<short> shorts(3);
  shorts[0] = -1;
  shorts[1] = static_cast<short>(0x8000);
  shorts[2] = 7;
  midp::array<int> ints(10);
  for (int i = 0; i < 10; ++i) ints[i] = i;
  struct Case {
    const char* what;
    int got, want;
  };
  // Elements are widened to int with their sign before the comparison, which is why 0xFF matches
  // -1 and not 255. A start at or past the length finds nothing.
  const Case cases[] = {
      {"0xFF byte is -1", AppEngine::indexOf(-1, bytes), 1},
      {"255 is not -1", AppEngine::indexOf(255, bytes), -1},
      {"-128", AppEngine::indexOf(-128, bytes), 3},
      {"from 1", AppEngine::indexOf(5, bytes, 1), 2},
      {"from the length", AppEngine::indexOf(5, bytes, 4), -1},
      {"past the length", AppEngine::indexOf(5, bytes, 40), -1},
      {"a negative start searches from 0", AppEngine::indexOf(5, bytes, -3), 0},
      {"short -32768", AppEngine::indexOf(-32768, shorts), 1},
      {"short 0xFFFF is -1", AppEngine::indexOf(-1, shorts), 0},
      {"short from 1", AppEngine::indexOf(7, shorts, 1), 2},
      {"short from the length", AppEngine::indexOf(7, shorts, 3), -1},
      {"int 7 from 10", AppEngine::indexOf(7, ints, 10), -1},
      {"int 7 from 7", AppEngine::indexOf(7, ints, 7), 7},
      {"int missing", AppEngine::indexOf(10, ints, 0), -1},
      {"empty", AppEngine::indexOf(0, midp::array<signed char>()), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(EngineUtils, FillArraySetsEveryElementToTheValuesLowBits) {
  midp::array<int> ints(3);
  AppEngine::fillArray(ints, -7);
  midp::array<short> shorts(3);
  // The short keeps the low 16 bits, 0x2345; the byte below keeps 0xFF of 0x1FF, which reads as
  // -1.
  AppEngine::fillArray(shorts, 0x12345);
  midp::array<signed char> bytes(3);
  AppEngine::fillArray(bytes, 0x1FF);
  midp::array<bool> flags(3);
  AppEngine::fillArray(flags, true);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ints[i], -7);
    EXPECT_EQ(shorts[i], 0x2345);
    EXPECT_EQ(bytes[i], -1);
    EXPECT_TRUE(flags[i]);
  }
  midp::array<int> none;
  AppEngine::fillArray(none, 1);
  EXPECT_EQ(none.length, 0);
}

TEST(EngineUtils, CopyArrayOwnsItsElements) {
  midp::array<int> a(4);
  for (int i = 0; i < 4; ++i) a[i] = 10 * i;
  midp::array<int> b = AppEngine::copyArray(a);
  ASSERT_EQ(b.length, 4);
  // Separate storage is what lets b[2] change below while a[2] keeps its 20.
  EXPECT_NE(b.elements(), a.elements());
  b[2] = 99;
  EXPECT_EQ(a[2], 20);
  for (int i : {0, 1, 3}) EXPECT_EQ(b[i], a[i]);
  const midp::array<int> empty = AppEngine::copyArray(midp::array<int>());
  EXPECT_EQ(empty.length, 0);
  EXPECT_EQ(empty.elements(), nullptr);
}

}  // namespace
