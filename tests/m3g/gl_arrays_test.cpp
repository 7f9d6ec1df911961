/*
 * Checks what GLArrays hands to OpenGL for a vertex array: the array's own memory when the format
 * can be used as it is, a converted float copy when it cannot, or nothing when the component or
 * vertex count rules it out. The first test takes a table of formats through coordinates(),
 * normals() and colours(). The second follows the copies, which are reused until the array changes
 * and dropped by sweep() when unused since the previous sweep.
 */
#include <gtest/gtest.h>

#include "Held.h"
#include "iphone/microedition/m3g/VertexBuffer.h"
#include "iphone/microedition/m3g/renderer/opengles/GLArrays.h"

using namespace m3g;

namespace {

VertexArray* filledArray(int vertices, int components, int type) {
  auto* a = new VertexArray(vertices, components, type);
  unsigned char* p = static_cast<unsigned char*>(a->getData());
  // The byte pattern is arbitrary, as the first test compares pointers, strides and types, not
  // values. The new array has no owner until a Held or a VertexBuffer takes it.
  for (int i = 0; i < a->getVertexDataSize() * vertices; ++i) p[i] = static_cast<unsigned char>(0x10 + i);
  return a;
}

}  // namespace

TEST(GLArrays, WhatGLIsGiven) {
  // A committed buffer with 3-byte colours pads them to four bytes.
  Held<VertexBuffer> vb(new VertexBuffer());
  vb->setPositions(filledArray(3, 3, VertexArray::SHORT), 1.0f, nullptr);
  vb->setColors(filledArray(3, 3, VertexArray::BYTE));
  vb->commit();

  struct Case {
    const char* what;
    int kind;  // 0 coordinates, 1 normals, 2 colours
    VertexArray* array;
    GLint size;
    GLenum type;
    bool asStored;  // else a float copy (or nothing, for size 0)
  } cases[] = {
      {"short positions", 0, filledArray(3, 3, VertexArray::SHORT), 3, GL_SHORT, true},
      {"byte coordinates", 0, filledArray(3, 2, VertexArray::BYTE), 2, GL_BYTE, true},
      {"fixed coordinates", 0, filledArray(3, 4, VertexArray::FIXED), 4, GL_FIXED, true},
      {"half coordinates", 0, filledArray(3, 3, VertexArray::HALF), 3, GL_FLOAT, false},
      {"one component", 0, filledArray(3, 1, VertexArray::FLOAT), 0, 0, false},
      {"half normals", 1, filledArray(3, 3, VertexArray::HALF), 3, GL_FLOAT, false},
      {"two-component normals", 1, filledArray(3, 2, VertexArray::SHORT), 0, 0, false},
      {"4-byte colours", 2, filledArray(3, 4, VertexArray::BYTE), 4, GL_UNSIGNED_BYTE, true},
      {"committed 3-byte colours", 2, vb->getColors(), 4, GL_UNSIGNED_BYTE, true},
      {"separate 3-byte colours", 2, filledArray(3, 3, VertexArray::BYTE), 4, GL_FLOAT, false},
      {"float colours", 2, filledArray(3, 4, VertexArray::FLOAT), 4, GL_FLOAT, true},
      {"3 fixed colours", 2, filledArray(3, 3, VertexArray::FIXED), 4, GL_FLOAT, false},
      {"short colours", 2, filledArray(3, 4, VertexArray::SHORT), 4, GL_FLOAT, false},
      {"two-component colours", 2, filledArray(3, 2, VertexArray::BYTE), 0, 0, false},
      {"no vertices", 0, new VertexArray(0, 3, VertexArray::FLOAT), 0, 0, false},
  };
  // One GLArrays serves every case, so its conversion count adds up over the table: half
  // coordinates, half normals, and 3-byte, 3-fixed and short colours make the 5 expected below.
  GLArrays arrays;
  for (const Case& c : cases) {
    Held<VertexArray> held(c.array);
    GLArray g = c.kind == 0   ? arrays.coordinates(c.array)
                : c.kind == 1 ? arrays.normals(c.array)
                              : arrays.colours(c.array);
    EXPECT_EQ(g.size, c.size) << c.what;
    EXPECT_EQ(g.type, c.type) << c.what;
    if (c.size == 0) {
      EXPECT_EQ(g.pointer, nullptr) << c.what;
    } else if (c.asStored) {
      EXPECT_EQ(g.pointer, c.array->getData()) << c.what;
      EXPECT_EQ(g.stride, c.array->getByteStride()) << c.what;
    } else {
      EXPECT_NE(g.pointer, c.array->getData()) << c.what;
      // A converted copy is tightly packed, which GL expresses as stride 0.
      EXPECT_EQ(g.stride, 0) << c.what;
    }
  }
  EXPECT_EQ(arrays.conversions(), 5);
  EXPECT_EQ(arrays.normals(nullptr).pointer, nullptr);
}

TEST(GLArrays, CopiesFollowTheirArray) {
  GLArrays arrays;
  Held<VertexArray> half(new VertexArray(2, 2, VertexArray::HALF));
  const short values[4] = {0x3C00, 0x4000, static_cast<short>(0xBC00), 0};  // 1, 2, -1, 0
  half->set(0, 2, values);
  // The pointer leads into a copy that belongs to arrays, so it is fetched again after the array
  // changes.
  const float* f = static_cast<const float*>(arrays.coordinates(half).pointer);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f[0], 1.0f);
  EXPECT_EQ(f[1], 2.0f);
  EXPECT_EQ(f[2], -1.0f);
  EXPECT_EQ(arrays.conversions(), 1);

  // Unchanged: the same copy; changed: rebuilt.
  arrays.coordinates(half);
  EXPECT_EQ(arrays.conversions(), 1);
  const short changed[2] = {0x4200, 0x3800};  // 3, 0.5
  half->set(1, 1, changed);
  f = static_cast<const float*>(arrays.coordinates(half).pointer);
  EXPECT_EQ(arrays.conversions(), 2);
  // The second set() replaced vertex 1 alone, which is elements 2 and 3 of a two-component copy.
  EXPECT_EQ(f[2], 3.0f);
  EXPECT_EQ(f[3], 0.5f);

  // Colours read bytes and shorts unsigned, alpha 1 for three components.
  Held<VertexArray> bytes(new VertexArray(1, 3, VertexArray::BYTE));
  const signed char rgb[3] = {-1, 0, 51};
  bytes->set(0, 1, rgb);
  f = static_cast<const float*>(arrays.colours(bytes).pointer);
  // The byte -1 is read as 255 and gives 1.0, and 51 / 255 gives 0.2.
  EXPECT_FLOAT_EQ(f[0], 1.0f);
  EXPECT_FLOAT_EQ(f[1], 0.0f);
  EXPECT_FLOAT_EQ(f[2], 0.2f);
  EXPECT_FLOAT_EQ(f[3], 1.0f);
  EXPECT_EQ(arrays.copyCount(), 2);

  // A sweep keeps the copies used since the last one and drops the rest.
  arrays.sweep();
  // Both copies were used before this first sweep, so both stay; it also starts a new period, in
  // which half alone is used again.
  EXPECT_EQ(arrays.copyCount(), 2);
  arrays.coordinates(half);
  arrays.sweep();
  EXPECT_EQ(arrays.copyCount(), 1);
  arrays.sweep();
  EXPECT_EQ(arrays.copyCount(), 0);
}
