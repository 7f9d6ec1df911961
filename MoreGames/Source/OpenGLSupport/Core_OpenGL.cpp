/*
 * Offers immediate-mode drawing on top of OpenGL vertex arrays. crBegin starts a primitive, the
 * crVertex calls copy position, current colour and texture coordinate into the buffers of g_cr,
 * and crEnd draws them with one glDrawArrays. Colour, texture, flags and blend mode stay in g_cr
 * from one primitive to the next until changed or reset by Core_OpenGL_Setup, which needs a
 * current GL context. The matrix calls go straight to GL, apart from the counted 2D projection of
 * Core_Set2DFrustum.
 */
#include "MoreGames/Source/OpenGLSupport/Core_OpenGL.h"

#include <cmath>
#include <cstring>

#include "MoreGames/Source/Core/Core_Fatal.h"
#include "MoreGames/Source/Core/Core_Memory.h"

namespace moregames {

namespace {

// Two counters are kept because they drift apart: four given corners of a quad fill six places in
// the buffers, and vertices past the limit are given but not stored.
struct Immediate {
  uint32_t type = 0;
  float vertices[kCr_BatchLimit * 3];
  float colors[kCr_BatchLimit * 4];
  float texCoords[kCr_BatchLimit * 2];
  int count = 0;   // vertices in the buffers
  int given = 0;   // vertices given since crBegin
  bool dropQuad = false;
  float color[4] = {1, 1, 1, 1};
  float texCoord[2] = {0, 0};
  Core_Texture* texture = nullptr;
  uint32_t flags = 0;
  int blendMode = 1;
  int frustumDepth = 0;
};
Immediate g_cr;

Core_Texture* g_white = nullptr;

void appendVertex(const float* v, const float* c, const float* t) {
  const int i = g_cr.count++;
  std::memcpy(g_cr.vertices + 3 * i, v, 3 * sizeof(float));
  std::memcpy(g_cr.colors + 4 * i, c, 4 * sizeof(float));
  std::memcpy(g_cr.texCoords + 2 * i, t, 2 * sizeof(float));
}

// The source lies below count, so the copy never overlaps its target.
void copyVertex(int from) {
  appendVertex(g_cr.vertices + 3 * from, g_cr.colors + 4 * from, g_cr.texCoords + 2 * from);
}

GLenum glMode(uint32_t type) {
  switch (type) {
    case CR_LINES: return GL_LINES;
    case CR_LINE_LOOP: return GL_LINE_LOOP;
    case CR_LINE_STRIP: return GL_LINE_STRIP;
    case CR_TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
    case CR_TRIANGLE_FAN: return GL_TRIANGLE_FAN;
    // CR_QUADS ends up here too, as crVertex3f has already split each quad into two triangles.
    default: return GL_TRIANGLES;
  }
}

}  // namespace

void Core_OpenGL_Setup() {
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glEnable(GL_RESCALE_NORMAL);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glShadeModel(GL_SMOOTH);
  // Rows of pixels are read without padding; GL's default of 4 would expect each row to start at a
  // multiple of 4 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  Core_TexMeta_Setup();
  // White leaves the vertex colour unchanged under GL_MODULATE, so crEnd can bind this texture for
  // untextured drawing while GL_TEXTURE_2D stays enabled.
  if (!g_white) {
    g_white = Core_CreateTexture("white_4444", 16, 16, 0);
    if (g_white) {
      g_white->meta = &gsCore_TexMeta4444;
      // 16 by 16 texels of 2 bytes each make the 512 bytes below.
      unsigned char pixels[512];
      std::memset(pixels, 0xFF, sizeof pixels);
      Core_BindTexture(g_white, pixels);
    }
  }
  g_cr = Immediate{};
}

void Core_Rendering_Setup() { Core_OpenGL_Setup(); }

void Core_Rendering_Cleanup() {
  Core_ReleaseAllTextures();
  Core_TexturePack_Free();
  if (g_white) Core_MemFree(g_white);  // its GL name stays with the context
  g_white = nullptr;
  // The current texture may be one of those just released, so the pointer must not outlive them.
  g_cr.texture = nullptr;
}

Core_Texture* Core_GetWhiteTexture() { return g_white; }

void crBegin(uint32_t type) {
  switch (type) {
    case CR_LINES:
    case CR_LINE_LOOP:
    case CR_LINE_STRIP:
    case CR_TRIANGLES:
    case CR_TRIANGLE_STRIP:
    case CR_TRIANGLE_FAN:
    case CR_QUADS:
      break;
    default:
      Core_FatalAlert("Unsupported primitive type.");
      // With type 0, crVertex3f and crEnd do nothing until the next valid crBegin.
      type = 0;
      break;
  }
  g_cr.type = type;
  g_cr.count = 0;
  g_cr.given = 0;
  g_cr.dropQuad = false;
}

void crColor4f(float r, float g, float b, float a) {
  g_cr.color[0] = r;
  g_cr.color[1] = g;
  g_cr.color[2] = b;
  g_cr.color[3] = a;
}

void crTexCoord2f(float u, float v) {
  g_cr.texCoord[0] = u;
  // The flip depends on the state at this moment, so enable texturing and set the texture before
  // giving coordinates: v 0.25 is then stored as 0.75.
  g_cr.texCoord[1] = ((g_cr.flags & kCr_Texturing) && g_cr.texture) ? 1.0f - v : v;
}

void crVertex3f(float x, float y, float z) {
  if (g_cr.type == 0) return;
  const float v[3] = {x, y, z};
  static const float none[2] = {0, 0};
  const float* t = (g_cr.flags & kCr_Texturing) ? g_cr.texCoord : none;
  if (g_cr.type == CR_QUADS) {
    const int corner = g_cr.given++ % 4;
    // A quad that would not fit whole is dropped whole.
    if (corner == 0) g_cr.dropQuad = g_cr.count + 6 > kCr_BatchLimit;
    if (g_cr.dropQuad) return;
    appendVertex(v, g_cr.color, t);
    // After corners 0, 1, 2 the second triangle is begun with copies of 0 and 2, and corner 3
    // completes it: 0 1 2, 0 2 3.
    if (corner == 2) {
      const int first = g_cr.count - 3;
      copyVertex(first);
      copyVertex(first + 2);
    }
    return;
  }
  ++g_cr.given;
  // Other primitives keep the vertices that fit and lose the rest, unlike quads.
  if (g_cr.count >= kCr_BatchLimit) return;
  appendVertex(v, g_cr.color, t);
}

void crVertex2f(float x, float y) { crVertex3f(x, y, 0.0f); }

void crEnd() {
  if (g_cr.type == 0) return;
  // A quad given in part draws nothing of itself.
  int count = g_cr.count;
  // One or two corners have stored as many vertices, but the third also brings two copies, making
  // 5. Two whole quads and three corners leave count at 17, of which 12 are drawn. A dropped quad
  // stored nothing, so nothing is taken off.
  if (g_cr.type == CR_QUADS && !g_cr.dropQuad && g_cr.given % 4 != 0) count -= (g_cr.given % 4 == 3) ? 5 : g_cr.given % 4;
  const bool texturing = (g_cr.flags & kCr_Texturing) && g_cr.texture;
  Core_Texture* bound = texturing ? g_cr.texture : g_white;
  glBindTexture(GL_TEXTURE_2D, bound ? bound->glName : 0);
  // The colour current at crEnd then covers the whole primitive, and the colour array stays off.
  if (g_cr.flags & kCr_FlatColor) glColor4f(g_cr.color[0], g_cr.color[1], g_cr.color[2], g_cr.color[3]);
  // Mode 2 adds the source, scaled by its alpha, to what is there; other values blend by alpha.
  if (g_cr.blendMode == 2)
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  else
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, g_cr.vertices);
  if (!(g_cr.flags & kCr_FlatColor)) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, g_cr.colors);
  }
  if (g_cr.flags & kCr_Texturing) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, g_cr.texCoords);
  }
  if (count > 0) glDrawArrays(glMode(g_cr.type), 0, count);
  // Turned off whether or not they were enabled above, so no array stays on for a later draw.
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Lighting and depth testing change in GL at once; texturing and flat colour only set flags that
// later cr calls read. Other values are ignored.
void crEnable(uint32_t cap) {
  switch (cap) {
    case GL_LIGHTING:
    case GL_LIGHT0:
    case GL_DEPTH_TEST:
      glEnable(cap);
      break;
    case GL_TEXTURE_2D:
      g_cr.flags |= kCr_Texturing;
      break;
    case kCr_FlatColor:
      g_cr.flags |= kCr_FlatColor;
      break;
    default:
      break;
  }
}

void crDisable(uint32_t cap) {
  switch (cap) {
    case GL_LIGHTING:
    case GL_LIGHT0:
    case GL_DEPTH_TEST:
      glDisable(cap);
      break;
    case GL_TEXTURE_2D:
      g_cr.flags &= ~kCr_Texturing;
      break;
    case kCr_FlatColor:
      g_cr.flags &= ~kCr_FlatColor;
      break;
    default:
      break;
  }
}

void crSetTexture(Core_Texture* texture) { g_cr.texture = texture; }

void crSetBlendMode(int mode) { g_cr.blendMode = mode; }

void crMatrixMode(GLenum mode) { glMatrixMode(mode); }
void crLoadIdentity() { glLoadIdentity(); }
void crScalef(float x, float y, float z) { glScalef(x, y, z); }
void crRotatef(float angle, float x, float y, float z) { glRotatef(angle, x, y, z); }
void crTranslatef(float x, float y, float z) { glTranslatef(x, y, z); }
void crPushMatrix() { glPushMatrix(); }
void crPopMatrix() { glPopMatrix(); }

// Multiplies the current matrix, so load the identity first for a plain projection.
void crOrtho2D(float left, float right, float bottom, float top) { glOrthof(left, right, bottom, top, -1.0f, 1.0f); }

// Multiplies the current matrix by a perspective one, stored by columns, with fovy in degrees. A
// fovy of 90 and an aspect of 1.5 give a cotangent of 1, so m[5] is 1 and m[0] about 0.667. Input
// that would divide by zero leaves the matrix as it is.
void crPerspective(float fovy, float aspect, float zNear, float zFar) {
  const double radians = fovy / 2.0 * M_PI / 180.0;
  const double deltaZ = zFar - zNear;
  const double sine = std::sin(radians);
  if (deltaZ == 0 || sine == 0 || aspect == 0) return;
  const double cotangent = std::cos(radians) / sine;
  float m[16] = {};
  m[0] = static_cast<float>(cotangent / aspect);
  m[5] = static_cast<float>(cotangent);
  m[10] = static_cast<float>(-(zFar + zNear) / deltaZ);
  m[11] = -1.0f;
  m[14] = static_cast<float>(-2.0 * zNear * zFar / deltaZ);
  glMultMatrixf(m);
}

void Core_Set2DFrustum(bool enter) {
  if (enter) {
    // Nested calls only count; the outermost pair alone saves and restores the matrices, so each
    // enter needs its leave.
    if (g_cr.frustumDepth++ == 0) {
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glLoadIdentity();
      crOrtho2D(0.0f, 320.0f, 480.0f, 0.0f);
      // A point meets these steps in reverse order: landscape (x, y) becomes (x, y - 320), then
      // (320 - y, x) in the 320 by 480 space. So (0, 0) lands at (320, 0) and (480, 320) at (0,
      // 480).
      glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
      glTranslatef(0.0f, -320.0f, 0.0f);
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadIdentity();
    }
    return;
  }
  // A leave without an enter is ignored, which keeps the matrix stacks from being popped too
  // often.
  if (g_cr.frustumDepth == 0) return;
  if (--g_cr.frustumDepth == 0) {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Entering and leaving both end in GL_MODELVIEW mode, whatever mode was current before.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
}

// The buffers keep their contents after crEnd until the next crBegin or setup. A whole quad counts
// as six vertices, and one given in part is still included.
int crGetVertexCount() { return g_cr.count; }
const float* crGetVertices() { return g_cr.vertices; }
const float* crGetColors() { return g_cr.colors; }
const float* crGetTexCoords() { return g_cr.texCoords; }
uint32_t crGetStateFlags() { return g_cr.flags; }

}  // namespace moregames
