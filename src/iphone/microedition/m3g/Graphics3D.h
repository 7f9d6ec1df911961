// The process's one 3D rendering context. Within a paint the caller binds it
// to the canvas's 2D graphics, sets a camera and a viewport, renders a world
// or a subtree, and releases the target so that 2D drawing can go on.
//
// A render walks the scene once, queues one entry per visible submesh, sorts
// the queue (layer, opaque before blended, then rendering state; a stable
// sort, so equal entries keep the order of the scene) and hands the entries
// to the renderer of the bound target. Every target gets a renderer of its
// own on its first bind. Without a bound target nothing is drawn.
#pragma once

#include "iphone/microedition/VectorSE.h"
#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/m3g/renderer/RenderNode.h"
#include "iphone/microedition/m3g/renderer/Renderer.h"
#include "iphone/microedition/m3g/renderer/hash_table.h"

namespace m3g {

class AppearanceBase;
class Background;
class Camera;
class IndexBuffer;
class Node;
class VertexBuffer;
class World;

class Graphics3D : public midp::Object {
 public:
  static constexpr int DEFAULT_HINTS = 32;

  Graphics3D();
  ~Graphics3D() override;
  Graphics3D(const Graphics3D&) = delete;
  Graphics3D& operator=(const Graphics3D&) = delete;

  // Graphics3DClass: "javax.microedition.m3g.Graphics3D", no instances.
  MIDP_OBJECT_CLASS

  // The process-wide instance, made on the first call.
  static Graphics3D* getInstance();

  // Draws one submesh now: nothing when `scope` shares no bit with the
  // camera's scope; otherwise the model transform (null: identity) is
  // pushed around the renderer's draw.
  virtual void render(const VertexBuffer* vertices, const IndexBuffer* indices, const AppearanceBase* appearance,
                      const Transform* transform, int scope, float alphaFactor) const;
  // Stored, and passed to the renderer; y from the top of the surface.
  virtual void setViewport(int x, int y, int width, int height);
  // The camera (referenced) and its camera-to-world transform (null:
  // identity); the view becomes the inverse. Without a camera the
  // projection is identity and every scope passes.
  virtual void setCamera(Camera* camera, const Transform* transform);
  // Clears by the background (null: opaque black and depth), but only once
  // a viewport of non-zero size has been set.
  virtual void clear(const Background* background);
  // The camera (no reference taken); copies its transform into `transform`
  // when that is not null.
  virtual Camera* getCamera(Transform* transform) const;
  virtual void releaseTarget();
  // References the target and finds or makes its renderer. A null target
  // changes nothing.
  virtual void bindTarget(midp::Object* target, int hints);
  void bindTarget(midp::Object* target) { bindTarget(target, DEFAULT_HINTS); }

  // The active camera's view of the world: camera, clear, then the whole
  // tree. Nothing at all without an active camera inside the world.
  void render(const World* world);
  // The subtree under `node`, whose own model-to-world transform is
  // `transform` (null: identity; the node's own components are not applied).
  void render(const Node* node, const Transform* transform);

  midp::Object* getTarget() const { return m_target; }
  // The bound target's renderer; null without a target.
  Renderer* getRenderer() const;
  int getHints() const { return m_hints; }
  int getViewportX() const { return m_viewport[0]; }
  int getViewportY() const { return m_viewport[1]; }
  int getViewportWidth() const { return m_viewport[2]; }
  int getViewportHeight() const { return m_viewport[3]; }
  int getCameraScope() const { return m_cameraScope; }
  const Transform& getProjection() const { return m_projection; }
  const Transform& getViewTransform() const { return m_viewTransform; }
  // Renderers made so far, one per target ever bound.
  int getRendererCount() const { return m_targetTable.size(); }

 protected:
  // Makes the renderer of a target bound for the first time.
  virtual Renderer* createRenderer(midp::Object* target);

 private:
  void compileRenderableNodeList(const Node* node, const Transform* transform, int scope);
  // Queues the submeshes of a mesh that draws in `scope`; other nodes add nothing.
  void queueMesh(const Node* node, const Transform* transform, int scope);
  void queue(const RenderNode& entry);
  void sortQueue();

  Camera* m_camera;
  int m_cameraScope;
  Transform m_cameraTransform;
  Transform m_viewTransform;
  Transform m_projection;
  midp::Object* m_target;
  int m_hints;
  int m_viewport[4];
  hash_table<midp::Object*, Renderer*> m_targetTable;
  Transform m_worldCameraTransform;
  // The render queue and the sort's scratch space, kept between renders.
  RenderNode* m_queue;
  RenderNode* m_sortScratch;
  int m_queueCount;
  int m_queueCapacity;
  midp::VectorSE<Transform>* m_transformPool;
  int m_poolIndex;
};

MIDP_METACLASS(Graphics3DClass)

// Platform hooks: the instance getInstance returns (held for good), and a
// new renderer for a target.
Graphics3D* implementation_Graphics3D_getInstance();
Renderer* implementation_Graphics3D_getRendererForTarget(midp::Object* target);

}  // namespace m3g
