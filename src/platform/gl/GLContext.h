// The one OpenGL ES 1.1 context of the process and the drawable it renders to.
//
// Headless (the only back end so far) the context lives on a surfaceless EGL
// display with a small pbuffer; the picture is drawn into a framebuffer object
// whose colour renderbuffer gets its storage from the drawable (a portrait
// RGB565 surface, 320x480 on the target). Presenting reads the colour buffer
// back and turns it into the landscape frame the player sees.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gl/GLES.h"

namespace platform::gl {

// A presented picture: `width` x `height` pixels of 4 bytes (R, G, B, A), rows
// top first. Presenting a portrait drawable gives its landscape view (home
// button on the right): 480x320 for the 320x480 surface.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;

  // The pixel at (x, y) as 0xAARRGGBB; 0 outside the frame.
  unsigned int pixel(int x, int y) const;
};

// Something shown over every presented frame, full screen (a movie): applied
// on the presenting thread before the present handler and lastFrame see it.
class FrameOverlay {
 public:
  virtual ~FrameOverlay() = default;
  virtual void drawOver(Frame& frame) = 0;
};
// Installs the overlay of every context's presents (null: none).
void setFrameOverlay(std::shared_ptr<FrameOverlay> overlay);
// Removes `overlay` when it is the one installed.
void clearFrameOverlay(const FrameOverlay* overlay);
std::shared_ptr<FrameOverlay> frameOverlay();

class Context {
 public:
  // Creates the context with a drawable of the given portrait size, leaves it
  // current on the calling thread and loads the extension entry points.
  // Returns null (after printing a line) when EGL or GL ES 1.1 is unavailable.
  static Context* create(int drawableWidth, int drawableHeight);
  ~Context();

  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // The context current on the calling thread, or null.
  static Context* current();
  // Makes this context current on the calling thread (no-op when it is).
  bool makeCurrent();
  // Leaves the calling thread with no current context (so that another thread
  // can take this one).
  static bool clearCurrent();

  int drawableWidth() const { return m_width; }
  int drawableHeight() const { return m_height; }
  // A new size for the drawable (its view was resized): storage given from
  // now on, and presents, have it. Sizes below 1 are refused.
  bool setDrawableSize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    m_width = width;
    m_height = height;
    return true;
  }

  // Gives the renderbuffer bound to `target` its colour storage from the
  // drawable: RGB565, drawable size.
  bool renderbufferStorageFromDrawable(GLenum target);

  // Presents the colour buffer of the bound framebuffer: reads it back, makes
  // the landscape frame, keeps it as the last frame and hands it to the
  // present handler. `target` names the renderbuffer target, as on the phone.
  bool presentRenderbuffer(GLenum target);

  // Called on the presenting thread with every new frame (window and headless
  // back ends show or store it). Replaces any previous handler.
  void setPresentHandler(std::function<void(const Frame&)> handler);
  // A copy of the last presented frame (empty before the first present); safe
  // from any thread.
  Frame lastFrame() const;
  // Number of presents so far.
  unsigned long presentCount() const;

 private:
  Context() = default;

  void* m_display = nullptr;  // EGLDisplay
  void* m_config = nullptr;   // EGLConfig
  void* m_surface = nullptr;  // EGLSurface (pbuffer)
  void* m_context = nullptr;  // EGLContext
  int m_width = 0;
  int m_height = 0;

  std::vector<unsigned char> m_readback;  // presenting thread only
  Frame m_spare;                          // presenting thread only
  mutable std::mutex m_frameLock;
  Frame m_lastFrame;
  unsigned long m_presents = 0;
  std::function<void(const Frame&)> m_handler;
};

// The view's framebuffer: a framebuffer object with the drawable's colour
// renderbuffer and a 16-bit depth renderbuffer of the same size.
struct Framebuffer {
  GLuint framebuffer = 0;
  GLuint colourRenderbuffer = 0;
  GLuint depthRenderbuffer = 0;
  int width = 0;  // as read back from the colour renderbuffer
  int height = 0;
};

// Builds `fb` on the current context: names, colour storage from the drawable,
// depth storage, attachments, viewport. Leaves the framebuffer bound (and the
// depth renderbuffer as the current renderbuffer). An incomplete framebuffer is
// logged as "failed to make complete framebuffer object %x" and gives false.
bool createFramebuffer(Context& context, Framebuffer& fb);
// Deletes the framebuffer and both renderbuffers and zeroes the names.
void destroyFramebuffer(Framebuffer& fb);

}  // namespace platform::gl
