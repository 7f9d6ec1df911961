/*
 * Overlay quads and full-screen tints are drawn into real frames, and single pixels of the result
 * are compared with expected colours. The quad tests write image files and a quads file into the
 * bundle, load them, load group 0 and then render; without that last load nothing of the group
 * would show. The tint test needs no files, as it paints a white frame and applies the effect over
 * it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "QuadFixtures.h"
#include "iphone/generic/PostEffects.h"
#include "iphone/generic/QuadFileWriter.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "support/GLTestDisplay.h"

namespace {

using platform::gl::Frame;
using testsupport::expectPixels;
using testsupport::paintFrame;
using testsupport::sameColour;

constexpr int ONE = 1 << 16;
constexpr unsigned int kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF, kYellow = 0xFFFF00,
                       kGreen = 0x00FF00;

class OverlayFrame : public ::testing::Test, public quadtest::OverlayBundle {};

// Image 0 is 4 x 4 in quarters: red and blue above, yellow and white below;
// image 1 is plain green.
TEST_F(OverlayFrame, QuadsDrawTheirRegionsMirroredBlendedAndByScope) {
  REQUIRE_GL();
  ASSERT_TRUE(putImage(0, quadtest::imageFile(4, 4, [](int x, int y) {
                         return y < 2 ? (x < 2 ? 0xFF0000FFu : 0x0000FFFFu) : (x < 2 ? 0xFFFF00FFu : 0xFFFFFFFFu);
                       })));
  ASSERT_TRUE(putImage(1, quadtest::imageFile(2, 2, [](int, int) { return 0x00FF00FFu; })));
  QuadFileWriter w;
  w.addImage(0);
  w.addImage(1);
  w.addTexture(0, 0, 0, 0, 0, 0);
  // The negative width takes the same four columns from right to left, and the height of 0 means
  // the whole image.
  w.addTexture(0, 0, 0, 0, -4, 0);
  w.addTexture(1, 0, 0, 0, 0, 0);
  w.addGroup(-1, true, 0, 0, 0, 4);
  auto quad = [](int texture, int x, int y, int scope, int alpha) {
    QuadFileWriter::Mesh m;
    m.texture = texture;
    m.x = x;
    m.y = y;
    m.width = 80;
    m.height = 80;
    m.scope = scope;
    m.alpha = alpha;
    return m;
  };
  w.addMesh(quad(0, 100, 100, 1, ONE));      // upright
  w.addMesh(quad(1, 300, 100, 1, ONE));      // mirrored left to right
  // Half of green over the black frame gives 0x008000 at the quad's centre.
  w.addMesh(quad(2, 100, 240, 1, ONE / 2));  // half transparent
  w.addMesh(quad(2, 300, 240, 2, ONE));      // another scope
  ASSERT_TRUE(load(w.toByteArray()));
  quads.loadQuads(0);

  // Called without a scope, render leaves out the scope 2 quad, so (300, 240) stays black.
  Frame f = paintFrame([&](midp::Graphics* g) { quads.render(g); });
  // Each texel of image 0 covers 20 pixels. Pixel 80 lies midway between the centres of two red
  // texels, near 70 and 90, so linear filtering cannot mix in the neighbouring blue.
  expectPixels(f, {
                      {80, 80, kRed},
                      {120, 80, kBlue},
                      {80, 120, kYellow},
                      {120, 120, kWhite},
                      {280, 80, kBlue},
                      {320, 80, kRed},
                      {280, 120, kWhite},
                      {320, 120, kYellow},
                      {100, 240, 0x008000},
                      {300, 240, kBlack},
                      {100, 50, kBlack},
                      {150, 100, kBlack},
                      {200, 100, kBlack},
                  });

  // Only scope 2: the plain green quad, 80 pixels from x 260 to 339 and
  // from y 200 to 279.
  f = paintFrame([&](midp::Graphics* g) { quads.render(g, 2); });
  expectPixels(f, {{100, 100, kBlack},
                   {100, 240, kBlack},
                   {300, 240, kGreen},
                   {260, 240, kGreen},
                   {259, 240, kBlack},
                   {339, 240, kGreen},
                   {340, 240, kBlack},
                   {300, 200, kGreen},
                   {300, 199, kBlack},
                   {300, 279, kGreen},
                   {300, 280, kBlack}});

  // 2D drawing after the overlay is not disturbed.
  f = paintFrame([&](midp::Graphics* g) {
    quads.render(g);
    g->setColor(kGreen);
    g->fillRect(0, 0, 10, 10);
  });
  expectPixels(f, {{5, 5, kGreen}, {80, 80, kRed}});
}

// A loader thread loads and frees a group while frames render.
TEST_F(OverlayFrame, FramesRenderWhileAnotherThreadLoadsAndFrees) {
  REQUIRE_GL();
  ASSERT_TRUE(putImage(0, quadtest::imageFile(2, 2, [](int, int) { return 0xFF0000FFu; })));
  QuadFileWriter w;
  w.addImage(0);
  w.addTexture(0, 0, 0, 0, 0, 0);
  w.addGroup(-1, true, 0, 0, 0, 2);
  for (int x : {100, 300}) {
    QuadFileWriter::Mesh m;
    m.x = x;
    m.y = 160;
    m.width = 40;
    m.height = 40;
    w.addMesh(m);
  }
  ASSERT_TRUE(load(w.toByteArray()));

  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (int i = 0; i < 100; ++i) {
      quads.loadQuads(0);
      quads.freeQuads(0);
    }
    // The last step is a load, so the group is in place once done is set.
    quads.loadQuads(0);
    done = true;
  });
  int frames = 0;
  // At least two frames are drawn even if the loader finishes first.
  while (!done || frames < 2) {
    Frame f = paintFrame([&](midp::Graphics* g) { quads.render(g); });
    unsigned int left = f.pixel(100, 160) & 0xFFFFFF;
    // A frame may catch the group loaded or freed, so red and black are both right; another colour
    // would mean a half-loaded quad was drawn.
    EXPECT_TRUE(sameColour(left, kRed) || sameColour(left, kBlack)) << std::hex << left;
    ++frames;
  }
  // The thread has to be joined before it is destroyed, and the final frame then has no loader
  // running beside it.
  loader.join();
  expectPixels(paintFrame([&](midp::Graphics* g) { quads.render(g); }), {{100, 160, kRed}, {300, 160, kRed}});
}

TEST(Tint, ComposesOverTheFrameByItsBlending) {
  REQUIRE_GL();
  struct Case {
    const char* what;
    int blending;
    unsigned int colour;
    int applies;
    unsigned int expected;
  };
  // Colours are ARGB. Black at alpha 128 keeps about half of what is there, so white 255 falls to
  // about 128, and a second apply halves that again to about 64, or 0x40.
  const Case cases[] = {
      {"black at alpha 128 halves white", m3g::CompositingMode::ALPHA, 0x80000000u, 1, 0x808080},
      {"alpha 0 changes nothing", m3g::CompositingMode::ALPHA, 0x00000000u, 1, kWhite},
      {"two applies compose twice", m3g::CompositingMode::ALPHA, 0x80000000u, 2, 0x404040},
      {"modulate by grey", m3g::CompositingMode::MODULATE, 0xFF808080u, 1, 0x808080},
      {"replace", m3g::CompositingMode::REPLACE, 0xFF0000FFu, 1, kBlue},
  };
  // One object serves all the cases, so each case sets both blending and colour, or the previous
  // case's values would carry over.
  PostEffects tint;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tint.compositingMode->setBlending(c.blending);
    tint.setColor(static_cast<int>(c.colour));
    Frame f = paintFrame([&](midp::Graphics* g) {
      g->setColor(kWhite);
      g->fillRect(0, 0, 480, 320);
      for (int i = 0; i < c.applies; ++i) tint.apply(g);
    });
    // The two opposite corners and the middle show that the tint reaches the whole 480 x 320
    // frame.
    expectPixels(f, {{0, 0, c.expected}, {240, 160, c.expected}, {479, 319, c.expected}});
  }
}

}  // namespace
