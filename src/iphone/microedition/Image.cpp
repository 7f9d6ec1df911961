/*
 * Passes both image factories straight to the platform functions, so decoding and pixel storage
 * stay out of this class.
 */
#include "iphone/microedition/Image.h"

#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(Image, ImageClass, "javax.microedition.lcdui.Image", nullptr)

Image* Image::createImage(InputStream* s) { return implementation_Image_createImage(s); }

Image* Image::createRGBImage(const array<int>& rgb, int width, int height, bool processAlpha) {
  return implementation_Image_createRGBImage(rgb, width, height, processAlpha);
}

}  // namespace midp
