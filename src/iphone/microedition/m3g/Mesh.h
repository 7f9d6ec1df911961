// The node that draws geometry: one vertex buffer shared by any number of
// submeshes, each an index buffer with an appearance.
#pragma once

#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/IndexBuffer.h"
#include "iphone/microedition/m3g/Node.h"
#include "iphone/microedition/m3g/VertexBuffer.h"

namespace m3g {

class Mesh : public Node {
 public:
  // No vertex buffer, no submeshes, editable.
  Mesh();
  // One submesh; the three are referenced (nulls allowed).
  Mesh(VertexBuffer* vertices, IndexBuffer* indices, Appearance* appearance);
  ~Mesh() override;

  // MeshClass: "javax.microedition.m3g.Mesh".
  MIDP_OBJECT_CLASS
  // The node part; vertex buffer, index buffers and appearances shared;
  // the editable state copied.
  void duplicateTo(Object3D* target) const override;
  // Tracks, then the vertex buffer, each appearance, each index buffer.
  void findReference(Object3DFinder& finder) const override;
  // Tracks, then per submesh its appearance and index buffer, then the
  // vertex buffer; null ones are not counted.
  int getReferences(midp::array<Object3D*>& references) const override;
  int getM3GUniqueClassID() const override { return ClassID::MESH; }

  // The structure setters are ignored once committed, and the submesh ones
  // outside 0 .. count - 1.
  void setVertexBuffer(VertexBuffer* vertices);
  // Releases every submesh and leaves `count` empty ones (none for 0 or less).
  void setSubmeshCount(int count);
  void setIndexBuffer(int submesh, IndexBuffer* indices);
  void setAppearance(int submesh, Appearance* appearance);

  // After commit, the mesh's own committed buffer (over a block shared with
  // the meshes that shared its buffer); no reference is taken.
  VertexBuffer* getVertexBuffer() const { return m_vertexBuffer; }
  int getSubmeshCount() const { return m_indexBuffers->size(); }
  // Null outside 0 .. count - 1.
  IndexBuffer* getIndexBuffer(int submesh) const;
  Appearance* getAppearance(int submesh) const;
  bool isEditable() const { return m_editable; }
  // False for a committed mesh that has no vertex buffer or whose index
  // buffers reach past the vertex buffer's vertices (or their own lists):
  // such a mesh draws nothing. True before commit, where nothing is checked.
  bool isDrawable() const { return m_drawable; }

  // Packs a duplicate of the vertex buffer into its interleaved block (one
  // block for all the meshes sharing the buffer), turns strip arrays into
  // triangle lists, checks every index once against the vertex count, and
  // freezes the structure. The buffers it shared before are left as they
  // were. A second commit does nothing. A block refused by the commit budget
  // (or by memory) leaves the mesh committed but drawing nothing.
  void commit();

 private:
  VertexBuffer* m_vertexBuffer;
  midp::VectorSE<IndexBuffer>* m_indexBuffers;
  midp::VectorSE<Appearance>* m_appearances;
  bool m_editable;
  bool m_drawable;
};

MIDP_METACLASS(MeshClass)

}  // namespace m3g
