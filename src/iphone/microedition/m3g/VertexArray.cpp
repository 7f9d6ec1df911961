/*
 * Keeps one attribute's per-vertex values as raw bytes and moves typed runs in and out of them.
 * The bytes either come from allocate and are freed by the array, or lie in a counted block that
 * m_block keeps alive; m_shared tells the two apart. setFormat fixes the strides, and component
 * turns them into the addresses that read, write and the converting get use. Runs are not checked
 * against the vertex count, so callers keep them in range. createSharedVertexArray is how
 * VertexBuffer::commit moves an array into its interleaved block.
 */
#include "iphone/microedition/m3g/VertexArray.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace m3g {

namespace {

// Splits sign, 5-bit exponent and 10-bit fraction: 0x3C00 has e = 15 and f = 0, giving 1024 x
// 2^-10 = 1. With e = 0 no leading 1024 is added, so 0x0001 gives 2^-24.
float halfToFloat(uint16_t h) {
  int e = (h >> 10) & 31;
  int f = h & 1023;
  float v = e == 0 ? std::ldexp(static_cast<float>(f), -24) : std::ldexp(static_cast<float>(1024 + f), e - 25);
  return (h & 0x8000) ? -v : v;
}

}  // namespace

// Other methods rely on the 0 for an unknown type: allocate then yields no storage, read and write
// match no element width, and setFormat skips its division.
int VertexArray::componentSize(int componentType) {
  switch (componentType) {
    case BYTE:
      return 1;
    case SHORT:
    case HALF:
      return 2;
    case FIXED:
    case FLOAT:
      return 4;
    default:
      return 0;
  }
}

void* VertexArray::allocate(int vertexCount, int componentCount, int componentType) {
  // Multiplied in 64 bits, since counts that fit an int can pass it together: 200,000,000 vertices
  // of 3 floats need 2,400,000,000 bytes.
  long long bytes = static_cast<long long>(vertexCount) * componentCount * componentSize(componentType);
  if (bytes <= 0) return nullptr;
  return new (std::nothrow) unsigned char[static_cast<size_t>(bytes)]();
}

void VertexArray::deallocate(void* block, int componentType) {
  if (!block || componentSize(componentType) == 0) return;
  delete[] static_cast<unsigned char*>(block);
}

VertexArray::VertexArray()
    : m_vertexCount(0),
      m_componentCount(0),
      m_componentType(0),
      m_storage(nullptr),
      m_shared(false),
      m_startOffset(0),
      m_byteStride(0),
      m_elementStride(0) {}

VertexArray::VertexArray(int vertexCount, int componentCount, int componentType) : VertexArray() {
  setFormat(vertexCount, componentCount, componentType);
}

VertexArray::VertexArray(int vertexCount, int componentCount, int componentType,
                         const midp::array<unsigned char>& block, int startOffset, int byteStride)
    : VertexArray() {
  // These fields must be set before setFormat, which would otherwise take the array for an
  // unshared one, allocate storage and overwrite the stride.
  m_shared = true;
  m_block = block;
  m_storage = block.elements();
  m_startOffset = startOffset;
  m_byteStride = byteStride;
  setFormat(vertexCount, componentCount, componentType);
  // A view never reaches past its block.
  long long size = getVertexDataSize();
  // Counts the last vertex's own bytes, not a whole stride, because a slice may start partway into
  // the vertex layout. Offset 16, stride 24, size 3 and 10 vertices end at 16 + 9 x 24 + 3 = 235,
  // inside a 240-byte block, where 16 + 240 would not fit.
  if (m_vertexCount > 0 && (startOffset < 0 || byteStride < size ||
                            startOffset + static_cast<long long>(m_vertexCount - 1) * byteStride + size > block.length))
    m_vertexCount = 0;
}

VertexArray::~VertexArray() {
  if (!m_shared) deallocate(m_storage, m_componentType);
}

void VertexArray::setFormat(int vertexCount, int componentCount, int componentType) {
  ++m_revision;
  if (vertexCount < 0) vertexCount = 0;
  if (componentCount < 0) componentCount = 0;
  if (!m_shared) {
    // Runs before the fields change: deallocate needs the type the old storage was made with.
    deallocate(m_storage, m_componentType);
    m_storage = static_cast<unsigned char*>(allocate(vertexCount, componentCount, componentType));
    // Storage that could not be had holds no vertices.
    if (!m_storage && static_cast<long long>(vertexCount) * componentCount * componentSize(componentType) > 0)
      vertexCount = 0;
    m_byteStride = componentCount * componentSize(componentType);
  }
  m_vertexCount = vertexCount;
  m_componentCount = componentCount;
  m_componentType = componentType;
  // The stride counted in components: 24 bytes over shorts is 12. The division is exact when the
  // stride is a multiple of the component size, as the 4-byte-aligned strides from commit are.
  int size = componentSize(componentType);
  m_elementStride = size ? m_byteStride / size : 0;
}

int VertexArray::getVertexDataSize() const { return m_componentCount * componentSize(m_componentType); }

const void* VertexArray::getData() const { return m_storage ? m_storage + m_startOffset : nullptr; }

// Writing through this pointer does not raise the revision, so VertexBuffer::committedForm cannot
// notice such a change; set does raise it.
void* VertexArray::getData() { return m_storage ? m_storage + m_startOffset : nullptr; }

unsigned char* VertexArray::component(int vertex, int c) const {
  size_t index = static_cast<size_t>(vertex) * static_cast<size_t>(m_elementStride) + static_cast<size_t>(c);
  return m_storage + m_startOffset + index * static_cast<size_t>(componentSize(m_componentType));
}

template <class E>
void VertexArray::read(int first, int count, E* out) const {
  // Only widths are compared, so shorts read from a HALF array are its raw bits. memcpy also means
  // a slice needs no particular alignment.
  if (count < 1 || !m_storage || componentSize(m_componentType) != static_cast<int>(sizeof(E))) return;
  for (int v = 0; v < count; ++v)
    for (int c = 0; c < m_componentCount; ++c) std::memcpy(out++, component(first + v, c), sizeof(E));
}

template <class E>
void VertexArray::write(int first, int count, const E* values) {
  if (count < 1 || !m_storage || componentSize(m_componentType) != static_cast<int>(sizeof(E))) return;
  // VertexBuffer::stamp reads this to tell that a packed copy is out of date; a rejected write
  // leaves it alone.
  ++m_revision;
  for (int v = 0; v < count; ++v)
    for (int c = 0; c < m_componentCount; ++c) std::memcpy(component(first + v, c), values++, sizeof(E));
}

void VertexArray::get(int first, int count, signed char* out) const { read(first, count, out); }
void VertexArray::get(int first, int count, midp::array<signed char>& out) const { read(first, count, out.elements()); }
void VertexArray::get(int first, int count, short* out) const { read(first, count, out); }
void VertexArray::get(int first, int count, midp::array<short>& out) const { read(first, count, out.elements()); }
void VertexArray::get(int first, int count, midp::array<int>& out) const { read(first, count, out.elements()); }

void VertexArray::get(int first, int count, float* out) const {
  if (count < 1 || !m_storage) return;
  for (int v = 0; v < count; ++v) {
    for (int c = 0; c < m_componentCount; ++c) {
      const unsigned char* p = component(first + v, c);
      switch (m_componentType) {
        case BYTE:
          *out++ = static_cast<float>(static_cast<signed char>(*p));
          break;
        case SHORT: {
          int16_t s;
          std::memcpy(&s, p, 2);
          *out++ = static_cast<float>(s);
          break;
        }
        case FIXED: {
          int32_t i;
          std::memcpy(&i, p, 4);
          *out++ = static_cast<float>(i) / 65536.0f;
          break;
        }
        case FLOAT:
          std::memcpy(out++, p, 4);
          break;
        case HALF: {
          uint16_t h;
          std::memcpy(&h, p, 2);
          *out++ = halfToFloat(h);
          break;
        }
        default:
          return;
      }
    }
  }
}

void VertexArray::get(int first, int count, midp::array<float>& out) const { get(first, count, out.elements()); }

void VertexArray::set(int first, int count, const signed char* values) { write(first, count, values); }
void VertexArray::set(int first, int count, midp::array<signed char> values) {
  write(first, count, static_cast<const signed char*>(values.elements()));
}
void VertexArray::set(int first, int count, const short* values) { write(first, count, values); }
void VertexArray::set(int first, int count, midp::array<short> values) {
  write(first, count, static_cast<const short*>(values.elements()));
}
void VertexArray::set(int first, int count, const int* values) { write(first, count, values); }
void VertexArray::set(int first, int count, midp::array<int> values) {
  write(first, count, static_cast<const int*>(values.elements()));
}
void VertexArray::set(int first, int count, const float* values) { write(first, count, values); }
void VertexArray::set(int first, int count, midp::array<float> values) {
  write(first, count, static_cast<const float*>(values.elements()));
}

VertexArray* createSharedVertexArray(const VertexArray* source, const midp::array<unsigned char>& block,
                                     int startOffset, int byteStride, int vertexCount) {
  int type = source->getComponentType();
  auto* shared = new VertexArray(vertexCount, source->getComponentCount(), type, block, startOffset, byteStride);
  int size = VertexArray::componentSize(type);
  const unsigned char* from = static_cast<const unsigned char*>(source->getData());
  unsigned char* to = static_cast<unsigned char*>(shared->getData());
  // A view that did not fit its block has no vertices, so taking the smaller count also keeps the
  // copy inside the block.
  int n = source->getVertexCount() < shared->getVertexCount() ? source->getVertexCount() : shared->getVertexCount();
  if (size == 0 || !from || !to) return shared;
  int vertexBytes = source->getVertexDataSize();
  // Each side steps by its own stride: packed shorts in threes advance 6 bytes while the block may
  // advance 24. Only the vertex's own bytes are written, leaving padding and neighbouring
  // attributes untouched.
  for (int v = 0; v < n; ++v)
    std::memcpy(to + static_cast<size_t>(v) * static_cast<size_t>(byteStride),
                from + static_cast<size_t>(v) * static_cast<size_t>(source->getByteStride()),
                static_cast<size_t>(vertexBytes));
  return shared;
}

}  // namespace m3g
