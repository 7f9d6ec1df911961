/*
 * Holds an image as RGBA bytes in memory and turns it into a GL texture on demand. The
 * constructors fill the pixels, from a PNG stream or from packed ints, and need no GL context;
 * only bindTexture() makes GL calls, creating and filling the texture the first time and just
 * binding it afterwards. The destructor hands the texture name to the deletion queue in
 * TextureDeletion.cpp instead of deleting it itself.
 */
#include "iphone/microedition/iphone/ImageIPhone.h"

#include <atomic>
#include <climits>
#include <cstdlib>

#include "iphone/microedition/InputStream.h"
#include "iphone/microedition/iphone/TextureDeletion.h"
#include "platform/gl/GLES.h"
#include "platform/image/Png.h"

namespace midp {

namespace {

uint64_t nextSerial() {
  // Numbers start at 1, which leaves 0 free to mean "no image". Relaxed order is enough because
  // only uniqueness matters.
  static std::atomic<uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

Image* implementation_Image_createImage(InputStream* s) { return new ImageIPhone(s); }

Image* implementation_Image_createRGBImage(const array<int>& rgb, int width, int height, bool processAlpha) {
  return new ImageIPhone(rgb, width, height, processAlpha);
}

// The decoded buffer is taken over without copying and later freed with std::free(), so it must
// come from the malloc family. If decoding fails, the pixels stay null and bindTexture() uploads
// nothing.
ImageIPhone::ImageIPhone(InputStream* s) : Image(false), serial(nextSerial()) {
  if (s) s->_incRef();
  if (s) {
    platform::image::DataProvider provider;
    provider.info = s;
    provider.getBytes = InputStreamGetBytes;
    provider.skipForward = InputStreamSkipBytes;
    provider.rewind = InputStreamRewind;
    provider.releaseInfo = InputStreamRelease;
    platform::image::DecodedImage decoded;
    if (platform::image::decodePng(provider, true, decoded)) {
      setSize(decoded.width, decoded.height);
      pixels = decoded.pixels;
    }
  }
  needsUpload = true;
  if (s) DECREF(s);
}

ImageIPhone::ImageIPhone(const array<int>& rgb, int w, int h, bool processAlpha) : Image(false), serial(nextSerial()) {
  if (!set(w, h, 4)) return;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  const size_t available = rgb.length > 0 ? static_cast<size_t>(rgb.length) : 0;
  const int* values = rgb.elements();
  // Missing elements leave their pixels as the zeroes calloc() gave, transparent even when
  // processAlpha is false. The value 0x80402010 is stored as 64, 32, 16 and alpha 128, or alpha
  // 255 without processAlpha.
  for (size_t i = 0; i < n && i < available; ++i) {
    const unsigned int v = static_cast<unsigned int>(values[i]);
    unsigned char* p = pixels + i * 4;
    p[0] = static_cast<unsigned char>(v >> 16);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v);
    p[3] = processAlpha ? static_cast<unsigned char>(v >> 24) : 255;
  }
}

ImageIPhone::~ImageIPhone() {
  std::free(pixels);
  pixels = nullptr;
  // Deleting a texture needs the current GL context, which the thread that drops the image may not
  // have, so the name is only queued.
  if (textureName != 0) m3g::glesRemoveTexture(static_cast<int>(textureName));
}

bool ImageIPhone::set(int w, int h, int bytesPerPixel) {
  std::free(pixels);
  pixels = nullptr;
  needsUpload = true;
  setSize(0, 0);
  if (w <= 0 || h <= 0 || bytesPerPixel <= 0) return false;
  pixels = static_cast<unsigned char*>(
      std::calloc(static_cast<size_t>(w) * static_cast<size_t>(h), static_cast<size_t>(bytesPerPixel)));
  if (!pixels) return false;
  setSize(w, h);
  return true;
}

// Packs the stored bytes back into ARGB ints, in stored row order: 64, 32, 16, 128 becomes
// 0x80402010. The rectangle must lie inside the image and every index computed for `out` must fit
// it.
void ImageIPhone::getRGB(array<int>& out, int offset, int scanlength, int x, int y, int w, int h) const {
  int* dst = out.elements();
  for (int r = y; r < y + h; ++r) {
    for (int c = x; c < x + w; ++c) {
      const unsigned char* p = pixels + (static_cast<size_t>(r) * width + c) * 4;
      const unsigned int v = (static_cast<unsigned int>(p[3]) << 24) | (static_cast<unsigned int>(p[0]) << 16) |
                             (static_cast<unsigned int>(p[1]) << 8) | p[2];
      dst[offset + (r - y) * scanlength + (c - x)] = static_cast<int>(v);
    }
  }
}

// Doubles from 1: 480 gives 512, 512 stays 512, and 0 gives 1, so an empty image still gets a
// valid texture size.
int ImageIPhone::textureSize(int imageSize) {
  if (imageSize > 2048) return imageSize;
  int size = 1;
  while (size < imageSize) size <<= 1;
  return size;
}

void ImageIPhone::bindTexture() const {
  if (!needsUpload) {
    glBindTexture(GL_TEXTURE_2D, textureName);
    return;
  }
  const bool first = textureName == 0;
  if (first) {
    GLuint name = 0;
    glGenTextures(1, &name);
    textureName = name;
  }
  glBindTexture(GL_TEXTURE_2D, textureName);
  const int tw = textureSize(width);
  const int th = textureSize(height);
  // Rows are width * 4 bytes, a multiple of whichever alignment is chosen, so GL expects no
  // padding between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, (width & 1) ? 1 : (width & 2) ? 2 : 4);
  // Storage is reserved at the padded size, then the image fills its corner from texel 0,0.
  if (first) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  if (pixels) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  textureOffsetX = 0;
  textureWidth = tw;
  // The negative height flips the rows: for a height of 50 in a 64-texel texture, (y - 50) / -64
  // puts y = 0 at 50/64, the top row, and y = 50 at 0.
  textureOffsetY = height;
  textureHeight = -th;
  needsUpload = false;
  glBindTexture(GL_TEXTURE_2D, textureName);
}

unsigned long ImageIPhone::InputStreamGetBytes(void* info, void* buffer, unsigned long count) {
  const int ask = count > static_cast<unsigned long>(INT_MAX) ? INT_MAX : static_cast<int>(count);
  const int got = static_cast<InputStream*>(info)->read(static_cast<signed char*>(buffer), ask);
  // A negative result must become 0, since converted to unsigned it would look like a huge byte
  // count.
  return got > 0 ? static_cast<unsigned long>(got) : 0;
}

long long ImageIPhone::InputStreamSkipBytes(void* info, long long count) {
  return static_cast<InputStream*>(info)->skip(static_cast<long>(count));
}

void ImageIPhone::InputStreamRewind(void* info) { static_cast<InputStream*>(info)->reset(); }

// Nothing to release: the constructor drops its own reference once decoding is over.
void ImageIPhone::InputStreamRelease(void* info) {}

}  // namespace midp
