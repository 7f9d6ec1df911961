// The font of the 2D graphics interface; it only measures text.
#pragma once

#include "iphone/microedition/Object.h"

namespace midp {

class Font : public Object {
 public:
  ~Font() override = default;

  MIDP_OBJECT_CLASS

  // Width in whole pixels of the string read as UTF-8. The string is
  // referenced for the call.
  virtual int stringWidth(String* s) const = 0;

  // A new font (count 0) over the platform's system font.
  static Font* getDefaultFont();
};

MIDP_METACLASS(FontClass)

}  // namespace midp
