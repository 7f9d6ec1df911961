/*
 * Checks midp::Image from the outside: images are made from PNG streams or int arrays, then read
 * back as ARGB values through getRGB. imageFrom covers the stream path and also reports whether
 * the stream was destroyed, while allPixels reads a whole image in stored row order. PNG pixels
 * come back premultiplied and bottom row first, whereas array pixels keep their order and colour
 * values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/iphone/ImageIPhone.h"
#include "iphone/microedition/iphone/TextureDeletion.h"
#include "support/PngBuilder.h"

namespace {

using midp::Image;
using midp::ImageIPhone;

// A byte-array stream that reports its destruction.
class WatchedStream : public midp::ByteArrayInputStream {
 public:
  // The base class gets a raw pointer into the vector, so the vector must stay alive while the
  // stream is read.
  WatchedStream(std::vector<unsigned char>& bytes, bool* destroyed)
      : ByteArrayInputStream(reinterpret_cast<signed char*>(bytes.data()), static_cast<int>(bytes.size())),
        destroyed(destroyed) {}
  // Writes through the pointer, so the flag has to outlive the stream.
  ~WatchedStream() override { *destroyed = true; }
  bool* destroyed;
};

// The image made from the bytes; the stream is handed over with count 0.
std::unique_ptr<Image> imageFrom(std::vector<unsigned char> bytes, bool* streamDestroyed = nullptr) {
  bool destroyed = false;
  Image* img = Image::createImage(new WatchedStream(bytes, &destroyed));
  // Read straight after createImage returns, so true means the stream died during that call.
  if (streamDestroyed) *streamDestroyed = destroyed;
  return std::unique_ptr<Image>(img);
}

// Uses the width as scanlength, which packs the rows without gaps; an empty image gives an empty
// vector.
std::vector<int> allPixels(const Image& img) {
  midp::array<int> out(img.getWidth() * img.getHeight());
  img.getRGB(out, 0, img.getWidth(), 0, 0, img.getWidth(), img.getHeight());
  return std::vector<int>(out.elements(), out.elements() + out.length);
}

// Constants such as 0xFF0000FF are unsigned, and a braced list of int would reject them as
// narrowing.
int argb(unsigned int v) { return static_cast<int>(v); }

TEST(Image, PngIsStoredBottomRowFirstAndPremultiplied) {
  bool destroyed = false;
  auto img = imageFrom(testsupport::rgbaPng({{0xFF0000FF, 0xFF000080}, {0x0000FFFF, 0x0000FFFF}}), &destroyed);
  EXPECT_TRUE(destroyed);  // the reference taken for the decode was the last
  ASSERT_EQ(img->getWidth(), 2);
  ASSERT_EQ(img->getHeight(), 2);
  // The blue bottom row comes first, and RGBA 0x0000FFFF reads back as ARGB 0xFF0000FF. The
  // half-transparent red has 255 * 128 / 255 = 128 left in its red byte, hence 0x80800000.
  EXPECT_EQ(allPixels(*img),
            (std::vector<int>{argb(0xFF0000FF), argb(0xFF0000FF), argb(0xFFFF0000), argb(0x80800000)}));
}

TEST(Image, UndecodableDataGivesAnEmptyImage) {
  std::vector<unsigned char> good = testsupport::rgbaPng({{0xFF0000FF, 0x00FF00FF}, {0x0000FFFF, 0xFFFFFFFF}});
  std::vector<unsigned char> text = {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd'};
  // Signature and IHDR take 33 bytes, so 45 bytes end four bytes into the IDAT data, after a valid
  // header.
  std::vector<unsigned char> truncated(good.begin(), good.begin() + 45);
  for (const auto& bytes : {text, truncated, std::vector<unsigned char>()}) {
    bool destroyed = false;
    auto img = imageFrom(bytes, &destroyed);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(img->getWidth(), 0);
    EXPECT_EQ(img->getHeight(), 0);
  }
  // A null stream still yields an image object, of width 0, rather than a null pointer.
  std::unique_ptr<Image> none(Image::createImage(nullptr));
  EXPECT_EQ(none->getWidth(), 0);
}

TEST(Image, RgbImageStoresValuesAsGiven) {
  midp::array<int> rgb(3);
  rgb[0] = 0x000A141E;        // alpha byte 0
  rgb[1] = argb(0x80FF0000);  // alpha 128
  rgb[2] = argb(0xFF010203);
  // Without processAlpha the alpha byte is forced to 255, so 0x000A141E becomes 0xFF0A141E. With
  // it the value is kept untouched: 0x80FF0000 keeps red at 255 and isn't premultiplied.
  struct Case {
    bool processAlpha;
    std::vector<int> expected;
  } cases[] = {
      {false, {argb(0xFF0A141E), argb(0xFFFF0000), argb(0xFF010203)}},
      {true, {0x000A141E, argb(0x80FF0000), argb(0xFF010203)}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Image> img(Image::createRGBImage(rgb, 3, 1, c.processAlpha));
    EXPECT_EQ(allPixels(*img), c.expected) << c.processAlpha;
  }
}

TEST(Image, RgbImageOfBadSizeOrShortArray) {
  midp::array<int> rgb(2);
  rgb[0] = argb(0xFF112233);
  rgb[1] = argb(0xFF445566);
  // A negative width gives an empty image, not a failure the caller must catch.
  std::unique_ptr<Image> negative(Image::createRGBImage(rgb, -2, 1, false));
  EXPECT_EQ(negative->getWidth(), 0);
  EXPECT_EQ(negative->getHeight(), 0);
  // Four pixels asked for, two given: the rest stay zero.
  std::unique_ptr<Image> shortArray(Image::createRGBImage(rgb, 2, 2, true));
  EXPECT_EQ(allPixels(*shortArray), (std::vector<int>{argb(0xFF112233), argb(0xFF445566), 0, 0}));
}

// The engine's dimmed copy: read everything, build a new image of it.
TEST(Image, GetRgbThenCreateRgbImageKeepsThePixels) {
  auto png =
      imageFrom(testsupport::rgbaPng({{0xFF0000FF, 0x12345680, 0x00000000}, {0x0000FF40, 0xFFFFFFFF, 0x80808080}}));
  const int w = png->getWidth(), h = png->getHeight();
  midp::array<int> values(w * h);
  png->getRGB(values, 0, w, 0, 0, w, h);
  // The values are already premultiplied, and doing it again would darken them: 0x80 at alpha 128
  // is stored as 0x40 and would drop to 0x20. Passing true also keeps the alpha bytes.
  std::unique_ptr<Image> copy(Image::createRGBImage(values, w, h, true));
  const auto* a = static_cast<const ImageIPhone*>(png.get());
  const auto* b = static_cast<const ImageIPhone*>(copy.get());
  // Compares the stored bytes, four per pixel, so a difference that getRGB might hide would show.
  EXPECT_EQ(0, std::memcmp(a->getPixels(), b->getPixels(), static_cast<size_t>(w) * h * 4));
}

TEST(Image, GetRgbOfARectangleWithOffsetAndScanlength) {
  midp::array<int> rgb(6);
  // The rows hold 1 2 3 and 4 5 6, so each value tells where it came from.
  for (int i = 0; i < 6; ++i) rgb[i] = i + 1;
  std::unique_ptr<Image> img(Image::createRGBImage(rgb, 3, 2, true));
  midp::array<int> out(8);
  // Row r lands at out[1 + 4 * r]: 2 and 3 go to indices 1 and 2, 5 and 6 to indices 5 and 6. The
  // other elements must stay untouched.
  img->getRGB(out, 1, 4, 1, 0, 2, 2);  // columns 1..2 of both rows
  EXPECT_EQ(std::vector<int>(out.elements(), out.elements() + 8), (std::vector<int>{0, 2, 3, 0, 0, 5, 6, 0}));
}

TEST(Image, TextureSizeRule) {
  // Sizes round up to a power of two, with 0 giving 1. Above 2048 the size is returned as it is,
  // so 2049 stays 2049.
  struct Case {
    int image, texture;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {17, 32}, {300, 512}, {1025, 2048}, {2048, 2048}, {2049, 2049}};
  for (const Case& c : cases) EXPECT_EQ(ImageIPhone::textureSize(c.image), c.texture) << c.image;
}

TEST(Image, SerialsAreUniqueAndNameIsTheLcduiOne) {
  midp::array<int> rgb(1);
  std::unique_ptr<Image> a(Image::createRGBImage(rgb, 1, 1, false));
  std::unique_ptr<Image> b(Image::createRGBImage(rgb, 1, 1, false));
  EXPECT_NE(static_cast<ImageIPhone*>(a.get())->getSerial(), static_cast<ImageIPhone*>(b.get())->getSerial());
  midp::Class* c = a->getClass();
  midp::String* name = c->getName();
  EXPECT_STREQ(name->c_str(), "javax.microedition.lcdui.Image");
  EXPECT_EQ(c->newInstance(), nullptr);
  // Both the class object and the name string belong to the caller.
  delete name;
  delete c;
}

TEST(Image, ImageNeverDrawnQueuesNoTexture) {
  // Compared with a starting count instead of 0, since the queue is shared by the whole process.
  // The inner braces destroy the image before the second reading.
  int before = m3g::glesRemovedTextureCount();
  { auto img = imageFrom(testsupport::rgbaPng({{0xFF0000FF}})); }
  EXPECT_EQ(m3g::glesRemovedTextureCount(), before);
  // Name 0 means no texture, so the queue ignores it.
  m3g::glesRemoveTexture(0);
  EXPECT_EQ(m3g::glesRemovedTextureCount(), before);
}

}  // namespace
