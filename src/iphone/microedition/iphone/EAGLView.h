// The one full-screen view of the game: it owns the OpenGL ES 1.1 context and
// the framebuffer that all 2D and 3D drawing goes to, creates the display
// once its framebuffer exists, draws a frame on request (bind, let the
// display paint, present), and turns touches into the runtime's three
// pointers in the game's landscape coordinates.
#pragma once

#include <atomic>

#include "iphone/microedition/iphone/DisplayIPhone.h"
#include "platform/gl/GLES.h"
#include "platform/window/View.h"

namespace platform::gl {
class Context;
}

namespace midp {

class EAGLView : public platform::View, public DisplayView {
 public:
  // The view with its context and framebuffer (and the display), or null,
  // the view deleted, when the context cannot be made or made current or the
  // framebuffer is incomplete.
  static EAGLView* initWithFrame(const platform::Rect& frame);
  // Clears the context when it is current here and deletes it; the
  // framebuffer and the display are left alone.
  ~EAGLView() override;

  // Marks the context valid and turns on multiple and exclusive touch.
  void layoutSubviews() override;

  bool createFramebuffer();
  void destroyFramebuffer();

  // One frame on the calling thread: bind, the display's refresh, flush.
  void draw() override;
  // Makes the context current on this thread when it is not, binds the framebuffer.
  void bind();
  // Presents the colour renderbuffer.
  void flush();

  bool isValid() const { return m_contextValid.load(); }
  int getWidth() const { return width; }
  int getHeight() const { return height; }
  DisplayIPhone* getDisplay() const { return m_display; }
  platform::gl::Context* getContext() const { return context; }

  void touchesBegan(const platform::TouchSet& touches) override;
  void touchesMoved(const platform::TouchSet& touches) override;
  void touchesEnded(const platform::TouchSet& touches) override;
  void touchesCancelled(const platform::TouchSet& touches) override;

 private:
  explicit EAGLView(const platform::Rect& frame);
  bool initContextWithFrame(const platform::Rect& r);
  // A view location in the game's coordinates: landscape when the display
  // is, truncated toward zero.
  void convert(const platform::Point& p, int& x, int& y) const;
  // The pressed pointer (0 or 1) last seen where the touch was before (or,
  // when `orHere`, where it is now), else 2; x, y get where it is now.
  int trackedPointer(const platform::Touch& t, bool orHere, int& x, int& y) const;

  DisplayIPhone* m_display;
  int width;
  int height;
  platform::gl::Context* context;
  // Set on the main thread, read by whoever asks.
  std::atomic<bool> m_contextValid;
  GLuint viewRenderbuffer;
  GLuint viewFramebuffer;
  GLuint depthRenderbuffer;
};

}  // namespace midp
