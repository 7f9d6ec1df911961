/*
 * Measures strings with the system font, which getDefaultFont() wraps in a new object on each
 * call.
 */
#include "iphone/microedition/iphone/FontIPhone.h"

#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(Font, FontClass, "javax.microedition.lcdui.Font", nullptr)

Font* Font::getDefaultFont() { return new FontIPhone(platform::font::SystemFont::systemFont()); }

int FontIPhone::stringWidth(String* s) const {
  if (!s) return 0;
  // Held while its text is read.
  s->_incRef();
  float width = m_font ? m_font->measureUtf8(s->c_str()) : 0.0f;
  DECREF(s);
  return static_cast<int>(width);
}

}  // namespace midp
