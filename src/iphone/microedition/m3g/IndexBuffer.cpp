/*
 * Stores the index list, strip lengths and primitive type that describe a submesh, and checks them
 * against a vertex count. The list constructors chain to the default one, so fields they do not
 * set keep its values, then go through the same setters that later callers use. The mesh loader
 * calls drawsWithin before it attaches a buffer to a submesh.
 */
#include "iphone/microedition/m3g/IndexBuffer.h"

namespace m3g {

namespace {

// Out-of-range values wrap instead of failing: 65536 becomes 0 and -1 becomes 65535.
midp::array<unsigned short> low16(const midp::array<int>& values) {
  midp::array<unsigned short> out(values.length);
  for (int i = 0; i < values.length; ++i) out[i] = static_cast<unsigned short>(values[i]);
  return out;
}

}  // namespace

IndexBuffer::IndexBuffer() : m_firstIndex(-1), m_primitiveCount(-1), m_committed(false), m_primitiveType(0) {}

IndexBuffer::IndexBuffer(int primitiveType, int primitiveCount, const midp::array<int>& indices) : IndexBuffer() {
  m_primitiveType = primitiveType;
  m_primitiveCount = primitiveCount;
  setIndices(indices);
}

IndexBuffer::IndexBuffer(int primitiveType, const midp::array<int>& stripLengths, const midp::array<int>& indices)
    : IndexBuffer() {
  m_primitiveType = primitiveType;
  setIndices(indices);
  setStripLengths(stripLengths);
}

IndexBuffer::IndexBuffer(int primitiveType, const midp::array<int>& stripLengths, int firstIndex) : IndexBuffer() {
  m_primitiveType = primitiveType;
  m_firstIndex = firstIndex;
  setStripLengths(stripLengths);
}

void IndexBuffer::commit() { m_committed = true; }

IndexBuffer* IndexBuffer::commitDuplicate() const { return const_cast<IndexBuffer*>(this); }

void IndexBuffer::setIndices(const midp::array<int>& indices) { m_indices = low16(indices); }

void IndexBuffer::setStripLengths(const midp::array<int>& stripLengths) { m_stripLengths = low16(stripLengths); }

bool IndexBuffer::drawsWithin(int vertexCount) const {
  long long read = 0;  // implicit vertices or list entries
  if (m_stripLengths.length > 0) {
    for (int i = 0; i < m_stripLengths.length; ++i) read += m_stripLengths[i];
  } else {
    int perPrimitive = m_primitiveType == TRIANGLES ? 3 : m_primitiveType == LINES ? 2 : 1;
    // Four triangles read 4 x 3 = 12 entries. The default count of -1 gives a negative total,
    // which passes below as nothing to draw.
    read = static_cast<long long>(m_primitiveCount) * perPrimitive;
  }
  if (read <= 0) return true;
  if (m_firstIndex >= 0) return m_firstIndex + read <= vertexCount;
  // Must precede the loop, which indexes the list up to read.
  if (read > m_indices.length) return false;
  for (long long i = 0; i < read; ++i)
    if (m_indices[static_cast<int>(i)] >= vertexCount) return false;
  return true;
}

}  // namespace m3g
