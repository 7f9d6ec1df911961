/*
 * Pins down the exact bytes, sizes and state of an image's mipmap levels. set lays out zeroed
 * levels and commit fills them and makes the image immutable; the helpers committed and paletted
 * make those two calls in that order, and level copies one level back out for comparison. Small
 * tables give levels worked out by hand, while referenceLevels computes larger chains straight
 * from the level-0 source. Other tests cover discarding, duplicating, casting and the texture name
 * handed on at destruction.
 */
#include "iphone/microedition/m3g/Image2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Held.h"
#include "iphone/microedition/iphone/TextureDeletion.h"
#include "iphone/microedition/m3g/Texture2D.h"

using namespace m3g;

namespace {

using Bytes = std::vector<unsigned char>;

// Needs a level whose bytes are held: after discard the size is still reported while the data
// pointer is null.
Bytes level(const Image2D& img, int i) {
  const unsigned char* p = img.getMipMapData(i);
  return Bytes(p, p + img.getMipMapDataSize(i));
}

Image2D* committed(int format, int w, int h, const Bytes& pixels) {
  auto* img = new Image2D();
  img->set(format, w, h);
  // Checked before commit, which gets a bare pointer and no length, so a pixel table of the wrong
  // size shows up here.
  EXPECT_EQ(img->getCommitSourceSize(), static_cast<int>(pixels.size()));
  img->commit(pixels.data());
  return img;
}

// Takes one index byte per pixel. The palette is copied byte for byte, so values above 127 keep
// their bits in the signed array.
Image2D* paletted(int format, int w, int h, const Bytes& palette, const Bytes& indices) {
  midp::array<signed char> pal(static_cast<int>(palette.size()));
  std::memcpy(pal.elements(), palette.data(), palette.size());
  auto* img = new Image2D();
  img->set(format, w, h);
  img->commit(pal, reinterpret_cast<const signed char*>(indices.data()));
  return img;
}

uint16_t texel565(const Image2D& img, int lvl, int i) {
  uint16_t v;
  std::memcpy(&v, img.getMipMapData(lvl) + 2 * i, 2);
  return v;
}

}  // namespace

// Each side halves down to 1 and the chain ends at 1x1. Format 99 at 3x5 has levels 3x5, 1x2 and
// 1x1, which at 3 bytes a pixel take 45, 6 and 3. The compressed formats stop shrinking at a
// smallest size: format 120 takes half a byte per pixel but no less than 8, so 8x8 gives 32 and
// 4x4, 2x2 and 1x1 give 8 each.
TEST(Image2D, LevelCountsAndSizes) {
  struct Case {
    int format, width, height;
    std::vector<int> sizes;
  } cases[] = {
      {99, 256, 256, {196608, 49152, 12288, 3072, 768, 192, 48, 12, 3}},
      {100, 256, 64, {65536, 16384, 4096, 1024, 256, 64, 16, 8, 4}},
      {120, 64, 64, {2048, 512, 128, 32, 8, 8, 8}},
      {121, 64, 64, {4096, 1024, 256, 64, 16, 16, 16}},
      {122, 64, 64, {1024, 256, 64, 32, 32, 32, 32}},
      {124, 64, 64, {2048, 512, 128, 32, 32, 32, 32}},
      {96, 4, 2, {8, 2, 1}},
      {97, 1, 1, {1}},
      {98, 4, 2, {16, 4, 2}},
      {101, 2, 2, {8, 2}},
      {102, 2, 1, {4, 2}},
      {103, 1, 1, {2}},
      {99, 3, 5, {45, 6, 3}},
      {99, 0, 0, {}},
      {110, 16, 16, {}},        // outside the table
      {100, 65536, 65536, {}},  // more bytes than an int holds
      {99, -4, 2, {6, 3}},      // a negative side counts as 1 pixel
  };
  for (const Case& c : cases) {
    Held<Image2D> img(new Image2D());
    img->set(c.format, c.width, c.height);
    ASSERT_EQ(img->getNumMipMapLevels(), static_cast<int>(c.sizes.size())) << c.format << " " << c.width;
    EXPECT_EQ(img->getHeldMipMapLevels(), img->getNumMipMapLevels());
    EXPECT_TRUE(img->isMutable());
    for (int i = 0; i < static_cast<int>(c.sizes.size()); ++i) {
      EXPECT_EQ(img->getMipMapDataSize(i), c.sizes[i]) << c.format << " level " << i;
      const unsigned char* p = img->getMipMapData(i);
      for (int b = 0; b < c.sizes[i]; ++b) ASSERT_EQ(p[b], 0) << "levels start zero-filled";
    }
  }
}

// An index past the end is answered from the last level, if there is one. 256x256 has nine levels,
// so 20 gives the pointer and size of level 8. An image without levels answers null and 0.
TEST(Image2D, LevelQueriesPastTheLast) {
  Held<Image2D> img(new Image2D());
  img->set(99, 256, 256);
  EXPECT_EQ(img->getMipMapData(20), img->getMipMapData(8));
  EXPECT_EQ(img->getMipMapDataSize(20), 3);
  EXPECT_EQ(img->getMipMapWidth(20), 1);
  EXPECT_EQ(img->getMipMapHeight(8), 1);

  Held<Image2D> wide(new Image2D());
  wide->set(100, 256, 64);
  int dims[][3] = {{6, 4, 1}, {7, 2, 1}, {8, 1, 1}, {2, 64, 16}};
  for (auto& d : dims) {
    EXPECT_EQ(wide->getMipMapWidth(d[0]), d[1]) << d[0];
    EXPECT_EQ(wide->getMipMapHeight(d[0]), d[2]) << d[0];
  }

  Held<Image2D> empty(new Image2D());
  EXPECT_EQ(empty->getMipMapData(0), nullptr);
  EXPECT_EQ(empty->getMipMapDataSize(0), 0);
}

// Averages round down and odd leftovers are dropped. In the 3x2 case level 1 is one pixel over
// columns 0 and 1: red (1 + 2 + 3 + 5) / 4 = 2, alpha (255 * 3 + 254) / 4 = 254, and the 100 in
// column 2 counts for nothing. A side already at 1 is not averaged further.
TEST(Image2D, BoxFilteredLevels) {
  struct Case {
    const char* what;
    int format, width, height;
    Bytes pixels;
    std::vector<Bytes> levels;
  } cases[] = {
      {"2x2 RGB",
       99,
       2,
       2,
       {10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0},
       {{10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0}, {25, 0, 0}}},
      {"4x1 RGB reads row 0 only",
       99,
       4,
       1,
       {10, 1, 2, 20, 1, 2, 30, 1, 2, 40, 1, 3},
       {{10, 1, 2, 20, 1, 2, 30, 1, 2, 40, 1, 3}, {15, 1, 2, 35, 1, 2}, {25, 1, 2}}},
      {"3x2 RGBA leaves the odd column out",
       100,
       3,
       2,
       {1, 0, 0, 255, 2, 0, 0, 255, 100, 0, 0, 0, 3, 0, 0, 255, 5, 0, 0, 254, 100, 0, 0, 0},
       {{1, 0, 0, 255, 2, 0, 0, 255, 100, 0, 0, 0, 3, 0, 0, 255, 5, 0, 0, 254, 100, 0, 0, 0}, {2, 0, 0, 254}}},
      {"1x4 LUMINANCE", 97, 1, 4, {0, 4, 8, 255}, {{0, 4, 8, 255}, {2, 131}, {66}}},
      {"2x2 ALPHA truncates", 96, 2, 2, {255, 255, 255, 254}, {{255, 255, 255, 254}, {254}}},
      {"2x1 LUMINANCE_ALPHA", 98, 2, 1, {10, 200, 20, 100}, {{10, 200, 20, 100}, {15, 150}}},
  };
  for (const Case& c : cases) {
    Held<Image2D> img(committed(c.format, c.width, c.height, c.pixels));
    EXPECT_FALSE(img->isMutable()) << c.what;
    ASSERT_EQ(img->getNumMipMapLevels(), static_cast<int>(c.levels.size())) << c.what;
    for (int i = 0; i < static_cast<int>(c.levels.size()); ++i) EXPECT_EQ(level(*img, i), c.levels[i]) << c.what << i;
  }
}

// Keeps the top 5, 6 and 5 bits. For 0x12, 0x34, 0x56 these are 2, 13 and 10, and 2 << 11 | 13 <<
// 5 | 10 is 0x11AA.
TEST(Image2D, Rgb565Packing) {
  struct Case {
    unsigned char r, g, b;
    uint16_t packed;
  } cases[] = {
      {255, 255, 255, 0xFFFF}, {255, 0, 0, 0xF800},        {0, 255, 0, 0x07E0},
      {0, 0, 255, 0x001F},     {0x12, 0x34, 0x56, 0x11AA}, {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Held<Image2D> img(committed(101, 1, 1, {c.r, c.g, c.b}));
    EXPECT_EQ(img->getMipMapDataSize(0), 2);
    EXPECT_EQ(texel565(*img, 0, 0), c.packed) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  // Averaged first, packed second.
  Held<Image2D> img(committed(101, 2, 1, {255, 0, 0, 0, 0, 0}));
  EXPECT_EQ(texel565(*img, 0, 0), 0xF800);
  EXPECT_EQ(texel565(*img, 0, 1), 0x0000);
  EXPECT_EQ(texel565(*img, 1, 0), 0x7800);
}

// Indices are looked up before averaging, and one past the palette counts as zeros in the averages
// too: 9 and 0 give 4. Format 101 has no paletted form, so its level keeps the zeros from set, yet
// the commit still makes the image immutable.
TEST(Image2D, PalettedLevels) {
  struct Case {
    const char* what;
    int format, width, height;
    Bytes palette, indices;
    std::vector<Bytes> levels;
  } cases[] = {
      {"RGBA",
       100,
       2,
       1,
       {0, 0, 0, 0, 255, 255, 255, 255},
       {0, 1},
       {{0, 0, 0, 0, 255, 255, 255, 255}, {127, 127, 127, 127}}},
      {"an index past the palette reads zeros", 99, 2, 1, {9, 9, 9}, {0, 5}, {{9, 9, 9, 0, 0, 0}, {4, 4, 4}}},
      {"LUMINANCE", 97, 2, 1, {7, 9}, {1, 0}, {{9, 7}, {8}}},
      {"RGB565 stores nothing", 101, 1, 1, {1, 2, 3}, {0}, {{0, 0}}},
  };
  for (const Case& c : cases) {
    Held<Image2D> img(paletted(c.format, c.width, c.height, c.palette, c.indices));
    EXPECT_FALSE(img->isMutable()) << c.what;
    ASSERT_EQ(img->getNumMipMapLevels(), static_cast<int>(c.levels.size())) << c.what;
    for (int i = 0; i < static_cast<int>(c.levels.size()); ++i) EXPECT_EQ(level(*img, i), c.levels[i]) << c.what << i;
  }
}

// For formats 120 and 121 each level in the source comes after 12 bytes that are not stored. With
// 120 at 8x8 the levels take 32, 8, 8 and 8 bytes, so they start at 12, 56, 76 and 96. Formats 124
// and 125 have no such gaps, and once the source is used up the remaining levels repeat its last
// 32 bytes: 2048 + 512 + 128 + 32 = 2720, with the last four levels at 2688.
TEST(Image2D, StoredCompressedLevels) {
  struct Case {
    int format, width, height;
    int sourceSize;
    std::vector<int> offsets;  // where each level's bytes start in the source
  } cases[] = {
      {120, 8, 8, 4 * 12 + 32 + 8 + 8 + 8, {12, 12 + 32 + 12, 12 + 32 + 12 + 8 + 12, 12 + 32 + 12 + 8 + 12 + 8 + 12}},
      {121, 4, 4, 3 * 12 + 16 * 3, {12, 40, 68}},
      {124, 64, 64, 2720, {0, 2048, 2560, 2688, 2688, 2688, 2688}},
      {125, 16, 16, 160, {0, 128, 128, 128, 128}},
  };
  for (const Case& c : cases) {
    Bytes source(static_cast<size_t>(c.sourceSize));
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 7 + 3);
    Held<Image2D> img(committed(c.format, c.width, c.height, source));
    ASSERT_EQ(img->getNumMipMapLevels(), static_cast<int>(c.offsets.size())) << c.format;
    for (int i = 0; i < static_cast<int>(c.offsets.size()); ++i) {
      Bytes want(source.begin() + c.offsets[i], source.begin() + c.offsets[i] + img->getMipMapDataSize(i));
      EXPECT_EQ(level(*img, i), want) << c.format << " level " << i;
    }
  }
}

// The junk is nonzero so that a byte read from it would show against the zero fill. Format 110 has
// no levels, which leaves the inner loop nothing to compare.
TEST(Image2D, FormatsWithoutSourceStoreNothing) {
  for (int format : {102, 103, 122, 123, 110}) {
    Held<Image2D> img(new Image2D());
    img->set(format, 4, 4);
    EXPECT_EQ(img->getCommitSourceSize(), 0) << format;
    Bytes junk(256, 0xAB);
    img->commit(junk.data());
    EXPECT_FALSE(img->isMutable()) << format;
    for (int i = 0; i < img->getNumMipMapLevels(); ++i)
      for (unsigned char b : level(*img, i)) ASSERT_EQ(b, 0) << format;
  }
  // A side of 0 or less leaves no source pixels to read.
  Held<Image2D> img(new Image2D());
  img->set(99, -4, 2);
  // The levels treat -4 as 1 pixel but the source size does not, so level 0 is 1x2 with 6 zero
  // bytes and the null pointer is not read.
  EXPECT_EQ(img->getCommitSourceSize(), 0);
  img->commit(nullptr);
  EXPECT_EQ(level(*img, 0), Bytes(6, 0));
}

// A duplicate takes over the user ID, format and size but no levels, and has platform data of its
// own.
TEST(Image2D, DiscardAndDuplicate) {
  Held<Image2D> img(committed(99, 4, 4, Bytes(48, 1)));
  img->m_userID = 3;
  Held<Image2D> copy(static_cast<Image2D*>(img->duplicate()));
  EXPECT_EQ(copy->m_userID, 3);
  EXPECT_EQ(copy->getFormat(), 99);
  EXPECT_EQ(copy->getWidth(), 4);
  EXPECT_EQ(copy->getHeight(), 4);
  EXPECT_EQ(copy->getBitsPerPixel(), 24);
  EXPECT_FALSE(copy->isMutable());
  EXPECT_EQ(copy->getNumMipMapLevels(), 0);
  EXPECT_EQ(copy->getMipMapData(0), nullptr);
  EXPECT_NE(copy->getPlatformData(), img->getPlatformData());

  img->discard();
  // Discarding drops the bytes, not the description: level count and sizes stay, and the held
  // count and the data pointer tell that the bytes are gone.
  EXPECT_EQ(img->getNumMipMapLevels(), 3);
  EXPECT_EQ(img->getHeldMipMapLevels(), 0);
  EXPECT_EQ(img->getMipMapData(0), nullptr);
  EXPECT_EQ(img->getMipMapDataSize(0), 48);
  img->commit(nullptr);  // nothing held: only the flag
}

TEST(Image2D, CastByClassId) {
  Held<Image2D> img(new Image2D());
  Held<Texture2D> tex(new Texture2D(img));
  EXPECT_EQ(m3g_cast<Image2D>(static_cast<Object3D*>(img)), img.get());
  EXPECT_EQ(m3g_cast<Image2D>(static_cast<Object3D*>(tex)), nullptr);
}

// The name is queued only when it is nonzero and a destructor function is installed; a new image
// has neither.
TEST(Image2D, DestructorQueuesTheTextureName) {
  struct Case {
    int name;
    bool installed;
    int queued;
  } cases[] = {{41, true, 1}, {0, true, 0}, {42, false, 0}};
  for (const Case& c : cases) {
    int before = glesRemovedTextureCount();
    auto* img = new Image2D();
    Image2DPlatformData* data = img->getPlatformData();
    EXPECT_EQ(data->textureName, 0);
    EXPECT_EQ(data->destructor, nullptr);
    data->textureName = c.name;
    if (c.installed) data->destructor = glesTextureDestructor;
    // This single reference makes the DECREF below destroy the image, after which data must not be
    // used.
    img->_incRef();
    EXPECT_TRUE(midp::DECREF(img));
    EXPECT_EQ(glesRemovedTextureCount() - before, c.queued) << c.name;
  }
}

namespace {

// The chain as first built, each level straight from the level-0 source:
// pixel (x, y) of level i sums the source block of 2^sy rows by 2^sx columns
// at (x << sx, y << sy) and shifts the sums right by sx + sy. Kept apart from
// the image's own code so that a faster build can be held against it.
std::vector<Bytes> referenceLevels(int format, int width, int height, int channels,
                                   const std::function<const unsigned char*(size_t)>& fetch) {
  std::vector<Bytes> levels;
  int count = 0;
  while ((1 << count) <= width || (1 << count) <= height) ++count;
  int sx = 0, sy = 0;
  for (int level = 0; level < count; ++level) {
    int w = std::max(1, width >> level), h = std::max(1, height >> level);
    // A shift follows the level only while its side still shrinks, then stays. At 7x1 the widths
    // are 7, 3 and 1, so sx ends at 2 and sy stays 0.
    if (level > 0) {
      if (w != std::max(1, width >> (level - 1))) sx = level;
      if (h != std::max(1, height >> (level - 1))) sy = level;
    }
    Bytes out;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint64_t sum[4] = {0, 0, 0, 0};
        for (int by = 0; by < (1 << sy); ++by)
          for (int bx = 0; bx < (1 << sx); ++bx) {
            // Rows are stepped by the full level-0 width, so odd columns and rows at the end are
            // left out: at 3x5, pixel (0, 1) of level 1 sums rows 2 and 3 of columns 0 and 1, and
            // no pixel of that level reaches row 4 or column 2.
            const unsigned char* p = fetch(static_cast<size_t>((y << sy) + by) * width + ((x << sx) + bx));
            for (int c = 0; c < channels; ++c) sum[c] += p[c];
          }
        unsigned char avg[4];
        for (int c = 0; c < channels; ++c) avg[c] = static_cast<unsigned char>(sum[c] >> (sx + sy));
        if (format == 101) {
          uint16_t packed = static_cast<uint16_t>(((avg[0] & 0xF8) << 8) | ((avg[1] & 0xFC) << 3) | (avg[2] >> 3));
          out.push_back(static_cast<unsigned char>(packed));
          out.push_back(static_cast<unsigned char>(packed >> 8));
        } else {
          out.insert(out.end(), avg, avg + channels);
        }
      }
    }
    levels.push_back(out);
  }
  return levels;
}

// Bytes that carry into every bit of a sum: mostly high values, some low.
Bytes noise(size_t n, unsigned seed) {
  Bytes v(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    unsigned r = seed >> 16;
    v[i] = static_cast<unsigned char>(r % 5 == 0 ? r & 0x0F : 0xF0 | (r & 0x0F));
  }
  return v;
}

}  // namespace

TEST(Image2D, LevelsMatchTheReferenceChain) {
  const int formats[] = {96, 97, 98, 99, 100, 101};
  const std::pair<int, int> sizes[] = {{1, 1},  {2, 2},  {3, 5},   {7, 1},   {1, 9},  {16, 16},
                                       {17, 33}, {64, 4}, {5, 128}, {255, 3}, {6, 6}, {100, 37}};
  unsigned seed = 1;
  for (int format : formats) {
    // Format 101 is given as RGB triples and packed by the image, so it counts 3 channels here.
    const int channels = format == 96 || format == 97 ? 1 : format == 98 ? 2 : format == 100 ? 4 : 3;
    for (auto [w, h] : sizes) {
      std::string what = std::to_string(format) + " " + std::to_string(w) + "x" + std::to_string(h);
      Bytes pixels = noise(static_cast<size_t>(w) * h * channels, ++seed);
      std::vector<Bytes> want = referenceLevels(format, w, h, channels, [&](size_t i) { return &pixels[i * channels]; });
      Held<Image2D> img(committed(format, w, h, pixels));
      ASSERT_EQ(img->getNumMipMapLevels(), static_cast<int>(want.size())) << what;
      // The smallest level first: asking for any lower level builds them all.
      for (int i = static_cast<int>(want.size()) - 1; i >= 0; --i) EXPECT_EQ(level(*img, i), want[i]) << what << " level " << i;
      // Level 0 first, the others later.
      Held<Image2D> again(committed(format, w, h, pixels));
      for (int i = 0; i < static_cast<int>(want.size()); ++i) EXPECT_EQ(level(*again, i), want[i]) << what << " level " << i;

      if (format == 101) continue;  // no paletted form
      // Paletted: 200 entries, indices up to 255 (past the palette: zeros).
      Bytes palette = noise(200 * static_cast<size_t>(channels), ++seed);
      // noise gives 0 to 15 or 240 to 255, so about one index in five picks a palette entry and
      // the others lie past the 200 entries.
      Bytes indices = noise(static_cast<size_t>(w) * h, ++seed);
      static const unsigned char kNone[4] = {0, 0, 0, 0};
      std::vector<Bytes> wantPaletted = referenceLevels(format, w, h, channels, [&](size_t i) {
        return indices[i] < 200 ? &palette[indices[i] * static_cast<size_t>(channels)] : kNone;
      });
      Held<Image2D> pal(paletted(format, w, h, palette, indices));
      for (int i = 0; i < static_cast<int>(wantPaletted.size()); ++i)
        EXPECT_EQ(level(*pal, i), wantPaletted[i]) << what << " paletted level " << i;
    }
  }
}

TEST(Image2D, DeepLevelSumsDoNotOverflow) {
  // 2^25 white pixels: the last level's sum needs more than 32 bits.
  const int w = 8192, h = 4096;
  Held<Image2D> img(committed(Image2D::LUMINANCE, w, h, Bytes(static_cast<size_t>(w) * h, 255)));
  ASSERT_EQ(img->getNumMipMapLevels(), 14);
  // 2^25 * 255 is about 8.6 billion, above the 4.29 billion that 32 bits hold. Level 12 is 2x1
  // with 2^24 source pixels in each sum, which still fits.
  for (int i : {13, 12, 1}) EXPECT_EQ(level(*img, i), Bytes(img->getMipMapDataSize(i), 255)) << "level " << i;
}
