#include "GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {

namespace {

struct Shared {
  platform::gl::Context* context = nullptr;
  platform::gl::Framebuffer framebuffer;
  bool tried = false;
};

Shared& shared() {
  static Shared s;
  return s;
}

}  // namespace

platform::gl::Context* glContext() {
  Shared& s = shared();
  if (!s.tried) {
    s.tried = true;
    s.context = platform::gl::Context::create(320, 480);
    if (s.context && !platform::gl::createFramebuffer(*s.context, s.framebuffer)) {
      delete s.context;
      s.context = nullptr;
    }
  }
  if (!s.context || !s.context->makeCurrent()) return nullptr;
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, s.framebuffer.framebuffer);
  return s.context;
}

const platform::gl::Framebuffer& glFramebuffer() { return shared().framebuffer; }

platform::gl::Frame presentFrame() {
  platform::gl::Context* c = glContext();
  if (!c) return platform::gl::Frame();
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, shared().framebuffer.colourRenderbuffer);
  c->presentRenderbuffer(GL_RENDERBUFFER_OES);
  return c->lastFrame();
}

bool sameColour(unsigned int a, unsigned int b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
    if (d < -tolerance || d > tolerance) return false;
  }
  return true;
}

void expectPixels(const platform::gl::Frame& f, const std::vector<Pixel>& pixels, const std::string& what) {
  ASSERT_EQ(f.width, 480) << what;
  ASSERT_EQ(f.height, 320) << what;
  for (const Pixel& p : pixels) {
    unsigned int got = f.pixel(p.x, p.y) & 0xFFFFFF;
    EXPECT_TRUE(sameColour(got, p.rgb)) << what << ": pixel " << p.x << "," << p.y << " is " << std::hex << got
                                        << ", expected " << p.rgb;
  }
}

}  // namespace testsupport

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer sizes the dynamically allocated TLS blocks it learns of
// through __tls_get_addr by a header that older C libraries put before them.
// Debian 12's does not, so a block of the GL driver that happens to start 16
// bytes into a page makes the leak check read garbage and crash at exit.
// GL test programs leave __tls_get_addr alone (static TLS is still scanned).
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
