// The module's GL view (its own GL ES 1 context and framebuffer) and the
// touch view on it, which turns touches into the module's queued events in
// its 480 x 320 landscape screen space.
#pragma once

#include <cstdint>

#include "MoreGames/Source/Core/Core_Events.h"
#include <memory>

#include "platform/font/TextLabels.h"
#include "platform/gl/GLContext.h"
#include "platform/window/View.h"

namespace moregames {

class MoreGames_EAGLView;

class MoreGames_EAGLViewDelegate {
 public:
  virtual ~MoreGames_EAGLViewDelegate() = default;
  virtual void didResizeEAGLSurfaceForView(MoreGames_EAGLView* view) = 0;
};

class MoreGames_EAGLView : public platform::View {
 public:
  // RGB 565 colour, a depth buffer when depthFormat is not 0. ok() is false
  // when the context or the surface could not be made. The calling thread
  // is left without a current context.
  MoreGames_EAGLView(const platform::Rect& frame, GLenum pixelFormat = GL_RGB565_OES, GLuint depthFormat = 0,
                     bool preserveBackbuffer = false);
  ~MoreGames_EAGLView() override;

  bool ok() const { return _context && _framebuffer_render; }

  // Rebuilds the surface when autoresizing and the rounded size changed.
  void layoutSubviews() override;

  bool setCurrentContext();
  bool isCurrentContext() const;
  bool clearCurrentContext();
  // Presents the colour renderbuffer, then gives the calling thread back
  // the context it had.
  bool swapBuffers();

  platform::Point convertPointFromViewToSurface(const platform::Point& p) const;
  platform::Rect convertRectFromViewToSurface(const platform::Rect& r) const;

  GLuint stencilbuffer() const { return _stencilbuffer; }
  GLuint renderbuffer() const { return _renderbuffer; }
  GLuint depthbuffer() const { return _depthbuffer; }
  GLuint depthFormat() const { return _depthFormat; }
  GLenum pixelFormat() const { return _pixelFormat; }
  platform::gl::Context* context() const { return _context; }
  GLuint framebuffer_render() const { return _framebuffer_render; }
  float surfaceWidth() const { return _size_render[0]; }
  float surfaceHeight() const { return _size_render[1]; }
  bool autoresizesSurface() const { return _autoresize; }
  void setAutoresizesSurface(bool on) { _autoresize = on; }
  // The text labels drawn over the view's frame at each present.
  const std::shared_ptr<platform::font::LabelLayer>& labelLayer() const { return _labels; }
  MoreGames_EAGLViewDelegate* delegate() const { return _delegate; }
  void setDelegate(MoreGames_EAGLViewDelegate* d) { _delegate = d; }

 private:
  bool createSurface();
  void destroySurface();

  GLenum _pixelFormat;
  GLuint _depthFormat;
  bool _autoresize = true;
  platform::gl::Context* _context = nullptr;
  GLuint _framebuffer_render = 0;
  GLuint _stencilbuffer = 0;
  GLuint _renderbuffer = 0;
  GLuint _depthbuffer = 0;
  float _size_render[2] = {0, 0};
  bool _hasBeenCurrent = false;
  MoreGames_EAGLViewDelegate* _delegate = nullptr;
  std::shared_ptr<platform::font::LabelLayer> _labels = std::make_shared<platform::font::LabelLayer>();
};

class MoreGames_AppEvents : public MoreGames_EAGLView {
 public:
  // RGB 565, a 16-bit depth buffer, multiple touches.
  explicit MoreGames_AppEvents(const platform::Rect& frame);

  void touchesBegan(const platform::TouchSet& touches) override;
  void touchesMoved(const platform::TouchSet& touches) override;
  void touchesEnded(const platform::TouchSet& touches) override;
  // A cancelled sequence ends as a release at the touch's point.
  void touchesCancelled(const platform::TouchSet& touches) override;

  // A location in the view to the module's screen space.
  platform::Point pointToView(const platform::Point& location) const;

  bool isTouchDown() const { return bTouchDown; }
  platform::Point secondMouse() const { return sSecondMouse; }

 private:
  void touchesHandle(const platform::TouchSet& touches, uint32_t coreEventID);

  platform::Point sLastMouse, sCurrentMouse, sSecondMouse;
  uint32_t uiTouchDownCount = 0;
  uint32_t uiTouchesTapCount = 0;
  uint64_t opTouchA = 0, opTouchB = 0;  // touch ids, 0 = none
  bool hasTouchA = false, hasTouchB = false;
  bool bTouchDown = false;
};

}  // namespace moregames
