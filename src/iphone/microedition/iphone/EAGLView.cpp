/*
 * Sets up the GL context and framebuffer, draws frames into them and feeds touches to the runtime.
 * Setup runs in initWithFrame and ends with the context released, so that the thread that first
 * calls draw() can take it over through bind(). A frame is bind, refresh, flush, in that order.
 * Touches are converted to game coordinates and matched to a pointer by position, because the view
 * keeps no record linking a touch to a pointer.
 */
#include "iphone/microedition/iphone/EAGLView.h"

#include "iphone/microedition/Runtime.h"
#include "platform/gl/GLContext.h"
#include "platform/log/Log.h"

namespace midp {

EAGLView::EAGLView(const platform::Rect& frame)
    : platform::View(frame),
      m_display(nullptr),
      width(0),
      height(0),
      context(nullptr),
      m_contextValid(false),
      viewRenderbuffer(0),
      viewFramebuffer(0),
      depthRenderbuffer(0) {}

EAGLView* EAGLView::initWithFrame(const platform::Rect& frame) {
  auto* view = new EAGLView(frame);
  if (!view->initContextWithFrame(frame)) {
    // The destructor also copes with a setup that stopped halfway: a null context is skipped, one
    // still current is cleared.
    delete view;
    return nullptr;
  }
  return view;
}

bool EAGLView::initContextWithFrame(const platform::Rect& r) {
  m_contextValid.store(false);
  m_display = nullptr;
  // The layer: opaque, as large as the view, an RGB565 drawable whose content
  // is not kept after a present.
  context = platform::gl::Context::create(static_cast<int>(r.width), static_cast<int>(r.height));
  if (!context || !context->makeCurrent() || !createFramebuffer()) return false;
  setLayerContext(context);
  // The frame thread makes the context current at its first draw; a context
  // is current on one thread at a time, so the main thread lets it go.
  platform::gl::Context::clearCurrent();
  return true;
}

EAGLView::~EAGLView() {
  // Taken off the layer before it is deleted below.
  setLayerContext(nullptr);
  if (context && platform::gl::Context::current() == context) platform::gl::Context::clearCurrent();
  delete context;
  context = nullptr;
}

void EAGLView::layoutSubviews() {
  m_contextValid.store(true);
  setMultipleTouchEnabled(true);
  setExclusiveTouch(true);
}

bool EAGLView::createFramebuffer() {
  glGenFramebuffersOES(1, &viewFramebuffer);
  glGenRenderbuffersOES(1, &viewRenderbuffer);
  glGenRenderbuffersOES(1, &depthRenderbuffer);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, viewFramebuffer);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, viewRenderbuffer);
  // The drawable decides the storage, so the real size is read back from the renderbuffer below
  // instead of taken from the frame.
  context->renderbufferStorageFromDrawable(GL_RENDERBUFFER_OES);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, viewRenderbuffer);
  GLint w = 0, h = 0;
  glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &w);
  glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &h);
  width = w;
  height = h;
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, depthRenderbuffer);
  // The depth buffer must match the colour buffer's size, or the framebuffer is incomplete in
  // OpenGL ES 1.1.
  glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, width, height);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depthRenderbuffer);
  if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
    platform::log("failed to make complete framebuffer object %x", glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES));
    return false;
  }
  glViewport(0, 0, width, height);
  // Kept when the framebuffer is made again, so the view does not create a second display.
  if (!m_display) m_display = new DisplayIPhone(width, height, this);
  return true;
}

void EAGLView::destroyFramebuffer() {
  glDeleteFramebuffersOES(1, &viewFramebuffer);
  viewFramebuffer = 0;
  glDeleteRenderbuffersOES(1, &viewRenderbuffer);
  viewRenderbuffer = 0;
  if (depthRenderbuffer) {
    glDeleteRenderbuffersOES(1, &depthRenderbuffer);
    depthRenderbuffer = 0;
  }
}

void EAGLView::draw() {
  bind();
  if (m_display) m_display->refresh();
  flush();
}

void EAGLView::bind() {
  if (platform::gl::Context::current() != context) context->makeCurrent();
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, viewFramebuffer);
}

void EAGLView::flush() {
  // Presenting takes the renderbuffer bound at the time, and createFramebuffer() leaves the depth
  // one bound.
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, viewRenderbuffer);
  context->presentRenderbuffer(GL_RENDERBUFFER_OES);
}

namespace {

// Whole pixels of a coordinate, truncated, held to +-32767 around the
// screen whatever the source sent (NaN counts as 0).
int touchPixels(double v) {
  // The negated test catches NaN as well as values too low; -40000 gives -32768. Without these
  // bounds the cast below would be undefined for values beyond int.
  if (!(v > -32768.0)) return v < 0.0 ? -32768 : 0;
  if (v > 32767.0) return 32767;
  return static_cast<int>(v);
}

}  // namespace

void EAGLView::convert(const platform::Point& p, int& x, int& y) const {
  if (m_display && m_display->getOrientation() == 2) {
    // The axes are swapped and the new y is flipped on a width of 320: the view point (100, 200)
    // becomes (200, 220).
    x = touchPixels(p.y);
    y = touchPixels(320.0 - p.x);
  } else {
    x = touchPixels(p.x);
    y = touchPixels(p.y);
  }
}

void EAGLView::touchesBegan(const platform::TouchSet& touches) {
  Runtime* rt = Runtime::getRuntime();
  for (const platform::Touch& t : touches) {
    int x = 0, y = 0;
    convert(t.location, x, y);
    // Stays 2 when pointers 0 and 1 are both down.
    int id = 2;
    if (!rt->getPointerStatus(0)->pressed) {
      id = 0;
    } else if (!rt->getPointerStatus(1)->pressed) {
      id = 1;
    }
    rt->pointerPressed(x, y, id, t.tapCount);
  }
}

int EAGLView::trackedPointer(const platform::Touch& t, bool orHere, int& x, int& y) const {
  int px = 0, py = 0;
  convert(t.location, x, y);
  // Converted like the positions given to the runtime, so that whole pixels are compared with
  // whole pixels.
  convert(t.previousLocation, px, py);
  Runtime* rt = Runtime::getRuntime();
  auto at = [&](int pointer) {
    const Runtime::PointerStatus* s = rt->getPointerStatus(pointer);
    return s->pressed && ((s->x == px && s->y == py) || (orHere && s->x == x && s->y == y));
  };
  // Pointer 0 wins when both match; 2 means neither did.
  return at(0) ? 0 : at(1) ? 1 : 2;
}

void EAGLView::touchesMoved(const platform::TouchSet& touches) {
  for (const platform::Touch& t : touches) {
    int x = 0, y = 0;
    const int id = trackedPointer(t, false, x, y);
    Runtime::getRuntime()->pointerDragged(x, y, id);
  }
}

void EAGLView::touchesEnded(const platform::TouchSet& touches) {
  for (const platform::Touch& t : touches) {
    int x = 0, y = 0;
    // A touch may lift where its last move already put the pointer, so the current location is
    // accepted too.
    const int id = trackedPointer(t, true, x, y);
    Runtime::getRuntime()->pointerReleased(x, y, id);
  }
}

void EAGLView::touchesCancelled(const platform::TouchSet& touches) { touchesEnded(touches); }

}  // namespace midp
