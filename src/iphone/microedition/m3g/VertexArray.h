// Per-vertex data of one attribute: vertex count x component count values of
// one component type, either in storage of its own or viewing a slice of a
// vertex buffer's interleaved block.
#pragma once

#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {

class VertexArray : public Object3D {
 public:
  // Component types and their sizes in bytes.
  static constexpr int BYTE = 1;   // signed 8-bit, 1
  static constexpr int SHORT = 2;  // signed 16-bit, 2
  static constexpr int FIXED = 3;  // 16.16 in a signed 32-bit int, 4
  static constexpr int FLOAT = 4;  // IEEE single, 4
  static constexpr int HALF = 5;   // IEEE binary16, 2

  // No format and no storage; setFormat gives it both.
  VertexArray();
  // setFormat on a fresh array: zero-filled storage of its own.
  VertexArray(int vertexCount, int componentCount, int componentType);
  // Views `block`, which it holds for its lifetime: vertex v's component c
  // lies at startOffset + v x byteStride + c x component size.
  VertexArray(int vertexCount, int componentCount, int componentType, const midp::array<unsigned char>& block,
              int startOffset, int byteStride);
  ~VertexArray() override;

  // The metaobject is Object3D's: an array is never duplicated on its own.
  int getM3GUniqueClassID() const override { return ClassID::VERTEX_ARRAY; }

  // An array with storage of its own drops it and allocates new storage,
  // zero-filled; a viewing array keeps its view. Negative counts are 0.
  void setFormat(int vertexCount, int componentCount, int componentType);
  // Zero-filled storage for the format; null for a type outside 1-5 or no
  // data. Free it with deallocate.
  static void* allocate(int vertexCount, int componentCount, int componentType);
  static void deallocate(void* block, int componentType);
  // Bytes of one component; 0 for a type outside 1-5.
  static int componentSize(int componentType);

  // Reads copy `count` vertices from `first` on into `out`, packed; writes
  // copy packed values into that run. The caller keeps the run inside the
  // array and supplies count x component count values. A form whose element
  // width differs from the component size does nothing.
  void get(int first, int count, signed char* out) const;
  void get(int first, int count, midp::array<signed char>& out) const;
  void get(int first, int count, short* out) const;
  void get(int first, int count, midp::array<short>& out) const;
  void get(int first, int count, midp::array<int>& out) const;  // raw bits of 16.16 or float components
  // Converts: byte and short as integers, 16.16 divided by 65536, float as
  // is, half floats decoded (exponent 31 is an ordinary exponent).
  void get(int first, int count, float* out) const;
  void get(int first, int count, midp::array<float>& out) const;
  void set(int first, int count, const signed char* values);
  void set(int first, int count, midp::array<signed char> values);
  void set(int first, int count, const short* values);
  void set(int first, int count, midp::array<short> values);
  void set(int first, int count, const int* values);
  void set(int first, int count, midp::array<int> values);
  void set(int first, int count, const float* values);
  void set(int first, int count, midp::array<float> values);

  // The first component of vertex 0, as handed to GL.
  const void* getData() const;
  void* getData();
  // Component count x component size.
  int getVertexDataSize() const;
  int getVertexCount() const { return m_vertexCount; }
  int getComponentCount() const { return m_componentCount; }
  int getComponentType() const { return m_componentType; }
  int getByteStride() const { return m_byteStride; }
  // True for an array that views a block it does not own.
  bool isShared() const { return m_shared; }
  // Changes with every write and every new format.
  unsigned getRevision() const { return m_revision; }

 private:
  template <class E>
  void read(int first, int count, E* out) const;
  template <class E>
  void write(int first, int count, const E* values);
  unsigned char* component(int vertex, int c) const;

  int m_vertexCount;
  int m_componentCount;
  int m_componentType;
  unsigned char* m_storage;
  bool m_shared;
  int m_startOffset;
  int m_byteStride;
  int m_elementStride;
  midp::array<unsigned char> m_block;  // the viewed block, held
  unsigned m_revision = 0;
};

// A new array with `source`'s component count and type, `vertexCount`
// vertices, viewing `block` from startOffset with byteStride, filled with
// source's vertices unchanged (no more than either array holds). Count 0:
// the caller takes the reference.
VertexArray* createSharedVertexArray(const VertexArray* source, const midp::array<unsigned char>& block,
                                     int startOffset, int byteStride, int vertexCount);

}  // namespace m3g
