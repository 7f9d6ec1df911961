// The GL context shared by every GL test of a test program: one headless
// OpenGL ES 1.1 context with the game's 320x480 framebuffer, made on first use.
#pragma once

#include <string>
#include <vector>

#include "platform/gl/GLContext.h"

namespace testsupport {

// The shared context, current on the calling thread with its framebuffer
// bound; null when no GL is available.
platform::gl::Context* glContext();
const platform::gl::Framebuffer& glFramebuffer();

// Presents the framebuffer and returns the landscape frame (480x320).
platform::gl::Frame presentFrame();

// True when every channel of the colours (0xAARRGGBB, alpha ignored) differs
// by at most `tolerance`. RGB565 keeps 5 or 6 bits a channel, so a colour read
// back can be up to 8 off the colour drawn.
bool sameColour(unsigned int a, unsigned int b, int tolerance = 8);

// A colour (0xRRGGBB) expected at pixel (x, y) of a landscape frame.
struct Pixel {
  int x, y;
  unsigned int rgb;
};

// Checks that the frame is 480x320 and holds each colour (with sameColour's
// tolerance); `what` names the case in the messages.
void expectPixels(const platform::gl::Frame& f, const std::vector<Pixel>& pixels, const std::string& what = "");

}  // namespace testsupport

// Fails the current test when no GL ES 1.1 context can be made: the project
// needs Mesa's EGL (scripts/setup-deps installs it), so CI must not pass
// without drawing.
#define REQUIRE_GL()                                                                         \
  do {                                                                                       \
    if (!::testsupport::glContext()) GTEST_FAIL() << "no OpenGL ES 1.1 context through EGL"; \
  } while (0)
