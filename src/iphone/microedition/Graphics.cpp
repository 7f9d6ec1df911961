/*
 * Holds the state shared by all drawing implementations: an RGBA colour, a running translation and
 * a counted font reference. The shorter colour setters funnel into the four-argument setColor,
 * whose masking lets getColor pack the channels without overlap.
 */
#include "iphone/microedition/Graphics.h"

#include "iphone/microedition/Font.h"
#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(Graphics, GraphicsClass, "javax.microedition.lcdui.Graphics", nullptr)

Graphics::Graphics() : red(255), green(255), blue(255), alpha(255), translateX(0), translateY(0), font(nullptr) {
  setRef(font, Font::getDefaultFont());
}

Graphics::~Graphics() { releaseRef(font); }

int Graphics::getColor() const {
  // Packed as unsigned because alpha 255 shifted by 24 does not fit a signed int; opaque white
  // comes back as -1.
  const unsigned int v = (static_cast<unsigned int>(alpha) << 24) | (static_cast<unsigned int>(red) << 16) |
                         (static_cast<unsigned int>(green) << 8) | static_cast<unsigned int>(blue);
  return static_cast<int>(v);
}

void Graphics::setColor(int rgb) { setColor((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255); }

void Graphics::setColor(int r, int g, int b) { setColor(r, g, b, 255); }

void Graphics::setGrayScale(int value) { setColor(value, value, value, 255); }

void Graphics::translate(int dx, int dy) {
  translateX += dx;
  translateY += dy;
}

void Graphics::setColor(int r, int g, int b, int a) {
  // Masking wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
  red = r & 255;
  green = g & 255;
  blue = b & 255;
  alpha = a & 255;
}

}  // namespace midp
