/*
 * Draws with Graphics into a real GL frame and compares chosen pixels of the presented landscape
 * image, 480 by 320. A test normally passes a drawing function to paintFrame, which runs it on a
 * fresh frame and returns the result for expectPixels. Pixels just inside and just outside a shape
 * are sampled together, so an error of one pixel shows. Later tests cover state that outlives a
 * single call: blending after an image, textures of destroyed images, and GL state changed by 3D
 * rendering until bind2D hands the target back.
 */
#include "iphone/microedition/Graphics.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <string>
#include <vector>

#include "iphone/microedition/String.h"
#include "iphone/microedition/iphone/ImageIPhone.h"
#include "iphone/microedition/iphone/TextureDeletion.h"
#include "support/GLTestDisplay.h"

namespace {

using midp::Graphics;
using platform::gl::Frame;
using testsupport::expectPixels;
using testsupport::paintFrame;
using testsupport::Pixel;
using testsupport::sameColour;

// Black is the background of a new frame and white the colour in force before any setColor, so
// cases that set no colour expect white on black.
constexpr unsigned int kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// A picture whose rows are given top first as 0xAARRGGBB values (straight
// colour; the PNG decoder premultiplies the same way).
midp::ImageIPhone* picture(const std::vector<std::vector<unsigned int>>& rowsTopFirst, bool premultiply = true) {
  // The width comes from the first row, so there must be at least one row and all rows must be
  // equally long. The caller owns the returned image and deletes it.
  const int h = static_cast<int>(rowsTopFirst.size()), w = static_cast<int>(rowsTopFirst[0].size());
  midp::array<int> rgb(w * h);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      unsigned int v = rowsTopFirst[r][c];
      if (premultiply) {
        unsigned int a = v >> 24;
        // Adding 127 rounds to the nearest value: channel 255 at alpha 128 gives (32640 + 127) /
        // 255 = 128, so 0x80FF0000 becomes 0x80800000. Alpha 0 clears the colour entirely.
        auto pm = [a](unsigned int ch) { return (ch * a + 127) / 255; };
        v = (a << 24) | (pm((v >> 16) & 255) << 16) | (pm((v >> 8) & 255) << 8) | pm(v & 255);
      }
      // With 20 rows of 40 pixels, the top row is written from index 760 and the last row from
      // index 0.
      rgb[(h - 1 - r) * w + c] = static_cast<int>(v);  // stored bottom row first
    }
  }
  return static_cast<midp::ImageIPhone*>(midp::Image::createRGBImage(rgb, w, h, true));
}

// A drawing and the pixels it must leave.
struct DrawCase {
  const char* what;
  // A plain function pointer accepts lambdas without captures. Tests whose drawing needs an image
  // or other local data use their own case type or call paintFrame directly.
  void (*draw)(Graphics*);
  std::vector<Pixel> pixels;
};

// Paints each case in a frame of its own and checks its pixels.
template <size_t N>
void expectDrawings(const DrawCase (&cases)[N]) {
  for (const DrawCase& c : cases) expectPixels(paintFrame(c.draw), c.pixels, c.what);
}

// Drawing a whole-screen rectangle in the current colour.
void fillScreen(Graphics* g) { g->fillRect(0, 0, 480, 320); }

TEST(Graphics2D, RectanglesCoverTheirPixels) {
  REQUIRE_GL();
  const DrawCase cases[] = {
      {"fillRect(0, 0, 10, 5)",
       [](Graphics* g) { g->fillRect(0, 0, 10, 5); },
       {{0, 0, kWhite}, {9, 0, kWhite}, {0, 4, kWhite}, {9, 4, kWhite}, {10, 0, kBlack}, {0, 5, kBlack}}},
      {"translate then fillRect",
       [](Graphics* g) {
         g->translate(10, 20);
         g->fillRect(0, 0, 1, 1);
       },
       {{10, 20, kWhite}, {0, 0, kBlack}, {11, 20, kBlack}, {10, 21, kBlack}, {9, 20, kBlack}}},
      {"two translations add up",
       [](Graphics* g) {
         g->fillRect(0, 0, 1, 1);
         // The offsets sum to (70, 60), where the second rectangle starts. The pixel drawn at the
         // origin beforehand must stay where it is.
         g->translate(100, 50);
         g->translate(-30, 10);
         g->fillRect(0, 0, 2, 2);
       },
       {{0, 0, kWhite}, {70, 60, kWhite}, {71, 61, kWhite}, {72, 60, kBlack}, {100, 50, kBlack}}},
      {"drawRect outlines w + 1 by h + 1",
       [](Graphics* g) { g->drawRect(10, 10, 5, 3); },
       {{10, 10, kWhite},
        {15, 10, kWhite},
        {10, 13, kWhite},
        {15, 13, kWhite},
        {12, 10, kWhite},
        {12, 13, kWhite},
        {12, 11, kBlack},
        {16, 10, kBlack},
        {10, 14, kBlack}}},
      {"corners of the landscape screen",
       [](Graphics* g) {
         // Single pixels in the four corners reveal an offset of one in the rotation from the
         // portrait surface, and the four colours reveal swapped corners.
         g->fillRect(0, 0, 1, 1);
         g->setColor(kRed);
         g->fillRect(479, 0, 1, 1);
         g->setColor(kGreen);
         g->fillRect(0, 319, 1, 1);
         g->setColor(kBlue);
         g->fillRect(479, 319, 1, 1);
       },
       {{0, 0, kWhite}, {479, 0, kRed}, {0, 319, kGreen}, {479, 319, kBlue}, {1, 1, kBlack}}},
      {"fillTriangle",
       [](Graphics* g) { g->fillTriangle(20, 20, 40, 20, 20, 40); },
       {{22, 22, kWhite}, {37, 21, kWhite}, {21, 37, kWhite}, {38, 38, kBlack}, {19, 25, kBlack}}},
  };
  expectDrawings(cases);
}

// The end with the larger x moves one pixel right and the end with the larger
// y one pixel down, so both end pixels are drawn whatever the direction.
TEST(Graphics2D, LinesIncludeBothEnds) {
  REQUIRE_GL();
  // Lines are listed in opposite directions, such as (3, 2) to (3, 8) and back, and must cover the
  // same pixels. When both ends coincide, exactly that one pixel is drawn.
  struct Case {
    int x1, y1, x2, y2;
    std::vector<Pixel> pixels;
  } cases[] = {
      {5, 5, 0, 0, {{0, 0, kWhite}, {3, 3, kWhite}, {5, 5, kWhite}, {6, 6, kBlack}, {1, 0, kBlack}}},
      {0, 5, 5, 0, {{0, 5, kWhite}, {5, 0, kWhite}, {6, 0, kBlack}, {0, 6, kBlack}}},
      {3, 2, 3, 2, {{3, 2, kWhite}, {4, 2, kBlack}, {3, 3, kBlack}, {2, 2, kBlack}, {3, 1, kBlack}}},
      {3, 2, 3, 8, {{3, 2, kWhite}, {3, 5, kWhite}, {3, 8, kWhite}, {3, 9, kBlack}, {3, 1, kBlack}, {4, 5, kBlack}}},
      {3, 8, 3, 2, {{3, 2, kWhite}, {3, 8, kWhite}, {3, 9, kBlack}, {3, 1, kBlack}}},
      {9, 7, 2, 7, {{2, 7, kWhite}, {9, 7, kWhite}, {10, 7, kBlack}, {1, 7, kBlack}, {5, 8, kBlack}}},
  };
  for (const Case& c : cases) {
    Frame f = paintFrame([&](Graphics* g) { g->drawLine(c.x1, c.y1, c.x2, c.y2); });
    expectPixels(f, c.pixels,
                 "drawLine(" + std::to_string(c.x1) + ", " + std::to_string(c.y1) + ", " + std::to_string(c.x2) + ", " +
                     std::to_string(c.y2) + ")");
  }
}

TEST(Graphics2D, ClipLimitsDrawing) {
  REQUIRE_GL();
  const DrawCase cases[] = {
      {"setClip",
       [](Graphics* g) {
         // The far edges are exclusive: 10 + 100 makes column 109 the last one drawn, and 10 + 50
         // makes row 59 the last.
         g->setClip(10, 10, 100, 50);
         fillScreen(g);
       },
       {{10, 10, kWhite}, {109, 59, kWhite}, {9, 10, kBlack}, {10, 9, kBlack}, {110, 30, kBlack}, {50, 60, kBlack}}},
      {"the clip is not translated",
       [](Graphics* g) {
         // The clip keeps covering 10 to 29 on both axes, while the rectangle moves to start at
         // 15. If the clip moved too, pixel (30, 29) would be white.
         g->setClip(10, 10, 20, 20);
         g->translate(15, 15);
         g->fillRect(0, 0, 100, 100);
       },
       {{15, 15, kWhite}, {29, 29, kWhite}, {30, 29, kBlack}, {14, 15, kBlack}}},
      {"clipRect intersects",
       [](Graphics* g) {
         g->setClip(10, 10, 100, 50);
         // Columns 10-109 meet 50-149 in 50-109, and rows 10-59 meet 0-29 in 10-29.
         g->clipRect(50, 0, 100, 30);
         fillScreen(g);
       },
       {{50, 10, kWhite}, {109, 29, kWhite}, {49, 15, kBlack}, {110, 15, kBlack}, {60, 30, kBlack}}},
      {"clipRect outside the clip draws nothing",
       [](Graphics* g) {
         g->setClip(10, 10, 20, 20);
         g->clipRect(100, 100, 10, 10);
         fillScreen(g);
       },
       {{15, 15, kBlack}, {105, 105, kBlack}, {0, 0, kBlack}}},
      {"negative size draws nothing",
       [](Graphics* g) {
         // glScissor rejects a negative size and keeps its previous box, so passing the value
         // straight on would leave the fill visible.
         g->setClip(10, 10, -5, 20);
         fillScreen(g);
       },
       {{10, 10, kBlack}, {7, 15, kBlack}}},
  };
  expectDrawings(cases);

  // Starting at 1 makes the checks below fail if the values are never stored. An empty
  // intersection may be reported as zero or as a negative size.
  int width = 1, height = 1;
  paintFrame([&](Graphics* g) {
    g->setClip(10, 10, 20, 20);
    g->clipRect(100, 100, 10, 10);
    width = g->getClipWidth();
    height = g->getClipHeight();
  });
  EXPECT_LE(width, 0);
  EXPECT_LE(height, 0);
}

// setClip(10, 10, 100, 50) in landscape is the window box (260, 370, 50, 100).
TEST(Graphics2D, ClipIsTheScissorImageOfTheRectangle) {
  REQUIRE_GL();
  GLint box[4] = {};
  paintFrame([&](Graphics* g) {
    g->setClip(10, 10, 100, 50);
    // The box is read while the frame is still being painted, when the clip just set is in force.
    // On the 320 by 480 surface the axes swap: x is 320 - 10 - 50 = 260, y is 480 - 10 - 100 =
    // 370, and width and height change places.
    glGetIntegerv(GL_SCISSOR_BOX, box);
  });
  EXPECT_EQ(box[0], 260);
  EXPECT_EQ(box[1], 370);
  EXPECT_EQ(box[2], 50);
  EXPECT_EQ(box[3], 100);
}

// Each frame starts with the whole screen as clip, no translation and the
// default blending, whatever the frame before left.
TEST(Graphics2D, EveryFrameStartsFresh) {
  REQUIRE_GL();
  paintFrame([](Graphics* g) {
    g->setClip(0, 0, 5, 5);
    g->translate(200, 100);
    g->fillRect(0, 0, 1, 1);
  });
  Frame f = paintFrame([](Graphics* g) {
    EXPECT_EQ(g->getTranslateX(), 0);
    // clipRect is used here instead of setClip because its result depends on the clip already in
    // force. Intersected with the 5 by 5 clip left by the first frame, it would be empty and
    // nothing would be drawn.
    g->clipRect(100, 100, 50, 50);  // intersects with this frame's whole screen
    fillScreen(g);
  });
  expectPixels(f, {{100, 100, kWhite}, {149, 149, kWhite}, {2, 2, kBlack}, {150, 150, kBlack}}, "second frame");
}

// The drawArc outline has its corners at thirds of the box. For size 30, the top edge runs from
// (10, 0) to (20, 0), and a slanted side joins (10, 0) to (0, 10), passing through (5, 5). A sweep
// below a full turn draws nothing.
TEST(Graphics2D, ArcsAndEllipses) {
  REQUIRE_GL();
  // The fillArc cases show that x and y are the centre and that the sizes are diameters: at (100,
  // 100) with size 40 the radius is 20. In the five-degree case, (190, 103) lies about 1.9 degrees
  // from the right-hand axis and is filled, while (190, 110) lies about 6.3 degrees away and is
  // not.
  const DrawCase cases[] = {
      {"drawArc of 359 degrees draws nothing",
       [](Graphics* g) { g->drawArc(0, 0, 30, 30, 0, 359); },
       {{10, 0, kBlack}, {20, 0, kBlack}, {0, 15, kBlack}, {30, 15, kBlack}}},
      {"drawArc of 360 degrees draws the octagon",
       [](Graphics* g) { g->drawArc(0, 0, 30, 30, 90, 360); },
       {{10, 0, kWhite},
        {15, 0, kWhite},
        {20, 0, kWhite},
        {30, 10, kWhite},
        {30, 15, kWhite},
        {30, 20, kWhite},
        {20, 30, kWhite},
        {10, 30, kWhite},
        {0, 20, kWhite},
        {0, 10, kWhite},
        {5, 5, kWhite},
        {25, 25, kWhite},
        {15, 15, kBlack},
        {2, 2, kBlack},
        {31, 15, kBlack}}},
      {"fillArc turns clockwise from the right for positive angles",
       [](Graphics* g) { g->fillArc(100, 100, 40, 40, 0, 90); },
       {{108, 108, kWhite}, {117, 102, kWhite}, {102, 117, kWhite}, {92, 108, kBlack}, {108, 92, kBlack}}},
      {"fillArc with a negative angle turns the other way",
       [](Graphics* g) { g->fillArc(100, 100, 40, 40, 0, -90); },
       {{108, 92, kWhite}, {108, 108, kBlack}, {92, 92, kBlack}}},
      {"fillArc of a few degrees steps by one",
       [](Graphics* g) { g->fillArc(100, 100, 200, 200, 0, 5); },
       {{190, 103, kWhite}, {190, 96, kBlack}, {190, 110, kBlack}}},
      {"fillArc whole ellipse",
       [](Graphics* g) { g->fillArc(100, 100, 40, 20, 0, 360); },
       {{118, 100, kWhite}, {82, 100, kWhite}, {100, 108, kWhite}, {100, 92, kWhite}, {100, 112, kBlack}}},
      {"fillArc of 0 degrees draws nothing",
       [](Graphics* g) { g->fillArc(100, 100, 40, 40, 30, 0); },
       {{110, 105, kBlack}, {100, 100, kBlack}}},
  };
  expectDrawings(cases);
}

// Angles far beyond a turn (up to the int limits) fill the ellipse once.
TEST(Graphics2D, FillArcWithHugeAnglesStaysBounded) {
  REQUIRE_GL();
  // INT_MIN has no positive counterpart in an int, so code that simply negates the angle
  // overflows. -721 is two full turns and one degree in the negative direction.
  for (int angle : {INT_MAX, INT_MIN, 100000, -721}) {
    Frame f = paintFrame([&](Graphics* g) {
      // Half-transparent blue shows whether an area is painted more than once: one layer over
      // black gives 0x80, a second would raise it to about 0xC0.
      g->setColor(0, 0, 255, 128);
      g->fillArc(100, 100, 40, 40, 0, angle);
    });
    expectPixels(f, {{110, 105, 0x000080}, {90, 95, 0x000080}, {130, 130, kBlack}}, std::to_string(angle));
  }
}

TEST(Graphics2D, ColourState) {
  REQUIRE_GL();
  paintFrame([](Graphics* g) {
    // The one-argument form ignores the top byte, so the 0x80 given here does not become the
    // alpha; the colour is opaque.
    g->setColor(static_cast<int>(0x80FF0000));
    EXPECT_EQ(g->getRedComponent(), 255);
    EXPECT_EQ(g->getGreenComponent(), 0);
    EXPECT_EQ(g->getBlueComponent(), 0);
    EXPECT_EQ(g->getAlphaComponent(), 255);
    EXPECT_EQ(static_cast<unsigned int>(g->getColor()), 0xFFFF0000u);
    // Components keep their low eight bits and are not clamped: 300 becomes 0x2C, -1 becomes 0xFF,
    // 256 becomes 0 and 511 becomes an alpha of 0xFF.
    g->setColor(300, -1, 256, 511);
    EXPECT_EQ(static_cast<unsigned int>(g->getColor()), 0xFF2CFF00u);
    g->setColor(1, 2, 3, 0x104);
    EXPECT_EQ(static_cast<unsigned int>(g->getColor()), 0x04010203u);
    g->setGrayScale(7);
    EXPECT_EQ(static_cast<unsigned int>(g->getColor()), 0xFF070707u);
    EXPECT_EQ(g->getDisplayColor(0x123456), 0x123456);
    EXPECT_EQ(g->getGrayScale(), 0);
    EXPECT_EQ(g->getStrokeStyle(), 0);
  });
}

TEST(Graphics2D, AlphaBlending) {
  REQUIRE_GL();
  midp::ImageIPhone* img = picture({{0xFFFFFFFF}});
  struct Case {
    const char* what;
    // std::function is needed because two of the drawings capture the image.
    std::function<void(Graphics*)> draw;
    unsigned int expected;
  } cases[] = {
      {"half blue over red",
       [](Graphics* g) {
         g->setColor(kRed);
         g->fillRect(0, 0, 10, 10);
         // With straight blending, red keeps 255 - 128 = 127 and blue adds 255 * 128 / 255 = 128,
         // giving 0x7F0080.
         g->setColor(0, 0, 255, 128);
         g->fillRect(0, 0, 10, 10);
       },
       0x7F0080},
      // Once an image is drawn, untextured drawing blends as premultiplied
      // until the next rebind.
      {"after an image",
       [img](Graphics* g) {
         g->setColor(kRed);
         g->fillRect(0, 0, 10, 10);
         // Drawn well away from the sampled pixel (5, 5), so the image affects the result through
         // the blend mode it leaves behind. Blue is then added at full strength, giving 0x7F00FF.
         g->drawImage(img, 100, 100, 0);
         g->setColor(0, 0, 255, 128);
         g->fillRect(0, 0, 10, 10);
       },
       0x7F00FF},
      {"after an image and a rebind",
       [img](Graphics* g) {
         g->setColor(kRed);
         g->fillRect(0, 0, 10, 10);
         g->drawImage(img, 100, 100, 0);
         // Rebinding restores straight blending, so the result equals the first case again.
         g->bind2D();
         g->setColor(0, 0, 255, 128);
         g->fillRect(0, 0, 10, 10);
       },
       0x7F0080},
  };
  for (const Case& c : cases) expectPixels(paintFrame(c.draw), {{5, 5, c.expected}}, c.what);
  delete img;
}

// Image pixels are premultiplied: a half-transparent red pixel adds half red.
TEST(Graphics2D, TranslucentImagePixels) {
  REQUIRE_GL();
  midp::ImageIPhone* img = picture({{0x80FF0000, 0x00FFFFFF}});
  Frame f = paintFrame([img](Graphics* g) {
    g->setColor(kBlue);
    g->fillRect(0, 0, 10, 10);
    // The first pixel is stored as red 128 with alpha 128, so it adds 0x80 red and leaves 127 of
    // the blue. The second has alpha 0 and is stored as all zeros; were its white not
    // premultiplied, it would brighten the background.
    g->drawImage(img, 0, 0, 0);
  });
  expectPixels(f, {{0, 0, 0x80007F}, {1, 0, kBlue}}, "premultiplied");
  delete img;
}

// A 40x20 picture: red top-left quarter, green top-right, blue bottom-left,
// white bottom-right.
midp::ImageIPhone* quarters() {
  // Unequal sides and four colours make swapped axes, a mirror image or an upside-down picture
  // visible in the corner pixels.
  std::vector<std::vector<unsigned int>> rows(20, std::vector<unsigned int>(40));
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 40; ++c)
      rows[r][c] = r < 10 ? (c < 20 ? 0xFFFF0000 : 0xFF00FF00) : (c < 20 ? 0xFF0000FF : 0xFFFFFFFF);
  return picture(rows);
}

TEST(Graphics2D, ImagesWithAnchors) {
  REQUIRE_GL();
  midp::ImageIPhone* img = quarters();
  struct Case {
    // Judged by the expected positions, 1, 2 and 4 select left, middle and right, while 8, 16 and
    // 32 select top, middle and bottom. For the 40 by 20 picture, 2 | 16 gives (100 - 20, 50 - 10)
    // = (80, 40) and 4 | 32 gives (60, 30). Anchor 0 means top-left.
    int anchor;
    int left, top;  // where the picture's top-left lands for (100, 50)
  } cases[] = {
      {0, 100, 50}, {1 | 8, 100, 50}, {2 | 16, 80, 40}, {4 | 32, 60, 30}, {2 | 32, 80, 30}, {4 | 16, 60, 40},
  };
  for (const Case& c : cases) {
    Frame f = paintFrame([&](Graphics* g) { g->drawImage(img, 100, 50, c.anchor); });
    expectPixels(f,
                 {{c.left, c.top, kRed},
                  {c.left + 39, c.top, kGreen},
                  {c.left, c.top + 19, kBlue},
                  {c.left + 39, c.top + 19, kWhite},
                  {c.left + 19, c.top + 9, kRed},
                  {c.left + 20, c.top + 10, kWhite},
                  {c.left - 1, c.top, kBlack},
                  {c.left, c.top - 1, kBlack},
                  {c.left + 40, c.top + 19, kBlack},
                  {c.left + 39, c.top + 20, kBlack}},
                 "anchor " + std::to_string(c.anchor));
  }
  delete img;
}

TEST(Graphics2D, RegionsAndTheMirror) {
  REQUIRE_GL();
  midp::ImageIPhone* img = quarters();
  struct Case {
    const char* what;
    int transform;
    unsigned int leftColour, rightColour;
  } cases[] = {
      {"untransformed", 0, kRed, kGreen},
      {"mirrored", 2, kGreen, kRed},
      {"other transforms draw untransformed", 5, kRed, kGreen},
  };
  // Anchor 2 | 16 moves (220, 110) back by half of 40 and half of 20, to (200, 100). Half of the
  // region's own height would have given row 105.
  for (const Case& c : cases) {
    // The top half of the picture, 40x10, at (200, 100); the anchor offsets
    // use the whole picture's size.
    Frame f = paintFrame([&](Graphics* g) { g->drawRegion(img, 0, 0, 40, 10, c.transform, 220, 110, 2 | 16); });
    expectPixels(f,
                 {{200, 100, c.leftColour},
                  {219, 109, c.leftColour},
                  {220, 100, c.rightColour},
                  {239, 109, c.rightColour},
                  {200, 110, kBlack},
                  {240, 100, kBlack}},
                 c.what);
  }
  // A region from inside the picture: its bottom-right 10x5 pixels.
  Frame f = paintFrame([&](Graphics* g) {
    // The translation applies to regions as well, so the piece lands at (5, 5). Its source ends
    // exactly at the picture's right and bottom edges and lies within the white quarter.
    g->translate(5, 5);
    g->drawRegion(img, 30, 15, 10, 5, 0, 0, 0, 0);
  });
  expectPixels(f, {{5, 5, kWhite}, {14, 9, kWhite}, {15, 9, kBlack}, {5, 10, kBlack}}, "inner region");
  delete img;
}

TEST(Graphics2D, NullImageDrawsNothing) {
  REQUIRE_GL();
  Frame f = paintFrame([](Graphics* g) {
    g->drawImage(nullptr, 0, 0, 0);
    g->drawRegion(nullptr, 0, 0, 10, 10, 0, 0, 0, 0);
    // Drawing after the null calls confirms that they leave the Graphics usable.
    g->fillRect(20, 20, 1, 1);
  });
  expectPixels(f, {{0, 0, kBlack}, {20, 20, kWhite}}, "null image");
}

midp::array<int> rowOf(unsigned int colour) {
  midp::array<int> rgb(2);
  rgb[0] = rgb[1] = static_cast<int>(colour);
  return rgb;
}

// A new image made where one was just destroyed still draws its own texture,
// and the dead one's texture is deleted at the next rebind.
TEST(Graphics2D, NewImageAtAFreedAddressDrawsItsOwnTexture) {
  REQUIRE_GL();
  // Constructing both images in this buffer guarantees that they share an address, which the heap
  // would not. A texture cache that recognised images by address alone would draw the second one
  // in red.
  alignas(midp::ImageIPhone) unsigned char storage[sizeof(midp::ImageIPhone)];
  unsigned int deadTexture = 0;
  Frame f = paintFrame([&](Graphics* g) {
    auto* red = new (storage) midp::ImageIPhone(rowOf(0xFFFF0000), 2, 1, true);
    g->drawImage(red, 0, 0, 0);
    deadTexture = red->getTextureName();
    // The buffer is not heap memory, so the destructor is called directly instead of using delete.
    red->~ImageIPhone();
    auto* blue = new (storage) midp::ImageIPhone(rowOf(0xFF0000FF), 2, 1, true);
    g->drawImage(blue, 10, 0, 0);
    blue->~ImageIPhone();
  });
  expectPixels(f, {{0, 0, kRed}, {10, 0, kBlue}, {11, 0, kBlue}}, "second image");
  // Both images are dead, but their textures are still waiting: destroying an image queues its
  // texture name, and the deletion happens at a later rebind.
  EXPECT_GE(m3g::glesRemovedTextureCount(), 2);
  // Painting another frame rebinds the target and empties the queue, after which GL no longer
  // knows the first texture's name.
  paintFrame([](Graphics* g) { g->fillRect(0, 0, 1, 1); });
  EXPECT_EQ(m3g::glesRemovedTextureCount(), 0);
  EXPECT_FALSE(glIsTexture(deadTexture));
}

// What a 3D render between 2D calls does to the shared GL state, then the
// release that hands the target back.
void render3D(Graphics* g) {
  // These calls go straight to GL, so Graphics is not told about them. Each would spoil later 2D
  // drawing in its own way: the scale would halve positions, the small viewport and scissor would
  // squeeze or cut shapes, and the colour would replace the current one.
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScalef(0.5f, 0.5f, 0.5f);
  glColor4f(1, 0, 1, 0.25f);
  glViewport(0, 0, 10, 10);
  glScissor(0, 0, 1, 1);
  // This must come last, since it is the point from which 2D drawing sets up its own state again.
  g->bind2D();
}

TEST(Graphics2D, DrawingAfterA3DRender) {
  REQUIRE_GL();
  const DrawCase cases[] = {
      {"the colour comes back",
       [](Graphics* g) {
         g->setColor(kGreen);
         g->fillRect(0, 0, 5, 5);
         render3D(g);
         // No colour is set after the 3D part, so green has to be restored from what Graphics
         // remembers and not from the GL colour.
         g->fillRect(10, 0, 5, 5);
       },
       {{2, 2, kGreen}, {12, 2, kGreen}}},
      {"the translation is reset",
       [](Graphics* g) {
         g->translate(10, 20);
         g->fillRect(0, 0, 1, 1);
         render3D(g);
         // The same call now lands at (0, 0) and no longer at (10, 20), because the rebind drops
         // the translation.
         g->fillRect(0, 0, 1, 1);
       },
       {{10, 20, kWhite}, {0, 0, kWhite}}},
      {"a translate before the first draw after it is kept",
       [](Graphics* g) {
         render3D(g);
         // Restoring the 2D state at the first draw must not wipe out a translation made since the
         // rebind.
         g->translate(30, 40);
         g->fillRect(0, 0, 1, 1);
       },
       {{30, 40, kWhite}, {0, 0, kBlack}}},
      {"viewport, projection and clip come back",
       [](Graphics* g) {
         // This small clip does not survive the rebind: the rectangle in the far corner is drawn
         // afterwards, so the clip is the whole screen again.
         g->setClip(0, 0, 10, 10);
         render3D(g);
         g->fillRect(470, 310, 10, 10);
       },
       {{475, 315, kWhite}, {5, 5, kBlack}}},
  };
  expectDrawings(cases);
}

TEST(Graphics2D, TextAndUnsupportedPrimitivesLeaveTheScreen) {
  REQUIRE_GL();
  Frame f = paintFrame([](Graphics* g) {
    g->drawString(new midp::String("hello"), 10, 10, 0);  // handed over: freed by the call
    g->drawSubstring(new midp::String("hello"), 1, 2, 10, 10, 0);
    char text[] = "abc";
    g->drawChars(text, 0, 3, 10, 10, 0);
    g->drawChar('x', 10, 10, 0);
    // -1 is opaque white, so these pixels would stand out at (11, 11) if drawRGB drew anything.
    int rgb[4] = {-1, -1, -1, -1};
    g->drawRGB(rgb, 0, 2, 10, 10, 2, 2, false);
    g->copyArea(0, 0, 10, 10, 20, 20, 0);
    g->drawRoundRect(10, 10, 30, 30, 5, 5);
    g->fillRoundRect(10, 10, 30, 30, 5, 5);
  });
  // (25, 25) lies inside the filled round rectangle, where a drawn shape would be white.
  expectPixels(f, {{10, 10, kBlack}, {11, 11, kBlack}, {25, 25, kBlack}, {21, 21, kBlack}}, "nothing drawn");
}

}  // namespace
