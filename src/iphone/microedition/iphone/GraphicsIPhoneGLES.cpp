/*
 * Draws the 2D primitives and images with OpenGL ES 1.1. bind2D() only marks the GL state as
 * stale; the next clip, shape or image call then has actualBind2D() set up matrices, blending,
 * clip and colour. textureEnabled and lastImage remember what the last image left in GL, which
 * saves repeated texture setup. Code elsewhere that changes this GL state must therefore be
 * followed by bind2D() before 2D drawing goes on.
 */
#include "iphone/microedition/iphone/GraphicsIPhoneGLES.h"

#include <cstdint>

#include "iphone/microedition/Math.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/iphone/DisplayIPhone.h"
#include "iphone/microedition/iphone/ImageIPhone.h"
#include "iphone/microedition/iphone/TextureDeletion.h"
#include "platform/gl/GLES.h"

namespace midp {

namespace {

constexpr int kLandscape = 2;
// Added to all four edges of a rectangle, so its size stays the same: x = 10 with w = 5 spans
// 10.375 to 15.375, which holds the pixel centres 10.5 to 14.5.
constexpr float kPixelOffset = 0.375f;

}  // namespace

GraphicsIPhoneGLES::GraphicsIPhoneGLES(DisplayIPhone* d)
    : display(nullptr),
      lastImage(0),
      textureEnabled(false),
      stale(false),
      clipX(0),
      clipY(0),
      clipWidth(0),
      clipHeight(0) {
  setRef(display, d);
}

GraphicsIPhoneGLES::~GraphicsIPhoneGLES() { releaseRef(display); }

void GraphicsIPhoneGLES::bind2D() {
  stale = true;
  translateX = 0;
  translateY = 0;
}

void GraphicsIPhoneGLES::disableTextureUnits() {
  // Counts down so that unit 0 is the active one afterwards.
  for (int unit = 1; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glClientActiveTexture(GL_TEXTURE0 + unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
  }
  textureEnabled = false;
}

void GraphicsIPhoneGLES::actualBind2D() {
  if (!stale) return;
  // Lowered before the work starts, because setClip() below calls this method again and would
  // recurse without end.
  stale = false;
  // Names queued by images that died since the last bind.
  m3g::glesDeleteRemovedTextures();

  glViewport(0, 0, display->getSurfaceWidth(), display->getSurfaceHeight());
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  // The texture matrix is reset below, so the next image has to bind and set it again.
  lastImage = 0;
  disableTextureUnits();

  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_POLYGON_OFFSET_FILL);

  const float w = static_cast<float>(display->getSurfaceWidth());
  const float h = static_cast<float>(display->getSurfaceHeight());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof(0, w, 0, h, -1, 1);
  if (display->getOrientation() == kLandscape) {
    // Translation (w/2, h/2), rotation by -90 degrees about z, scale (1, -1, 1),
    // translation (-h/2, -w/2): logical (x, y) lands on window (w - y, h - x).
    // Given as the exact product, so that a rotation's rounding cannot move
    // points on the screen's edges out of the view volume.
    const GLfloat landscape[16] = {0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, w, h, 0, 1};
    // On a 320 by 480 surface logical (0, 0) goes to window (320, 480) and (480, 320) to (0, 0).
    glMultMatrixf(landscape);
  }
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  glEnable(GL_SCISSOR_TEST);
  int sw = 0, sh = 0;
  display->getDisplayableSize(sw, sh);
  setClip(0, 0, sw, sh);

  // A translate made since bind2D is kept; the 3D renderer changed the
  // current colour, so the 2D colour is set again.
  glTranslatef(static_cast<float>(translateX), static_cast<float>(translateY), 0);
  glColor4ub(static_cast<GLubyte>(red), static_cast<GLubyte>(green), static_cast<GLubyte>(blue),
             static_cast<GLubyte>(alpha));
}

void GraphicsIPhoneGLES::setColor(int r, int g, int b, int a) {
  Graphics::setColor(r, g, b, a);
  glColor4ub(static_cast<GLubyte>(red), static_cast<GLubyte>(green), static_cast<GLubyte>(blue),
             static_cast<GLubyte>(alpha));
}

void GraphicsIPhoneGLES::translate(int dx, int dy) {
  Graphics::translate(dx, dy);
  // While stale the rebind applies the totals; otherwise the modelview holds
  // exactly the translation.
  if (stale) return;
  glLoadIdentity();
  glTranslatef(static_cast<float>(translateX), static_cast<float>(translateY), 0);
}

void GraphicsIPhoneGLES::setClip(int x, int y, int w, int h) {
  int sw = 0, sh = 0;
  display->getDisplayableSize(sw, sh);
  // Comes before the fields are stored: a pending rebind calls setClip() for the full area and
  // would overwrite them.
  actualBind2D();
  clipX = x;
  clipY = y;
  // Stored unclamped: a negative width from clipRect() keeps the right edge left of the left one,
  // so further intersections stay empty.
  clipWidth = w;
  clipHeight = h;
  // glScissor refuses negative sizes, so an empty clip becomes 0.
  const int gw = w < 0 ? 0 : w;
  const int gh = h < 0 ? 0 : h;
  if (display->getOrientation() == kLandscape) {
    // Window axes are swapped and reversed, as in the landscape matrix. With a 480 by 320 area,
    // the clip (10, 20, 100, 50) becomes the scissor box (250, 370, 50, 100).
    glScissor(sh - (y + h), sw - (x + w), gh, gw);
  } else {
    glScissor(x, y, gw, gh);
  }
}

void GraphicsIPhoneGLES::clipRect(int x, int y, int w, int h) {
  // Intersect with this frame's clip, not one left from before the rebind.
  actualBind2D();
  // Right and bottom are exclusive edges: a clip over 0 to 100 met by x = 50, w = 100 leaves 50 to
  // 100, a width of 50.
  const int left = clipX > x ? clipX : x;
  const int top = clipY > y ? clipY : y;
  const int right = clipX + clipWidth < x + w ? clipX + clipWidth : x + w;
  const int bottom = clipY + clipHeight < y + h ? clipY + clipHeight : y + h;
  setClip(left, top, right - left, bottom - top);
}

void GraphicsIPhoneGLES::untextured() {
  actualBind2D();
  if (textureEnabled) disableTextureUnits();
}

void GraphicsIPhoneGLES::drawFloats(unsigned int mode, const float* xy, int count) {
  // GL reads the caller's array during glDrawArrays, so arrays on the stack are enough, but the
  // pointer must not serve a later draw.
  glVertexPointer(2, GL_FLOAT, 0, xy);
  glDrawArrays(mode, 0, count);
}

void GraphicsIPhoneGLES::fillRect(int x, int y, int w, int h) {
  untextured();
  const float l = x + kPixelOffset, t = y + kPixelOffset, r = x + w + kPixelOffset, b = y + h + kPixelOffset;
  const float v[] = {l, t, l, b, r, t, r, b};
  drawFloats(GL_TRIANGLE_STRIP, v, 4);
}

void GraphicsIPhoneGLES::drawRect(int x, int y, int w, int h) {
  untextured();
  const float l = x + kPixelOffset, t = y + kPixelOffset, r = x + w + kPixelOffset, b = y + h + kPixelOffset;
  const float v[] = {l, t, l, b, r, b, r, t};
  drawFloats(GL_LINE_LOOP, v, 4);
}

void GraphicsIPhoneGLES::drawLine(int x1, int y1, int x2, int y2) {
  untextured();
  if (x1 > x2) {
    int t = x1;
    x1 = x2;
    x2 = t;
    t = y1;
    y1 = y2;
    y2 = t;
  }
  // With the ends ordered left to right, the larger coordinate is moved one pixel on so that the
  // last pixel is covered: (5, 3) to (2, 3) is drawn from (2, 3) to (6, 3).
  x2 += 1;
  if (y1 < y2) {
    y2 += 1;
  } else if (y1 > y2) {
    y1 += 1;
  }
  const float v[] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)};
  drawFloats(GL_LINES, v, 2);
}

void GraphicsIPhoneGLES::fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) {
  untextured();
  const float v[] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                     static_cast<float>(y2), static_cast<float>(x3), static_cast<float>(y3)};
  // Three vertices of a strip make one triangle, and the rebind turns culling off, so either
  // winding shows.
  drawFloats(GL_TRIANGLE_STRIP, v, 3);
}

void GraphicsIPhoneGLES::drawArc(int x, int y, int w, int h, int startAngle, int arcAngle) {
  if (arcAngle < 360) return;
  // The outline is an octagon with corners at thirds of the box: w = 30 at x = 0 gives x1 = 10 and
  // x2 = 20.
  const int x1 = x + w / 3, x2 = x + 2 * w / 3, y1 = y + h / 3, y2 = y + 2 * h / 3;
  drawLine(x1, y, x2, y);
  drawLine(x2, y, x + w, y1);
  drawLine(x + w, y1, x + w, y2);
  drawLine(x + w, y2, x2, y + h);
  drawLine(x2, y + h, x1, y + h);
  drawLine(x1, y + h, x, y2);
  drawLine(x, y2, x, y1);
  drawLine(x, y1, x1, y);
}

void GraphicsIPhoneGLES::fillArc(int x, int y, int w, int h, int startAngle, int arcAngle) {
  untextured();
  // Beyond a full turn the fan only covers itself again: the angle is held to
  // one turn, which also bounds the vertex list on the stack.
  if (arcAngle > 360) arcAngle = 360;
  if (arcAngle < -360) arcAngle = -360;
  // Half of w and h serve as radii around the point (x, y), which is the fan's centre.
  const int rx = static_cast<int>(w * 0.5f);
  const int ry = static_cast<int>(h * 0.5f);
  const int magnitude = arcAngle < 0 ? -arcAngle : arcAngle;
  int steps, step;
  if (magnitude <= 7) {
    steps = magnitude;
    step = 1;
  } else {
    // An angle of 100 gives 12 steps, at 0, 8 and so on to 88; the end point added after the loop
    // covers the remaining 12 degrees.
    steps = magnitude / 8;
    step = 8;
  }
  if (arcAngle < 0) step = -step;
  // A full turn needs the most room: the centre, 45 steps and the end point, 47 in all.
  constexpr int kMaxVertices = 360 / 8 + 2;
  float v[kMaxVertices * 2];
  int n = 0;
  auto point = [&](int angle) {
    const float r = static_cast<float>(angle) * (Math::PI / 180.0f);
    v[n * 2] = static_cast<float>(x) + Math::cos(r) * static_cast<float>(rx);
    v[n * 2 + 1] = static_cast<float>(y) + Math::sin(r) * static_cast<float>(ry);
    ++n;
  };
  v[0] = static_cast<float>(x);
  v[1] = static_cast<float>(y);
  n = 1;
  for (int i = 0; i < steps; ++i) point(startAngle + i * step);
  point(startAngle + arcAngle);
  drawFloats(GL_TRIANGLE_FAN, v, n);
}

void GraphicsIPhoneGLES::drawImage(const Image* img, int x, int y, int anchor) {
  if (!img) return;
  drawRegion(img, 0, 0, img->getWidth(), img->getHeight(), 0, x, y, anchor);
}

void GraphicsIPhoneGLES::drawRegion(const Image* img, int xSrc, int ySrc, int w, int h, int transform, int x, int y,
                                    int anchor) {
  if (!img) return;
  // 2 centres horizontally and 4 aligns the right edge; 16 and 32 do the same vertically, with the
  // size of the whole image. An image 40 wide at x = 100 with anchor 2 starts at 80.
  if (anchor & 2) {
    x -= img->getWidth() >> 1;
  } else if (anchor & 4) {
    x -= img->getWidth();
  }
  if (anchor & 16) {
    y -= img->getHeight() >> 1;
  } else if (anchor & 32) {
    y -= img->getHeight();
  }
  int left = x, right = x + w;
  // Mirrors left to right by swapping the screen edges while the source coordinates stay in place.
  if (transform == 2) {
    left = x + w;
    right = x;
  }
  actualBind2D();
  // Must follow the rebind, which switches texturing off.
  enableTexture(static_cast<const ImageIPhone*>(img));
  // Values outside the 16-bit range wrap.
  const GLshort v[] = {
      static_cast<GLshort>(left),     static_cast<GLshort>(y),        static_cast<GLshort>(xSrc),
      static_cast<GLshort>(ySrc),     static_cast<GLshort>(left),     static_cast<GLshort>(y + h),
      static_cast<GLshort>(xSrc),     static_cast<GLshort>(ySrc + h), static_cast<GLshort>(right),
      static_cast<GLshort>(y),        static_cast<GLshort>(xSrc + w), static_cast<GLshort>(ySrc),
      static_cast<GLshort>(right),    static_cast<GLshort>(y + h),    static_cast<GLshort>(xSrc + w),
      static_cast<GLshort>(ySrc + h),
  };
  glVertexPointer(2, GL_SHORT, 4 * sizeof(GLshort), v);
  // Each vertex is x, y, u, v; u and v are image pixels that the texture matrix scales to texture
  // coordinates.
  glTexCoordPointer(2, GL_SHORT, 4 * sizeof(GLshort), v + 2);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GraphicsIPhoneGLES::enableTexture(const ImageIPhone* img) {
  glActiveTexture(GL_TEXTURE0);
  glClientActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  // Image pixels hold premultiplied alpha.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Drawing the same image again skips all of this, as its binding and matrix are still in place.
  if (img->getSerial() != lastImage) {
    lastImage = img->getSerial();
    img->bindTexture();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const float tw = static_cast<float>(img->getTextureWidth());
    const float th = static_cast<float>(img->getTextureHeight());
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(1.0f / tw, 1.0f / th, 1.0f);
    // Applied to a coordinate before the scale: with offset 4 and texture width 64, pixel 36
    // becomes (36 - 4) / 64 = 0.5.
    glTranslatef(static_cast<float>(-img->getTextureOffsetX()), static_cast<float>(-img->getTextureOffsetY()), 0.0f);
    // translate() expects the modelview matrix to be the current one.
    glMatrixMode(GL_MODELVIEW);
  }
  textureEnabled = true;
}

// The string is held for the call, so one handed over with count 0 is freed.
void GraphicsIPhoneGLES::drawString(String* s, int x, int y, int anchor) {
  if (s) {
    s->_incRef();
    DECREF(s);
  }
}

void GraphicsIPhoneGLES::drawSubstring(String* s, int offset, int length, int x, int y, int anchor) {
  drawString(s, x, y, anchor);
}

}  // namespace midp
