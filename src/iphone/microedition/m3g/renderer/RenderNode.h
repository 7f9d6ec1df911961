// One entry of the render queue: a submesh of a mesh with the mesh's
// model-to-world transform and the keys the queue is sorted by. None of the
// pointers is counted; entries live only during the render call that made
// them.
#pragma once

namespace m3g {

class AppearanceBase;
class IndexBuffer;
class Node;
class Transform;
class VertexBuffer;

struct RenderNode {
  const Node* node;  // the mesh
  const Transform* transform;
  int layer;
  int blending;  // of the appearance's compositing mode; REPLACE without one
  const AppearanceBase* appearance;
  const IndexBuffer* indexBuffer;
  const VertexBuffer* vertexBuffer;

  // Drawn before `other`: lower layer; then REPLACE before any other
  // blending; then, for different appearances, the lower texture 0,
  // texture 1, fog, compositing mode and polygon mode; then the lower vertex
  // buffer and index buffer. Objects compare by the order they were made
  // (Object3D::getSerial), null lowest.
  bool operator<(const RenderNode& other) const;
};

}  // namespace m3g
