/*
 * Builds, compares and joins 8-bit strings. Constructors and assignment go through assignBytes(),
 * which copies into a fresh block, so two strings do not share storage. Numbers are written
 * backwards into a stack buffer first.
 */
#include "iphone/microedition/String.h"

#include <cstring>

#include "iphone/microedition/Number.h"

namespace midp {

namespace {

// Decimal text of v into the tail of buf; returns the first character.
char* formatDecimal(long long v, char* end) {
  char* p = end;
  *--p = '\0';
  // Negating as unsigned also works for the lowest long long, which has no positive counterpart.
  unsigned long long m = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  // The body runs once even for 0, giving "0" rather than an empty text.
  do {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (v < 0) *--p = '-';
  return p;
}

}  // namespace

MIDP_CLASS_IMPL(String, StringClass, "java.lang.String", new String())
MIDP_CLASS_IMPL(Long, LongClass, "java.lang.Long", nullptr)

void String::assignBytes(const char* bytes, int n) {
  // The old block goes first, so bytes must not point into this string; operator= returns early on
  // self-assignment for that reason.
  m_chars.discard();
  if (n <= 0) return;
  array<unsigned char> block(n + 1);
  std::memcpy(block.elements(), bytes, static_cast<size_t>(n));
  block[n] = 0;
  m_chars = block;
}

String::String(const char* s) {
  if (s) assignBytes(s, static_cast<int>(std::strlen(s)));
}

String::String(int v) {
  // Fits the longest value, "-2147483648": 11 characters and the NUL.
  char buf[12];
  const char* text = formatDecimal(v, buf + sizeof buf);
  assignBytes(text, static_cast<int>(std::strlen(text)));
}

String::String(signed char v) {
  char buf[5];
  // The value is printed as a number: 65 gives "65", not "A".
  const char* text = formatDecimal(v, buf + sizeof buf);
  assignBytes(text, static_cast<int>(std::strlen(text)));
}

String::String(const String& other) : Object() { assignBytes(other.c_str(), other.charCount()); }

String& String::operator=(const String& other) {
  if (&other == this) return *this;
  assignBytes(other.c_str(), other.charCount());
  return *this;
}

bool String::equals(const char* s) const {
  if (!s) return false;
  int n = charCount();
  if (n == 0) return s[0] == '\0';
  // strncmp stops at the end of a shorter argument instead of reading past it.
  return std::strncmp(c_str(), s, static_cast<size_t>(n)) == 0 && s[n] == '\0';
}

int String::hashCode() const {
  // Unsigned arithmetic lets the hash wrap; "ab" gives 97 * 31 + 98 = 3105. Bytes above 127 count
  // as negative.
  uint32_t h = 0;
  const char* p = c_str();
  for (int k = 0, n = charCount(); k < n; ++k)
    h = h * 31u + static_cast<uint32_t>(static_cast<int>(static_cast<signed char>(p[k])));
  return static_cast<int>(h);
}

bool String::endsWith(const String& suffix) const {
  int n = charCount();
  // An empty string ends with nothing, not even an empty suffix.
  if (n == 0) return false;
  int m = suffix.charCount();
  if (m > n) return false;
  if (m == 0) return true;
  return std::memcmp(c_str() + (n - m), suffix.c_str(), static_cast<size_t>(m)) == 0;
}

String operator+(const String& a, const String& b) {
  String result;
  int na = a.charCount(), nb = b.charCount();
  if (na + nb == 0) return result;
  array<unsigned char> block(na + nb + 1);
  std::memcpy(block.elements(), a.c_str(), static_cast<size_t>(na));
  std::memcpy(block.elements() + na, b.c_str(), static_cast<size_t>(nb));
  block[na + nb] = 0;
  result.m_chars = block;
  return result;
}

}  // namespace midp
