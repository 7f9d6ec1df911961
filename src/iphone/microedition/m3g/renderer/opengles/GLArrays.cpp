/*
 * Chooses, for each vertex array, between pointing GL at its own memory and pointing it at a
 * cached float copy. The three public lookups filter by component count and type, and send what ES
 * cannot take to a shared cache. That cache compares the source bytes on each request and converts
 * again only after a change. Sweeping between paints discards copies that went unused, so a
 * returned pointer must not be kept across a sweep.
 */
#include "iphone/microedition/m3g/renderer/opengles/GLArrays.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "iphone/microedition/m3g/VertexArray.h"

namespace m3g {

namespace {

// The GL type of arrays handed over as stored; 0 for half floats and
// unknown types.
GLenum storedType(int componentType) {
  switch (componentType) {
    case VertexArray::BYTE:
      return GL_BYTE;
    case VertexArray::SHORT:
      return GL_SHORT;
    case VertexArray::FIXED:
      return GL_FIXED;
    case VertexArray::FLOAT:
      return GL_FLOAT;
    default:
      return 0;
  }
}

bool hasData(const VertexArray* a) { return a && a->getVertexCount() > 0 && a->getData(); }

GLArray asStored(const VertexArray* a, GLint size, GLenum type) {
  GLArray g;
  g.size = size;
  g.type = type;
  g.stride = a->getByteStride();
  g.pointer = a->getData();
  return g;
}

}  // namespace

GLArray GLArrays::coordinates(const VertexArray* a) {
  if (!hasData(a) || a->getComponentCount() < 2 || a->getComponentCount() > 4) return GLArray();
  // Half floats must be caught before the type lookup, which returns 0 for them and would make the
  // array undrawable.
  if (a->getComponentType() == VertexArray::HALF) return converted(a, false);
  GLenum type = storedType(a->getComponentType());
  return type ? asStored(a, a->getComponentCount(), type) : GLArray();
}

GLArray GLArrays::normals(const VertexArray* a) {
  if (!hasData(a) || a->getComponentCount() != 3) return GLArray();
  if (a->getComponentType() == VertexArray::HALF) return converted(a, false);
  GLenum type = storedType(a->getComponentType());
  return type ? asStored(a, 3, type) : GLArray();
}

GLArray GLArrays::colours(const VertexArray* a) {
  if (!hasData(a)) return GLArray();
  const int n = a->getComponentCount(), type = a->getComponentType();
  if (n != 3 && n != 4) return GLArray();
  // Three-byte colours are read as four, so the stride must leave room for the fourth byte; other
  // 3-byte colours are converted.
  if (type == VertexArray::BYTE && (n == 4 || (a->isShared() && a->getByteStride() >= 4)))
    return asStored(a, 4, GL_UNSIGNED_BYTE);
  if (n == 4 && (type == VertexArray::FIXED || type == VertexArray::FLOAT)) return asStored(a, 4, storedType(type));
  if (VertexArray::componentSize(type) == 0) return GLArray();
  return converted(a, true);
}

void GLArrays::snapshotOf(const VertexArray* a, std::vector<unsigned char>& out) {
  const size_t vertexBytes = static_cast<size_t>(a->getVertexDataSize());
  const size_t stride = static_cast<size_t>(a->getByteStride());
  const unsigned char* p = static_cast<const unsigned char*>(a->getData());
  out.resize(vertexBytes * static_cast<size_t>(a->getVertexCount()));
  // Only the vertex's own bytes are packed, so changes in the gaps between vertices cause no
  // rebuild. With 6-byte vertices at stride 8, vertex 2 moves from offset 16 to 12.
  for (int v = 0; v < a->getVertexCount(); ++v)
    std::memcpy(out.data() + static_cast<size_t>(v) * vertexBytes, p + static_cast<size_t>(v) * stride, vertexBytes);
}

void GLArrays::convert(const VertexArray* a, bool asColour, std::vector<float>& out) {
  const int count = a->getVertexCount(), n = a->getComponentCount(), type = a->getComponentType();
  if (!asColour) {
    out.resize(static_cast<size_t>(count) * n);
    a->get(0, count, out.data());
    return;
  }
  out.resize(static_cast<size_t>(count) * 4);
  const unsigned char* p = static_cast<const unsigned char*>(a->getData());
  const size_t stride = static_cast<size_t>(a->getByteStride());
  for (int v = 0; v < count; ++v) {
    float* rgba = out.data() + static_cast<size_t>(v) * 4;
    // Stays for 3-component colours; a fourth component overwrites it.
    rgba[3] = 1.0f;
    const unsigned char* q = p + static_cast<size_t>(v) * stride;
    if (type == VertexArray::BYTE) {
      for (int c = 0; c < n; ++c) rgba[c] = static_cast<float>(q[c]) / 255.0f;
    } else if (type == VertexArray::SHORT) {
      for (int c = 0; c < n; ++c) {
        uint16_t s;
        // Copied bytewise because the address need not be aligned for a 16-bit read.
        std::memcpy(&s, q + 2 * c, 2);
        rgba[c] = static_cast<float>(s) / 65535.0f;
      }
    } else {
      // Fixed, float and half: the values themselves.
      a->get(v, 1, rgba);
    }
  }
}

GLArray GLArrays::converted(const VertexArray* a, bool asColour) {
  Copy* copy = nullptr;
  for (Copy& c : m_copies) {
    // The same array may be used both as colours and as coordinates, which need different floats,
    // so the purpose is part of the key.
    if (c.source == a && c.asColour == asColour) {
      copy = &c;
      break;
    }
  }
  if (!copy) {
    // Growing the list moves the copies, but a moved vector keeps its buffer, so float pointers
    // already handed out for other arrays stay valid.
    m_copies.emplace_back();
    copy = &m_copies.back();
    copy->source = a;
    copy->asColour = asColour;
  }
  copy->used = true;
  // Rebuilt when the array's format or any of its bytes changed.
  snapshotOf(a, m_scratch);
  // The source is known only by address. Should another array later occupy that address, a
  // differing format or contents forces a rebuild, and identical ones make the old floats correct
  // anyway.
  if (copy->floats.empty() || copy->vertexCount != a->getVertexCount() ||
      copy->componentCount != a->getComponentCount() || copy->componentType != a->getComponentType() ||
      copy->snapshot != m_scratch) {
    copy->vertexCount = a->getVertexCount();
    copy->componentCount = a->getComponentCount();
    copy->componentType = a->getComponentType();
    // Swapping saves a copy; the old bytes left in the scratch buffer are overwritten by the next
    // snapshot.
    copy->snapshot.swap(m_scratch);
    convert(a, asColour, copy->floats);
    ++m_conversions;
  }
  GLArray g;
  g.size = asColour ? 4 : a->getComponentCount();
  g.type = GL_FLOAT;
  // Zero tells GL the floats are tightly packed.
  g.stride = 0;
  g.pointer = copy->floats.data();
  return g;
}

void GLArrays::sweep() {
  size_t kept = 0;
  for (size_t i = 0; i < m_copies.size(); ++i) {
    if (!m_copies[i].used) continue;
    // Survivors slide down in order. The test avoids moving a copy onto itself, which could empty
    // its vectors.
    if (kept != i) m_copies[kept] = std::move(m_copies[i]);
    // Clearing the flag means a copy must be requested again before the next sweep to survive it.
    m_copies[kept++].used = false;
  }
  m_copies.resize(kept);
}

}  // namespace m3g
