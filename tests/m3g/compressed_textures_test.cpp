/*
 * Builds small ATC and PVRTC textures byte by byte, decodes them to RGBA and compares chosen
 * pixels with colours worked out by hand. The block builders append little-endian words to a byte
 * vector, a decoder turns that vector into an image of four bytes a pixel, and pixel() reads one
 * result back for gtest to compare. The images are a few blocks in size, so an expected value can
 * be traced to one block or to a blend of neighbours.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "iphone/microedition/m3g/renderer/opengles/CompressedTextures.h"

using namespace m3g;

namespace {

struct RGBA {
  int r, g, b, a;
  bool operator==(const RGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of RGBA;
// without it a failed comparison prints raw bytes.
std::ostream& operator<<(std::ostream& os, const RGBA& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

RGBA pixel(const std::vector<unsigned char>& rgba, int w, int x, int y) {
  const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void put16(std::vector<unsigned char>& v, unsigned int x) {
  v.push_back(static_cast<unsigned char>(x));
  v.push_back(static_cast<unsigned char>(x >> 8));
}

void put32(std::vector<unsigned char>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// One ATC colour block: two end colours and pixel p's index (p = y*4 + x).
std::vector<unsigned char> atcBlock(unsigned int c0, unsigned int c1, const int (&index)[16]) {
  std::vector<unsigned char> b;
  put16(b, c0);
  put16(b, c1);
  uint32_t bits = 0;
  // Pixel 0 takes the lowest two bits, so a row of 0, 1, 2, 3 packs to the byte 0xE4. The mask
  // keeps a larger index from spilling into the pixels after it.
  for (int p = 0; p < 16; ++p) bits |= static_cast<uint32_t>(index[p] & 3) << (2 * p);
  put32(b, bits);
  return b;
}

// n identical PVRTC blocks of the given modulation and colour words.
std::vector<unsigned char> pvrtcBlocks(int n, uint32_t modulation, uint32_t colours) {
  // Each block is eight bytes, modulation word first. Repeating one block makes the storage order
  // irrelevant and leaves the upscaled colours flat, so a test sees the modulation alone.
  std::vector<unsigned char> b;
  for (int i = 0; i < n; ++i) {
    put32(b, modulation);
    put32(b, colours);
  }
  return b;
}

// Bit 15 marks colour A opaque and bit 31 colour B, A being the low half of the colour word. With
// its bit clear, a half is read as a translucent colour with its own alpha.
constexpr unsigned int kOpaqueA = 0x8000, kOpaqueB = 0x80000000;

}  // namespace

// The top bit of the first colour selects the palette. In the interpolated case red falls from 255
// to 5/8 of it, 159, then to 3/8, 95, both rounded down. In the alternative case 192 is 255 less
// 63, a quarter of the second colour's 255 rounded down.
TEST(ATCDecode, PalettesAndAlpha) {
  const int ramp[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
  struct Case {
    const char* what;
    unsigned int c0, c1;
    RGBA expected[4];
  } cases[] = {
      {"interpolated: 3/8 and 5/8 between the ends",
       31 << 10,
       31,
       {{255, 0, 0, 255}, {159, 0, 95, 255}, {95, 0, 159, 255}, {0, 0, 255, 255}}},
      {"alternative: black, a darker first colour, first, second",
       0x8000 | (31 << 10),
       0xFFFF,
       {{0, 0, 0, 255}, {192, 0, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}}},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> data = atcBlock(c.c0, c.c1, ramp);
    std::vector<unsigned char> out(4 * 4 * 4);
    decodeATC(data.data(), static_cast<int>(data.size()), 4, 4, false, out.data());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixel(out, 4, i, 2), c.expected[i]) << c.what << " index " << i;
  }

  // Explicit alpha: 4 bits a pixel before the colour block.
  std::vector<unsigned char> data;
  uint64_t alphas = 0;
  // Pixel p gets alpha p, which widens to p * 17, so 15 becomes 255. The sum needs 64 bits because
  // the last shift is 60.
  for (int p = 0; p < 16; ++p) alphas |= static_cast<uint64_t>(p) << (4 * p);
  put32(data, static_cast<uint32_t>(alphas));
  put32(data, static_cast<uint32_t>(alphas >> 32));
  const int zeros[16] = {};
  std::vector<unsigned char> colour = atcBlock(31 << 5, 0, zeros);
  data.insert(data.end(), colour.begin(), colour.end());
  std::vector<unsigned char> out(4 * 4 * 4);
  decodeATC(data.data(), static_cast<int>(data.size()), 4, 4, true, out.data());
  for (int p = 0; p < 16; ++p) EXPECT_EQ(pixel(out, 4, p % 4, p / 4), (RGBA{0, 255, 0, p * 17})) << p;
}

TEST(ATCDecode, PartialBlocksAndShortData) {
  // 6x6 needs 2x2 blocks; only the first is present, the rest decode as
  // zeros (black, opaque).
  const int zeros[16] = {};
  std::vector<unsigned char> data = atcBlock(31 << 10, 0, zeros);
  std::vector<unsigned char> out(6 * 6 * 4, 7);
  decodeATC(data.data(), static_cast<int>(data.size()), 6, 6, false, out.data());
  EXPECT_EQ(pixel(out, 6, 3, 3), (RGBA{255, 0, 0, 255}));
  EXPECT_EQ(pixel(out, 6, 4, 0), (RGBA{0, 0, 0, 255}));
  EXPECT_EQ(pixel(out, 6, 5, 5), (RGBA{0, 0, 0, 255}));
  // Four bytes of a block: the colours are there, the indices are zeros.
  decodeATC(data.data(), 4, 4, 4, false, out.data());
  EXPECT_EQ(pixel(out, 4, 3, 3), (RGBA{255, 0, 0, 255}));
  decodeATC(nullptr, 0, 4, 4, true, out.data());
  // With explicit alpha the missing data also supplies the alpha, so the result is transparent,
  // unlike the opaque black above.
  EXPECT_EQ(pixel(out, 4, 0, 0), (RGBA{0, 0, 0, 0}));
}

// The block index interleaves the bits of y and x, y taking the lowest place: (0, 1) gives 1 and
// (1, 0) gives 2. On a 4x2 grid y has one bit, so the rest of x follows directly above: (3, 1)
// gives 2 + 4 + 1 = 7.
TEST(PVRTCDecode, TwiddledBlockOrder) {
  struct Case {
    int x, y, blocksX, blocksY, index;
  } cases[] = {
      {0, 0, 4, 4, 0}, {0, 1, 4, 4, 1},  {1, 0, 4, 4, 2}, {1, 1, 4, 4, 3}, {0, 2, 4, 4, 4},
      {2, 0, 4, 4, 8}, {3, 3, 4, 4, 15}, {2, 0, 4, 2, 4}, {3, 1, 4, 2, 7}, {1, 3, 2, 4, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(pvrtcBlockIndex(c.x, c.y, c.blocksX, c.blocksY), c.index) << c.x << "," << c.y;
}

TEST(PVRTCDecode, ColoursAndModulation) {
  // Pixel p of each 4x4 block carries modulation value p % 4.
  uint32_t ramp = 0;
  for (int p = 0; p < 16; ++p) ramp |= static_cast<uint32_t>(p % 4) << (2 * p);
  const uint32_t blackA = kOpaqueA, whiteB = kOpaqueB | (0x7FFFu << 16);
  // Bit 0 of the colour word switches to punch-through. Five bits widen by repeating their top
  // bits, so green 16 becomes 132; a 3-bit alpha gains a zero bit first, so 7 becomes 14 and then
  // 14 * 17 = 238.
  struct Case {
    const char* what;
    uint32_t colours;
    RGBA expected[4];
  } cases[] = {
      {"0, 3/8, 5/8 and all of colour B",
       blackA | whiteB,
       {{0, 0, 0, 255}, {96, 96, 96, 255}, {159, 159, 159, 255}, {255, 255, 255, 255}}},
      {"punch-through: half, and transparent for 2",
       blackA | whiteB | 1,
       {{0, 0, 0, 255}, {128, 128, 128, 255}, {128, 128, 128, 0}, {255, 255, 255, 255}}},
      {"one opaque colour whatever the modulation",
       (kOpaqueA | (31 << 10) | (16 << 5)) | ((kOpaqueA | (31 << 10) | (16 << 5)) << 16),
       {{255, 132, 0, 255}, {255, 132, 0, 255}, {255, 132, 0, 255}, {255, 132, 0, 255}}},
      {"translucent colours: 3-bit alpha, 4- and 3-bit channels",
       (7 << 12) | (15 << 8) | ((7u << 28) | (15u << 24)),
       {{255, 0, 0, 238}, {255, 0, 0, 238}, {255, 0, 0, 238}, {255, 0, 0, 238}}},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> data = pvrtcBlocks(4, ramp, c.colours);
    std::vector<unsigned char> out(8 * 8 * 4);
    decodePVRTC(data.data(), static_cast<int>(data.size()), 8, 8, false, out.data());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixel(out, 8, 4 + i, 5), c.expected[i]) << c.what << " value " << i;
  }
}

TEST(PVRTCDecode, ColoursAreUpscaledBetweenBlockCentres) {
  // Block (0, 0) has colour A red, the other three black; modulation 0.
  std::vector<unsigned char> data;
  for (int i = 0; i < 4; ++i) {
    put32(data, 0);
    put32(data, i == 0 ? kOpaqueA | (31 << 10) : kOpaqueA);
  }
  std::vector<unsigned char> out(8 * 8 * 4);
  decodePVRTC(data.data(), static_cast<int>(data.size()), 8, 8, false, out.data());
  // A block's colour sits at offset 2 in each direction, so the centres lie at 2 and 6. Column 4
  // is midway and gives 255 / 2, rounded to 128; column 0 is midway between 2 and the wrapped
  // centre at -2.
  EXPECT_EQ(pixel(out, 8, 2, 2), (RGBA{255, 0, 0, 255}));  // its centre
  EXPECT_EQ(pixel(out, 8, 4, 2), (RGBA{128, 0, 0, 255}));  // halfway to the next
  EXPECT_EQ(pixel(out, 8, 6, 6), (RGBA{0, 0, 0, 255}));    // the opposite centre
  EXPECT_EQ(pixel(out, 8, 0, 2), (RGBA{128, 0, 0, 255}));  // wraps around
}

TEST(PVRTCDecode, TwoBitsPerPixelAndShortData) {
  // 2 bpp, mode 0: one bit a pixel picks colour A or B; 16x8 is 2x2 blocks.
  const uint32_t colours = kOpaqueA | kOpaqueB | (0x7FFFu << 16);
  std::vector<unsigned char> data = pvrtcBlocks(4, 0xAAAAAAAAu, colours);
  std::vector<unsigned char> out(16 * 8 * 4);
  decodePVRTC(data.data(), static_cast<int>(data.size()), 16, 8, true, out.data());
  EXPECT_EQ(pixel(out, 16, 0, 0), (RGBA{0, 0, 0, 255}));
  EXPECT_EQ(pixel(out, 16, 1, 0), (RGBA{255, 255, 255, 255}));
  // Mode 1: stored pixels on a checkerboard, the others their neighbours'
  // mean.
  data = pvrtcBlocks(4, 0xFFFFFFFFu, colours | 1);
  decodePVRTC(data.data(), static_cast<int>(data.size()), 16, 8, true, out.data());
  EXPECT_EQ(pixel(out, 16, 0, 0), (RGBA{255, 255, 255, 255}));
  EXPECT_EQ(pixel(out, 16, 1, 0), (RGBA{255, 255, 255, 255}));
  // No data at all: every block reads as zeros, a transparent black.
  decodePVRTC(data.data(), 0, 16, 8, true, out.data());
  EXPECT_EQ(pixel(out, 16, 5, 5), (RGBA{0, 0, 0, 0}));
  decodePVRTC(data.data(), 5, 4, 4, false, out.data());
  // Five bytes end before the second byte of the colour word, which holds colour A's opaque flag,
  // so alpha comes out as 0.
  EXPECT_EQ(pixel(out, 4, 1, 1), (RGBA{0, 0, 0, 0}));
}
