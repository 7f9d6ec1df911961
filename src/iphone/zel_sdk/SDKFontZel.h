// Owner of one bitmap font made by SDKUtils::loadFont.
#pragma once

#include "iphone/microedition/Object.h"

class SDKFont;

class SDKFontZel : public midp::Object {
 public:
  // Takes over the font; the font's image stays with its own holders.
  explicit SDKFontZel(void* font);
  ~SDKFontZel() override;
  SDKFontZel(const SDKFontZel&) = delete;
  SDKFontZel& operator=(const SDKFontZel&) = delete;
  MIDP_OBJECT_CLASS

  SDKFont* font;
};

MIDP_METACLASS(SDKFontZelClass)
