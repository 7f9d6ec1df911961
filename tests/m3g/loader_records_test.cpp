// The records of appearances, images, textures, vertex and index data and
// meshes, written field by field.
#include <gtest/gtest.h>

#include <functional>

#include "Held.h"
#include "M3GFiles.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"

using namespace m3g;

namespace {

using Body = std::function<void(M3GWriter&)>;

// An image record: format, mutable flag, size, then (when not mutable) the
// palette and the pixels as given.
int imageRecord(M3GWriter& w, int format, int width, int height, const std::vector<unsigned char>& palette,
                const std::vector<unsigned char>& pixels, bool isMutable = false) {
  // The index handed out here is what later records write to refer to this object, and 0 stands
  // for no object. The second argument of rawObject3D is the user id, which tells records apart
  // when a test lists the roots.
  int index = w.beginObject(ClassID::IMAGE2D);
  rawObject3D(w, 10);
  w.writeUInt8(format);
  w.writeBoolean(isMutable);
  w.writeInt32(width);
  w.writeInt32(height);
  // Both lengths come from the vectors, so they agree with the bytes behind them. A test that
  // needs a length the record does not hold writes its record by hand.
  if (!isMutable) {
    w.writeInt32(static_cast<int>(palette.size()));
    w.writeBytes(palette.data(), static_cast<int>(palette.size()));
    w.writeInt32(static_cast<int>(pixels.size()));
    w.writeBytes(pixels.data(), static_cast<int>(pixels.size()));
  }
  w.endObject();
  return index;
}

// An image of 0 gives a texture without an image. Both flags are false, so no transform data sits
// between them and the image reference.
int textureRecord(M3GWriter& w, int image) {
  int index = w.beginObject(ClassID::TEXTURE2D);
  rawObject3D(w, 17);
  w.writeBoolean(false);
  w.writeBoolean(false);
  w.writeInt32(image);
  // Three colour bytes, then blending, the two wrapping modes, the level filter and the image
  // filter. Wrapping modes and filters differ within each pair, so a loader that swapped the
  // filters would fail ColoursByteByByte.
  for (int v : {0x10, 0x20, 0x30, Texture2D::FUNC_DECAL, Texture2D::WRAP_CLAMP, Texture2D::WRAP_REPEAT,
                Texture2D::FILTER_LINEAR, Texture2D::FILTER_NEAREST})
    w.writeUInt8(v);
  w.endObject();
  return index;
}

// A vertex array record whose values are `values` bytes of `fill`.
int arrayRecord(M3GWriter& w, int type, int components, int encoding, int vertices, int valueBytes, int fill = 0x01) {
  // The number of value bytes is the caller's and is not checked against type, components and
  // vertices. That lets a test write too few, such as 23 bytes where two vertices of three floats
  // need 24.
  int index = w.beginObject(ClassID::VERTEX_ARRAY);
  rawObject3D(w, 20);
  w.writeUInt8(type);
  w.writeUInt8(components);
  w.writeUInt8(encoding);
  w.writeInt16(vertices);
  for (int i = 0; i < valueBytes; ++i) w.writeUInt8(fill);
  w.endObject();
  return index;
}

// Writes a vertex buffer whose slots refer to arrays by index, 0 leaving a slot empty. Positions,
// and each texture-coordinate array, come with three bias floats and a scale. Exactly four colour
// bytes are read from `color`, in the order red, green, blue, alpha, so the vector must hold at
// least four.
int bufferRecord(M3GWriter& w, int positions, int normals, int colors, std::initializer_list<int> texCoords,
                 std::vector<unsigned char> color = {0xFF, 0xFF, 0xFF, 0xFF}) {
  int index = w.beginObject(ClassID::VERTEX_BUFFER);
  rawObject3D(w, 21);
  w.writeBytes(color.data(), 4);
  w.writeInt32(positions);
  for (float v : {1.0f, 2.0f, 3.0f, 0.5f}) w.writeFloat32(v);
  w.writeInt32(normals);
  w.writeInt32(colors);
  w.writeInt32(static_cast<int>(texCoords.size()));
  for (int t : texCoords) {
    w.writeInt32(t);
    for (float v : {0.25f, 0.75f, 0.0f, 2.0f}) w.writeFloat32(v);
  }
  w.endObject();
  return index;
}

// Explicit strips of 16-bit indices (encoding 130).
int stripsRecord(M3GWriter& w, std::vector<int> indices, std::vector<int> lengths) {
  // Two counted lists follow the encoding byte: the indices at 16 bits each, then the strip
  // lengths at 32 bits each. Nothing here compares the sum of the lengths with the number of
  // indices, so a test can make them disagree.
  int index = w.beginObject(ClassID::TRIANGLE_STRIP_ARRAY);
  rawObject3D(w, 11);
  w.writeUInt8(130);
  w.writeInt32(static_cast<int>(indices.size()));
  for (int i : indices) w.writeInt16(i);
  w.writeInt32(static_cast<int>(lengths.size()));
  for (int l : lengths) w.writeInt32(l);
  w.endObject();
  return index;
}

// The layer 200 does not fit a signed byte, so a loader that sign-extended it would report -56.
// The references written as 0 between and after the two given modes are the fog and the material.
int appearanceRecord(M3GWriter& w, std::initializer_list<int> textures, int compositing = 0, int polygon = 0) {
  int index = w.beginObject(ClassID::APPEARANCE);
  rawObject3D(w, 3);
  w.writeUInt8(200);
  w.writeInt32(compositing);
  w.writeInt32(0);
  w.writeInt32(polygon);
  w.writeInt32(0);
  w.writeInt32(static_cast<int>(textures.size()));
  for (int t : textures) w.writeInt32(t);
  w.endObject();
  return index;
}

// Each pair is an index buffer and an appearance, in that order. Either may be 0, which loads as a
// null pointer for that submesh.
int meshRecord(M3GWriter& w, int buffer, std::vector<std::pair<int, int>> submeshes) {
  int index = w.beginObject(ClassID::MESH);
  rawNode(w, 14);
  w.writeInt32(buffer);
  w.writeInt32(static_cast<int>(submeshes.size()));
  for (auto [indices, appearance] : submeshes) {
    w.writeInt32(indices);
    w.writeInt32(appearance);
  }
  w.endObject();
  return index;
}

// Consecutive byte values from `first`, wrapping after 255: bytes(3) is 0, 1, 2. Tests use it
// where the length of the data matters more than its contents.
std::vector<unsigned char> bytes(int n, int first = 0) {
  std::vector<unsigned char> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<unsigned char>(first + i);
  return v;
}

}  // namespace

// The roots of a file are the objects that no other object in it refers to. Each case therefore
// expects just the topmost object, since the records below it are claimed by the one that names
// their index.
TEST(LoaderRecords, RootsOfDataFiles) {
  struct Case {
    const char* name;
    Body body;
    std::vector<int> roots;  // class ids
  };
  const std::vector<Case> cases = {
      {"an image alone", [](M3GWriter& w) { imageRecord(w, Image2D::RGB, 2, 1, {}, bytes(6)); }, {ClassID::IMAGE2D}},
      {"an image and a texture using it",
       [](M3GWriter& w) { textureRecord(w, imageRecord(w, Image2D::RGB, 2, 1, {}, bytes(6))); },
       {ClassID::TEXTURE2D}},
      {"vertex array, vertex buffer, strips, appearance and mesh",
       [](M3GWriter& w) {
         // Three vertices of three 2-byte components make the 18 value bytes. Records go bottom
         // up, because a record can name another only once that one's index is known.
         int positions = arrayRecord(w, VertexArray::SHORT, 3, 0, 3, 18);
         int buffer = bufferRecord(w, positions, 0, 0, {});
         int strips = stripsRecord(w, {0, 1, 2}, {3});
         int appearance = appearanceRecord(w, {});
         meshRecord(w, buffer, {{strips, appearance}});
       },
       {ClassID::MESH}},
  };
  for (const Case& c : cases) {
    Loaded l(fileOf(c.body));
    EXPECT_EQ(l.classIDs(), c.roots) << c.name;
  }
}

// Colours are stored as separate bytes, red first, but the getters return them packed as
// 0xAARRGGBB. The buffer's fourth byte, 0x40, must end up on top; the texture record has no alpha
// byte, so its top byte is 0.
TEST(LoaderRecords, ColoursByteByByte) {
  // Neither record refers to the other, so both are roots, in file order: the texture at 0 and the
  // buffer at 1.
  Loaded l(fileOf([](M3GWriter& w) {
    textureRecord(w, 0);
    bufferRecord(w, 0, 0, 0, {}, {0x10, 0x20, 0x30, 0x40});
  }));
  auto* texture = l.as<Texture2D>(0, ClassID::TEXTURE2D);
  auto* buffer = l.as<VertexBuffer>(1, ClassID::VERTEX_BUFFER);
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(texture->getBlendColor(), 0x00102030);
  EXPECT_EQ(texture->getBlending(), Texture2D::FUNC_DECAL);
  EXPECT_EQ(texture->getWrappingS(), Texture2D::WRAP_CLAMP);
  EXPECT_EQ(texture->getLevelFilter(), Texture2D::FILTER_LINEAR);
  EXPECT_EQ(texture->getImageFilter(), Texture2D::FILTER_NEAREST);
  EXPECT_EQ(buffer->getDefaultColor(), 0x40102030);
}

TEST(LoaderRecords, ModesAndAppearance) {
  Loaded l(fileOf([](M3GWriter& w) {
    int compositing = w.beginObject(ClassID::COMPOSITING_MODE);
    rawObject3D(w, 6);
    // Depth test, depth write, colour write and alpha write. The values alternate so that reading
    // two neighbouring flags in the wrong order shows.
    for (int v : {0, 1, 0, 1}) w.writeBoolean(v != 0);
    w.writeUInt8(CompositingMode::MODULATE);
    // The alpha threshold is one byte in the file and 16.16 fixed point in the getter: 128 / 255 *
    // 65536 is 32896.5, cut to 32896.
    w.writeUInt8(128);
    w.writeFloat32(-0.5f);
    w.writeFloat32(3.0f);
    w.endObject();
    int polygon = w.beginObject(ClassID::POLYGON_MODE);
    rawObject3D(w, 8);
    for (int v : {PolygonMode::CULL_FRONT, PolygonMode::SHADE_FLAT, PolygonMode::WINDING_CW}) w.writeUInt8(v);
    for (int v : {1, 0, 1}) w.writeBoolean(v != 0);
    w.endObject();
    // One image shared by three textures, so that its reference count later shows which textures
    // still hold it.
    int image = imageRecord(w, Image2D::RGB, 1, 1, {}, bytes(3));
    int t1 = textureRecord(w, image);
    int t2 = textureRecord(w, image);
    int t3 = textureRecord(w, image);
    appearanceRecord(w, {t1, t2, t3}, compositing, polygon);
  }));
  // The third texture has no slot: it leaves the roots and is released.
  ASSERT_EQ(l.classIDs(), std::vector<int>{ClassID::APPEARANCE});
  auto* a = l.as<Appearance>(0, ClassID::APPEARANCE);
  EXPECT_EQ(a->getLayer(), 200);
  ASSERT_NE(a->getTexture(0), nullptr);
  ASSERT_NE(a->getTexture(1), nullptr);
  EXPECT_NE(a->getTexture(0), a->getTexture(1));
  EXPECT_EQ(a->getTexture(0)->getImage(), a->getTexture(1)->getImage());
  // One reference for each texture that was kept. A higher count would mean that the dropped third
  // texture, or the load itself, had not let go of the image.
  EXPECT_EQ(a->getTexture(0)->getImage()->getRefCount(), 2);
  CompositingMode* c = a->getCompositingMode();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->isDepthTestEnabled());
  EXPECT_TRUE(c->isDepthWriteEnabled());
  EXPECT_FALSE(c->isColorWriteEnabled());
  EXPECT_TRUE(c->isAlphaWriteEnabled());
  EXPECT_EQ(c->getBlending(), CompositingMode::MODULATE);
  EXPECT_EQ(c->getAlphaThresholdx(), static_cast<int>(128 / 255.0 * 65536));
  EXPECT_EQ(c->getDepthOffsetFactor(), -0.5f);
  EXPECT_EQ(c->getDepthOffsetUnits(), 3.0f);
  PolygonMode* p = a->getPolygonMode();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getCulling(), PolygonMode::CULL_FRONT);
  EXPECT_EQ(p->getShading(), PolygonMode::SHADE_FLAT);
  EXPECT_EQ(p->getWinding(), PolygonMode::WINDING_CW);
  EXPECT_TRUE(p->isTwoSidedLightingEnabled());
  EXPECT_FALSE(p->isLocalCameraLightingEnabled());
  EXPECT_TRUE(p->isPerspectiveCorrectionEnabled());
}

TEST(LoaderRecords, Images) {
  Loaded l(fileOf([](M3GWriter& w) {
    // The red values average (10 + 20 + 30 + 40) / 4 = 25, which is what the single pixel of level
    // 1 must hold.
    imageRecord(w, Image2D::RGB, 2, 2, {}, {10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0});
    // A paletted image: two RGBA entries, then one index per pixel. Pixel 0 becomes four zeros and
    // pixel 1 four 255s, so byte 4 of level 0 is 255 and level 1 averages to 127, rounded down
    // from 127.5.
    imageRecord(w, Image2D::RGBA, 2, 1, {0, 0, 0, 0, 255, 255, 255, 255}, {0, 1});
    imageRecord(w, Image2D::RGBA, 256, 64, {}, {}, true);
    // An unknown format does not end the load. The image stays in the file's order but has no
    // levels.
    imageRecord(w, 110, 16, 16, {}, {});
  }));
  ASSERT_EQ(l.size(), 4);
  auto* rgb = l.as<Image2D>(0, ClassID::IMAGE2D);
  EXPECT_FALSE(rgb->isMutable());
  ASSERT_EQ(rgb->getNumMipMapLevels(), 2);
  EXPECT_EQ(rgb->getMipMapData(1)[0], 25);
  auto* paletted = l.as<Image2D>(1, ClassID::IMAGE2D);
  EXPECT_EQ(paletted->getMipMapData(0)[4], 255);
  EXPECT_EQ(paletted->getMipMapData(1)[0], 127);
  auto* mutableImage = l.as<Image2D>(2, ClassID::IMAGE2D);
  EXPECT_TRUE(mutableImage->isMutable());
  // The longer side decides: 256 halves eight times before reaching 1, which makes nine levels,
  // the shorter side staying at 1 once it gets there.
  EXPECT_EQ(mutableImage->getNumMipMapLevels(), 9);
  EXPECT_EQ(mutableImage->getHeldMipMapLevels(), 9);
  auto* unknown = l.as<Image2D>(3, ClassID::IMAGE2D);
  EXPECT_EQ(unknown->getNumMipMapLevels(), 0);
  EXPECT_FALSE(unknown->isMutable());
}

TEST(LoaderRecords, VertexArrays) {
  Loaded l(fileOf([](M3GWriter& w) {
    // Short values: 3 vertices of 2 components, bytes 03 00 as the count.
    int index = w.beginObject(ClassID::VERTEX_ARRAY);
    rawObject3D(w, 1);
    for (int v : {VertexArray::SHORT, 2, 0, 0x03, 0x00}) w.writeUInt8(v);
    // Small, two-byte and extreme values of both signs, so that a wrong byte order or a lost sign
    // changes at least one of them.
    for (int v : {1, -1, 300, -300, 32767, -32768}) w.writeInt16(v);
    w.endObject();
    // The first record a body writes has index 2, not 1; hand-written references have to count
    // from there.
    EXPECT_EQ(index, 2);
    arrayRecord(w, VertexArray::SHORT, 2, 1, 3, 12);  // encoding 1: format kept, no values
    arrayRecord(w, 6, 3, 0, 4, 0);                    // an unknown type has no values
    arrayRecord(w, VertexArray::HALF, 2, 0, 1, 4, 0x3C);
  }));
  ASSERT_EQ(l.size(), 4);
  auto* shorts = l.as<VertexArray>(0, ClassID::VERTEX_ARRAY);
  ASSERT_EQ(shorts->getVertexCount(), 3);
  short v[6];
  shorts->get(0, 3, v);
  EXPECT_EQ(std::vector<short>(v, v + 6), (std::vector<short>{1, -1, 300, -300, 32767, -32768}));
  auto* delta = l.as<VertexArray>(1, ClassID::VERTEX_ARRAY);
  EXPECT_EQ(delta->getVertexCount(), 3);
  EXPECT_EQ(delta->getComponentCount(), 2);
  delta->get(0, 3, v);
  // `v` still holds 1 in its first element from the array read above, so a 0 here shows that get()
  // really wrote zeros for the array without values.
  EXPECT_EQ(v[0], 0);
  auto* unknown = l.as<VertexArray>(2, ClassID::VERTEX_ARRAY);
  EXPECT_EQ(unknown->getComponentType(), 6);
  EXPECT_EQ(unknown->getVertexDataSize(), 0);
  float half[2];
  l.as<VertexArray>(3, ClassID::VERTEX_ARRAY)->get(0, 1, half);
  // As a half float, 0x3C3C has an exponent field of 15, a factor of 1, and a mantissa of 0x3C =
  // 60 out of 1024.
  EXPECT_EQ(half[0], 1.0f + 60.0f / 1024.0f);  // 0x3C3C
}

TEST(LoaderRecords, IndexEncodings) {
  // Encodings 0, 1 and 2 give one first index of 32, 8 or 16 bits and leave the index list empty.
  // Encodings 128, 129 and 130 give a 32-bit count and that many indices of the same widths, with
  // a first index of -1. The unknown encoding 7 has neither, yet its strip lengths are still read.
  struct Case {
    int encoding;
    std::vector<unsigned char> data;
    int first;
    std::vector<int> indices;
  };
  const std::vector<Case> cases = {
      {0, {0x10, 0x27, 0x00, 0x00}, 10000, {}},
      {1, {0xC8}, 200, {}},
      {2, {0xFF, 0xFF}, 65535, {}},  // unsigned
      {128, {2, 0, 0, 0, 0xFF, 0xFF, 0, 0, 7, 0, 0, 0}, -1, {65535, 7}},
      {129, {2, 0, 0, 0, 0xFF, 0x01}, -1, {255, 1}},
      {130, {2, 0, 0, 0, 0xFF, 0xFF, 0x34, 0x12}, -1, {65535, 0x1234}},  // -1 kept as 16 bits
      {7, {}, -1, {}},
  };
  for (const Case& c : cases) {
    Loaded l(fileOf([&](M3GWriter& w) {
      w.beginObject(ClassID::TRIANGLE_STRIP_ARRAY);
      rawObject3D(w, 1);
      w.writeUInt8(c.encoding);
      w.writeBytes(c.data.data(), static_cast<int>(c.data.size()));
      // Two strips, of 3 and 4. They need seven indices, more than any explicit case lists, and
      // still load: lengths are held against the index list only when a mesh uses the strips.
      w.writeInt32(2);
      w.writeInt32(3);
      w.writeInt32(4);
      w.endObject();
    }));
    auto* strips = l.as<TriangleStripArray>(0, ClassID::TRIANGLE_STRIP_ARRAY);
    ASSERT_NE(strips, nullptr) << c.encoding;
    EXPECT_EQ(strips->getFirstIndex(), c.first) << c.encoding;
    const midp::array<unsigned short>& got = strips->getIndices();
    EXPECT_EQ(std::vector<int>(got.elements(), got.elements() + got.length), c.indices) << c.encoding;
    ASSERT_EQ(strips->getStripLengths().length, 2);
    EXPECT_EQ(strips->getStripLengths()[1], 4);
    EXPECT_EQ(strips->getPrimitiveType(), IndexBuffer::TRIANGLES);
  }
}

TEST(LoaderRecords, VertexBufferSlotsTakeArraysOfTheirShape) {
  // `kept` covers the first five arrays. The buffer has no slot for unit 2, so the sixth shows up
  // only through `roots`: it must have left them although nothing took it.
  struct Case {
    const char* name;
    std::function<std::vector<int>(M3GWriter&)> arrays;  // positions, normals, colours, unit 0, unit 1, unit 2
    std::vector<bool> kept;
    std::vector<int> roots = {ClassID::VERTEX_BUFFER};
  };
  // Works out the value bytes from the type's component size, so each array is well formed by
  // itself and can be refused only for not suiting its slot.
  auto array = [](M3GWriter& w, int type, int components, int vertices) {
    return arrayRecord(w, type, components, 0, vertices, vertices * components * VertexArray::componentSize(type));
  };
  const std::vector<Case> cases = {
      {"every slot filled",
       [&](M3GWriter& w) {
         return std::vector<int>{array(w, VertexArray::FLOAT, 3, 4), array(w, VertexArray::BYTE, 3, 4),
                                 array(w, VertexArray::BYTE, 4, 4),  array(w, VertexArray::SHORT, 2, 4),
                                 array(w, VertexArray::HALF, 3, 4),  array(w, VertexArray::SHORT, 2, 4)};
       },
       {true, true, true, true, true}},
      {"components that do not fit the slot",
       [&](M3GWriter& w) {
         // Positions and normals take three components and texture coordinates two or three. The
         // colours here have an acceptable count of four but are shorts, and the first case shows
         // four bytes being taken. Unit 1 is kept to show that refused slots do not spoil a later
         // one.
         return std::vector<int>{array(w, VertexArray::SHORT, 2, 4), array(w, VertexArray::BYTE, 4, 4),
                                 array(w, VertexArray::SHORT, 4, 4), array(w, VertexArray::SHORT, 4, 4),
                                 array(w, VertexArray::BYTE, 3, 4),  0};
       },
       {false, false, false, false, true}},
      {"vertex counts that differ from the first array",
       [&](M3GWriter& w) {
         // The positions set the count at 4. Normals with 5 vertices and coordinates with 3 are
         // refused, while the colours in between match and stay.
         return std::vector<int>{array(w, VertexArray::SHORT, 3, 4),
                                 array(w, VertexArray::BYTE, 3, 5),
                                 array(w, VertexArray::BYTE, 3, 4),
                                 array(w, VertexArray::SHORT, 2, 3),
                                 0,
                                 0};
       },
       {true, false, true, false, false}},
      {"objects that are not vertex arrays",
       [&](M3GWriter& w) {
         int image = imageRecord(w, Image2D::RGB, 1, 1, {}, bytes(3));
         return std::vector<int>{image, image, image, image, 0, 0};
       },
       {false, false, false, false, false},
       {ClassID::IMAGE2D, ClassID::VERTEX_BUFFER}},
  };
  for (const Case& c : cases) {
    Loaded l(fileOf([&](M3GWriter& w) {
      std::vector<int> a = c.arrays(w);
      bufferRecord(w, a[0], a[1], a[2], {a[3], a[4], a[5]});
    }));
    // The buffer is not at a fixed place: in the image case the image is also a root and comes
    // first. Hence the search by class.
    VertexBuffer* b = nullptr;
    for (int i = 0; i < l.size(); ++i)
      if (l[i]->getM3GUniqueClassID() == ClassID::VERTEX_BUFFER) b = static_cast<VertexBuffer*>(l[i]);
    ASSERT_NE(b, nullptr) << c.name;
    float scaleBias[4];
    std::vector<bool> kept = {b->getPositions(scaleBias) != nullptr, b->getNormals() != nullptr,
                              b->getColors() != nullptr, b->getTexCoords(0, scaleBias) != nullptr,
                              b->getTexCoords(1, scaleBias) != nullptr};
    EXPECT_EQ(kept, c.kept) << c.name;
    // Every array was referred to, taken or not, and left the roots; an
    // object of another class stays one.
    EXPECT_EQ(l.classIDs(), c.roots) << c.name;
  }
}

TEST(LoaderRecords, MeshesOfSubmeshes) {
  Loaded l(fileOf([](M3GWriter& w) {
    // Six vertices of three byte components, which is the range both index buffers below have to
    // stay within.
    int positions = arrayRecord(w, VertexArray::BYTE, 3, 0, 6, 18);
    int buffer = bufferRecord(w, positions, 0, 0, {});
    int a = stripsRecord(w, {0, 1, 2, 3, 4, 5}, {4, 2});
    w.beginObject(ClassID::TRIANGLE_STRIP_ARRAY);  // implicit from vertex 2
    rawObject3D(w, 11);
    w.writeUInt8(1);
    // One strip of 4 from vertex 2 covers vertices 2 to 5, ending on the last of the six.
    w.writeUInt8(2);
    w.writeInt32(1);
    w.writeInt32(4);
    w.endObject();
    // Indices run on by one for each record, so the strips just written by hand follow `a`
    // directly. A record added between the two would break this.
    int b = a + 1;
    int appearance = appearanceRecord(w, {});
    meshRecord(w, buffer, {{a, appearance}, {b, 0}, {0, appearance}});
  }));
  ASSERT_EQ(l.classIDs(), std::vector<int>{ClassID::MESH});
  auto* m = l.as<Mesh>(0, ClassID::MESH);
  ASSERT_EQ(m->getSubmeshCount(), 3);
  EXPECT_TRUE(m->isEditable());
  EXPECT_EQ(m->getAppearance(0), m->getAppearance(2));
  EXPECT_EQ(m->getAppearance(1), nullptr);
  EXPECT_EQ(m->getIndexBuffer(2), nullptr);
  EXPECT_EQ(m->getIndexBuffer(1)->getFirstIndex(), 2);
  // The third submesh has no index buffer and the second no appearance; neither keeps the mesh
  // from becoming drawable.
  m->commit();
  EXPECT_TRUE(m->isDrawable());
}

// Each bad record sits between two good groups. The load has to keep what it read before the bad
// record, group 1, and stop there, so group 2 must be missing from the roots.
TEST(LoaderRecords, InconsistentRecordsEndTheLoad) {
  struct Case {
    const char* name;
    Body body;
    std::vector<int> readBefore = {};  // user ids of the good records ahead of the bad one
  };
  const std::vector<Case> cases = {
      {"pixels short of width x height", [](M3GWriter& w) { imageRecord(w, Image2D::RGB, 2, 2, {}, bytes(11)); }},
      {"compressed levels short of their source",
       [](M3GWriter& w) { imageRecord(w, Image2D::ATC_RGB, 8, 8, {}, bytes(32)); }},
      {"level-0 bytes of a format commit does not read",
       [](M3GWriter& w) { imageRecord(w, Image2D::RGBA4444, 64, 64, {}, bytes(100)); }},
      {"a palette of part of an entry",
       [](M3GWriter& w) {
         // An RGB palette entry is 3 bytes, so 4 bytes are one entry and a third of another.
         imageRecord(w, Image2D::RGB, 2, 1, bytes(4), {0, 0});
       }},
      {"a palette index past the last entry",
       [](M3GWriter& w) {
         // Six bytes are two RGB entries, with 1 as the last valid index; the second pixel asks
         // for 2.
         imageRecord(w, Image2D::RGB, 2, 1, bytes(6), {0, 2});
       }},
      {"indices short of width x height", [](M3GWriter& w) { imageRecord(w, Image2D::RGB, 2, 2, bytes(6), {0}); }},
      {"a negative width", [](M3GWriter& w) { imageRecord(w, Image2D::RGB, -2, 1, {}, bytes(6)); }},
      {"a huge mutable image",
       [](M3GWriter& w) { imageRecord(w, Image2D::RGBA, 0x7FFFFFFF, 0x7FFFFFFF, {}, {}, true); }},
      {"a huge image", [](M3GWriter& w) { imageRecord(w, Image2D::RGBA, 0x7FFFFFFF, 0x7FFFFFFF, {}, bytes(16)); }},
      // Its levels are a pixel high.
      {"a long image of no height", [](M3GWriter& w) { imageRecord(w, Image2D::RGBA, 1 << 28, 0, {}, bytes(16)); }},
      {"a long paletted image of no height",
       [](M3GWriter& w) {
         imageRecord(w, Image2D::RGBA, 0, 1 << 28, bytes(4), {0, 0});
       }},
      {"mutable images beyond what a load may allocate",
       [](M3GWriter& w) { imageRecord(w, Image2D::RGBA, 4096, 2048, {}, {}, true); }},
      {"a pixel length beyond the record",
       [](M3GWriter& w) {
         // Three bytes are right for one RGB pixel, so only the stated length of 2^30 is wrong.
         w.beginObject(ClassID::IMAGE2D);
         rawObject3D(w, 10);
         w.writeUInt8(Image2D::RGB);
         w.writeBoolean(false);
         w.writeInt32(1);
         w.writeInt32(1);
         w.writeInt32(0);
         w.writeInt32(1 << 30);
         w.writeBytes("abc", 3);
         w.endObject();
       }},
      {"a negative vertex count", [](M3GWriter& w) { arrayRecord(w, VertexArray::BYTE, 3, 0, 0xFFFF, 30); }},
      {"values short of vertex count x components",
       [](M3GWriter& w) { arrayRecord(w, VertexArray::FLOAT, 3, 0, 2, 23); }},
      {"a 32-bit index beyond 16 bits",
       [](M3GWriter& w) {
         // 65536 is the first value that 16-bit storage cannot hold; it would wrap to 0 and pass
         // for a valid index. IndexEncodings has 65535 accepted at the same width.
         w.beginObject(ClassID::TRIANGLE_STRIP_ARRAY);
         rawObject3D(w, 11);
         w.writeUInt8(128);
         w.writeInt32(1);
         w.writeInt32(65536);
         w.writeInt32(0);
         w.endObject();
       }},
      {"a negative first index",
       [](M3GWriter& w) {
         w.beginObject(ClassID::TRIANGLE_STRIP_ARRAY);
         rawObject3D(w, 11);
         w.writeUInt8(0);
         w.writeInt32(-5);
         w.writeInt32(0);
         w.endObject();
       }},
      {"a negative strip length",
       [](M3GWriter& w) {
         stripsRecord(w, {0, 1, 2}, {-3});
       }},
      {"an index count beyond the record",
       [](M3GWriter& w) {
         // The record ends right after the count. At 2 bytes an index, the size also overflows a
         // 32-bit int, so a check that multiplies in that width could miss it.
         w.beginObject(ClassID::TRIANGLE_STRIP_ARRAY);
         rawObject3D(w, 11);
         w.writeUInt8(130);
         w.writeInt32(0x7FFFFFFF);
         w.endObject();
       }},
      {"a submesh count beyond the record",
       [](M3GWriter& w) {
         // Each submesh takes 8 bytes, and 2^28 of them come to 2^31, one more than a signed
         // 32-bit int holds.
         w.beginObject(ClassID::MESH);
         rawNode(w, 14);
         w.writeInt32(0);
         w.writeInt32(1 << 28);
         w.endObject();
       }},
      {"a texture-unit count beyond the record",
       [](M3GWriter& w) {
         w.beginObject(ClassID::VERTEX_BUFFER);
         rawObject3D(w, 21);
         w.writeInt32(-1);
         // The seven zeros are the positions, their three bias floats and scale, the normals and
         // the colours. The next value is then the texture-unit count.
         for (int i = 0; i < 7; ++i) w.writeInt32(0);
         w.writeInt32(1000);
         w.endObject();
       }},
      {"indices past the vertex buffer",
       [](M3GWriter& w) {
         // Three vertices allow indices up to 2, and the strips name 3. Buffer and strips are each
         // valid alone, so the mesh is where the load ends. With no mesh to claim them, both
         // remain roots, 21 and 11, while the array (20) belongs to the buffer.
         int buffer = bufferRecord(w, arrayRecord(w, VertexArray::BYTE, 3, 0, 3, 9), 0, 0, {});
         meshRecord(w, buffer, {{stripsRecord(w, {0, 1, 3}, {3}), 0}});
       },
       {21, 11}},
      {"strips past their index list",
       [](M3GWriter& w) {
         // Two strips of 3 need six indices and the list has three, though each index is within
         // the vertices.
         int buffer = bufferRecord(w, arrayRecord(w, VertexArray::BYTE, 3, 0, 3, 9), 0, 0, {});
         meshRecord(w, buffer, {{stripsRecord(w, {0, 1, 2}, {3, 3}), 0}});
       },
       {21, 11}},
  };
  for (const Case& c : cases) {
    Loaded l(fileOf([&](M3GWriter& w) {
      rawGroup(w, 1);
      c.body(w);
      rawGroup(w, 2);
    }));
    std::vector<int> roots = {1};
    roots.insert(roots.end(), c.readBefore.begin(), c.readBefore.end());
    EXPECT_EQ(userIDs(l), roots) << c.name;
  }
}
