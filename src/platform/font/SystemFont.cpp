/*
 * Estimates text width as the number of code points times one fixed advance, without loading a
 * font; the UTF-8 check and the count are a single pass.
 */
#include "platform/font/SystemFont.h"

namespace platform::font {

namespace {

constexpr float kSystemFontSize = 14.0f;
// Average advance of a proportional sans-serif face, as a fraction of its size.
constexpr float kAdvancePerSize = 0.55f;

}  // namespace

std::shared_ptr<const SystemFont> SystemFont::systemFont() {
  static const std::shared_ptr<const SystemFont> font(new SystemFont(systemFontSize()));
  return font;
}

float SystemFont::systemFontSize() { return kSystemFontSize; }

SystemFont::SystemFont(float size) : m_size(size), m_advance(size * kAdvancePerSize) {}

float SystemFont::measureUtf8(const char* text) const {
  // The advance is 14 * 0.55 = 7.7 points, so "abc" measures 23.1; invalid text (-1) and empty
  // text (0) both give 0.
  int n = countUtf8(text);
  return n <= 0 ? 0.0f : static_cast<float>(n) * m_advance;
}

int countUtf8(const char* text) {
  if (!text) return -1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int count = 0;
  while (*p) {
    unsigned c = *p++;
    int more;
    unsigned min;
    if (c < 0x80) {
      more = 0, min = 0;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1, min = 0x80, c &= 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, min = 0x800, c &= 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, min = 0x10000, c &= 0x07;
    } else {
      return -1;
    }
    for (int i = 0; i < more; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) return -1;  // also stops at the NUL
      c = (c << 6) | (*p & 0x3F);
    }
    // The minimum for each length rejects overlong forms: C0 80 decodes to 0, below the 0x80 a
    // two-byte form must reach.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
    ++count;
  }
  return count;
}

}  // namespace platform::font
