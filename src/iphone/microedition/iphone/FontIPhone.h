// Font over the platform's system font.
#pragma once

#include <memory>

#include "iphone/microedition/Font.h"
#include "platform/font/SystemFont.h"

namespace midp {

class FontIPhone : public Font {
 public:
  explicit FontIPhone(std::shared_ptr<const platform::font::SystemFont> font) : m_font(std::move(font)) {}

  // Null, empty and invalid UTF-8 strings measure 0; widths are truncated.
  int stringWidth(String* s) const override;

  // Held for the font's lifetime.
  std::shared_ptr<const platform::font::SystemFont> m_font;
};

}  // namespace midp
