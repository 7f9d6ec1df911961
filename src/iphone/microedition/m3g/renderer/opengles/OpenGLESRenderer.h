// The renderer on OpenGL ES 1.1 (fixed function, no lighting). It turns
// compositing mode, polygon mode, fog and textures into GL state, caching
// what it set last so that consecutive submeshes sharing state cost no GL
// calls; points GL at the vertex arrays; and draws the index buffer.
//
// The caches are valid from one bind to the next: every paint starts from a
// known state. Skinning always runs on the CPU (the matrix palette count is
// 0; Mesa has no GL_OES_matrix_palette either).
#pragma once

#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/m3g/renderer/Renderer.h"
#include "iphone/microedition/m3g/renderer/opengles/GLArrays.h"

namespace nio {
class FloatBuffer;
}

namespace m3g {

class CompositingMode;
class Fog;
class PolygonMode;
class Texture2D;

class OpenGLESRenderer : public Renderer {
 public:
  explicit OpenGLESRenderer(int textureUnits);
  ~OpenGLESRenderer() override;
  OpenGLESRenderer(const OpenGLESRenderer&) = delete;
  OpenGLESRenderer& operator=(const OpenGLESRenderer&) = delete;

  void setProjectionAndViewTransform(const Transform* projection, const Transform* view) override;
  void pushModelTransform(const Transform* model) override;
  void popModelTransform() override;
  void setViewport(int x, int y, int width, int height) override;
  void clear(const Background* background) override;
  // Resets the caches, sets up GL for 3D and deletes the texture names
  // queued since the last bind.
  void bind(int width, int height) override;
  // Leaves fog off: the 2D layer does not reset it.
  void release() override;
  void render(const VertexBuffer* vertices, const IndexBuffer* indices, const AppearanceBase* appearance,
              float alphaFactor) override;
  void render(const VertexBuffer* vertices, const VertexArray* matrixIndices, const VertexArray* weights,
              const midp::array<Transform*>& bones, const IndexBuffer* indices, const AppearanceBase* appearance,
              float alphaFactor) override;

  int getTextureUnitCount() const { return m_textureUnitCount; }
  int getSurfaceWidth() const { return m_width; }
  int getSurfaceHeight() const { return m_height; }
  const GLArrays& getArrays() const { return m_arrays; }

 private:
  void processAppearance(const AppearanceBase* appearance);
  void processCompositingMode(const CompositingMode* mode);
  void processPolygonMode(const PolygonMode* mode);
  void processFog(const Fog* fog);
  void processTexture(int unit, const Texture2D* texture);
  // Points GL at the buffer's arrays; false when it has nothing to draw.
  bool processVertexBuffer(const VertexBuffer* vertices);
  bool skinPositions(const VertexBuffer* vertices);
  void pushTexCoordTransforms(const VertexBuffer* vertices);
  void popTexCoordTransforms(const VertexBuffer* vertices);
  void drawIndexBuffer(const IndexBuffer* indices);
  void draw(const VertexBuffer* vertices, const IndexBuffer* indices, float alphaFactor);

  Transform m_textureTransform0;
  Transform m_textureTransformN;  // units 1 and above
  int m_width;
  int m_height;
  int m_textureUnitCount;
  const AppearanceBase* m_lastAppearance;
  const VertexBuffer* m_lastVertexBuffer;
  // Compared by address only; kUnset (set by bind) matches no object.
  const void* m_lastFog;
  const void* m_lastCompositingMode;
  const void* m_lastPolygonMode;
  const void** m_lastTexture;  // per unit
  bool m_skinning;
  const VertexArray* m_lastMatrixIndices;
  const VertexArray* m_lastWeights;
  midp::array<Transform*> m_bones;
  int m_maxPaletteMatrices;
  nio::FloatBuffer* m_skinBuffer;
  // Whether the last processed vertex buffer can be drawn, and the vertices
  // its indices may use.
  bool m_verticesReady;
  // Whether GL's positions are the skinned ones of the skinning buffer.
  bool m_skinnedPositions;
  int m_vertexLimit;
  bool m_checkIndices;
  GLArrays m_arrays;
};

}  // namespace m3g
