// Text drawn for real: a generated bitmap font, glyph parts blitted through
// the graphics of a headless frame and compared with where they must go.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "TextFixtures.h"
#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/Image.h"
#include "iphone/zel_sdk/SDKFontZel.h"
#include "iphone/zel_sdk/SDKUtils.h"
#include "support/ByteArrays.h"
#include "support/GLTestDisplay.h"

namespace {

// Size of the painted frame; expectFrame checks it, because the expected picture and the clipping
// are computed from these numbers.
const int WIDTH = 480, HEIGHT = 320;

using testsupport::arrayOf;

// A 16-pixel font made from DejaVu Sans, white, current while the test runs.
class ScreenTest : public texttest::TextTest {
 protected:
  // The order matters: the image has to exist before the font that is built on it, and the font
  // before it can be made current. A failed ASSERT leaves this method early with the later
  // pointers still null.
  void SetUp() override {
    TextTest::SetUp();
    textdata::GlyphFontOptions options;
    options.pixelSize = 16;
    options.characters = textdata::latinCharacters();
    std::string error;
    ASSERT_TRUE(textdata::generateGlyphFont(options, generated, &error)) << error;
    textdata::Bytes png, descriptor;
    ASSERT_TRUE(generated.png(0xFFFFFF, png));
    ASSERT_TRUE(generated.descriptor(descriptor));
    midp::array<signed char> pngBytes = arrayOf(png);
    auto* in = new midp::ByteArrayInputStream(pngBytes);
    // The stream is held by a reference of our own while createImage reads it, and DECREF then
    // gives that reference up. `image` and `font` get a reference each that lasts until TearDown.
    in->_incRef();
    image = midp::Image::createImage(in);
    midp::DECREF(in);
    image->_incRef();
    ASSERT_EQ(image->getWidth(), generated.width);
    midp::array<signed char> descriptorBytes = arrayOf(descriptor);
    font = new SDKFontZel(SDKUtils::loadFont(image, descriptorBytes));
    font->_incRef();
    SDKUtils::setFont(font->font);
  }
  // TearDown also runs after a failed SetUp, so both pointers are tested. The graphics are let go
  // first, then the font, then the image it draws from.
  void TearDown() override {
    SDKUtils::setGraphics(nullptr);
    if (font) midp::DECREF(font);
    if (image) midp::DECREF(image);
    TextTest::TearDown();
  }

  // Paints with `draw` and checks every pixel against `parts` composited in
  // software (white coverage over black, part over part). The parts' bounds.
  struct Box {
    // Starts inside out, left at WIDTH and right at 0, so that the first part sets all four sides
    // through min and max. A box that met no part keeps left greater than right.
    int left = WIDTH, top = HEIGHT, right = 0, bottom = 0;
  };
  Box expectFrame(const std::vector<texttest::DrawnPart>& parts, const std::function<void(midp::Graphics*)>& draw) {
    platform::gl::Frame frame = testsupport::paintFrame([&](midp::Graphics* g) {
      // setGraphics holds one reference to the graphics while they are set and gives it back when
      // they are replaced by null, so the count must end where it began.
      int before = g->getRefCount();
      SDKUtils::setGraphics(g);
      EXPECT_EQ(g->getRefCount(), before + 1);
      draw(g);
      SDKUtils::setGraphics(nullptr);
      EXPECT_EQ(g->getRefCount(), before);
    });
    EXPECT_EQ(frame.width, WIDTH);
    EXPECT_EQ(frame.height, HEIGHT);
    std::vector<float> expected(static_cast<size_t>(WIDTH * HEIGHT), 0.0f);
    Box box;
    for (const texttest::DrawnPart& p : parts) {
      EXPECT_EQ(p.image, image);
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
          int sx = p.dstX + x, sy = p.dstY + y;
          // Parts may reach over the frame's edge; those pixels are skipped here, just as they
          // cannot show in the painted frame. The returned box still counts the whole part.
          if (sx < 0 || sx >= WIDTH || sy < 0 || sy >= HEIGHT) continue;
          float a = generated.coverage[static_cast<size_t>((p.srcY + y) * generated.width + p.srcX + x)] / 255.0f;
          float& d = expected[static_cast<size_t>(sy * WIDTH + sx)];
          // Usual "over" blending of white: where two parts of coverage 0.5 overlap, the result is
          // 0.5 + 0.5 * 0.5 = 0.75.
          d = a + d * (1 - a);
        }
      box.left = std::min(box.left, p.dstX);
      box.top = std::min(box.top, p.dstY);
      box.right = std::max(box.right, p.dstX + p.width);
      box.bottom = std::max(box.bottom, p.dstY + p.height);
    }
    // Counts differences so that a misplaced glyph gives one failure and not thousands. The
    // tolerance of 8 levels leaves room for the 16-bit colour and for rounding in the blend. The
    // ink count is needed because an empty frame would match an empty expectation.
    int wrong = 0, ink = 0;
    for (int y = 0; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x) {
        int want = static_cast<int>(expected[static_cast<size_t>(y * WIDTH + x)] * 255 + 0.5f);
        int got = (frame.pixel(x, y) >> 8) & 0xFF;  // green keeps 6 bits in RGB565
        if (std::abs(got - want) > 8) ++wrong;
        if (got > 128) ++ink;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(ink, 20);
    return box;
  }

  textdata::GeneratedFont generated;
  midp::Image* image = nullptr;
  SDKFontZel* font = nullptr;
};

// The same table is drawn twice with the same arguments, first into the recorder and then on
// screen, so the recorded parts say where the pixels must be. The checks after that measure the
// recorded parts against the layout rules themselves.
TEST_F(ScreenTest, WrappedParagraphLandsInItsBoxes) {
  REQUIRE_GL();
  SDKStringZel text("The quick brown fox jumps over the lazy dog|and starts a line of its own.");
  midp::array<short> table(20);
  SDKUtils::wrapString(text, table, 200, '|');
  const int lines = table[0];
  ASSERT_GE(lines, 4);
  const int anchor = SDKTextUtils::HCENTER | SDKTextUtils::VCENTER;

  texttest::drawn().clear();
  SDKTextUtils::drawWrappedString(text.getString(), reinterpret_cast<unsigned short*>(table.elements()), table.length,
                                  1, lines, 240, 160, anchor, texttest::recordPart);
  const std::vector<texttest::DrawnPart> parts = texttest::drawn();
  ASSERT_GT(parts.size(), 40u);
  Box box = expectFrame(parts,
                        [&](midp::Graphics*) { SDKUtils::drawWrappedString(text, table, 1, lines, 240, 160, anchor); });

  // The block is centred on y = 160 and every line on x = 240.
  const int lineSize = SDKUtils::getLineSize();
  // Repeats the vertical centring by hand: the leading after the last line is not part of the
  // block, and half the height is rounded down.
  const int blockTop = 160 - ((lines * lineSize - SDKUtils::getLeadingSpacing()) >> 1);
  EXPECT_GE(box.top, blockTop);
  EXPECT_LE(box.bottom, blockTop + lines * lineSize);
  for (int line = 0; line < lines; ++line) {
    Box row;
    // Sorts parts into lines by their top edge: a part belongs to the line whose band of lineSize
    // pixels contains its dstY.
    for (const texttest::DrawnPart& p : parts)
      if (p.dstY >= blockTop + line * lineSize && p.dstY < blockTop + (line + 1) * lineSize) {
        row.left = std::min(row.left, p.dstX);
        row.right = std::max(row.right, p.dstX + p.width);
      }
    ASSERT_LT(row.left, row.right) << line;
    // Lines are centred by their advances while the box is measured on the parts, whose edges
    // differ from the advances by the side bearings, hence the 4 pixels of tolerance. The 2 pixels
    // beyond the wrap width of 200 below allow for the same difference.
    EXPECT_NEAR((row.left + row.right) / 2.0, 240.0, 4.0) << line;
    EXPECT_LE(row.right - row.left, 202) << line;
  }
}

// RIGHT makes the sum of the advances end at x = 470, and BASELINE puts the baseline at y = 40,
// not the top of the line. Capitals and digits are used so that no part reaches below it.
TEST_F(ScreenTest, StringEndsAtTheRightAnchorOnItsBaseline) {
  REQUIRE_GL();
  SDKStringZel text("LAST 23");
  const int anchor = SDKTextUtils::RIGHT | SDKTextUtils::BASELINE;
  texttest::drawn().clear();
  SDKTextUtils::drawSubString(text.getString(), 0, text.getString()->length, 470, 40, anchor, texttest::recordPart);
  // The empty string is drawn into the same frame, where any pixel it produced would count as
  // wrong, since the recorded parts hold only the first string.
  Box box = expectFrame(texttest::drawn(), [&](midp::Graphics*) {
    SDKUtils::drawString(text, 470, 40, anchor);
    SDKStringZel empty;
    SDKUtils::drawString(empty, 10, 10, 0);  // draws nothing
  });
  EXPECT_LE(box.right, 470);
  EXPECT_GE(box.right, 470 - 3);                                 // the last glyph's side bearing
  EXPECT_EQ(box.bottom, 40);                                     // no descenders: the ink stands on the baseline
  EXPECT_EQ(box.left, 470 - SDKUtils::getStringSize(text) + 1);  // 'L' starts one pixel into its advance
}

}  // namespace
