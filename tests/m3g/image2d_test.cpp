#include "iphone/microedition/m3g/Image2D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Held.h"
#include "iphone/microedition/iphone/TextureDeletion.h"
#include "iphone/microedition/m3g/Texture2D.h"

using namespace m3g;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes level(const Image2D& img, int i) {
  const unsigned char* p = img.getMipMapData(i);
  return Bytes(p, p + img.getMipMapDataSize(i));
}

Image2D* committed(int format, int w, int h, const Bytes& pixels) {
  auto* img = new Image2D();
  img->set(format, w, h);
  EXPECT_EQ(img->getCommitSourceSize(), static_cast<int>(pixels.size()));
  img->commit(pixels.data());
  return img;
}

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
  EXPECT_EQ(img->getCommitSourceSize(), 0);
  img->commit(nullptr);
  EXPECT_EQ(level(*img, 0), Bytes(6, 0));
}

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
    img->_incRef();
    EXPECT_TRUE(midp::DECREF(img));
    EXPECT_EQ(glesRemovedTextureCount() - before, c.queued) << c.name;
  }
}
