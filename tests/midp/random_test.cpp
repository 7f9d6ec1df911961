#include <gtest/gtest.h>

#include <cstdint>

#include "iphone/microedition/JRandom.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"

namespace midp {

// Reads and sets the generator state, which has no public accessor.
struct JRandomTestAccess {
  static uint64_t& seed(JRandom& r) { return r.m_seed; }
};

}  // namespace midp

namespace {

using midp::JRandom;
using midp::JRandomTestAccess;

constexpr uint64_t kMultiplier = 0x5DEECE66Dull;
constexpr uint64_t kMask = (uint64_t{1} << 48) - 1;

TEST(JRandom, SeedsFromTheClock) {
  long long before = midp::System::currentTimeMillis();
  JRandom r;
  long long after = midp::System::currentTimeMillis();
  uint64_t clock = JRandomTestAccess::seed(r) ^ kMultiplier;
  EXPECT_GE(clock, static_cast<uint64_t>(before) & kMask);
  EXPECT_LE(clock, static_cast<uint64_t>(after) & kMask);
}

TEST(JRandom, StepsFromKnownStates) {
  JRandom r;
  JRandomTestAccess::seed(r) = 0;
  EXPECT_EQ(r.nextInt(16), 0);
  EXPECT_EQ(JRandomTestAccess::seed(r), 11u);
  EXPECT_EQ(r.nextInt(16), 0);
  EXPECT_EQ(JRandomTestAccess::seed(r), (kMultiplier * 11 + 11) & kMask);
  EXPECT_EQ(JRandomTestAccess::seed(r), 0x40942de6baull);
}

// The state a clock reading of 42 ms seeds, drawn with several bounds.
TEST(JRandom, Sequence) {
  JRandom r;
  JRandomTestAccess::seed(r) = (42 ^ kMultiplier) & kMask;
  struct Draw {
    int n, expected;
  } draws[] = {
      {100, 30}, {100, 63}, {100, 48}, {100, 84}, {100, 70}, {100, 25},  // remainder path
      {16, 4},   {16, 11},  {16, 10},                                    // power-of-two path
      {1, 0},    {7, 3},    {7, 4},    {7, 0},    {7, 0},
  };
  for (const Draw& d : draws) EXPECT_EQ(r.nextInt(d.n), d.expected) << d.n;
  EXPECT_EQ(JRandomTestAccess::seed(r), 0x61b35c883855ull);
}

// A draw from the incomplete last block of n values is rejected and the
// generator steps again: here the first step yields bits 2^31 - 1.
TEST(JRandom, RejectsTheIncompleteLastBlock) {
  const uint64_t state = 0x927b2738ba2ull;
  JRandom r;
  JRandomTestAccess::seed(r) = state;
  EXPECT_EQ(r.nextInt(3 << 29), 555861731);
  EXPECT_EQ(JRandomTestAccess::seed(r), 0x42438dc6802cull);  // two steps taken

  JRandomTestAccess::seed(r) = state;
  EXPECT_EQ(r.nextInt(1 << 30), (1 << 30) - 1);  // powers of two take the top bits
  EXPECT_EQ(r.nextInt(0), 0);
}

TEST(JRandom, StaysInRange) {
  JRandom r;
  JRandomTestAccess::seed(r) = 12345;
  for (int n : {1, 2, 3, 10, 100, 1000, 65536, 1 << 30, 0x7FFFFFFF}) {
    for (int i = 0; i < 200; ++i) {
      int v = r.nextInt(n);
      ASSERT_GE(v, 0) << n;
      ASSERT_LT(v, n) << n;
    }
  }
}

TEST(JRandom, Metaobject) {
  JRandom r;
  midp::Class* c = r.getClass();
  midp::String* name = c->getName();
  EXPECT_TRUE(name->equals("java.util.Random"));
  midp::Object* fresh = c->newInstance();
  ASSERT_NE(dynamic_cast<JRandom*>(fresh), nullptr);
  EXPECT_EQ(fresh->getRefCount(), 0);
  delete fresh;
  delete name;
  delete c;
}

}  // namespace
