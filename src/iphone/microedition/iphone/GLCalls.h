// The GL entry points the texture code calls through a table, so that a
// test can count them: GL itself cannot say how often a parameter was set,
// and it ignores deleting a name that is no longer a texture. Each entry is
// the GL function until something points it elsewhere; only the GL thread
// reads or changes the table.
#pragma once

#include "platform/gl/GLES.h"

namespace m3g {

struct GLCalls {
  decltype(&::glTexParameterx) texParameterx = &::glTexParameterx;
  decltype(&::glDeleteTextures) deleteTextures = &::glDeleteTextures;
};

// The table in use.
GLCalls& glCalls();

}  // namespace m3g
