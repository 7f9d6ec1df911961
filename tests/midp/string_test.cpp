/*
 * Checks the string, print, clock and number classes of the microedition library, largely through
 * tables of inputs and expected results walked by one loop. String contents are compared through
 * text(), which relies on the object's own character count, while separate checks look at the raw
 * array behind it. An empty string has no array, so the loops treat a size of zero as a case of
 * its own. The tests share no state and can run in any order.
 */
#include "iphone/microedition/String.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "iphone/microedition/Number.h"
#include "iphone/microedition/System.h"

namespace {

using midp::String;

// Takes the size from charCount() and not from the ending 0, so a wrong count shows up as a wrong
// text.
std::string text(const String& s) { return std::string(s.c_str(), static_cast<size_t>(s.charCount())); }

TEST(String, Construction) {
  struct Case {
    const char* what;
    // The lambda delays construction until the loop runs and fixes the overload in each row: a
    // signed char must print as its number, so 65 gives "65" and not "A".
    std::function<String()> make;
    const char* expected;
  } cases[] = {
      {"default", [] { return String(); }, ""},
      {"null pointer", [] { return String(static_cast<const char*>(nullptr)); }, ""},
      {"empty bytes", [] { return String(""); }, ""},
      {"one byte", [] { return String("a"); }, "a"},
      {"bytes", [] { return String("file.wav"); }, "file.wav"},
      {"high bytes kept", [] { return String("\xE9t\xE9"); }, "\xE9t\xE9"},
      {"int 0", [] { return String(0); }, "0"},
      {"int -5", [] { return String(-5); }, "-5"},
      {"int 1200", [] { return String(1200); }, "1200"},
      {"int max", [] { return String(INT_MAX); }, "2147483647"},
      {"int min", [] { return String(INT_MIN); }, "-2147483648"},
      {"byte -128", [] { return String(static_cast<signed char>(-128)); }, "-128"},
      {"byte 65 is a number", [] { return String(static_cast<signed char>(65)); }, "65"},
      {"byte 0", [] { return String(static_cast<signed char>(0)); }, "0"},
      {"byte 127", [] { return String(static_cast<signed char>(127)); }, "127"},
  };
  for (const Case& c : cases) {
    String s = c.make();
    int n = static_cast<int>(std::string(c.expected).size());
    EXPECT_EQ(text(s), c.expected) << c.what;
    EXPECT_EQ(s.charCount(), n) << c.what;
    EXPECT_EQ(s.length(), n == 0 ? 0 : n + 1) << c.what;  // the stored 0 is counted
    // Has to be decided before indexing, since an empty string has no array; c_str() must still
    // give a readable "".
    if (n == 0) {
      EXPECT_EQ(s.chars().data, nullptr) << c.what;
      EXPECT_STREQ(s.c_str(), "") << c.what;
    } else {
      EXPECT_EQ(s.chars()[n], 0) << c.what;
    }
  }
}

// Every constructor and assignment gives the string a block of its own.
TEST(String, CopiesOwnTheirBytes) {
  String a("abc");
  String b(a);
  EXPECT_NE(a.chars().data, b.chars().data);
  EXPECT_EQ(text(b), "abc");

  // The target starts out longer than the source, so a final length of 4 (three characters and the
  // 0) shows that the old size is not kept.
  String c("longer text");
  c = a;
  EXPECT_NE(c.chars().data, a.chars().data);
  EXPECT_EQ(text(c), "abc");
  EXPECT_EQ(c.length(), 4);

  midp::array_data* own = c.chars().data;
  // Releasing the old block before copying would destroy the source here, so self-assignment has
  // to leave the block in place.
  String& self = c;
  c = self;
  EXPECT_EQ(c.chars().data, own);
  EXPECT_EQ(text(c), "abc");

  c = String();
  EXPECT_EQ(c.length(), 0);
  EXPECT_EQ(c.chars().data, nullptr);
  String d(c);
  EXPECT_EQ(d.length(), 0);
}

TEST(String, Concatenation) {
  struct Case {
    const char *a, *b, *expected;
  } cases[] = {{"abc", "", "abc"}, {"", "xy", "xy"}, {"ab", "cd", "abcd"}, {"", "", ""}};
  for (const Case& c : cases) {
    // Only one ending 0 may survive the join: "ab" and "cd" have length 3 each, the result has 5
    // and not 6.
    String joined = String(c.a) + String(c.b);
    int n = static_cast<int>(std::string(c.expected).size());
    EXPECT_EQ(text(joined), c.expected);
    EXPECT_EQ(joined.length(), n == 0 ? 0 : n + 1);
    if (n == 0) {
      EXPECT_EQ(joined.chars().data, nullptr);
    }
  }
  EXPECT_EQ(text(String("x = ") + String(-12)), "x = -12");
}

TEST(String, EqualsBytes) {
  // A null argument equals nothing, not even the empty string.
  struct Case {
    const char* s;
    const char* other;
    bool equal;
  } cases[] = {
      {"abc", "abc", true}, {"abc", "abcd", false}, {"abc", "ab", false},    {"abc", "abd", false},
      {"", "", true},       {"", "a", false},       {"abc", nullptr, false}, {"", nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(String(c.s).equals(c.other), c.equal) << '"' << c.s << "\" vs " << (c.other ? c.other : "null");

  String a("same"), b("same");
  EXPECT_FALSE(a.equals(&b));  // objects compare by identity
  EXPECT_TRUE(a.equals(&a));
}

// The expected values follow h = 31 * h + byte, starting from 0: "ab" gives 97 * 31 + 98 = 3105,
// and the byte E9 counts as 233 - 256 = -23.
TEST(String, HashCode) {
  struct Case {
    const char* s;
    int hash;
  } cases[] = {
      {"", 0},
      {"a", 97},
      {"ab", 3105},
      {"\xE9", -23},  // bytes are signed
      {"a\xE9", 97 * 31 - 23},
      {"abcdefghij", -634317659},  // wraps in 32 bits
      {"java.lang.String", 1195259493},
  };
  for (const Case& c : cases) EXPECT_EQ(String(c.s).hashCode(), c.hash) << c.s;
}

// An empty suffix matches a non-empty string, but an empty string ends with nothing, not even the
// empty suffix.
TEST(String, EndsWith) {
  struct Case {
    const char *s, *suffix;
    bool result;
  } cases[] = {
      {"file.wav", ".wav", true},
      {"file.wav", "", true},
      {"file.wav", "file.wav", true},
      {"file.wav", ".caf", false},
      {"wav", "x.wav", false},
      {"", "", false},
      {"", "a", false},
      {"a", "a", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(String(c.s).endsWith(String(c.suffix)), c.result) << '"' << c.s << "\" / \"" << c.suffix << '"';
}

TEST(System, Println) {
  struct Case {
    std::function<void()> print;
    const char* expected;
  } cases[] = {
      {[] { midp::System::println(String()); }, "\n"},
      {[] { midp::System::println(String("abc")); }, "abc\n"},
      {[] { midp::System::println("AppEngine::playerUpdate: 3"); }, "AppEngine::playerUpdate: 3\n"},
      {[] { midp::System::println(""); }, "\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    c.print();
    // Buffered output has to reach the redirected stream before the capture is read.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
  }
}

TEST(System, CurrentTimeMillis) {
  auto now = [] {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<long long>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
  };
  // Two readings of the wall clock bracket the tested call, so no tolerance is needed; this holds
  // as long as the clock is not set back in between.
  long long before = now();
  long long t = midp::System::currentTimeMillis();
  long long after = now();
  EXPECT_GE(t, before);
  EXPECT_LE(t, after);
}

TEST(Number, Constants) {
  EXPECT_EQ(midp::Integer::MIN_VALUE, INT_MIN);
  EXPECT_EQ(midp::Integer::MAX_VALUE, INT_MAX);
  // Compares bit patterns because NaN is unequal even to itself. MIN_VALUE is the smallest normal
  // float, unlike Java's constant of that name, which is the smallest denormal.
  EXPECT_EQ(std::bit_cast<uint32_t>(midp::Float::MAX_VALUE), 0x7F7FFFFFu);
  EXPECT_EQ(std::bit_cast<uint32_t>(midp::Float::MIN_VALUE), 0x00800000u);
  EXPECT_EQ(std::bit_cast<uint32_t>(midp::Float::NaN), 0x7FC00000u);
  EXPECT_EQ(midp::Float::MAX_VALUE, 3.40282347e38f);
  EXPECT_EQ(midp::Float::MIN_VALUE, 1.17549435e-38f);

  midp::Long boxed(-1234567890123LL);
  EXPECT_EQ(boxed.value, -1234567890123LL);
  // Holds the same value in a second object: equality goes by identity, not by value.
  midp::Long other(-1234567890123LL);
  EXPECT_FALSE(boxed.equals(&other));
}

}  // namespace
