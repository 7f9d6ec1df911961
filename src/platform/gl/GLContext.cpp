/*
 * Renders OpenGL ES 1.1 without a window and turns each finished picture into a landscape frame.
 * Context::create takes a use of the shared EGL display, then makes a pbuffer and a context and
 * leaves it current. createFramebuffer builds the render target from the context's drawable size,
 * and presentRenderbuffer reads the bound framebuffer back, rotates it, lets the overlay draw on
 * it, calls the handler and stores it for lastFrame. The display, the overlay and the stored frame
 * with its handler are each guarded by a mutex of their own.
 */
#include "platform/gl/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#if defined(__SANITIZE_ADDRESS__)
#define GL_KEEP_DRIVER_LOADED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GL_KEEP_DRIVER_LOADED 1
#endif
#endif
#if defined(GL_KEEP_DRIVER_LOADED)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace platform::gl {

namespace {

thread_local Context* t_current = nullptr;

// One EGL display per process, initialised on first use and terminated when
// the last context goes away.
std::mutex g_displayLock;
// Successful acquireDisplay calls not yet matched by releaseDisplay. Read and changed only under
// g_displayLock; g_display holds an initialised display while this is above 0.
int g_displayUsers = 0;
EGLDisplay g_display = EGL_NO_DISPLAY;

#if defined(GL_KEEP_DRIVER_LOADED)
// eglTerminate unloads Mesa's DRI driver, and with it the only pointers to a
// few blocks the driver keeps for the life of the process: LeakSanitizer
// would report them at exit with frames in a module it can no longer name.
// Sanitized builds keep the driver loaded once a display has brought it in,
// so those blocks stay reachable and any report names the driver.
void keepDriverLoaded() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        const size_t slash = name.rfind('/');
        const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
        const bool dri = base.size() > 7 && base.compare(base.size() - 7, 7, "_dri.so") == 0;
        if (dri || base.rfind("libgallium", 0) == 0) static_cast<std::vector<std::string>*>(data)->push_back(name);
        return 0;
      },
      &drivers);
  // Opening a loaded library again with RTLD_NODELETE only marks it.
  for (const std::string& d : drivers) {
    // RTLD_NOLOAD gives a handle only for a library that is already loaded, so nothing new comes
    // in. The dlclose returns the reference just taken, while the NODELETE mark stays.
    if (void* h = dlopen(d.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(h);
  }
}
#else
void keepDriverLoaded() {}
#endif

EGLDisplay acquireDisplay() {
  std::lock_guard<std::mutex> hold(g_displayLock);
  if (g_displayUsers == 0) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay d = EGL_NO_DISPLAY;
    if (getPlatformDisplay) d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) {
      std::fprintf(stderr, "GL: no surfaceless EGL display\n");
      return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    // A failure here or above returns with the user count still 0, so the next call tries the
    // whole initialisation again.
    if (!eglInitialize(d, &major, &minor)) {
      std::fprintf(stderr, "GL: eglInitialize failed (0x%x)\n", eglGetError());
      return EGL_NO_DISPLAY;
    }
    keepDriverLoaded();
    g_display = d;
  }
  ++g_displayUsers;
  return g_display;
}

void releaseDisplay() {
  std::lock_guard<std::mutex> hold(g_displayLock);
  // With two contexts alive the count goes from 2 to 1 to 0, and only the second release
  // terminates the display.
  if (g_displayUsers > 0 && --g_displayUsers == 0) {
    eglTerminate(g_display);
    eglReleaseThread();
    g_display = EGL_NO_DISPLAY;
  }
}

std::mutex g_overlayLock;
std::shared_ptr<FrameOverlay> g_overlay;

}  // namespace

// The order of the locals matters: old is declared before the guard and so destroyed after it. If
// it held the last reference, the overlay's destructor runs with the mutex free and can call these
// functions without deadlock.
void setFrameOverlay(std::shared_ptr<FrameOverlay> overlay) {
  std::shared_ptr<FrameOverlay> old;
  std::lock_guard<std::mutex> hold(g_overlayLock);
  old.swap(g_overlay);
  g_overlay = std::move(overlay);
}

void clearFrameOverlay(const FrameOverlay* overlay) {
  std::shared_ptr<FrameOverlay> old;
  std::lock_guard<std::mutex> hold(g_overlayLock);
  if (g_overlay.get() == overlay) old.swap(g_overlay);
}

std::shared_ptr<FrameOverlay> frameOverlay() {
  std::lock_guard<std::mutex> hold(g_overlayLock);
  return g_overlay;
}

unsigned int Frame::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  // Rows lie one after another without padding: in a frame 480 wide, pixel (2, 1) starts at byte
  // (1 * 480 + 2) * 4 = 1928.
  const unsigned char* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  return (static_cast<unsigned int>(p[3]) << 24) | (static_cast<unsigned int>(p[0]) << 16) |
         (static_cast<unsigned int>(p[1]) << 8) | p[2];
}

Context* Context::create(int drawableWidth, int drawableHeight) {
  if (drawableWidth <= 0 || drawableHeight <= 0) return nullptr;
  EGLDisplay display = acquireDisplay();
  if (display == EGL_NO_DISPLAY) return nullptr;

  // From here on every failure path deletes c, and the destructor gives back the display use taken
  // above with whatever was created so far. m_display is set first because the destructor skips
  // all of that without it.
  Context* c = new Context();
  c->m_display = display;
  c->m_width = drawableWidth;
  c->m_height = drawableHeight;

  const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES_BIT,
                                  EGL_RED_SIZE,
                                  5,
                                  EGL_GREEN_SIZE,
                                  6,
                                  EGL_BLUE_SIZE,
                                  5,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglBindAPI(EGL_OPENGL_ES_API) || !eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
    std::fprintf(stderr, "GL: no EGL configuration for OpenGL ES 1.1 (0x%x)\n", eglGetError());
    delete c;
    return nullptr;
  }
  c->m_config = config;

  // The picture lives in the framebuffer object; the pbuffer only gives the
  // context something to be current on.
  const EGLint pbufferAttribs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
  c->m_surface = eglCreatePbufferSurface(display, config, pbufferAttribs);
  if (c->m_surface == EGL_NO_SURFACE) {
    std::fprintf(stderr, "GL: eglCreatePbufferSurface failed (0x%x)\n", eglGetError());
    delete c;
    return nullptr;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
  c->m_context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (c->m_context == EGL_NO_CONTEXT) {
    std::fprintf(stderr, "GL: eglCreateContext for OpenGL ES 1.1 failed (0x%x)\n", eglGetError());
    delete c;
    return nullptr;
  }
  if (!c->makeCurrent()) {
    delete c;
    return nullptr;
  }
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!extensions || !std::strstr(extensions, "GL_OES_framebuffer_object")) {
    std::fprintf(stderr, "GL: GL_OES_framebuffer_object is missing\n");
    delete c;
    return nullptr;
  }
  return c;
}

// Unbinds the context first, because EGL puts off destroying one that is still current. The
// display use goes back last: the final release terminates the display that both destroy calls
// need.
Context::~Context() {
  EGLDisplay display = m_display;
  if (display) {
    if (m_context && eglGetCurrentContext() == m_context) clearCurrent();
    if (m_context) eglDestroyContext(display, m_context);
    if (m_surface) eglDestroySurface(display, m_surface);
    releaseDisplay();
  }
  if (t_current == this) t_current = nullptr;
}

Context* Context::current() {
  // Another library may have changed the binding behind our back.
  if (t_current && eglGetCurrentContext() != t_current->m_context) t_current = nullptr;
  return t_current;
}

bool Context::makeCurrent() {
  // Asks EGL rather than t_current, so a binding changed elsewhere is noticed; when EGL already
  // has this context, only the thread's pointer is brought up to date.
  if (eglGetCurrentContext() == m_context) {
    t_current = this;
    return true;
  }
  eglBindAPI(EGL_OPENGL_ES_API);
  if (!eglMakeCurrent(m_display, m_surface, m_surface, m_context)) {
    std::fprintf(stderr, "GL: eglMakeCurrent failed (0x%x)\n", eglGetError());
    return false;
  }
  t_current = this;
  return true;
}

bool Context::clearCurrent() {
  EGLDisplay display = eglGetCurrentDisplay();
  t_current = nullptr;
  if (display == EGL_NO_DISPLAY) return true;
  return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

bool Context::renderbufferStorageFromDrawable(GLenum target) {
  glRenderbufferStorageOES(target, GL_RGB565_OES, m_width, m_height);
  return glGetError() == GL_NO_ERROR;
}

bool Context::presentRenderbuffer(GLenum target) {
  (void)target;
  const int w = m_width, h = m_height;
  m_readback.resize(static_cast<size_t>(w) * h * 4);
  // Rows of 4-byte pixels are multiples of 4, so this alignment adds no padding and the buffer
  // size above is exact. A failed read returns before the stored frame, handler or count changes.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, m_readback.data());
  if (glGetError() != GL_NO_ERROR) return false;

  // Window pixel (column c, row r from the bottom) shows at landscape (x, y)
  // with c = w - 1 - y and r = h - 1 - x: logical (x, y) maps to (w - y, h - x).
  Frame& frame = m_spare;
  frame.width = h;
  frame.height = w;
  frame.rgba.resize(m_readback.size());
  const uint32_t* src = reinterpret_cast<const uint32_t*>(m_readback.data());
  uint32_t* dst = reinterpret_cast<uint32_t*>(frame.rgba.data());
  for (int y = 0; y < frame.height; ++y) {
    // Each landscape row is one portrait column, read from the top of the picture down;
    // glReadPixels put the bottom row first. For a 320x480 drawable, frame pixel (0, 0) takes c =
    // 319 in row 479, the portrait's top right corner, and (479, 0) takes the same column in row
    // 0. Whole 32-bit pixels are moved, so the channel order is kept.
    const int c = w - 1 - y;
    uint32_t* row = dst + static_cast<size_t>(y) * frame.width;
    for (int x = 0; x < frame.width; ++x) row[x] = src[static_cast<size_t>(h - 1 - x) * w + c];
  }

  if (std::shared_ptr<FrameOverlay> overlay = frameOverlay()) overlay->drawOver(frame);

  std::function<void(const Frame&)> handler;
  {
    // The handler is copied and then called without the lock, so it may itself call lastFrame or
    // setPresentHandler, which take the same mutex.
    std::lock_guard<std::mutex> hold(m_frameLock);
    handler = m_handler;
  }
  if (handler) handler(frame);
  // The previous frame's storage is reused by the next present.
  std::lock_guard<std::mutex> hold(m_frameLock);
  // Swapping avoids copying the pixels. It comes after the handler, so lastFrame called from
  // inside the handler still gives the picture before this one, and presentCount does not yet
  // include it.
  std::swap(m_lastFrame, m_spare);
  ++m_presents;
  return true;
}

void Context::setPresentHandler(std::function<void(const Frame&)> handler) {
  std::lock_guard<std::mutex> hold(m_frameLock);
  m_handler = std::move(handler);
}

Frame Context::lastFrame() const {
  std::lock_guard<std::mutex> hold(m_frameLock);
  return m_lastFrame;
}

unsigned long Context::presentCount() const {
  std::lock_guard<std::mutex> hold(m_frameLock);
  return m_presents;
}

// The names in fb are overwritten without being deleted, so pass one that is fresh or has been
// through destroyFramebuffer. On false the new names stay in fb for destroyFramebuffer to delete.
// The context passed in must be the current one, since the GL calls act on whichever is current.
bool createFramebuffer(Context& context, Framebuffer& fb) {
  glGenFramebuffersOES(1, &fb.framebuffer);
  glGenRenderbuffersOES(1, &fb.colourRenderbuffer);
  glGenRenderbuffersOES(1, &fb.depthRenderbuffer);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, fb.framebuffer);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, fb.colourRenderbuffer);
  context.renderbufferStorageFromDrawable(GL_RENDERBUFFER_OES);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                               fb.colourRenderbuffer);
  // The depth buffer takes the size read back from the colour storage, so the two attachments
  // match. If the queries store nothing, both stay 0.
  GLint w = 0, h = 0;
  glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &w);
  glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &h);
  fb.width = w;
  fb.height = h;
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, fb.depthRenderbuffer);
  glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, w, h);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, fb.depthRenderbuffer);
  if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
    std::fprintf(stderr, "failed to make complete framebuffer object %x\n",
                 glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES));
    return false;
  }
  glViewport(0, 0, w, h);
  return true;
}

// Needs the owning context current. Zeroed names make a second call harmless; width and height
// keep their old values.
void destroyFramebuffer(Framebuffer& fb) {
  if (fb.framebuffer) glDeleteFramebuffersOES(1, &fb.framebuffer);
  if (fb.colourRenderbuffer) glDeleteRenderbuffersOES(1, &fb.colourRenderbuffer);
  if (fb.depthRenderbuffer) glDeleteRenderbuffersOES(1, &fb.depthRenderbuffer);
  fb.framebuffer = fb.colourRenderbuffer = fb.depthRenderbuffer = 0;
}

}  // namespace platform::gl
