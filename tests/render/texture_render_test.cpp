// Textured scenes: wraps, filters, coordinate scale and bias, the texture
// matrix, compressed formats decoded in software, large images, and the
// life of the GL texture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../m3g/Held.h"
#include "Scene3D.h"
#include "iphone/microedition/iphone/TextureDeletion.h"
#include "iphone/microedition/m3g/renderer/opengles/Image2DBindGLES.h"

using namespace m3g;
using namespace render3d;
using platform::gl::Frame;
using testsupport::sameColour;

namespace {

constexpr unsigned int kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

// Row 0 (t = 0, the bottom of a quad) red and green, row 1 blue and white.
Image2D* checker2x2() { return rgbaImage(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}); }

// A whole-surface quad textured with `t`, texture coordinates 0..1 times
// `scale` plus the bias.
Frame drawTextured(Texture2D* t, float scale = 1.0f, float biasS = 0.0f, float biasT = 0.0f) {
  Held<World> world(newWorld());
  Held<Appearance> a(look());
  a->setTexture(0, t);
  auto* vb = quadVertices({-1, -1, 1, 1}, 0.0f, 0xFFFFFFFF, false);
  const float bias[2] = {biasS, biasT};
  vb->setTexCoords(0, floats(4, 2, {0, 0, 1, 0, 0, 1, 1, 1}), scale, bias);
  auto* m = new Mesh(vb, quadStrip(), a);
  m->commit();
  world->addChild(m);
  return drawWorld(world);
}

}  // namespace

TEST(Render3DTextures, WrapAndFilter) {
  REQUIRE_GL();
  // Coordinates 0..2 over the surface: s = x + 1, t = y + 1. One image for
  // every case, so later cases change the parameters of its texture.
  Held<Image2D> image(checker2x2());
  struct Case {
    const char* what;
    int imageFilter, wrap;
    std::vector<Probe> probes;
  } cases[] = {
      {"repeat, nearest",
       Texture2D::FILTER_NEAREST,
       Texture2D::WRAP_REPEAT,
       {{-0.75f, -0.75f, kRed}, {0.25f, -0.75f, kRed}, {0.75f, -0.75f, kGreen}, {0.25f, 0.25f, kRed}}},
      {"clamp, nearest",
       Texture2D::FILTER_NEAREST,
       Texture2D::WRAP_CLAMP,
       {{-0.75f, -0.75f, kRed}, {0.25f, -0.75f, kGreen}, {0.75f, 0.75f, kWhite}, {-0.75f, 0.25f, kBlue}}},
      {"linear mixes at the texel edge",
       Texture2D::FILTER_LINEAR,
       Texture2D::WRAP_CLAMP,
       {{-0.5f, -0.75f, 0x808000}, {-0.75f, -0.75f, kRed}}},
      {"nearest again", Texture2D::FILTER_NEAREST, Texture2D::WRAP_CLAMP, {{-0.53f, -0.75f, kRed}}},
      {"an unknown filter is nearest", 7, Texture2D::WRAP_CLAMP, {{-0.47f, -0.75f, kGreen}}},
  };
  for (const Case& c : cases) {
    Held<Texture2D> t(texture(image, c.imageFilter, Texture2D::FILTER_BASE_LEVEL, c.wrap));
    expectProbes(drawTextured(t, 2.0f), c.probes, c.what);
    const Image2DPlatformData* pd = image->getPlatformData();
    EXPECT_EQ(pd->magFilter, c.imageFilter == Texture2D::FILTER_LINEAR ? GL_LINEAR : GL_NEAREST) << c.what;
    EXPECT_EQ(pd->wrapS, c.wrap == Texture2D::WRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT) << c.what;
  }
}

TEST(Render3DTextures, CoordinateScaleBiasAndTextureMatrix) {
  REQUIRE_GL();
  Held<Image2D> image(checker2x2());
  struct Case {
    const char* what;
    float scale, biasS, biasT;
    float tx, ty, sx;  // the texture's own translation and scale
    std::vector<Probe> probes;
  } cases[] = {
      {"plain", 1, 0, 0, 0, 0, 1, {{-0.5f, -0.5f, kRed}, {0.5f, -0.5f, kGreen}, {0.5f, 0.5f, kWhite}}},
      {"scale 0.5 and s bias 0.5: the green texel only",
       0.5f,
       0.5f,
       0,
       0,
       0,
       1,
       {{-0.9f, -0.9f, kGreen}, {0.9f, 0.9f, kGreen}}},
      {"t bias 0.5", 1, 0, 0.5f, 0, 0, 1, {{-0.5f, -0.5f, kBlue}, {-0.5f, 0.5f, kRed}}},
      {"texture translation", 1, 0, 0, 0.5f, 0, 1, {{-0.5f, -0.5f, kGreen}, {0.5f, -0.5f, kRed}}},
      {"texture scale", 1, 0, 0, 0, 0, 2, {{-0.75f, -0.5f, kRed}, {-0.25f, -0.5f, kGreen}, {0.25f, -0.5f, kRed}}},
      {"the texture matrix applies after the buffer's scale and bias",
       0.5f,
       0.25f,
       0,
       0,
       0,
       2,
       {{-0.75f, -0.75f, kGreen}, {0.25f, -0.75f, kRed}}},
  };
  for (const Case& c : cases) {
    Held<Texture2D> t(texture(image));
    t->setTranslation(c.tx, c.ty, 0.0f);
    t->setScale(c.sx, 1.0f, 1.0f);
    expectProbes(drawTextured(t, c.scale, c.biasS, c.biasT), c.probes, c.what);
  }
}

TEST(Render3DTextures, TextureFunctions) {
  REQUIRE_GL();
  // A half-grey texture on a quad whose default colour is red.
  Held<Image2D> grey(rgbaImage(1, 1, {0xFF808080}));
  struct Case {
    int function;
    unsigned int expected;
  } cases[] = {
      {Texture2D::FUNC_REPLACE, 0x808080}, {Texture2D::FUNC_MODULATE, 0x800000}, {Texture2D::FUNC_ADD, 0xFF8080},
      {Texture2D::FUNC_DECAL, 0x808080},   {Texture2D::FUNC_BLEND, 0x800000},    {0, 0x808080},
  };
  for (const Case& c : cases) {
    Held<World> world(newWorld());
    Held<Texture2D> t(texture(grey));
    t->setBlending(c.function);
    Held<Appearance> a(look());
    a->setTexture(0, t);
    quad(world, {-1, -1, 1, 1}, 0.0f, a, 0xFFFF0000, true);
    expectProbes(drawWorld(world), {{0.0f, 0.0f, c.expected}}, "function " + std::to_string(c.function));
  }
}

TEST(Render3DTextures, TwoUnits) {
  REQUIRE_GL();
  // Unit 1 modulates unit 0's red with a half grey.
  Held<World> world(newWorld());
  Held<Image2D> red(rgbaImage(1, 1, {0xFFFF0000})), grey(rgbaImage(1, 1, {0xFF808080}));
  Held<Texture2D> t0(texture(red)), t1(texture(grey));
  t1->setBlending(Texture2D::FUNC_MODULATE);
  Held<Appearance> a(look());
  a->setTexture(0, t0);
  a->setTexture(1, t1);
  auto* vb = quadVertices({-1, -1, 1, 1}, 0.0f, 0xFFFFFFFF, true);
  vb->setTexCoords(1, floats(4, 2, {0, 0, 1, 0, 0, 1, 1, 1}), 1.0f, nullptr);
  auto* m = new Mesh(vb, quadStrip(), a);
  m->commit();
  world->addChild(m);
  expectProbes(drawWorld(world), {{0.0f, 0.0f, 0x800000}}, "two units");
}

TEST(Render3DTextures, SolidCompressedTexturesDecodeToTheirColour) {
  REQUIRE_GL();
  // Mesa offers neither format: both go through the software decoders.
  EXPECT_FALSE(glesHasExtension("GL_IMG_texture_compression_pvrtc"));
  EXPECT_FALSE(glesHasExtension("GL_AMD_compressed_ATC_texture"));
  EXPECT_TRUE(glesHasExtension("GL_OES_framebuffer_object"));
  EXPECT_FALSE(glesHasExtension("GL_OES_framebuffer"));

  // Orange: 5-bit red 31, green 16, blue 0 -> 255, 132, 0.
  const unsigned int orange = 0xFF8400;
  auto put = [](std::vector<unsigned char>& v, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) v.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  // 4x4 ATC: three levels, each a 12-byte header and one block.
  const uint32_t c0 = (31 << 10) | (16 << 5), c1 = (31 << 11) | (33 << 5);
  std::vector<unsigned char> atc, atcAlpha;
  for (int level = 0; level < 3; ++level) {
    for (std::vector<unsigned char>* v : {&atc, &atcAlpha}) {
      for (int i = 0; i < 3; ++i) put(*v, 0, 4);
      if (v == &atcAlpha) put(*v, 0xFFFFFFFF, 4);  // explicit alpha, all opaque
      if (v == &atcAlpha) put(*v, 0xFFFFFFFF, 4);
      put(*v, c0 | (c1 << 16), 4);
      put(*v, 0, 4);
    }
  }
  // 8x8 PVRTC, 4 bpp: four blocks, colours A and B both opaque orange,
  // modulation 0.
  const uint32_t half = 0x8000 | (31 << 10) | (16 << 5);
  std::vector<unsigned char> pvrtc;
  for (int b = 0; b < 4; ++b) {
    put(pvrtc, 0, 4);
    put(pvrtc, half | (half << 16), 4);
  }
  struct Case {
    const char* what;
    int format, size;
    const std::vector<unsigned char>* data;
  } cases[] = {
      {"ATC RGB", Image2D::ATC_RGB, 4, &atc},
      {"ATC explicit alpha", Image2D::ATC_RGBA, 4, &atcAlpha},
      {"PVRTC RGB 4 bpp", Image2D::PVRTC_RGB_4BPP, 8, &pvrtc},
      {"PVRTC RGBA 4 bpp", Image2D::PVRTC_RGBA_4BPP, 8, &pvrtc},
  };
  for (const Case& c : cases) {
    Held<Image2D> image(new Image2D());
    image->set(c.format, c.size, c.size);
    ASSERT_EQ(image->getCommitSourceSize(), static_cast<int>(c.data->size())) << c.what;
    image->commit(c.data->data());
    // Magnified from level 0, and minified through the smaller levels, which
    // decode to the same colour.
    Held<Texture2D> t(texture(image, Texture2D::FILTER_LINEAR, Texture2D::FILTER_LINEAR));
    expectProbes(drawTextured(t), {{-0.5f, -0.5f, orange}, {0.5f, 0.5f, orange}}, c.what);
    expectProbes(drawTextured(t, 1000.0f), {{-0.5f, -0.5f, orange}, {0.5f, 0.5f, orange}}, c.what);
  }
}

TEST(Render3DTextures, LargeImageUsesIts1024Level) {
  REQUIRE_GL();
  // Alternate red and blue pixels: the 1024 level averages them to purple,
  // while the 2048 level, sampled nearest, would show red or blue.
  const int n = 2048;
  std::vector<unsigned char> pixels(static_cast<size_t>(n) * n * 3, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) pixels[(static_cast<size_t>(y) * n + x) * 3 + (((x + y) & 1) ? 2 : 0)] = 255;
  Held<Image2D> image(new Image2D());
  image->set(Image2D::RGB, n, n);
  image->commit(pixels.data());
  ASSERT_EQ(image->getNumMipMapLevels(), 12);
  Held<Texture2D> t(texture(image, Texture2D::FILTER_NEAREST, Texture2D::FILTER_BASE_LEVEL));
  expectProbes(drawTextured(t), {{-0.5f, -0.5f, 0x7F007F}, {0.31f, 0.77f, 0x7F007F}}, "2048 image");

  // An immutable image gives up its pixels once they are uploaded.
  EXPECT_EQ(image->getHeldMipMapLevels(), 0);
  EXPECT_EQ(image->getNumMipMapLevels(), 12);
}

TEST(Render3DTextures, MutableImagesKeepTheirPixels) {
  REQUIRE_GL();
  Held<Image2D> image(new Image2D());
  image->set(Image2D::RGBA, 4, 4);
  ASSERT_TRUE(image->isMutable());
  Held<Texture2D> t(texture(image));
  expectProbes(drawTextured(t), {{0.0f, 0.0f, kBlack}}, "zero pixels");
  EXPECT_EQ(image->getHeldMipMapLevels(), 3);
  EXPECT_NE(image->getPlatformData()->textureName, 0);
}

TEST(Render3DTextures, TextureNameDeletedAtTheNextBind) {
  REQUIRE_GL();
  GLuint name = 0;
  {
    Held<Image2D> image(checker2x2());
    Held<Texture2D> t(texture(image));
    drawTextured(t);
    name = static_cast<GLuint>(image->getPlatformData()->textureName);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(image->getPlatformData()->destructor, &glesTextureDestructor);
    EXPECT_TRUE(glIsTexture(name));
  }
  // The image is gone: its name waits for the GL thread.
  EXPECT_GE(glesRemovedTextureCount(), 1);
  EXPECT_TRUE(glIsTexture(name));
  drawFrame([](Graphics3D*) {});
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_EQ(glesRemovedTextureCount(), 0);
}

TEST(Render3DTextures, LowerLevelsGoUpWhenAFilterFirstSamplesThem) {
  REQUIRE_GL();
  // Red and blue pixels in a checker: every level below the base is purple.
  auto checker = [] {
    std::vector<unsigned int> pixels;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) pixels.push_back((x + y) & 1 ? 0xFF0000FF : 0xFFFF0000);
    return rgbaImage(64, 64, pixels);
  };
  auto redOrBlue = [](unsigned int c) { return sameColour(c, kRed, 0) || sameColour(c, kBlue, 0); };
  const std::vector<Probe> purple = {{-0.5f, -0.5f, 0x7F007F}, {0.4f, 0.6f, 0x7F007F}};

  // Sampled from the chain at its first bind.
  Held<Image2D> mipmapped(checker());
  Held<Texture2D> mip(texture(mipmapped, Texture2D::FILTER_NEAREST, Texture2D::FILTER_NEAREST));
  expectProbes(drawTextured(mip, 50.0f), purple, "a level filter");
  EXPECT_EQ(mipmapped->getPlatformData()->pendingLevel, 0);

  // The base alone at the first bind; the same image under a level filter
  // later gets the levels below.
  Held<Image2D> shared(checker());
  Held<Texture2D> base(texture(shared, Texture2D::FILTER_NEAREST, Texture2D::FILTER_BASE_LEVEL));
  Frame f = drawTextured(base, 50.0f);
  for (float x : {-0.5f, 0.4f}) EXPECT_TRUE(redOrBlue(at(f, x, x))) << std::hex << at(f, x, x);
  EXPECT_EQ(shared->getPlatformData()->pendingLevel, 1);
  EXPECT_EQ(shared->getHeldMipMapLevels(), 0) << "pixels given up after the first upload";
  Held<Texture2D> later(texture(shared, Texture2D::FILTER_LINEAR, Texture2D::FILTER_LINEAR));
  expectProbes(drawTextured(later, 50.0f), purple, "a level filter after the base alone");
  EXPECT_EQ(shared->getPlatformData()->pendingLevel, 0);
  f = drawTextured(base, 50.0f);
  for (float x : {-0.5f, 0.4f}) EXPECT_TRUE(redOrBlue(at(f, x, x))) << "the base filter again";
}
