/*
 * Draws meshes with fixed-function GL from scene objects. bind has to come first, since it sets
 * the surface height and the GL state that the other calls assume. A render call then applies the
 * appearance, points GL at the vertex data, skinning positions on the CPU when there are bones,
 * and hands over to draw, which multiplies in scale and bias and submits the indices. The m_last
 * fields link these calls: they name the objects whose state GL holds, compared by address alone,
 * so an object edited in place is not noticed until its entry is replaced or reset. Code that
 * alters such GL state directly must reset the matching entry, as clear does.
 */
#include "iphone/microedition/m3g/renderer/opengles/OpenGLESRenderer.h"

#include "iphone/microedition/iphone/TextureDeletion.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Fog.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/IndexBuffer.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/VertexBuffer.h"
#include "iphone/microedition/m3g/renderer/opengles/Image2DBindGLES.h"
#include "iphone/nio/ByteBuffer.h"
#include "iphone/nio/FloatBuffer.h"
#include "platform/gl/GLES.h"

namespace m3g {

namespace {

// The address the state caches hold after bind: no object has it.
const char kUnsetObject = 0;
// Null cannot be the marker, because a null compositing or polygon mode is a real request for
// default state and must still compare unequal after bind.
const void* const kUnset = &kUnsetObject;

// Added to the mip level GL computes, so a negative value picks more detailed levels: a computed
// level of 3 is sampled as level 1.
constexpr float kLodBias = -2.0f;

// A row-major Transform as GL's column-major matrix.
void transposed(const Transform* t, GLfloat out[16]) {
  const float* m = t->elements();
  // A row-major translation sits in elements 3, 7 and 11 and moves to 12, 13 and 14, where GL
  // expects it: r = 0, c = 3 copies m[3] to out[12].
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[c * 4 + r] = m[r * 4 + c];
}

// The comparison is exact. A matrix that is only nearly the identity counts as different, which
// costs no more than loading it in full.
bool isIdentity(const Transform& t) {
  const float* m = t.elements();
  for (int i = 0; i < 16; ++i)
    if (m[i] != Transform::s_identity[i]) return false;
  return true;
}

// The class ID is tested before the downcast, so other kinds of appearance give null and
// processAppearance then draws them without fog or textures.
const Appearance* fullAppearance(const AppearanceBase* a) {
  return a && a->getM3GUniqueClassID() == ClassID::APPEARANCE ? static_cast<const Appearance*>(a) : nullptr;
}

void setCapability(GLenum cap, bool on) {
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

void setClientArray(GLenum array, bool on) {
  if (on) {
    glEnableClientState(array);
  } else {
    glDisableClientState(array);
  }
}

// Combines the two filters into GL's single minification filter: linear image with nearest level
// gives GL_LINEAR_MIPMAP_NEAREST. A level filter that is neither linear nor nearest gives a filter
// that samples the base level alone, and an unknown image filter falls back to nearest without mip
// levels.
void filters(int imageFilter, int levelFilter, GLint& mag, GLint& min) {
  if (imageFilter == Texture2D::FILTER_LINEAR) {
    mag = GL_LINEAR;
    min = levelFilter == Texture2D::FILTER_LINEAR    ? GL_LINEAR_MIPMAP_LINEAR
          : levelFilter == Texture2D::FILTER_NEAREST ? GL_LINEAR_MIPMAP_NEAREST
                                                     : GL_LINEAR;
  } else if (imageFilter == Texture2D::FILTER_NEAREST) {
    mag = GL_NEAREST;
    min = levelFilter == Texture2D::FILTER_LINEAR    ? GL_NEAREST_MIPMAP_LINEAR
          : levelFilter == Texture2D::FILTER_NEAREST ? GL_NEAREST_MIPMAP_NEAREST
                                                     : GL_NEAREST;
  } else {
    mag = GL_NEAREST;
    min = GL_NEAREST;
  }
}

// Every mode other than clamp repeats.
GLint wrap(int mode) { return mode == Texture2D::WRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT; }

GLint textureFunction(int blending) {
  switch (blending) {
    case Texture2D::FUNC_ADD:
      return GL_ADD;
    case Texture2D::FUNC_BLEND:
      return GL_BLEND;
    case Texture2D::FUNC_DECAL:
      return GL_DECAL;
    case Texture2D::FUNC_MODULATE:
      return GL_MODULATE;
    default:
      return GL_REPLACE;
  }
}

// A weight of the skinning weight array: unsigned 16-bit values scaled to
// 0..1, or floats. False for other types.
bool readWeights(const VertexArray* weights, int vertex, float* out) {
  int n = weights->getComponentCount();
  if (weights->getComponentType() == VertexArray::FLOAT) {
    weights->get(vertex, 1, out);
    return true;
  }
  if (weights->getComponentType() != VertexArray::SHORT) return false;
  short raw[16];
  weights->get(vertex, 1, raw);
  // The array hands out signed shorts, so the cast to unsigned has to come before the division: a
  // stored 65535 arrives as -1, turns back into 65535 and gives a weight of 1.0. Without it the
  // upper half of the range would be negative.
  for (int c = 0; c < n; ++c) out[c] = static_cast<float>(static_cast<unsigned short>(raw[c])) / 65535.0f;
  return true;
}

}  // namespace

// Makes no GL calls. The initializer of m_lastTexture reads m_textureUnitCount, so that field must
// stay declared before it. A negative unit count becomes 0, and the table still gets one entry
// then. With m_maxPaletteMatrices at 0, any non-empty bone array takes the CPU skinning path.
OpenGLESRenderer::OpenGLESRenderer(int textureUnits)
    : m_width(0),
      m_height(0),
      m_textureUnitCount(textureUnits > 0 ? textureUnits : 0),
      m_lastAppearance(nullptr),
      m_lastVertexBuffer(nullptr),
      m_lastFog(kUnset),
      m_lastCompositingMode(kUnset),
      m_lastPolygonMode(kUnset),
      m_lastTexture(new const void*[m_textureUnitCount > 0 ? m_textureUnitCount : 1]),
      m_skinning(false),
      m_lastMatrixIndices(nullptr),
      m_lastWeights(nullptr),
      m_maxPaletteMatrices(0),
      m_skinBuffer(nullptr),
      m_verticesReady(false),
      m_skinnedPositions(false),
      m_vertexLimit(0),
      m_checkIndices(false) {
  for (int i = 0; i < m_textureUnitCount; ++i) m_lastTexture[i] = kUnset;
}

// Frees the table of cached addresses, not the textures it names, and gives up the reference held
// on the skinning buffer.
OpenGLESRenderer::~OpenGLESRenderer() {
  delete[] m_lastTexture;
  midp::releaseRef(m_skinBuffer);
}

// Leaves the view alone in the modelview matrix, so that pushModelTransform can multiply the model
// in on its right. Both matrices replace the top of their stacks, and null stands for the
// identity.
void OpenGLESRenderer::setProjectionAndViewTransform(const Transform* projection, const Transform* view) {
  GLfloat m[16];
  glMatrixMode(GL_PROJECTION);
  if (projection) {
    transposed(projection, m);
    glLoadMatrixf(m);
  } else {
    glLoadIdentity();
  }
  glMatrixMode(GL_MODELVIEW);
  if (view) {
    transposed(view, m);
    glLoadMatrixf(m);
  } else {
    glLoadIdentity();
  }
}

// Pushes even when the model is null, so that each call can be matched by one popModelTransform.
// The pop also discards the position scale and bias that draw multiplies in.
void OpenGLESRenderer::pushModelTransform(const Transform* model) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (model) {
    GLfloat m[16];
    transposed(model, m);
    glMultMatrixf(m);
  }
}

void OpenGLESRenderer::popModelTransform() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

// Callers count y from the top, GL from the bottom. On a surface 480 high, y = 10 with height 100
// becomes 480 - 110 = 370. The height comes from bind.
void OpenGLESRenderer::setViewport(int x, int y, int width, int height) {
  glViewport(x, m_height - (y + height), width, height);
}

void OpenGLESRenderer::clear(const Background* background) {
  // The write masks of an earlier draw must not keep the clear from
  // clearing; the next draw sets its compositing mode again.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  m_lastCompositingMode = kUnset;
  // The appearance has to be forgotten too: a next draw with the same one would otherwise skip
  // processAppearance, and the reset compositing entry would never be looked at.
  m_lastAppearance = nullptr;
  if (!background) {
    glClearColorx(0, 0, 0, 65536);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  GLbitfield bits = 0;
  if (background->isColorClearEnabled()) {
    unsigned int argb = static_cast<unsigned int>(background->getColor());
    // Scales an 8-bit channel to 16.16 fixed point, where 65536 is 1.0: 255 gives exactly 65536
    // and 128 gives 32896. Multiplying first keeps the precision, and 255 * 65536 still fits in 32
    // bits.
    auto fixed = [argb](int shift) { return static_cast<GLfixed>(((argb >> shift) & 255) * 65536 / 255); };
    glClearColorx(fixed(16), fixed(8), fixed(0), fixed(24));
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (background->isDepthClearEnabled()) bits |= GL_DEPTH_BUFFER_BIT;
  if (bits) glClear(bits);
}

// Starts a paint by forgetting everything the caches claim about GL. m_bones may keep its old
// value, because the cleared matrix index and weight entries already make the next skinned draw
// process its vertices again.
void OpenGLESRenderer::bind(int width, int height) {
  m_width = width;
  m_height = height;
  m_lastAppearance = nullptr;
  m_lastVertexBuffer = nullptr;
  m_lastFog = kUnset;
  m_lastCompositingMode = kUnset;
  m_lastPolygonMode = kUnset;
  for (int i = 0; i < m_textureUnitCount; ++i) m_lastTexture[i] = kUnset;
  m_lastMatrixIndices = nullptr;
  m_lastWeights = nullptr;
  m_verticesReady = false;
  m_skinnedPositions = false;
  m_arrays.sweep();

  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  // The position array stays enabled from here on; processVertexBuffer only repoints it, while it
  // switches the colour, normal and texture coordinate arrays for each buffer.
  glEnableClientState(GL_VERTEX_ARRAY);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();

  // Deleting a texture that is still bound resets that binding in GL. The texture entries were
  // cleared above, so the next draw binds again instead of relying on it.
  glesDeleteRemovedTextures();
}

void OpenGLESRenderer::release() { glDisable(GL_FOG); }

// Sets every piece of state this class ties to compositing, including what is off, because the
// previous mode may have left any of it on. Null gives opaque drawing with depth test and all
// writes on.
void OpenGLESRenderer::processCompositingMode(const CompositingMode* mode) {
  if (!mode) {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    return;
  }
  float threshold = mode->getAlphaThreshold();
  // A threshold below one 8-bit alpha step is treated as zero. At zero a greater-or-equal test
  // would pass every pixel, so the test is switched off.
  if (threshold >= 1.0f / 255.0f) {
    glAlphaFunc(GL_GEQUAL, threshold);
    glEnable(GL_ALPHA_TEST);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
  GLboolean colour = mode->isColorWriteEnabled() ? GL_TRUE : GL_FALSE;
  glColorMask(colour, colour, colour, mode->isAlphaWriteEnabled() ? GL_TRUE : GL_FALSE);
  float factor = mode->getDepthOffsetFactor(), units = mode->getDepthOffsetUnits();
  if (factor != 0.0f || units != 0.0f) {
    glPolygonOffset(factor, units);
    glEnable(GL_POLYGON_OFFSET_FILL);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  setCapability(GL_DEPTH_TEST, mode->isDepthTestEnabled());
  glDepthMask(mode->isDepthWriteEnabled() ? GL_TRUE : GL_FALSE);
  switch (mode->getBlending()) {
    case CompositingMode::ALPHA:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_BLEND);
      break;
    case CompositingMode::ALPHA_ADD:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      glEnable(GL_BLEND);
      break;
    // Source times destination: 0.5 over 0.5 gives 0.25.
    case CompositingMode::MODULATE:
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      glEnable(GL_BLEND);
      break;
    // Both terms are source times destination, so their sum is twice the product: 0.5 over 0.5
    // gives 0.5.
    case CompositingMode::MODULATE_X2:
      glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
      glEnable(GL_BLEND);
      break;
    default:
      glDisable(GL_BLEND);
      break;
  }
}

// Null means back faces culled, smooth shading and counter-clockwise front faces. Winding is set
// even when culling is off, so no earlier value lingers.
void OpenGLESRenderer::processPolygonMode(const PolygonMode* mode) {
  if (!mode) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glShadeModel(GL_SMOOTH);
    glFrontFace(GL_CCW);
    return;
  }
  switch (mode->getCulling()) {
    case PolygonMode::CULL_FRONT:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      break;
    case PolygonMode::CULL_NONE:
      glDisable(GL_CULL_FACE);
      break;
    default:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      break;
  }
  glShadeModel(mode->getShading() == PolygonMode::SHADE_FLAT ? GL_FLAT : GL_SMOOTH);
  glFrontFace(mode->getWinding() == PolygonMode::WINDING_CW ? GL_CW : GL_CCW);
}

void OpenGLESRenderer::processFog(const Fog* fog) {
  if (!fog) {
    glDisable(GL_FOG);
    return;
  }
  // Turning fog off does not clear m_lastFog, since GL keeps the parameters. The same fog coming
  // back after a draw without one therefore needs only the glEnable below.
  if (fog != m_lastFog) {
    m_lastFog = fog;
    glFogx(GL_FOG_MODE, fog->getMode() == Fog::LINEAR ? GL_LINEAR : GL_EXP);
    unsigned int argb = static_cast<unsigned int>(fog->getColor());
    const GLfloat colour[4] = {static_cast<float>((argb >> 16) & 255) / 255.0f,
                               static_cast<float>((argb >> 8) & 255) / 255.0f, static_cast<float>(argb & 255) / 255.0f,
                               static_cast<float>(argb >> 24) / 255.0f};
    glFogfv(GL_FOG_COLOR, colour);
    glFogf(GL_FOG_START, fog->getNearDistance());
    glFogf(GL_FOG_END, fog->getFarDistance());
    glFogf(GL_FOG_DENSITY, fog->getDensity());
  }
  glEnable(GL_FOG);
}

// Works on the active texture unit, which the caller must have selected. The matrix, filters,
// wraps and texture function set here remain in that unit, and m_lastTexture relies on that to
// skip this call next time.
void OpenGLESRenderer::processTexture(int unit, const Texture2D* texture) {
  Transform& matrix = unit == 0 ? m_textureTransform0 : m_textureTransformN;
  texture->getCompositeTransform(&matrix);
  glMatrixMode(GL_TEXTURE);
  if (isIdentity(matrix)) {
    glLoadIdentity();
  } else {
    GLfloat m[16];
    transposed(&matrix, m);
    glLoadMatrixf(m);
  }
  Image2D* image = texture->getImage();
  if (!image) return;
  glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, kLodBias);
  GLint mag = 0, min = 0;
  filters(texture->getImageFilter(), texture->getLevelFilter(), mag, min);
  Image2DBindGLES(image, GL_TEXTURE_2D, mag, min, wrap(texture->getWrappingS()), wrap(texture->getWrappingT()));
  glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, textureFunction(texture->getBlending()));
}

void OpenGLESRenderer::processAppearance(const AppearanceBase* appearance) {
  // With a null appearance the state left by the previous draw stays in force.
  if (!appearance) return;
  const CompositingMode* compositing = appearance->getCompositingMode();
  if (compositing != m_lastCompositingMode) {
    processCompositingMode(compositing);
    m_lastCompositingMode = compositing;
  }
  const PolygonMode* polygon = appearance->getPolygonMode();
  if (polygon != m_lastPolygonMode) {
    processPolygonMode(polygon);
    m_lastPolygonMode = polygon;
  }
  const Appearance* full = fullAppearance(appearance);
  processFog(full ? full->getFog() : nullptr);
  // Counting down leaves unit 0 active at the end. A unit without a texture is only disabled and
  // keeps its m_lastTexture entry, so the same texture can return later with a plain enable.
  for (int unit = m_textureUnitCount - 1; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    const Texture2D* texture = full ? full->getTexture(unit) : nullptr;
    if (!texture) {
      glDisable(GL_TEXTURE_2D);
      continue;
    }
    if (texture != m_lastTexture[unit]) {
      processTexture(unit, texture);
      m_lastTexture[unit] = texture;
    }
    glEnable(GL_TEXTURE_2D);
  }
}

// Also works out how many vertices every enabled array can supply, which is the limit draw checks
// indices against. With 100 positions, 100 colours and 80 texture coordinates the limit is 80. A
// false result is kept in m_verticesReady and makes draw do nothing.
bool OpenGLESRenderer::processVertexBuffer(const VertexBuffer* vertices) {
  m_skinnedPositions = false;
  if (!vertices) return false;
  float scaleBias[4];
  const VertexArray* positions = vertices->getPositions(scaleBias);
  if (!positions) return false;
  int limit = positions->getVertexCount();
  // m_skinning, m_bones and the matrix index and weight entries must be set before this point, as
  // the skinned render does; skinPositions reads them from the fields.
  if (m_skinning && m_bones.length > m_maxPaletteMatrices) {
    if (!skinPositions(vertices)) return false;
    m_skinnedPositions = true;
  } else {
    GLArray p = m_arrays.coordinates(positions);
    if (!p.pointer) return false;
    glVertexPointer(p.size, p.type, p.stride, p.pointer);
  }

  // An array the buffer lacks must be disabled, or GL would go on reading the previous buffer's
  // memory. Without colours GL uses the single colour that draw sets.
  GLArray colours = m_arrays.colours(vertices->getColors());
  setClientArray(GL_COLOR_ARRAY, colours.pointer != nullptr);
  if (colours.pointer) {
    glColorPointer(colours.size, colours.type, colours.stride, colours.pointer);
    if (vertices->getColors()->getVertexCount() < limit) limit = vertices->getColors()->getVertexCount();
  }

  GLArray normals = m_arrays.normals(vertices->getNormals());
  setCapability(GL_NORMALIZE, normals.pointer != nullptr);
  setClientArray(GL_NORMAL_ARRAY, normals.pointer != nullptr);
  if (normals.pointer) {
    glNormalPointer(normals.type, normals.stride, normals.pointer);
    if (vertices->getNormals()->getVertexCount() < limit) limit = vertices->getNormals()->getVertexCount();
  }

  for (int unit = m_textureUnitCount - 1; unit >= 0; --unit) {
    glClientActiveTexture(GL_TEXTURE0 + unit);
    const VertexArray* coords = vertices->getTexCoords(unit, nullptr);
    GLArray t = m_arrays.coordinates(coords);
    setClientArray(GL_TEXTURE_COORD_ARRAY, t.pointer != nullptr);
    if (t.pointer) {
      glTexCoordPointer(t.size, t.type, t.stride, t.pointer);
      if (coords->getVertexCount() < limit) limit = coords->getVertexCount();
    }
  }

  // A committed buffer's indices were checked against it when its mesh was
  // committed; separate arrays of an editable one are checked at each draw.
  m_vertexLimit = limit;
  m_checkIndices = vertices->isEditable();
  return true;
}

// Writes each position, already scaled, biased and moved by its weighted bones, as three floats to
// m_skinBuffer and points GL there. The buffer is shared by all skinned meshes, so its contents
// belong to the last one processed.
bool OpenGLESRenderer::skinPositions(const VertexBuffer* vertices) {
  float scaleBias[4];
  const VertexArray* positions = vertices->getPositions(scaleBias);
  const VertexArray* indices = m_lastMatrixIndices;
  const VertexArray* weights = m_lastWeights;
  // The component limits match the fixed local arrays below: 4 for a position, 16 for indices and
  // weights. A wider array would write past them.
  if (!positions || !indices || !weights || positions->getComponentCount() < 1 || positions->getComponentCount() > 4 ||
      indices->getComponentCount() > 16 || weights->getComponentCount() > 16)
    return false;
  if (weights->getComponentType() != VertexArray::SHORT && weights->getComponentType() != VertexArray::FLOAT)
    return false;

  const int count = positions->getVertexCount();
  if (count <= 0) return false;
  const int floats = count * 3;
  // The buffer grows but never shrinks. Native byte order is needed because GL reads the floats
  // directly from memory.
  if (!m_skinBuffer || m_skinBuffer->m_capacity < floats) {
    nio::ByteBuffer* bytes = nio::ByteBuffer::allocateDirect(floats * 4);
    bytes->m_order = nio::ByteOrder::NATIVE;
    nio::FloatBuffer* view = bytes->asFloatBuffer();
    midp::setRef(m_skinBuffer, view);
  }
  m_skinBuffer->limit(floats);
  m_skinBuffer->rewind();

  // The smallest of the three vertex counts: 100 positions with 80 index and 90 weight entries
  // give 80. The remaining 20 vertices are written as zeros, so the buffer still covers every
  // position.
  const int skinned = count < indices->getVertexCount() && count < weights->getVertexCount() ? count
                      : indices->getVertexCount() < weights->getVertexCount()                ? indices->getVertexCount()
                                                                              : weights->getVertexCount();
  const int influences = indices->getComponentCount() < weights->getComponentCount() ? indices->getComponentCount()
                                                                                     : weights->getComponentCount();
  for (int v = 0; v < count; ++v) {
    float out[3] = {0.0f, 0.0f, 0.0f};
    if (v < skinned) {
      float pos[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      positions->get(v, 1, pos);
      // Scale and bias go in before the bones, which expect real coordinates. draw leaves them out
      // for skinned positions, as they would otherwise apply twice.
      const float p[3] = {scaleBias[0] * pos[0] + scaleBias[1], scaleBias[0] * pos[1] + scaleBias[2],
                          scaleBias[0] * pos[2] + scaleBias[3]};
      float index[16], weight[16];
      indices->get(v, 1, index);
      readWeights(weights, v, weight);
      for (int j = 0; j < influences; ++j) {
        // The first zero weight ends the vertex's list, so used influences have to come first:
        // weights 0.5, 0, 0.5 apply only the first bone. Weights are not normalized here.
        if (weight[j] == 0.0f) break;
        // Keeps the low byte, so an index read from a signed byte regains its unsigned value: -1
        // becomes bone 255.
        int bone = static_cast<int>(index[j]) & 0xFF;
        // A bone the array does not hold contributes nothing.
        if (bone >= m_bones.length || !m_bones[bone]) continue;
        const float* m = m_bones[bone]->elements();
        for (int r = 0; r < 3; ++r)
          out[r] += weight[j] * (m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3]);
      }
    }
    m_skinBuffer->put(out, 0, 3);
  }
  float* data = m_skinBuffer->lockBuffer();
  // GL stores the address and reads the floats only when drawing, so the buffer is a field that
  // outlives this call.
  glVertexPointer(3, GL_FLOAT, 0, data);
  m_skinBuffer->unlock();
  return true;
}

// Multiplies each unit's coordinate scale and bias into its texture matrix, on the right, so they
// act before the texture's own transform. Scale 0.5 and bias 0.25 turn a stored 1 into 0.75. The
// push protects the matrix that processTexture loaded and that m_lastTexture assumes is still
// there.
void OpenGLESRenderer::pushTexCoordTransforms(const VertexBuffer* vertices) {
  for (int unit = m_textureUnitCount - 1; unit >= 0; --unit) {
    float sb[4];
    if (!vertices->getTexCoords(unit, sb)) continue;
    glActiveTexture(GL_TEXTURE0 + unit);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glTranslatef(sb[1], sb[2], 0.0f);
    glScalef(sb[0], sb[0], sb[0]);
  }
}

void OpenGLESRenderer::popTexCoordTransforms(const VertexBuffer* vertices) {
  for (int unit = m_textureUnitCount - 1; unit >= 0; --unit) {
    // The same test as in pushTexCoordTransforms, so exactly the units that were pushed are
    // popped.
    if (!vertices->getTexCoords(unit, nullptr)) continue;
    glActiveTexture(GL_TEXTURE0 + unit);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
  }
}

void OpenGLESRenderer::drawIndexBuffer(const IndexBuffer* ib) {
  GLenum mode;
  int perPrimitive;
  switch (ib->getPrimitiveType()) {
    case IndexBuffer::TRIANGLES:
      mode = GL_TRIANGLES;
      perPrimitive = 3;
      break;
    case IndexBuffer::LINES:
      mode = GL_LINES;
      perPrimitive = 2;
      break;
    default:
      mode = GL_POINTS;
      perPrimitive = 1;
      break;
  }
  // A first index of zero or more means consecutive vertices with no index list; a negative one
  // means the explicit list is used.
  const bool implicit = ib->getFirstIndex() >= 0;
  const midp::array<unsigned short>& list = ib->getIndices();
  const midp::array<unsigned short>& strips = ib->getStripLengths();
  if (strips.length > 0) {
    const GLenum stripMode = mode == GL_TRIANGLES ? GL_TRIANGLE_STRIP : mode == GL_LINES ? GL_LINE_STRIP : GL_POINTS;
    // For implicit strips this is a vertex number, for explicit ones an offset into the list.
    // First index 10 with lengths 4 and 3 draws vertices 10 to 13, then 14 to 16. The 64-bit type
    // keeps the running sum from overflowing.
    long long start = implicit ? ib->getFirstIndex() : 0;
    for (int i = 0; i < strips.length; ++i) {
      int length = strips[i];
      if (implicit) {
        glDrawArrays(stripMode, static_cast<GLint>(start), length);
      } else {
        // Never past the end of the index list.
        if (start + length > list.length) return;
        glDrawElements(stripMode, length, GL_UNSIGNED_SHORT, list.elements() + start);
      }
      start += length;
    }
    return;
  }
  // Without strips each primitive has its own vertices, so 4 triangles need 12. The product is
  // taken in 64 bits, and an explicit list shorter than that draws nothing.
  long long n = static_cast<long long>(ib->getPrimitiveCount()) * perPrimitive;
  if (n <= 0) return;
  if (implicit) {
    glDrawArrays(mode, ib->getFirstIndex(), static_cast<GLsizei>(n));
  } else if (n <= list.length) {
    glDrawElements(mode, static_cast<GLsizei>(n), GL_UNSIGNED_SHORT, list.elements());
  }
}

void OpenGLESRenderer::draw(const VertexBuffer* vertices, const IndexBuffer* indices, float alphaFactor) {
  if (!vertices || !indices || !m_verticesReady) return;
  // Tested before any matrix is pushed, so returning here leaves the matrix stacks balanced.
  if (m_checkIndices && !indices->drawsWithin(m_vertexLimit)) return;
  pushTexCoordTransforms(vertices);
  // Translate comes before scale so that a vertex is scaled first and then shifted: scale 0.5 and
  // bias 10 turn a stored 4 into 12. This changes the current modelview matrix and is not undone
  // here, so each render needs its own pushModelTransform and popModelTransform around it.
  if (!m_skinnedPositions) {
    float sb[4];
    vertices->getPositions(sb);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(sb[1], sb[2], sb[3]);
    glScalef(sb[0], sb[0], sb[0]);
  }
  unsigned int argb = static_cast<unsigned int>(vertices->getDefaultColor());
  glColor4f(static_cast<float>((argb >> 16) & 255) / 255.0f, static_cast<float>((argb >> 8) & 255) / 255.0f,
            static_cast<float>(argb & 255) / 255.0f, static_cast<float>(argb >> 24) / 255.0f * alphaFactor);
  drawIndexBuffer(indices);
  popTexCoordTransforms(vertices);
}

void OpenGLESRenderer::render(const VertexBuffer* vertices, const IndexBuffer* indices,
                              const AppearanceBase* appearance, float alphaFactor) {
  if (appearance != m_lastAppearance) {
    processAppearance(appearance);
    m_lastAppearance = appearance;
  }
  // Has to be cleared before processVertexBuffer, which would otherwise skin with the bones of an
  // earlier mesh.
  m_skinning = false;
  // Positions left skinned by a skinned draw are pointed back at the array.
  if (vertices != m_lastVertexBuffer || m_skinnedPositions) {
    m_verticesReady = processVertexBuffer(vertices);
    m_lastVertexBuffer = vertices;
  }
  draw(vertices, indices, alphaFactor);
}

// Consecutive submeshes with the same vertices, index and weight arrays and bone array share one
// skinning pass. An empty bone array draws the positions unskinned.
void OpenGLESRenderer::render(const VertexBuffer* vertices, const VertexArray* matrixIndices,
                              const VertexArray* weights, const midp::array<Transform*>& bones,
                              const IndexBuffer* indices, const AppearanceBase* appearance, float alphaFactor) {
  if (appearance != m_lastAppearance) {
    processAppearance(appearance);
    m_lastAppearance = appearance;
  }
  m_skinning = true;
  // Compares the array's storage and length, not the matrices in it.
  bool sameBones = bones.elements() == m_bones.elements() && bones.length == m_bones.length;
  if (matrixIndices != m_lastMatrixIndices || weights != m_lastWeights || !sameBones) {
    m_bones = bones;
    m_lastMatrixIndices = matrixIndices;
    m_lastWeights = weights;
    m_verticesReady = processVertexBuffer(vertices);
    // Reached when the skinning inputs match but GL's positions do not: another buffer came in
    // between, or an unskinned draw pointed GL back at the raw positions of this one.
    m_lastVertexBuffer = vertices;
  } else if (vertices != m_lastVertexBuffer || m_skinnedPositions != (m_bones.length > m_maxPaletteMatrices)) {
    m_verticesReady = processVertexBuffer(vertices);
    m_lastVertexBuffer = vertices;
  }
  draw(vertices, indices, alphaFactor);
}

}  // namespace m3g
