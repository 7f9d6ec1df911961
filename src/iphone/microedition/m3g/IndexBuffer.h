// Which vertices of a vertex buffer make a submesh's primitives: implicit
// indices (consecutive vertices from a first index) or an explicit list of
// 16-bit indices, drawn as strips of given lengths or as independent
// primitives.
#pragma once

#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {

class IndexBuffer : public Object3D {
 public:
  static constexpr int TRIANGLES = 8;
  static constexpr int LINES = 9;

  // First index -1 (explicit), primitive count -1, no indices or strips,
  // primitive type 0.
  IndexBuffer();
  // Type and count, then setIndices.
  IndexBuffer(int primitiveType, int primitiveCount, const midp::array<int>& indices);
  // Type, then setIndices and setStripLengths.
  IndexBuffer(int primitiveType, const midp::array<int>& stripLengths, const midp::array<int>& indices);
  // Type and first index, then setStripLengths.
  IndexBuffer(int primitiveType, const midp::array<int>& stripLengths, int firstIndex);

  // The metaobject is Object3D's: index buffers are shared, never copied.
  int getM3GUniqueClassID() const override { return ClassID::INDEX_BUFFER; }
  // Sets the committed flag.
  virtual void commit();
  // The buffer to draw after a mesh's commit: this one (the caller takes
  // its own reference).
  virtual IndexBuffer* commitDuplicate() const;

  // The setters work at any time; lists keep the low 16 bits of each value.
  void setPrimitiveType(int type) { m_primitiveType = type; }
  void setFirstIndex(int first) { m_firstIndex = first; }
  void setIndices(const midp::array<int>& indices);
  void setStripLengths(const midp::array<int>& stripLengths);

  int getPrimitiveType() const { return m_primitiveType; }
  // 0 or more: implicit indices from it; negative: the index list.
  int getFirstIndex() const { return m_firstIndex; }
  int getPrimitiveCount() const { return m_primitiveCount; }
  const midp::array<unsigned short>& getIndices() const { return m_indices; }
  // With at least one length the buffer is drawn strip by strip.
  const midp::array<unsigned short>& getStripLengths() const { return m_stripLengths; }
  bool isCommitted() const { return m_committed; }

  // True when drawing the buffer as it stands reads only entries of its
  // index list and only vertices below `vertexCount`: strips one after
  // another from the first index (or list position 0), or else primitive
  // count x 3 (triangles), x 2 (lines) or x 1 vertices.
  bool drawsWithin(int vertexCount) const;

 protected:
  int m_firstIndex;
  int m_primitiveCount;
  midp::array<unsigned short> m_indices;
  midp::array<unsigned short> m_stripLengths;
  bool m_committed;
  int m_primitiveType;
};

}  // namespace m3g
