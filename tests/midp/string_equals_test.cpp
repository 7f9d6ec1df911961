#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "iphone/microedition/String.h"

namespace {

struct EqualsCase {
  const char* own;
  const char* other;
  bool equal;
};

TEST(String, EqualsCharactersTable) {
  const EqualsCase cases[] = {
      {"PositionControl", "PositionControl", true},
      {"PositionControl", "Pitch", false},  // a shorter argument is not read past its end
      {"Pitch", "PitchControl", false},
      {"", "", true},
      {"", "x", false},
      {"x", "", false},
  };
  for (const EqualsCase& c : cases) {
    // The argument in a buffer of exactly its own size, so an over-read shows.
    size_t n = std::strlen(c.other) + 1;
    std::unique_ptr<char[]> other(new char[n]);
    std::memcpy(other.get(), c.other, n);
    EXPECT_EQ(midp::String(c.own).equals(other.get()), c.equal) << c.own << " / " << c.other;
  }
  EXPECT_FALSE(midp::String("x").equals(static_cast<const char*>(nullptr)));
}

}  // namespace
