// The platform's system font, used only to measure text. Every code point
// advances by the same width.
#pragma once

#include <memory>

namespace platform::font {

class SystemFont {
 public:
  // The system font at the system size; one shared object.
  static std::shared_ptr<const SystemFont> systemFont();
  // The system font size in points.
  static float systemFontSize();

  float pointSize() const { return m_size; }
  float advance() const { return m_advance; }
  // Width in points of NUL-terminated UTF-8 text; 0 for null or for bytes
  // that are not valid UTF-8.
  float measureUtf8(const char* text) const;

 private:
  explicit SystemFont(float size);

  float m_size;
  float m_advance;
};

// Number of code points of NUL-terminated UTF-8 text; -1 when it is not valid
// UTF-8 (overlong forms, surrogates and values above U+10FFFF included).
int countUtf8(const char* text);

}  // namespace platform::font
