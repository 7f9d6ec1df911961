// The platform image: premultiplied RGBA pixels kept in memory, bottom row
// first, and a GL texture made from them at the first draw.
#pragma once

#include <cstdint>

#include "iphone/microedition/Image.h"

namespace midp {

class ImageIPhone : public Image {
 public:
  // Decodes PNG data from the stream (a reference is held for the call). Data
  // that does not decode gives a 0x0 image.
  explicit ImageIPhone(InputStream* s);
  // Stores the values unchanged as pixels: the first `width` values are the
  // stored (bottom) row, colour taken as premultiplied. Only the elements
  // that `rgb` holds are read; a size of zero or below gives a 0x0 image.
  ImageIPhone(const array<int>& rgb, int width, int height, bool processAlpha);
  ~ImageIPhone() override;

  ImageIPhone(const ImageIPhone&) = delete;
  ImageIPhone& operator=(const ImageIPhone&) = delete;

  void getRGB(array<int>& out, int offset, int scanlength, int x, int y, int width, int height) const override;

  // Binds the texture to GL_TEXTURE_2D of the active unit, creating and
  // uploading it first when needed. Only where the GL context is current.
  void bindTexture() const;

  int getTextureOffsetX() const { return textureOffsetX; }
  int getTextureOffsetY() const { return textureOffsetY; }
  int getTextureWidth() const { return textureWidth; }
  // Negative: minus the texture height (the pixel rows are stored upside down).
  int getTextureHeight() const { return textureHeight; }
  unsigned int getTextureName() const { return textureName; }

  // A number no other image of the process has: the 2D layer's "same image as
  // last time" test compares serials, not addresses, which a new image may reuse.
  uint64_t getSerial() const { return serial; }

  // The stored pixels: width x height x 4 bytes (R, G, B, A), bottom row first.
  const unsigned char* getPixels() const { return pixels; }

  // The texture dimension for an image dimension: the smallest power of two
  // from 1 to 2048 that holds it, or the dimension itself above 2048.
  static int textureSize(int imageSize);

  // Stream callbacks of the platform's data provider; `info` is the stream.
  static unsigned long InputStreamGetBytes(void* info, void* buffer, unsigned long count);
  static long long InputStreamSkipBytes(void* info, long long count);
  static void InputStreamRewind(void* info);
  static void InputStreamRelease(void* info);

 private:
  // (Re)allocates zeroed pixels for w x h x bytesPerPixel; false (and a 0x0
  // image) when that cannot be had.
  bool set(int w, int h, int bytesPerPixel);

  unsigned char* pixels = nullptr;
  const uint64_t serial;
  mutable unsigned int textureName = 0;
  mutable int textureOffsetX = 0;
  mutable int textureOffsetY = 0;
  mutable int textureWidth = 0;
  mutable int textureHeight = 0;
  mutable bool needsUpload = false;
};

}  // namespace midp
