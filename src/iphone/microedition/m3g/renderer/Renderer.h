// The interface through which Graphics3D draws: camera matrices, the model
// transform stack, viewport, clear, and one submesh at a time.
#pragma once

#include "iphone/microedition/array.h"

namespace m3g {

class AppearanceBase;
class Background;
class IndexBuffer;
class Transform;
class VertexArray;
class VertexBuffer;

class Renderer : public midp::Object {
 public:
  // RendererClass: "javax.microedition.m3g.renderer.Renderer", no instances.
  MIDP_OBJECT_CLASS

  // Loads both matrices; the view is the inverse of the camera's transform.
  virtual void setProjectionAndViewTransform(const Transform* projection, const Transform* view) = 0;
  // Multiplies a model transform onto the view; pop undoes it.
  virtual void pushModelTransform(const Transform* model) = 0;
  virtual void popModelTransform() = 0;
  // y is measured from the top of the surface.
  virtual void setViewport(int x, int y, int width, int height) = 0;
  // Null clears to opaque black and clears depth.
  virtual void clear(const Background* background) = 0;
  // Resets the state caches and prepares 3D drawing of a surface this size.
  virtual void bind(int width, int height) = 0;
  virtual void release() = 0;
  // One submesh with its appearance; the alpha factor scales the default
  // colour's alpha.
  virtual void render(const VertexBuffer* vertices, const IndexBuffer* indices, const AppearanceBase* appearance,
                      float alphaFactor) = 0;
  // Skinned drawing: positions blended by the bones the matrix indices name.
  virtual void render(const VertexBuffer* vertices, const VertexArray* matrixIndices, const VertexArray* weights,
                      const midp::array<Transform*>& bones, const IndexBuffer* indices,
                      const AppearanceBase* appearance, float alphaFactor) = 0;
};

MIDP_METACLASS(RendererClass)

}  // namespace m3g
