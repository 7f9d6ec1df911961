/*
 * Gives the module its own GL surface inside a platform view and turns touches on that view into
 * queued events. The base view owns a context and the buffers made in it: it builds them on
 * construction, rebuilds them when layout finds a new rounded size, and presents them in
 * swapBuffers after drawing the labels. Those three steps put back whichever context was current
 * before, so other GL code can share the thread. The touch view follows two fingers at most, maps
 * their locations to landscape space and passes the result to Core_AddEvent.
 */
#include "MoreGames/Source/App/MoreGames_AppEvents.h"

#include <cmath>

#include "MoreGames/Source/Core/Core_Fatal.h"

namespace moregames {

namespace {

// glGetError returns one recorded error and clears it, so the error logged may have been raised
// well before the named place.
void logGLError(const char* where) {
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) Core_Log("OpenGL error 0x%04X in %s\n", error, where);
}

}  // namespace

MoreGames_EAGLView::MoreGames_EAGLView(const platform::Rect& frame, GLenum pixelFormat, GLuint depthFormat,
                                       bool preserveBackbuffer)
    : platform::View(frame), _pixelFormat(pixelFormat), _depthFormat(depthFormat) {
  (void)preserveBackbuffer;  // the drawable is always redrawn whole
  // createSurface leaves the new context current, so the earlier one is remembered here and put
  // back at the end.
  platform::gl::Context* previous = platform::gl::Context::current();
  const int w = static_cast<int>(std::lround(frame.width)), h = static_cast<int>(std::lround(frame.height));
  _context = platform::gl::Context::create(w > 0 ? w : 1, h > 0 ? h : 1);
  // A failed createSurface leaves no GL objects behind, so deleting the context is the whole
  // cleanup. With _context null, ok() is false and layoutSubviews and swapBuffers return early.
  if (_context && !createSurface()) {
    delete _context;
    _context = nullptr;
  }
  setLayerContext(_context);
  if (previous)
    previous->makeCurrent();
  else
    platform::gl::Context::clearCurrent();
}

MoreGames_EAGLView::~MoreGames_EAGLView() {
  // The layer lets go of the context before it is deleted, and the GL objects are released while
  // their context still exists.
  setLayerContext(nullptr);
  if (_context) {
    destroySurface();
    delete _context;
  }
  // labelLayer() shares ownership, so the labels may outlive the view and must learn that the
  // context is gone.
  _labels->contextLost();
}

// Leaves _context current and the new framebuffer bound; callers restore the earlier context. Old
// buffers must already be released, because the new names overwrite the members. _delegate is
// still null during construction, so the resize callback can come only from a later rebuild.
bool MoreGames_EAGLView::createSurface() {
  if (!_context || !_context->makeCurrent()) return false;
  const int w = static_cast<int>(std::lround(bounds().width)), h = static_cast<int>(std::lround(bounds().height));
  if (!_context->setDrawableSize(w, h)) return false;
  GLint oldRenderbuffer = 0, oldFramebuffer = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &oldRenderbuffer);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &oldFramebuffer);
  glGenRenderbuffersOES(1, &_renderbuffer);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, _renderbuffer);
  // The colour storage comes from the drawable, which is why its size is set first. On failure the
  // name is zeroed so that destroySurface does not delete it again.
  if (!_context->renderbufferStorageFromDrawable(GL_RENDERBUFFER_OES)) {
    glDeleteRenderbuffersOES(1, &_renderbuffer);
    _renderbuffer = 0;
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, static_cast<GLuint>(oldRenderbuffer));
    return false;
  }
  glGenFramebuffersOES(1, &_framebuffer_render);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, _framebuffer_render);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, _renderbuffer);
  if (_depthFormat) {
    glGenRenderbuffersOES(1, &_depthbuffer);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, _depthbuffer);
    // Uses the drawable's size, since ES 1 framebuffer attachments must have equal dimensions.
    glRenderbufferStorageOES(GL_RENDERBUFFER_OES, _depthFormat, w, h);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, _depthbuffer);
  }
  // Whole numbers kept as floats, so layoutSubviews can compare them exactly. Bounds of 320.4 x
  // 480 are stored as 320 x 480.
  _size_render[0] = static_cast<float>(w);
  _size_render[1] = static_cast<float>(h);
  // The module draws into this framebuffer from now on.
  glViewport(0, 0, w, h);
  glScissor(0, 0, w, h);
  _hasBeenCurrent = true;
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, static_cast<GLuint>(oldRenderbuffer));
  logGLError("-[MoreGames_EAGLView _createSurface]");
  if (_delegate) _delegate->didResizeEAGLSurfaceForView(this);
  return true;
}

// The names belong to _context, so it must be current while they are deleted. Zeroing them makes a
// second call delete nothing and keeps ok() false until a new surface exists.
void MoreGames_EAGLView::destroySurface() {
  platform::gl::Context* previous = platform::gl::Context::current();
  if (previous != _context) _context->makeCurrent();
  if (_depthbuffer) glDeleteRenderbuffersOES(1, &_depthbuffer);
  if (_renderbuffer) glDeleteRenderbuffersOES(1, &_renderbuffer);
  if (_framebuffer_render) glDeleteFramebuffersOES(1, &_framebuffer_render);
  _depthbuffer = _renderbuffer = _framebuffer_render = 0;
  if (previous != _context) {
    if (previous)
      previous->makeCurrent();
    else
      platform::gl::Context::clearCurrent();
  }
}

void MoreGames_EAGLView::layoutSubviews() {
  if (!_autoresize || !_context) return;
  const float w = static_cast<float>(std::lround(bounds().width)), h = static_cast<float>(std::lround(bounds().height));
  if (w == _size_render[0] && h == _size_render[1]) return;
  // destroySurface restores the context itself but createSurface does not, so the earlier one is
  // remembered across both calls.
  platform::gl::Context* previous = platform::gl::Context::current();
  destroySurface();
  createSurface();
  if (previous != _context) {
    if (previous)
      previous->makeCurrent();
    else
      platform::gl::Context::clearCurrent();
  }
}

bool MoreGames_EAGLView::setCurrentContext() {
  if (_context && _context->makeCurrent()) return true;
  Core_Log("Failed to set current context %p in %s\n", static_cast<void*>(_context),
           "-[MoreGames_EAGLView setCurrentContext]");
  return false;
}

bool MoreGames_EAGLView::isCurrentContext() const { return _context && platform::gl::Context::current() == _context; }

bool MoreGames_EAGLView::clearCurrentContext() {
  if (platform::gl::Context::clearCurrent()) return true;
  Core_Log("Failed to clear current context in %s\n", "-[MoreGames_EAGLView clearCurrentContext]");
  return false;
}

bool MoreGames_EAGLView::swapBuffers() {
  if (!_context) return false;
  platform::gl::Context* previous = platform::gl::Context::current();
  if (previous != _context) _context->makeCurrent();
  // Reports an error left by the frame's drawing before the labels can add their own.
  logGLError("-[MoreGames_EAGLView swapBuffers]");
  // Drawing code may have bound another framebuffer, and the labels must land in the one that is
  // presented.
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, _framebuffer_render);
  _labels->draw(static_cast<float>(bounds().width), static_cast<float>(bounds().height));
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, _renderbuffer);
  const bool ok = _context->presentRenderbuffer(GL_RENDERBUFFER_OES);
  if (!ok) Core_Log("Failed to swap renderbuffer in %s\n", "-[MoreGames_EAGLView swapBuffers]");
  if (previous != _context) {
    if (previous)
      previous->makeCurrent();
    else
      platform::gl::Context::clearCurrent();
  }
  return ok;
}

// Measures from the bounds origin, then scales by surface size over view size, so the bounds must
// not be empty. With bounds 320.4 wide and a surface 320 wide, x = 320.4 maps to 320.
platform::Point MoreGames_EAGLView::convertPointFromViewToSurface(const platform::Point& p) const {
  const platform::Rect b = bounds();
  return {(p.x - b.x) / b.width * _size_render[0], (p.y - b.y) / b.height * _size_render[1]};
}

platform::Rect MoreGames_EAGLView::convertRectFromViewToSurface(const platform::Rect& r) const {
  const platform::Rect b = bounds();
  return {(r.x - b.x) / b.width * _size_render[0], (r.y - b.y) / b.height * _size_render[1],
          r.width / b.width * _size_render[0], r.height / b.height * _size_render[1]};
}

MoreGames_AppEvents::MoreGames_AppEvents(const platform::Rect& frame)
    : MoreGames_EAGLView(frame, GL_RGB565_OES, GL_DEPTH_COMPONENT16_OES, false) {
  setMultipleTouchEnabled(true);
}

// Turns a portrait location into landscape: the distance down the view becomes x, the distance
// from the right edge becomes y. A negative coordinate counts back from the far edge. In a 320 x
// 480 view, (100, 200) gives (200, 220), while (-100, 200) means x = 220 and gives (200, 100).
platform::Point MoreGames_AppEvents::pointToView(const platform::Point& location) const {
  const double w = bounds().width, h = bounds().height;
  double x = location.x, y = location.y;
  if (x < 0 && y < 0) {
    x = -x;
    y = h + y;
  } else if (x < 0) {
    x = -x;
  } else if (y < 0) {
    y = h + y;
    x = w - x;
  } else {
    x = w - x;
  }
  x = x * 320.0 / w;
  y = y * 480.0 / h;
  return {y, x};
}

void MoreGames_AppEvents::touchesHandle(const platform::TouchSet& touches, uint32_t coreEventID) {
  // One event serves the whole batch. If two fingers land together, the first gives the press and
  // the second is only recorded for later moves.
  Core_EventInfo event = {};
  for (const platform::Touch& t : touches) {
    const platform::Point p = pointToView(t.location);
    if (coreEventID == kCore_EventPress) {
      ++uiTouchDownCount;
      if (!bTouchDown) {
        opTouchA = t.id;
        hasTouchA = true;
        hasTouchB = false;
        sCurrentMouse = sLastMouse = p;
        bTouchDown = true;
        event = {};
        event.uiKind = kCore_EventPress;
        event.fX = static_cast<float>(p.x);
        event.fY = static_cast<float>(p.y);
      } else if (!hasTouchA) {
        opTouchA = t.id;
        hasTouchA = true;
      } else if (!hasTouchB) {
        opTouchB = t.id;
        hasTouchB = true;
        sSecondMouse = p;
      }
    } else {
      // The first finger to lift, whichever it is, ends the gesture. A later release of the other
      // finds bTouchDown false and queues nothing.
      if (bTouchDown) {
        bTouchDown = false;
        hasTouchA = hasTouchB = false;
        uiTouchDownCount = 0;
        sCurrentMouse = sLastMouse = p;
        event = {};
        event.uiKind = kCore_EventRelease;
        event.fX = static_cast<float>(p.x);
        event.fY = static_cast<float>(p.y);
      } else if (hasTouchA && t.id == opTouchA) {
        hasTouchA = false;
      } else if (hasTouchB && t.id == opTouchB) {
        hasTouchB = false;
      }
    }
  }
  if (event.uiKind != kCore_EventNone) Core_AddEvent(event);
  Core_Log("Core_Events: touches (%u) #%zu \n", coreEventID, touches.size());
}

void MoreGames_AppEvents::touchesBegan(const platform::TouchSet& touches) {
  if (!touches.empty() && touches.front().tapCount == 1) uiTouchesTapCount = 0;
  Core_Log("Core_Events: touchesBegan: uiNumTaps = %d\n", touches.empty() ? 0 : touches.front().tapCount);
  touchesHandle(touches, kCore_EventPress);
}

void MoreGames_AppEvents::touchesEnded(const platform::TouchSet& touches) {
  Core_Log("Core_Events: touchesEnded: uiNumTaps = %d\n", touches.empty() ? 0 : touches.front().tapCount);
  touchesHandle(touches, kCore_EventRelease);
}

void MoreGames_AppEvents::touchesCancelled(const platform::TouchSet& touches) {
  touchesHandle(touches, kCore_EventRelease);
}

void MoreGames_AppEvents::touchesMoved(const platform::TouchSet& touches) {
  if (!bTouchDown) return;
  Core_EventInfo event = {};
  bool tracked = false;
  for (const platform::Touch& t : touches) {
    const platform::Point p = pointToView(t.location);
    if (hasTouchA && t.id == opTouchA) {
      // The delta follows the first finger and stays 0 when only the second one moved.
      sLastMouse = sCurrentMouse;
      sCurrentMouse = p;
      event.fDX = static_cast<float>(sCurrentMouse.x - sLastMouse.x);
      event.fDY = static_cast<float>(sCurrentMouse.y - sLastMouse.y);
      tracked = true;
    } else if (hasTouchB && t.id == opTouchB) {
      sSecondMouse = p;
      tracked = true;
    }
  }
  // Built after the loop, so both positions are current in whatever order the set lists the
  // touches. Fingers at (100, 100) and (130, 140) give a distance of 50.
  if (tracked) {
    event.uiKind = kCore_EventMove;
    event.fX = static_cast<float>(sCurrentMouse.x);
    event.fY = static_cast<float>(sCurrentMouse.y);
    if (hasTouchB) {
      event.fX2 = static_cast<float>(sSecondMouse.x);
      event.fY2 = static_cast<float>(sSecondMouse.y);
      event.fDistance = static_cast<float>(
          std::sqrt((sSecondMouse.x - sCurrentMouse.x) * (sSecondMouse.x - sCurrentMouse.x) +
                    (sSecondMouse.y - sCurrentMouse.y) * (sSecondMouse.y - sCurrentMouse.y)));
    }
    Core_AddEvent(event);
  }
  Core_Log("Core_Events: touchesMoved #%zu \n", touches.size());
}

}  // namespace moregames
