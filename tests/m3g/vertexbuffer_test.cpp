/*
 * Tests how vertex arrays convert and store their components, and how a vertex buffer counts,
 * keeps and commits them. Array tests write through set or raw memory and read back through get.
 * Buffer tests attach arrays and call commit, which freezes the buffer and packs its attributes
 * into one interleaved block, then compare offsets, strides and bytes. Many arrays hold a ramp of
 * known bytes, so the source of a committed byte can be worked out. Multi-byte expectations assume
 * a little-endian machine.
 */
#include "iphone/microedition/m3g/VertexBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Held.h"

using namespace m3g;

namespace {

using Bytes = std::vector<unsigned char>;

midp::array<float> floats(std::initializer_list<float> v) {
  midp::array<float> a(static_cast<int>(v.size()));
  int i = 0;
  for (float f : v) a[i++] = f;
  return a;
}

// The subtraction has a meaning only once commit has turned the array into a view of vb's own
// block.
int offsetIn(const VertexBuffer& vb, const VertexArray* a) {
  return static_cast<int>(static_cast<const unsigned char*>(a->getData()) - vb.getInterleavedBlock().elements());
}

Bytes blockBytes(const VertexBuffer& vb) {
  const midp::array<unsigned char>& b = vb.getInterleavedBlock();
  return Bytes(b.elements(), b.elements() + b.length);
}

// Byte i of the storage holds i + 1, cut to eight bits, so byte 255 wraps to 0. No reference is
// taken here: the caller must put the array in a Held or hand it to a vertex buffer.
VertexArray* filled(int count, int components, int type) {
  auto* a = new VertexArray(count, components, type);
  unsigned char* p = static_cast<unsigned char*>(a->getData());
  for (int i = 0; i < a->getVertexDataSize() * count; ++i) p[i] = static_cast<unsigned char>(i + 1);
  return a;
}

}  // namespace

TEST(VertexArray, FloatReadsPerType) {
  // FIXED values are divided by 65536, so 0x00018000 (98304) reads as 1.5. HALF has no infinity or
  // NaN here: exponent 31 scales like the others, so 0x7C00 is 2^16 = 65536 and 0x7FFF is 65536 *
  // 2047 / 1024 = 131008. Exponent 0 gives multiples of 2^-24.
  struct Case {
    int type;
    uint32_t raw;
    float value;
  } cases[] = {
      {VertexArray::BYTE, 0x80, -128.0f},       {VertexArray::BYTE, 0x7F, 127.0f},
      {VertexArray::SHORT, 0x8000, -32768.0f},  {VertexArray::SHORT, 0x0102, 258.0f},
      {VertexArray::FIXED, 0x00018000, 1.5f},   {VertexArray::FIXED, 0xFFFF0000, -1.0f},
      {VertexArray::FLOAT, 0x40500000, 3.25f},  {VertexArray::HALF, 0x3C00, 1.0f},
      {VertexArray::HALF, 0xC000, -2.0f},       {VertexArray::HALF, 0x0001, std::ldexp(1.0f, -24)},
      {VertexArray::HALF, 0x7C00, 65536.0f},    {VertexArray::HALF, 0x7FFF, 131008.0f},
      {VertexArray::HALF, 0x3555, 0.33325195f}, {VertexArray::HALF, 0x03FF, 1023 * std::ldexp(1.0f, -24)},
  };
  for (const Case& c : cases) {
    Held<VertexArray> a(new VertexArray(1, 2, c.type));
    int size = VertexArray::componentSize(c.type);
    ASSERT_EQ(a->getVertexDataSize(), 2 * size);
    // Writes component 1 only, from the low bytes of raw, which come first in memory. Component 0
    // keeps the zero that a new array starts with.
    std::memcpy(static_cast<unsigned char*>(a->getData()) + size, &c.raw, static_cast<size_t>(size));
    float out[2] = {-1, -1};
    a->get(0, 1, out);
    EXPECT_EQ(out[0], 0.0f) << c.type;
    EXPECT_EQ(out[1], c.value) << c.type << " " << std::hex << c.raw;
  }
}

TEST(VertexArray, PackedReadsAndWrites) {
  Held<VertexArray> b(new VertexArray(4, 3, VertexArray::BYTE));
  signed char in[] = {1, 2, 3, 4, 5, 6};
  b->set(1, 2, in);
  signed char out[12];
  // No expected value is 9, so the zeros around the written vertices prove that get copied all
  // four and that set touched only vertices 1 and 2.
  std::memset(out, 9, sizeof(out));
  b->get(0, 4, out);
  signed char want[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0, 0};
  EXPECT_EQ(std::memcmp(out, want, sizeof(out)), 0);

  Held<VertexArray> s(new VertexArray(2, 2, VertexArray::SHORT));
  midp::array<short> shorts(4);
  for (int i = 0; i < 4; ++i) shorts[i] = static_cast<short>(-1000 * i);
  s->set(0, 2, shorts);
  midp::array<short> back(4);
  s->get(0, 2, back);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i], -1000 * i);
  float f[4];
  s->get(0, 2, f);
  EXPECT_EQ(f[3], -3000.0f);

  Held<VertexArray> x(new VertexArray(1, 3, VertexArray::FIXED));
  int fixed[] = {65536, -32768, 1};
  x->set(0, 1, fixed);
  // Read as int, a FIXED array gives its raw bits; read as float, it gives -32768 / 65536 = -0.5.
  midp::array<int> bits(3);
  x->get(0, 1, bits);
  EXPECT_EQ(bits[1], -32768);
  x->get(0, 1, f);
  EXPECT_EQ(f[0], 1.0f);
  EXPECT_EQ(f[1], -0.5f);

  // A count below 1 copies nothing.
  b->set(0, 0, in);
  b->set(0, -3, in);
  b->get(0, 1, out);
  EXPECT_EQ(out[0], 0);
}

TEST(VertexArray, FormsOfAnotherWidthAndOddFormats) {
  // Shorts written into a byte array would run past its end: nothing is written.
  Held<VertexArray> b(new VertexArray(2, 2, VertexArray::BYTE));
  short wide[] = {0x0102, 0x0304, 0x0506, 0x0708};
  b->set(0, 2, wide);
  const unsigned char* p = static_cast<const unsigned char*>(b->getData());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], 0);
  short got[4] = {7, 7, 7, 7};
  // A read in the wrong width is refused as well: the output keeps its 7s instead of being
  // cleared.
  b->get(0, 2, got);
  EXPECT_EQ(got[0], 7);

  struct Case {
    int count, components, type;
    // An unknown type or a negative component count gives data size 0. A negative vertex count
    // becomes 0, but the size per vertex still follows the format: -5 vertices of 3 shorts report
    // 0 vertices of 6 bytes.
    int vertexCount, dataSize;
    bool storage;
  } cases[] = {
      {3, 3, 7, 3, 0, false},
      {3, 3, 0, 3, 0, false},
      {-5, 3, VertexArray::SHORT, 0, 6, false},
      {2, -1, VertexArray::FLOAT, 2, 0, false},
      {0, 3, VertexArray::FLOAT, 0, 12, false},
  };
  for (const Case& c : cases) {
    Held<VertexArray> a(new VertexArray(c.count, c.components, c.type));
    EXPECT_EQ(a->getVertexCount(), c.vertexCount) << c.type;
    EXPECT_EQ(a->getVertexDataSize(), c.dataSize) << c.type;
    EXPECT_EQ(a->getData() != nullptr, c.storage) << c.type;
    float f[9];
    a->get(0, 1, f);  // reads nothing, and nothing breaks
  }
  EXPECT_EQ(VertexArray::allocate(4, 3, 9), nullptr);
  VertexArray::deallocate(nullptr, VertexArray::FLOAT);
}

TEST(VertexBuffer, VertexCountFollowsTheFirstArrayPresent) {
  Held<VertexBuffer> vb(new VertexBuffer());
  // Each array has its own vertex count, so the number the buffer reports tells which array
  // supplied it. They are attached from the last choice to the first (unit 1, unit 0, normals,
  // colours, positions), so each takes over from the one before.
  Held<VertexArray> p(new VertexArray(4, 3, 2)), c(new VertexArray(5, 4, 1)), n(new VertexArray(6, 3, 1)),
      t0(new VertexArray(7, 2, 2)), t1(new VertexArray(8, 2, 2));
  EXPECT_EQ(vb->getVertexCount(), 0);
  vb->setTexCoords(1, t1, 1, nullptr);
  EXPECT_EQ(vb->getVertexCount(), 8);
  vb->setTexCoords(0, t0, 1, nullptr);
  EXPECT_EQ(vb->getVertexCount(), 7);
  vb->setNormals(n);
  EXPECT_EQ(vb->getVertexCount(), 6);
  vb->setColors(c);
  EXPECT_EQ(vb->getVertexCount(), 5);
  vb->setPositions(p, 1, nullptr);
  EXPECT_EQ(vb->getVertexCount(), 4);
  vb->setPositions(nullptr, 1, nullptr);
  vb->setColors(nullptr);
  vb->setNormals(nullptr);
  EXPECT_EQ(vb->getVertexCount(), 7);
  vb->setTexCoords(0, nullptr, 1, nullptr);
  vb->setTexCoords(1, nullptr, 1, nullptr);
  EXPECT_EQ(vb->getVertexCount(), 0);
  // Only the Held's reference is left, so the buffer let go of each detached array.
  EXPECT_EQ(p->getRefCount(), 1);
  EXPECT_EQ(t1->getRefCount(), 1);
}

TEST(VertexBuffer, ScalesAndBiases) {
  Held<VertexBuffer> vb(new VertexBuffer());
  Held<VertexArray> a(new VertexArray(3, 2, 2));
  float sb[4];
  EXPECT_EQ(vb->getPositions(sb), nullptr);
  EXPECT_EQ(sb[0], 1.0f);
  EXPECT_EQ(vb->getDefaultColor(), static_cast<int>(0xFFFFFFFF));

  vb->setPositions(a, 0.5f, floats({1, 2, 3}));
  EXPECT_EQ(vb->getPositions(sb), a.get());
  EXPECT_EQ(std::vector<float>(sb, sb + 4), (std::vector<float>{0.5f, 1, 2, 3}));
  // An empty array counts as no bias, and it clears the earlier 1, 2, 3 rather than leaving them
  // in place.
  vb->setPositions(a, 2.0f, midp::array<float>());
  vb->getPositions(sb);
  EXPECT_EQ(std::vector<float>(sb, sb + 4), (std::vector<float>{2, 0, 0, 0}));
  const float bias[] = {-1, -2, -3};
  vb->setPositions(a, 4.0f, bias);
  midp::array<float> out(4);
  vb->getPositions(out);
  EXPECT_EQ(out[3], -3.0f);

  vb->setTexCoords(0, a, 2.0f, nullptr);
  EXPECT_EQ(vb->getTexCoords(0, sb), a.get());
  EXPECT_EQ(std::vector<float>(sb, sb + 4), (std::vector<float>{2, 0, 0, 0}));
  vb->setTexCoords(1, a, 0.25f, floats({0.5f, -0.5f}));
  vb->getTexCoords(1, out);
  EXPECT_EQ(std::vector<float>(out.elements(), out.elements() + 4), (std::vector<float>{0.25f, 0.5f, -0.5f, 0}));
  // Passing the slot's own array again keeps it alive.
  vb->setTexCoords(1, vb->getTexCoords(1, nullptr), 3.0f, nullptr);
  EXPECT_EQ(vb->getTexCoords(1, nullptr), a.get());

  // Units other than 0 and 1 are ignored by the setter; the unchanged count shows that no
  // reference was taken for them.
  int before = a->getRefCount();
  vb->setTexCoords(2, a, 1, nullptr);
  vb->setTexCoords(-1, a, 1, nullptr);
  EXPECT_EQ(a->getRefCount(), before);
  EXPECT_EQ(vb->getTexCoords(-1, sb), nullptr);
  EXPECT_EQ(vb->getTexCoords(2, sb), nullptr);
}

// Attributes are packed in the order positions, normals, colours, unit 0, unit 1. Each start, and
// the stride, is rounded up to a multiple of 4, and absent attributes take no room. Three short
// positions fill bytes 0-5, so byte normals start at 8, end at 10, and the stride is 12.
TEST(VertexBuffer, CommittedLayout) {
  struct Attr {
    int components, type;  // components 0: absent
  };
  struct Case {
    const char* what;
    Attr positions, normals, colors, unit0, unit1;
    int starts[5];  // -1 for an absent attribute
    int stride;
  } cases[] = {
      {"float positions", {3, 4}, {}, {}, {}, {}, {0, -1, -1, -1, -1}, 12},
      {"short positions then normals", {3, 2}, {3, 1}, {}, {}, {}, {0, 8, -1, -1, -1}, 12},
      {"every kind", {3, 2}, {3, 1}, {3, 1}, {2, 2}, {}, {0, 8, 12, 16, -1}, 20},
      {"no positions", {}, {}, {4, 1}, {2, 4}, {}, {-1, -1, 0, 4, -1}, 12},
      {"unit 1 alone", {}, {}, {}, {}, {2, 5}, {-1, -1, -1, -1, 0}, 4},
      {"two-byte positions", {2, 1}, {}, {4, 1}, {2, 1}, {3, 4}, {0, -1, 4, 8, 12}, 24},
      {"fixed everything", {3, 3}, {3, 3}, {4, 3}, {2, 3}, {2, 3}, {0, 12, 24, 40, 48}, 56},
  };
  for (const Case& c : cases) {
    const int count = 3;
    Held<VertexBuffer> vb(new VertexBuffer());
    const Attr* attrs[5] = {&c.positions, &c.normals, &c.colors, &c.unit0, &c.unit1};
    for (int i = 0; i < 5; ++i) {
      if (!attrs[i]->components) continue;
      // The buffer holds the only reference, and commit swaps the array for a view, so this
      // pointer must not be used after commit.
      VertexArray* a = filled(count, attrs[i]->components, attrs[i]->type);
      switch (i) {
        case 0:
          vb->setPositions(a, 1, nullptr);
          break;
        case 1:
          vb->setNormals(a);
          break;
        case 2:
          vb->setColors(a);
          break;
        default:
          vb->setTexCoords(i - 3, a, 1, nullptr);
          break;
      }
    }
    vb->commit();
    EXPECT_FALSE(vb->isEditable());
    EXPECT_EQ(vb->getInterleavedStride(), c.stride) << c.what;
    EXPECT_EQ(vb->getInterleavedBlock().length, count * c.stride) << c.what;
    const VertexArray* committed[5] = {vb->getPositions(nullptr), vb->getNormals(),
                                       vb->getColors(), vb->getTexCoords(0, nullptr),
                                       vb->getTexCoords(1, nullptr)};
    for (int i = 0; i < 5; ++i) {
      if (c.starts[i] < 0) {
        EXPECT_EQ(committed[i], nullptr) << c.what << i;
        continue;
      }
      ASSERT_NE(committed[i], nullptr) << c.what << i;
      EXPECT_TRUE(committed[i]->isShared());
      EXPECT_EQ(offsetIn(*vb, committed[i]), c.starts[i]) << c.what << " attribute " << i;
      EXPECT_EQ(committed[i]->getByteStride(), c.stride) << c.what << i;
      EXPECT_EQ(committed[i]->getVertexCount(), count);
      // The values came over unchanged.
      int size = committed[i]->getVertexDataSize();
      // Byte b of vertex v was filled as v * size + b + 1 and now lies v * stride + b past the
      // attribute's start. With 6-byte positions and stride 20, the first byte of vertex 1 moves
      // from offset 6 to 20 and still holds 7.
      for (int v = 0; v < count; ++v)
        for (int b = 0; b < size; ++b)
          ASSERT_EQ(static_cast<const unsigned char*>(committed[i]->getData())[v * c.stride + b],
                    static_cast<unsigned char>(v * size + b + 1))
              << c.what << i;
    }
  }
}

TEST(VertexBuffer, CommitBytesAndColourPadding) {
  Held<VertexBuffer> vb(new VertexBuffer());
  Held<VertexArray> pos(new VertexArray(2, 3, VertexArray::SHORT)), col(new VertexArray(2, 3, VertexArray::BYTE));
  short p[] = {1, -1, 0x0203, 4, 5, 6};
  signed char c[] = {10, 20, 30, -1, -2, -3};
  pos->set(0, 2, p);
  col->set(0, 2, c);
  vb->setPositions(pos, 0.5f, floats({1, 2, 3}));
  vb->setColors(col);
  vb->commit();
  // stride 12: positions 0-5, padding 6-7, colours 8-10, 0xFF at 11.
  Bytes want = {1, 0, 0xFF, 0xFF, 3, 2, 0, 0, 10, 20, 30, 0xFF, 4, 0, 5, 0, 6, 0, 0, 0, 0xFF, 0xFE, 0xFD, 0xFF};
  // 0x0203 is stored low byte first, as 3, 2. Padding after the positions is 0, but the missing
  // fourth colour component is filled with 0xFF.
  EXPECT_EQ(blockBytes(*vb), want);
  float sb[4];
  vb->getPositions(sb);
  EXPECT_EQ(std::vector<float>(sb, sb + 4), (std::vector<float>{0.5f, 1, 2, 3}));
  // The old arrays are ours alone again.
  EXPECT_EQ(pos->getRefCount(), 1);
  EXPECT_EQ(col->getRefCount(), 1);

  // Frozen: array setters and commit are ignored; the default colour and
  // the committed arrays' contents stay writable.
  VertexArray* committedColors = vb->getColors();
  vb->setColors(col);
  vb->setPositions(pos, 9, nullptr);
  vb->setTexCoords(0, pos, 1, nullptr);
  vb->setNormals(col);
  EXPECT_EQ(vb->getColors(), committedColors);
  EXPECT_EQ(vb->getNormals(), nullptr);
  EXPECT_EQ(vb->getTexCoords(0, nullptr), nullptr);
  vb->setDefaultColor(0x11223344);
  EXPECT_EQ(vb->getDefaultColor(), 0x11223344);
  const unsigned char* block = vb->getInterleavedBlock().elements();
  vb->commit();
  EXPECT_EQ(vb->getInterleavedBlock().elements(), block);
  signed char recolour[] = {7, 8, 9};
  // The write follows the shared array's stride: vertex 1's colour is at 12 + 8 = 20, and three
  // components leave the 0xFF at 23 alone.
  committedColors->set(1, 1, recolour);
  want[20] = 7;
  want[21] = 8;
  want[22] = 9;
  EXPECT_EQ(blockBytes(*vb), want);
}

TEST(VertexBuffer, ArraysOfOtherLengthsStayInsideTheBlock) {
  struct Case {
    int positions, colors;
    // Positions decide the count even when they are empty, so {0, 5} commits a block of length 0.
    int vertexCount;
  } cases[] = {{2, 100, 2}, {4, 2, 4}, {0, 5, 0}};
  for (const Case& c : cases) {
    Held<VertexBuffer> vb(new VertexBuffer());
    Held<VertexArray> pos(filled(c.positions, 3, VertexArray::FLOAT)), col(filled(c.colors, 3, VertexArray::BYTE));
    vb->setPositions(pos, 1, nullptr);
    vb->setColors(col);
    vb->commit();
    EXPECT_EQ(vb->getVertexCount(), c.vertexCount);
    EXPECT_EQ(vb->getInterleavedBlock().length, c.vertexCount * 16);
    EXPECT_EQ(vb->getColors()->getVertexCount(), c.vertexCount);
    Bytes bytes = blockBytes(*vb);
    for (int v = 0; v < c.vertexCount; ++v) {
      bool copied = v < c.colors;
      // Vertex 1's first colour byte was filled as 3 * 1 + 1 = 4. In {4, 2}, vertices 2 and 3 have
      // no source colour and read 0, though their padding byte is still 0xFF.
      EXPECT_EQ(bytes[v * 16 + 12], copied ? static_cast<unsigned char>(3 * v + 1) : 0) << v;
      EXPECT_EQ(bytes[v * 16 + 15], 0xFF) << v;
    }
    // Reading every committed vertex stays inside the block.
    std::vector<float> out(static_cast<size_t>(c.vertexCount) * 3 + 1);
    vb->getColors()->get(0, c.vertexCount, out.data());
  }
}

TEST(VertexBuffer, DuplicatesShareTheCommittedBlock) {
  // Both orders are run because the block must outlive whichever buffer goes first.
  for (bool releaseSourceFirst : {true, false}) {
    auto* vb = new VertexBuffer();
    vb->_incRef();
    vb->setPositions(filled(3, 3, VertexArray::SHORT), 2, floats({1, 1, 1}));
    vb->setTexCoords(1, filled(3, 2, VertexArray::BYTE), 0.5f, floats({0.25f, 0.75f}));
    vb->setDefaultColor(0x80FFFFFF);
    vb->commit();
    auto* copy = static_cast<VertexBuffer*>(vb->duplicate());
    copy->_incRef();
    // The duplicate of a frozen buffer can be edited again, yet it points at the same committed
    // arrays: no vertex data has been copied so far.
    EXPECT_TRUE(copy->isEditable());
    EXPECT_EQ(copy->getDefaultColor(), static_cast<int>(0x80FFFFFF));
    EXPECT_EQ(copy->getPositions(nullptr), vb->getPositions(nullptr));
    float sb[4];
    EXPECT_EQ(copy->getTexCoords(1, sb), vb->getTexCoords(1, nullptr));
    EXPECT_EQ(std::vector<float>(sb, sb + 4), (std::vector<float>{0.5f, 0.25f, 0.75f, 0}));
    EXPECT_EQ(copy->getVertexCount(), 3);

    midp::DECREF(releaseSourceFirst ? static_cast<VertexBuffer*>(vb) : copy);
    VertexBuffer* survivor = releaseSourceFirst ? copy : vb;
    // The arrays still view a live block (the sanitizers check the reads).
    short p[9];
    survivor->getPositions(nullptr)->get(0, 3, p);
    // The nine shorts were filled with bytes 1 to 18, so the last one is made of 0x11 and 0x12.
    EXPECT_EQ(p[0], 0x0201);
    EXPECT_EQ(p[8], 0x1211);
    if (survivor == copy) {
      // A duplicate commits into a block of its own.
      copy->commit();
      // Positions take 6 bytes padded to 8, and unit 1 takes 2 more, padded to 12. Vertex 1 starts
      // at 12, so its position byte 4 is at 16 and was filled as 6 + 4 + 1 = 11.
      EXPECT_EQ(copy->getInterleavedStride(), 12);
      EXPECT_EQ(blockBytes(*copy)[16], 11);  // vertex 1, position byte 4
      EXPECT_EQ(blockBytes(*copy)[20], 3);   // vertex 1, unit 1
    }
    midp::DECREF(survivor);
  }
}
