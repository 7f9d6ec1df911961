// The framebuffer-object entry points, looked up once through EGL.
#include <EGL/egl.h>

#include <atomic>

#include "platform/gl/GLES.h"

namespace {

// Returns the cached function, or asks EGL and caches the answer. Threads racing on an empty slot
// may each do the lookup and store what they found; the atomic slot keeps that free of a data
// race. A null result is not remembered as a failure, so a missing function is looked up again on
// each call.
template <class Fn>
Fn lookup(std::atomic<Fn>& slot, const char* name) {
  Fn fn = slot.load(std::memory_order_acquire);
  if (!fn) {
    fn = reinterpret_cast<Fn>(eglGetProcAddress(name));
    slot.store(fn, std::memory_order_release);
  }
  return fn;
}

}  // namespace

// Each wrapper resolves its function on first use; a missing function makes the
// call do nothing (results 0), which an incomplete framebuffer then reports.
#define PLATFORM_GL_FORWARD(ret, name, params, args) \
  extern "C" ret GL_APIENTRY name params {           \
    using Fn = ret(GL_APIENTRYP) params;             \
    static std::atomic<Fn> slot{nullptr};            \
    Fn fn = lookup(slot, #name);                     \
    if (!fn) return ret();                           \
    return fn args;                                  \
  }

// Every expansion has its own static slot, typed from its signature, and passes its own name as
// the lookup string, so the name must match the GL function exactly. When nothing is found, ret()
// gives GL_FALSE or 0, or nothing for void. A 0 from glCheckFramebufferStatusOES differs from
// GL_FRAMEBUFFER_COMPLETE_OES, so createFramebuffer fails.
PLATFORM_GL_FORWARD(GLboolean, glIsRenderbufferOES, (GLuint r), (r))
PLATFORM_GL_FORWARD(void, glBindRenderbufferOES, (GLenum t, GLuint r), (t, r))
PLATFORM_GL_FORWARD(void, glDeleteRenderbuffersOES, (GLsizei n, const GLuint* r), (n, r))
PLATFORM_GL_FORWARD(void, glGenRenderbuffersOES, (GLsizei n, GLuint* r), (n, r))
PLATFORM_GL_FORWARD(void, glRenderbufferStorageOES, (GLenum t, GLenum f, GLsizei w, GLsizei h), (t, f, w, h))
PLATFORM_GL_FORWARD(void, glGetRenderbufferParameterivOES, (GLenum t, GLenum p, GLint* v), (t, p, v))
PLATFORM_GL_FORWARD(GLboolean, glIsFramebufferOES, (GLuint f), (f))
PLATFORM_GL_FORWARD(void, glBindFramebufferOES, (GLenum t, GLuint f), (t, f))
PLATFORM_GL_FORWARD(void, glDeleteFramebuffersOES, (GLsizei n, const GLuint* f), (n, f))
PLATFORM_GL_FORWARD(void, glGenFramebuffersOES, (GLsizei n, GLuint* f), (n, f))
PLATFORM_GL_FORWARD(GLenum, glCheckFramebufferStatusOES, (GLenum t), (t))
PLATFORM_GL_FORWARD(void, glFramebufferRenderbufferOES, (GLenum t, GLenum a, GLenum rt, GLuint r), (t, a, rt, r))
PLATFORM_GL_FORWARD(void, glFramebufferTexture2DOES, (GLenum t, GLenum a, GLenum tt, GLuint tex, GLint l),
                    (t, a, tt, tex, l))
PLATFORM_GL_FORWARD(void, glGetFramebufferAttachmentParameterivOES, (GLenum t, GLenum a, GLenum p, GLint* v),
                    (t, a, p, v))
PLATFORM_GL_FORWARD(void, glGenerateMipmapOES, (GLenum t), (t))
