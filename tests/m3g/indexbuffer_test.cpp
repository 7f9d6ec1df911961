/*
 * Checks how index data is stored, how strips become a plain triangle list and whether a draw
 * stays within a vertex count. The base class keeps its lists as given, cut to 16 bits, and hands
 * itself back from commitDuplicate; TriangleStripArray instead returns a new IndexBuffer with its
 * strips merged. A first index of -1 means the vertices come from the index list, while 0 or more
 * means they count up from that number.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Held.h"
#include "Values.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"

using namespace m3g;

namespace {}  // namespace

TEST(IndexBuffer, ConstructorsAndSixteenBitLists) {
  Held<IndexBuffer> empty(new IndexBuffer());
  EXPECT_EQ(empty->getFirstIndex(), -1);
  EXPECT_EQ(empty->getPrimitiveCount(), -1);
  EXPECT_EQ(empty->getPrimitiveType(), 0);
  EXPECT_EQ(empty->getIndices().length, 0);
  EXPECT_EQ(empty->getStripLengths().length, 0);
  EXPECT_FALSE(empty->isCommitted());
  EXPECT_EQ(empty->getM3GUniqueClassID(), 27);
  EXPECT_EQ(empty->duplicate(), nullptr);

  Held<IndexBuffer> tri(new IndexBuffer(8, 2, ints({65537, -1, 7, 0, 1, 2})));
  EXPECT_EQ(tri->getPrimitiveCount(), 2);
  // Entries keep their low 16 bits: 65537 becomes 1 and -1 becomes 65535. Strip lengths are cut
  // the same way below, 70000 - 65536 = 4464.
  EXPECT_EQ(list(tri->getIndices()), (std::vector<int>{1, 65535, 7, 0, 1, 2}));
  Held<IndexBuffer> strips(new IndexBuffer(9, ints({3, 70000}), ints({4, 5, 6})));
  EXPECT_EQ(strips->getPrimitiveType(), 9);
  EXPECT_EQ(list(strips->getStripLengths()), (std::vector<int>{3, 4464}));
  EXPECT_EQ(list(strips->getIndices()), (std::vector<int>{4, 5, 6}));
  Held<IndexBuffer> implicit(new IndexBuffer(8, ints({4}), 10));
  EXPECT_EQ(implicit->getFirstIndex(), 10);

  // The strip array takes its indices first, the base its strip lengths.
  Held<TriangleStripArray> explicitStrips(new TriangleStripArray(ints({0, 1, 2, 3}), ints({4})));
  EXPECT_EQ(list(explicitStrips->getIndices()), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(list(explicitStrips->getStripLengths()), (std::vector<int>{4}));
  EXPECT_EQ(explicitStrips->getPrimitiveType(), 8);
  EXPECT_EQ(explicitStrips->getM3GUniqueClassID(), 11);
  Held<TriangleStripArray> loaded(new TriangleStripArray());
  EXPECT_EQ(loaded->getPrimitiveType(), 8);
  EXPECT_EQ(loaded->getFirstIndex(), -1);

  // A plain buffer is its own committed form; setters ignore the flag.
  EXPECT_EQ(tri->commitDuplicate(), tri.get());
  tri->commit();
  EXPECT_TRUE(tri->isCommitted());
  tri->setIndices(ints({3, 4, 5}));
  tri->setPrimitiveType(9);
  EXPECT_EQ(list(tri->getIndices()), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(tri->getPrimitiveType(), 9);
}

// Every second triangle of a strip swaps its last two corners, so all face the same way, and the
// count starts anew with each strip. A triangle with a repeated corner is dropped but still
// counted: in 0, 1, 2, 2, 3, 4 the second and third go, and the fourth, 2, 3, 4, comes out as 2,
// 4, 3. Strips too short for a triangle still use up their indices, so lengths 3, 2, 4 from 0
// place the last strip at 5.
TEST(IndexBuffer, StripMerging) {
  struct Case {
    const char* what;
    int firstIndex;
    std::vector<int> indices, lengths;
    std::vector<int> triangles;
  } cases[] = {
      {"implicit", 10, {}, {4}, {10, 11, 12, 11, 13, 12}},
      {"explicit", -1, {0, 1, 2, 3, 4, 5, 6}, {3, 4}, {0, 1, 2, 3, 4, 5, 4, 6, 5}},
      {"degenerate joins keep the winding", -1, {0, 1, 2, 2, 3, 4}, {6}, {0, 1, 2, 2, 4, 3}},
      {"a length-2 strip moves the implicit base", 0, {}, {3, 2, 4}, {0, 1, 2, 5, 6, 7, 6, 8, 7}},
      {"a length-2 strip moves the list offset",
       -1,
       {0, 1, 2, 9, 9, 5, 6, 7, 8},
       {3, 2, 4},
       {0, 1, 2, 5, 6, 7, 6, 8, 7}},
      {"lengths 0 and 1 add nothing", 4, {}, {0, 1, 3}, {5, 6, 7}},
      {"a strip past the list is cut at its end", -1, {0, 1, 2, 3, 4, 5}, {3, 5, 3}, {0, 1, 2, 3, 4, 5}},
      {"a strip past the list with one index over", -1, {0, 1, 2, 3}, {3, 5}, {0, 1, 2}},
      {"implicit strips end at the last 16-bit vertex", 65532, {}, {4, 3}, {65532, 65533, 65534, 65533, 65535, 65534}},
      {"a first index below -1 reads the list", -7, {3, 4, 5}, {3}, {3, 4, 5}},
      {"no strips", 0, {}, {}, {}},
      {"no strip longer than 2", -1, {0, 1, 2}, {2, 1}, {}},
  };
  for (const Case& c : cases) {
    Held<TriangleStripArray> strips(new TriangleStripArray());
    strips->setFirstIndex(c.firstIndex);
    strips->setIndices(ints(c.indices));
    strips->setStripLengths(ints(c.lengths));
    Held<IndexBuffer> merged(strips->commitDuplicate());
    // Even a strip array with no triangles gives a new, empty buffer instead of itself.
    ASSERT_NE(merged.get(), static_cast<IndexBuffer*>(strips.get())) << c.what;
    EXPECT_EQ(merged->getRefCount(), 1) << "new, held only here";
    EXPECT_EQ(merged->getM3GUniqueClassID(), 27) << c.what;
    EXPECT_EQ(merged->getPrimitiveType(), 8) << c.what;
    EXPECT_EQ(merged->getFirstIndex(), -1) << c.what;
    EXPECT_EQ(merged->getStripLengths().length, 0) << c.what;
    EXPECT_EQ(list(merged->getIndices()), c.triangles) << c.what;
    EXPECT_EQ(merged->getPrimitiveCount(), static_cast<int>(c.triangles.size() / 3)) << c.what;
    // The strip array itself is unchanged.
    EXPECT_EQ(strips->getFirstIndex(), c.firstIndex);
    EXPECT_EQ(list(strips->getStripLengths()), c.lengths);
  }
}

// A draw fits when its list, if it uses one, holds enough entries and the vertices used are below
// the count. Type 8 takes three entries per primitive, type 9 two and type 0 one, so three points
// from two entries do not fit. Implicit strips of 4 and 3 from vertex 3 reach vertex 9, which
// needs a count of 10.
TEST(IndexBuffer, DrawsWithin) {
  struct Case {
    const char* what;
    IndexBuffer* buffer;
    int vertexCount;
    bool fits;
  } cases[] = {
      {"triangles inside", new IndexBuffer(8, 2, ints({0, 1, 2, 2, 1, 3})), 4, true},
      {"an index at the count", new IndexBuffer(8, 2, ints({0, 1, 2, 2, 1, 4})), 4, false},
      {"more triangles than the list holds", new IndexBuffer(8, 3, ints({0, 1, 2, 2, 1, 3})), 10, false},
      {"entries past the count are not drawn", new IndexBuffer(8, 1, ints({0, 1, 2, 99})), 3, true},
      {"lines", new IndexBuffer(9, 2, ints({0, 1, 1, 2})), 3, true},
      {"points", new IndexBuffer(0, 3, ints({0, 1})), 3, false},
      {"no primitives", new IndexBuffer(), 0, true},
      {"implicit strips inside", new IndexBuffer(8, ints({4, 3}), 3), 10, true},
      {"implicit strips one over", new IndexBuffer(8, ints({4, 3}), 3), 9, false},
      {"explicit strips past the list", new IndexBuffer(8, ints({3, 3}), ints({0, 1, 2, 0, 1})), 3, false},
      {"explicit strips inside", new IndexBuffer(8, ints({3, 2}), ints({0, 1, 2, 0, 1})), 3, true},
  };
  for (const Case& c : cases) {
    // Takes over the buffer the table made with new, so that it is released at the end of the
    // round.
    Held<IndexBuffer> held(c.buffer);
    EXPECT_EQ(c.buffer->drawsWithin(c.vertexCount), c.fits) << c.what;
  }
}
