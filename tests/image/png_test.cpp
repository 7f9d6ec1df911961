/*
 * Feeds PNG bytes to decodePng through a callback provider and checks pixels, row order, failure
 * results and the encoder. decode wraps one run: it sets up a Reader, lets the decoder pull bytes
 * and release the provider, copies the pixels into a Decoded and frees the original buffer. Most
 * inputs are put together with PngBuilder, so each case can break or vary a single property.
 */
#include "platform/image/Png.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/PngBuilder.h"

namespace {

using platform::image::DecodedImage;
using testsupport::PngBuilder;
using Bytes = std::vector<unsigned char>;

// Hands out the bytes in pieces of at most `step`, like a stream would.
struct Reader {
  const Bytes* bytes;
  size_t pos = 0;
  // Less than the 8-byte PNG signature, so even that takes two reads and the decoder must cope
  // with short ones.
  size_t step = 7;
  bool released = false;
};

// Returns fewer bytes than asked for when step or the remaining data is smaller; 0 marks the end
// of the data.
unsigned long readBytes(void* info, void* buffer, unsigned long count) {
  Reader* r = static_cast<Reader*>(info);
  size_t n = std::min<size_t>({count, r->step, r->bytes->size() - r->pos});
  if (n == 0) return 0;
  std::memcpy(buffer, r->bytes->data() + r->pos, n);
  r->pos += n;
  return static_cast<unsigned long>(n);
}

// Only sets a flag, because the Reader lives on decode's stack.
void releaseReader(void* info) { static_cast<Reader*>(info)->released = true; }

struct Decoded {
  bool ok = false;
  bool released = false;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBBAA as stored
};

Decoded decode(const Bytes& bytes, bool bottomRowFirst = false) {
  Reader r{&bytes};
  platform::image::DataProvider p;
  p.info = &r;
  p.getBytes = readBytes;
  p.releaseInfo = releaseReader;
  DecodedImage img;
  Decoded d;
  d.ok = platform::image::decodePng(p, bottomRowFirst, img);
  d.released = r.released;
  d.width = img.width;
  d.height = img.height;
  // A failed decode leaves width and height 0, so the loop never touches the pixel pointer.
  for (int i = 0; i < img.width * img.height; ++i) {
    const unsigned char* q = img.pixels + i * 4;
    // Joins the bytes by shifting, so the value doesn't depend on the machine's byte order.
    d.pixels.push_back((uint32_t(q[0]) << 24) | (uint32_t(q[1]) << 16) | (uint32_t(q[2]) << 8) | q[3]);
  }
  // Runs after failed decodes too; the pixels have been copied out by now.
  platform::image::freePixels(img.pixels);
  return d;
}

// Every colour type becomes premultiplied 8-bit RGBA.
TEST(PngDecode, ColourTypesBecomePremultipliedRgba) {
  // Colours are scaled by alpha: 0x80808040 has 128 * 64 / 255 = 32, giving 0x20202040, and alpha
  // 0 clears the colour. The palette byte 0x18 is 00 01 10 00 in bits, and 0xA0 starts with 1 0 1,
  // hence white, black, white.
  struct Case {
    const char* name;
    Bytes png;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"rgba",
       testsupport::rgbaPng({{0xFF000080, 0x00FF00FF}, {0x0000FF00, 0x80808040}}),
       {0x80000080, 0x00FF00FF, 0x00000000, 0x20202040}},
      {"rgb", PngBuilder(2, 1, 8, 2).idat({{10, 20, 30, 40, 50, 60}}).end().bytes(), {0x0A141EFF, 0x28323CFF}},
      {"palette with transparency",
       PngBuilder(3, 1, 2, 3)
           .chunk("PLTE", {255, 0, 0, 0, 0, 255, 255, 255, 255})
           .chunk("tRNS", {255, 0, 128})
           .idat({{0x18}})  // indices 0, 1, 2 in two bits each
           .end()
           .bytes(),
       {0xFF0000FF, 0x00000000, 0x80808080}},
      {"grey, 1 bit", PngBuilder(3, 1, 1, 0).idat({{0xA0}}).end().bytes(), {0xFFFFFFFF, 0x000000FF, 0xFFFFFFFF}},
      {"grey and alpha, 16 bits", PngBuilder(1, 1, 16, 4).idat({{0xFF, 0xFF, 0x00, 0x00}}).end().bytes(), {0x00000000}},
  };
  for (const Case& c : cases) {
    Decoded d = decode(c.png);
    ASSERT_TRUE(d.ok) << c.name;
    EXPECT_TRUE(d.released) << c.name;
    // The four-pixel case is the only one with two rows.
    EXPECT_EQ(d.height, 1 + (c.expected.size() == 4 ? 1 : 0)) << c.name;
    EXPECT_EQ(d.pixels, c.expected) << c.name;
  }
}

TEST(PngDecode, RowOrder) {
  Bytes png = testsupport::rgbaPng({{0xFF0000FF}, {0x0000FFFF}});
  EXPECT_EQ(decode(png, false).pixels, (std::vector<uint32_t>{0xFF0000FF, 0x0000FFFF}));
  EXPECT_EQ(decode(png, true).pixels, (std::vector<uint32_t>{0x0000FFFF, 0xFF0000FF}));
}

Bytes withCrcBroken(Bytes b, size_t at) {
  // Flips a bit in data the checksum covers and leaves the stored checksum alone; CRC-32 catches
  // every single-bit change.
  b[at] ^= 0x01;
  return b;
}

Bytes truncated(const Bytes& b, size_t keep) { return Bytes(b.begin(), b.begin() + static_cast<long>(keep)); }

// Whatever is wrong, the result is an empty image and the provider is released.
TEST(PngDecode, DamagedInputFails) {
  Bytes good = testsupport::rgbaPng({{0xFF0000FF, 0x00FF00FF}, {0x0000FFFF, 0xFFFFFFFF}});
  // IHDR takes 25 bytes: 4 for the length, 4 for the type, 13 of data and 4 of checksum.
  const size_t idatStart = 8 + 25;  // signature, IHDR
  // Offset 8 + 8 + 3 is the low byte of the width, so 2 turns into 3. Cutting the last 12 bytes
  // removes just the IEND chunk: all pixel data is there, yet the decode must fail. The huge size
  // would need 40,000,000,000 bytes, more than 32 bits can count.
  struct Case {
    const char* name;
    Bytes png;
  } cases[] = {
      {"empty", {}},
      {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
      {"signature only", truncated(good, 8)},
      {"inside IHDR", truncated(good, 20)},
      {"inside IDAT", truncated(good, idatStart + 12)},
      {"before IEND", truncated(good, good.size() - 12)},
      {"IHDR checksum", withCrcBroken(good, 8 + 8 + 3)},
      {"IDAT checksum", withCrcBroken(good, idatStart + 9)},
      {"zero width", PngBuilder(0, 1, 8, 6).idat({{}}).end().bytes()},
      {"bad bit depth", PngBuilder(1, 1, 3, 6).idat({{0, 0, 0}}).end().bytes()},
      {"wider than the limit", PngBuilder(4097, 1, 8, 0).idat({Bytes(4097)}).end().bytes()},
      {"huge", PngBuilder(100000, 100000, 8, 6).end().bytes()},
      {"too few rows", PngBuilder(1, 3, 8, 0).idat({{7}}).end().bytes()},
  };
  for (const Case& c : cases) {
    Decoded d = decode(c.png);
    EXPECT_FALSE(d.ok) << c.name;
    EXPECT_TRUE(d.released) << c.name;
    EXPECT_EQ(d.width, 0) << c.name;
    EXPECT_EQ(d.height, 0) << c.name;
    EXPECT_TRUE(d.pixels.empty()) << c.name;
  }
}

TEST(PngEncode, RoundTrip) {
  // Every alpha is 255, so premultiplying on decode changes nothing and the bytes can match
  // exactly.
  const unsigned char rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                1,   2, 3, 255, 9, 8,   7, 255, 0, 0, 0,   255};
  Bytes png;
  ASSERT_TRUE(platform::image::encodePng(rgba, 3, 2, png));
  Decoded d = decode(png);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, 3);
  EXPECT_EQ(d.height, 2);
  EXPECT_EQ(d.pixels, (std::vector<uint32_t>{0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0x010203FF, 0x090807FF, 0x000000FF}));
  // A zero width and an unwritable path are both reported by returning false.
  EXPECT_FALSE(platform::image::encodePng(rgba, 0, 2, png));
  EXPECT_FALSE(platform::image::writePngFile("/nonexistent-folder/frame.png", rgba, 3, 2));
}

}  // namespace
