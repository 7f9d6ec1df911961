#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/image/Png.h"
#include "support/GLTestContext.h"
#include "support/TempFolder.h"

namespace {

using platform::gl::Context;
using testsupport::presentFrame;
using testsupport::sameColour;

void clearTo(float r, float g, float b) {
  glDisable(GL_SCISSOR_TEST);
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST(GLContext, FramebufferIsPortraitRgb565WithDepth) {
  REQUIRE_GL();
  const auto& fb = testsupport::glFramebuffer();
  EXPECT_EQ(fb.width, 320);
  EXPECT_EQ(fb.height, 480);
  EXPECT_EQ(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
  GLint red = 0, green = 0, blue = 0, depth = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  EXPECT_EQ(red, 5);
  EXPECT_EQ(green, 6);
  EXPECT_EQ(blue, 5);
  EXPECT_EQ(depth, 16);
}

// Present turns the portrait surface into the landscape frame: window pixel
// (column c, row r from the bottom) lands at landscape (479 - r, 319 - c).
TEST(GLContext, PresentRotatesToLandscape) {
  REQUIRE_GL();
  clearTo(0, 0, 0);
  glEnable(GL_SCISSOR_TEST);
  struct Mark {
    int column, row;  // window pixel
    float r, g, b;
    int x, y;  // where the frame shows it
    unsigned int rgb;
  } marks[] = {
      {0, 0, 1, 0, 0, 479, 319, 0xFF0000},      // bottom-left of the portrait surface
      {319, 479, 0, 1, 0, 0, 0, 0x00FF00},      // its top-right: the landscape top-left
      {319, 0, 0, 0, 1, 479, 0, 0x0000FF},      // bottom-right
      {0, 479, 1, 1, 1, 0, 319, 0xFFFFFF},      // top-left
      {100, 200, 1, 0, 1, 279, 219, 0xFF00FF},  // an inner pixel
  };
  for (const Mark& m : marks) {
    glScissor(m.column, m.row, 1, 1);
    glClearColor(m.r, m.g, m.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  platform::gl::Frame f = presentFrame();
  ASSERT_EQ(f.width, 480);
  ASSERT_EQ(f.height, 320);
  for (const Mark& m : marks) {
    EXPECT_TRUE(sameColour(f.pixel(m.x, m.y), m.rgb)) << m.x << "," << m.y << " " << std::hex << f.pixel(m.x, m.y);
    EXPECT_EQ(f.pixel(m.x, m.y) >> 24, 0xFFu);
  }
  EXPECT_TRUE(sameColour(f.pixel(1, 1), 0));
}

TEST(GLContext, PresentHandlerSeesEveryFrame) {
  REQUIRE_GL();
  Context* c = testsupport::glContext();
  int seen = 0;
  unsigned int corner = 0;
  c->setPresentHandler([&](const platform::gl::Frame& f) {
    ++seen;
    corner = f.pixel(0, 0);
  });
  unsigned long before = c->presentCount();
  clearTo(0, 0, 1);
  presentFrame();
  clearTo(1, 0, 0);
  presentFrame();
  c->setPresentHandler(nullptr);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(c->presentCount(), before + 2);
  EXPECT_TRUE(sameColour(corner, 0xFF0000));
}

// After set-up the creating thread lets go, and another thread (the frame
// thread) makes the context current and draws.
TEST(GLContext, AnotherThreadTakesTheContext) {
  REQUIRE_GL();
  Context* c = testsupport::glContext();
  ASSERT_TRUE(Context::clearCurrent());
  EXPECT_EQ(Context::current(), nullptr);
  bool drew = false;
  std::thread frame([&] {
    if (!c->makeCurrent()) return;
    EXPECT_EQ(Context::current(), c);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, testsupport::glFramebuffer().framebuffer);
    clearTo(0, 1, 0);
    glFinish();
    drew = Context::clearCurrent();
  });
  frame.join();
  ASSERT_TRUE(drew);
  platform::gl::Frame f = presentFrame();  // current here again
  EXPECT_TRUE(sameColour(f.pixel(240, 160), 0x00FF00));
}

// A presented frame written as PNG reads back pixel for pixel.
TEST(GLContext, FrameToPngRoundTrip) {
  REQUIRE_GL();
  clearTo(0, 0, 0);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 160, 240);  // the portrait bottom-left quarter: landscape bottom-right
  glClearColor(1, 0.5f, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  platform::gl::Frame f = presentFrame();

  testsupport::TempFolder tmp;
  std::string path = tmp / "frame.png";
  ASSERT_TRUE(platform::image::writePngFile(path, f.rgba.data(), f.width, f.height));
  platform::image::DecodedImage back;
  ASSERT_TRUE(platform::image::readPngFile(path, back));
  ASSERT_EQ(back.width, 480);
  ASSERT_EQ(back.height, 320);
  EXPECT_EQ(0, std::memcmp(back.pixels, f.rgba.data(), f.rgba.size()));
  platform::image::freePixels(back.pixels);
  EXPECT_TRUE(sameColour(f.pixel(479, 319), 0xFF8000));
  EXPECT_TRUE(sameColour(f.pixel(240, 319), 0xFF8000));
  EXPECT_TRUE(sameColour(f.pixel(239, 319), 0));
  EXPECT_TRUE(sameColour(f.pixel(479, 159), 0));
}

}  // namespace
