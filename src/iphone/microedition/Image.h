// Immutable 2D images: decoded from PNG data or built from 32-bit colours.
#pragma once

#include "iphone/microedition/array.h"

namespace midp {

class InputStream;

class Image : public Object {
 public:
  explicit Image(bool isMutable) : width(0), height(0), isMutable(isMutable) {}
  ~Image() override = default;

  MIDP_OBJECT_CLASS

  // Writes the pixels of the rectangle as 0xAARRGGBB values, stored row order
  // (bottom row first) and stored colour (premultiplied for PNG images). The
  // rectangle and `out` are not checked: the caller keeps them in range.
  virtual void getRGB(array<int>& out, int offset, int scanlength, int x, int y, int width, int height) const = 0;

  int getWidth() const { return width; }
  int getHeight() const { return height; }
  void setSize(int w, int h) {
    width = w;
    height = h;
  }

  // A new image (count 0) from PNG data; an empty image when the data does
  // not decode.
  static Image* createImage(InputStream* s);
  // A new image of width x height pixels from `rgb` taken as stored pixels
  // (row order and premultiplied colour unchanged); alpha 255 unless
  // `processAlpha`.
  static Image* createRGBImage(const array<int>& rgb, int width, int height, bool processAlpha);

 protected:
  int width;
  int height;
  bool isMutable;
};

MIDP_METACLASS(ImageClass)

// The platform's factories behind createImage and createRGBImage.
Image* implementation_Image_createImage(InputStream* s);
Image* implementation_Image_createRGBImage(const array<int>& rgb, int width, int height, bool processAlpha);

}  // namespace midp
