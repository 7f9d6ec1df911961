/*
 * Expands ATC and PVRTC blocks into 8-bit RGBA pixels. Both decoders fetch blocks through one
 * bounds-checked reader. ATC is finished block by block, since each block carries its own palette.
 * PVRTC gathers the whole grid first, because a pixel mixes the colours of four blocks and may
 * take its weight from neighbouring pixels; it then unpacks the weights, fills the gaps, and
 * finally upscales and blends. No state outlives a call.
 */
#include "iphone/microedition/m3g/renderer/opengles/CompressedTextures.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "iphone/microedition/m3g/LittleEndian.h"

namespace m3g {

namespace {

// `n` bytes of the data from `offset`, zeros where the data ends.
void readBlock(const unsigned char* data, int size, long long offset, int n, unsigned char* out) {
  std::memset(out, 0, static_cast<size_t>(n));
  // The 64-bit offset lets block positions beyond the int range still compare correctly with the
  // size.
  if (!data || offset < 0 || offset >= size) return;
  long long available = size - offset;
  std::memcpy(out, data + offset, static_cast<size_t>(available < n ? available : n));
}

// Repeating the top bits in the low ones maps the full range onto 0 to 255: 31 gives 248 | 7 =
// 255, and 16 gives 128 | 4 = 132.
int expand5(int v) { return (v << 3) | (v >> 2); }
int expand6(int v) { return (v << 2) | (v >> 4); }

// --- ATC ---

// The block's four colours, R G B each.
void atcPalette(unsigned int c0, unsigned int c1, int palette[4][3]) {
  // The first colour has 5 bits a channel because its top bit selects the palette mode; the second
  // has 6 bits of green.
  const int a[3] = {expand5((c0 >> 10) & 31), expand5((c0 >> 5) & 31), expand5(c0 & 31)};
  const int b[3] = {expand5((c1 >> 11) & 31), expand6((c1 >> 5) & 63), expand5(c1 & 31)};
  for (int c = 0; c < 3; ++c) {
    if (c0 & 0x8000) {
      // Black, a darker first colour, the first colour, the second.
      int darker = a[c] - b[c] / 4;
      palette[0][c] = 0;
      palette[1][c] = darker < 0 ? 0 : darker;
      palette[2][c] = a[c];
      palette[3][c] = b[c];
    } else {
      palette[0][c] = a[c];
      // Integer division rounds down: ends of 0 and 255 give 95 here and 159 for the next entry.
      palette[1][c] = (5 * a[c] + 3 * b[c]) / 8;
      palette[2][c] = (3 * a[c] + 5 * b[c]) / 8;
      palette[3][c] = b[c];
    }
  }
}

// --- PVRTC ---

struct Colour {
  int r, g, b, a;  // 8 bits each
};

// Colour A lies in bits 1-15 of the colour word, colour B in bits 16-31;
// the top bit of each marks an opaque colour.
Colour pvrtcColourA(uint32_t word) {
  unsigned int v = word & 0xFFFF;
  if (v & 0x8000) {
    // Bit 0 is the block's mode flag, not colour, so blue has one bit less than in colour B and is
    // widened to 5 bits first.
    int b4 = (v >> 1) & 15;
    return {expand5((v >> 10) & 31), expand5((v >> 5) & 31), expand5((b4 << 1) | (b4 >> 3)), 255};
  }
  int r4 = (v >> 8) & 15, g4 = (v >> 4) & 15, b3 = (v >> 1) & 7;
  // Three bits of alpha become steps of 34, so a translucent colour reaches at most 7 * 34 = 238.
  // Blue of 5 widens to 22, then to 181.
  return {expand5((r4 << 1) | (r4 >> 3)), expand5((g4 << 1) | (g4 >> 3)), expand5((b3 << 2) | (b3 >> 1)),
          static_cast<int>((v >> 12) & 7) * 2 * 17};
}

Colour pvrtcColourB(uint32_t word) {
  unsigned int v = word >> 16;
  if (v & 0x8000) return {expand5((v >> 10) & 31), expand5((v >> 5) & 31), expand5(v & 31), 255};
  int r4 = (v >> 8) & 15, g4 = (v >> 4) & 15, b4 = v & 15;
  return {expand5((r4 << 1) | (r4 >> 3)), expand5((g4 << 1) | (g4 >> 3)), expand5((b4 << 1) | (b4 >> 3)),
          static_cast<int>((v >> 12) & 7) * 2 * 17};
}

// Rounds towards minus infinity, where plain division would round towards zero: -1 over 4 gives
// -1, and -5 over 4 gives -2. b must be positive.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void decodeATC(const unsigned char* blocks, int size, int width, int height, bool explicitAlpha, unsigned char* rgba) {
  if (width <= 0 || height <= 0 || !rgba) return;
  const int blockBytes = explicitAlpha ? 16 : 8;
  const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
  unsigned char block[16];
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      readBlock(blocks, size, (static_cast<long long>(by) * blocksX + bx) * blockBytes, blockBytes, block);
      // With explicit alpha the colour half follows the 8 alpha bytes.
      const unsigned char* colour = explicitAlpha ? block + 8 : block;
      int palette[4][3];
      atcPalette(le16(colour), le16(colour + 2), palette);
      uint32_t indices = le32(colour + 4);
      uint64_t alphas = 0;
      if (explicitAlpha) alphas = le32(block) | (static_cast<uint64_t>(le32(block + 4)) << 32);
      for (int j = 0; j < 4; ++j) {
        int y = by * 4 + j;
        // Blocks on the right and bottom edges may reach past the image; their surplus pixels are
        // dropped. A width of 5 takes two blocks and uses one column of the second.
        if (y >= height) break;
        for (int i = 0; i < 4; ++i) {
          int x = bx * 4 + i;
          if (x >= width) break;
          int p = j * 4 + i;
          const int* c = palette[(indices >> (2 * p)) & 3];
          unsigned char* out = rgba + (static_cast<size_t>(y) * width + x) * 4;
          out[0] = static_cast<unsigned char>(c[0]);
          out[1] = static_cast<unsigned char>(c[1]);
          out[2] = static_cast<unsigned char>(c[2]);
          // Multiplying by 17 spreads 4 bits over the byte, so 15 becomes 255.
          out[3] = explicitAlpha ? static_cast<unsigned char>(((alphas >> (4 * p)) & 15) * 17) : 255;
        }
      }
    }
  }
}

int pvrtcBlockIndex(int x, int y, int blocksX, int blocksY) {
  int smaller = blocksX < blocksY ? blocksX : blocksY;
  int index = 0, bit = 0;
  // Interleaves as many bits as the shorter side has, y in the even positions and x in the odd
  // ones. In an 8x4 grid, block (5, 2) gets 2 + 4 = 6 from the low two bits of each, and the
  // remaining 5 >> 2 = 1 adds 16, giving 22.
  for (; (1 << bit) < smaller; ++bit) {
    index |= ((y >> bit) & 1) << (2 * bit);
    index |= ((x >> bit) & 1) << (2 * bit + 1);
  }
  // The rest of the longer side's coordinate goes above the interleaved bits.
  int rest = blocksX > blocksY ? x >> bit : y >> bit;
  return index | (rest << (2 * bit));
}

void decodePVRTC(const unsigned char* blocks, int size, int width, int height, bool twoBitsPerPixel,
                 unsigned char* rgba) {
  if (width <= 0 || height <= 0 || !rgba) return;
  const int blockW = twoBitsPerPixel ? 8 : 4, blockH = 4;
  int blocksX = (width + blockW - 1) / blockW, blocksY = (height + blockH - 1) / blockH;
  // The grid is at least 2x2 blocks, so even a 4x4 level at 4 bits a pixel reads four blocks, 32
  // bytes.
  if (blocksX < 2) blocksX = 2;
  if (blocksY < 2) blocksY = 2;

  // The two words of every block, in grid order.
  std::vector<uint32_t> modulation(static_cast<size_t>(blocksX) * blocksY);
  std::vector<uint32_t> colours(modulation.size());
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      unsigned char block[8];
      readBlock(blocks, size, static_cast<long long>(pvrtcBlockIndex(bx, by, blocksX, blocksY)) * 8, 8, block);
      modulation[static_cast<size_t>(by) * blocksX + bx] = le32(block);
      colours[static_cast<size_t>(by) * blocksX + bx] = le32(block + 4);
    }
  }

  // Per pixel: the weight of colour B in eighths, -1 while still to be
  // interpolated from the neighbours; and the punch-through flag.
  const size_t pixels = static_cast<size_t>(width) * height;
  std::vector<int> weight(pixels, 0);
  std::vector<unsigned char> transparent(pixels, 0);
  // Without the mode flag the 2-bit codes stand for 0, 3/8, 5/8 and all of colour B.
  static const int kStep[4] = {0, 3, 5, 8};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      size_t b = static_cast<size_t>(y / blockH) * blocksX + static_cast<size_t>(x / blockW);
      uint32_t mod = modulation[b];
      bool mode = (colours[b] & 1) != 0;
      int i = x % blockW, j = y % blockH;
      size_t p = static_cast<size_t>(y) * width + x;
      if (!twoBitsPerPixel) {
        int v = (mod >> (2 * (j * 4 + i))) & 3;
        if (mode) {
          // With the flag set, codes 1 and 2 both mean an even mix, and code 2 also makes the
          // pixel transparent.
          weight[p] = v == 0 ? 0 : v == 3 ? 8 : 4;
          transparent[p] = v == 2;
        } else {
          weight[p] = kStep[v];
        }
      } else if (!mode) {
        weight[p] = ((mod >> (j * 8 + i)) & 1) ? 8 : 0;
      } else if (((i + j) & 1) == 0) {
        // Only pixels with i + j even are stored, two bits each, so halving the pixel number packs
        // them: (0, 0) uses code 0 and (1, 1) uses code 9 / 2 = 4.
        weight[p] = kStep[(mod >> (2 * ((j * 8 + i) / 2))) & 3];
      } else {
        weight[p] = -1;
      }
    }
  }
  if (twoBitsPerPixel) {
    // Pixels between the stored ones take the mean of their neighbours.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        size_t p = static_cast<size_t>(y) * width + x;
        if (weight[p] >= 0) continue;
        // Neighbours wrap around the image edges. In an image one pixel wide or high a neighbour
        // is the pixel itself, still -1, and is left out of the mean.
        const int nx[4] = {(x + width - 1) % width, (x + 1) % width, x, x};
        const int ny[4] = {y, y, (y + height - 1) % height, (y + 1) % height};
        int sum = 0, n = 0;
        for (int k = 0; k < 4; ++k) {
          int w = weight[static_cast<size_t>(ny[k]) * width + nx[k]];
          if (w >= 0) {
            sum += w;
            ++n;
          }
        }
        // Adding n / 2 rounds to nearest: 3, 5, 8 and 8 give (24 + 2) / 4 = 6.
        weight[p] = n ? (sum + n / 2) / n : 0;
      }
    }
  }

  // Colours A and B are images at block resolution, each block's colour at
  // its centre, upscaled bilinearly with wrap-around.
  const int denominator = blockW * blockH;
  for (int y = 0; y < height; ++y) {
    // Measured from block centres, so row 0 gives py = -2, y0 = -1 and fy = 2: halfway between the
    // last block row, reached by wrapping, and the first. Row 2 has fy = 0 and takes the first
    // block row alone.
    int py = y - blockH / 2;
    int y0 = floorDiv(py, blockH);
    int fy = py - y0 * blockH;
    int by0 = ((y0 % blocksY) + blocksY) % blocksY, by1 = (by0 + 1) % blocksY;
    for (int x = 0; x < width; ++x) {
      int px = x - blockW / 2;
      int x0 = floorDiv(px, blockW);
      int fx = px - x0 * blockW;
      int bx0 = ((x0 % blocksX) + blocksX) % blocksX, bx1 = (bx0 + 1) % blocksX;
      const uint32_t corner[4] = {
          colours[static_cast<size_t>(by0) * blocksX + bx0], colours[static_cast<size_t>(by0) * blocksX + bx1],
          colours[static_cast<size_t>(by1) * blocksX + bx0], colours[static_cast<size_t>(by1) * blocksX + bx1]};
      // The four weights add up to the denominator. For 4x4 blocks with fx = 1 and fy = 2 they are
      // 6, 2, 6 and 2, or 16.
      const int w[4] = {(blockW - fx) * (blockH - fy), fx * (blockH - fy), (blockW - fx) * fy, fx * fy};
      int a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        Colour ca = pvrtcColourA(corner[k]), cb = pvrtcColourB(corner[k]);
        a[0] += ca.r * w[k];
        a[1] += ca.g * w[k];
        a[2] += ca.b * w[k];
        a[3] += ca.a * w[k];
        b[0] += cb.r * w[k];
        b[1] += cb.g * w[k];
        b[2] += cb.b * w[k];
        b[3] += cb.a * w[k];
      }
      size_t p = static_cast<size_t>(y) * width + x;
      int m = weight[p];
      unsigned char* out = rgba + p * 4;
      for (int c = 0; c < 4; ++c) {
        // Both colours are rounded to 8 bits before blending. With A at 0, B at 255 and m = 3, the
        // result is (765 + 4) / 8 = 96.
        int ac = (a[c] + denominator / 2) / denominator, bc = (b[c] + denominator / 2) / denominator;
        out[c] = static_cast<unsigned char>((ac * (8 - m) + bc * m + 4) / 8);
      }
      // Has to follow the blend, which writes alpha too; red, green and blue keep their blended
      // values.
      if (transparent[p]) out[3] = 0;
    }
  }
}

}  // namespace m3g
