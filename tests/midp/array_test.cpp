/*
 * Checks the counted array handle and System::arraycopy. Handles that share a block see the same
 * elements, and the last one to let go runs the element destructors and frees the block. Logged
 * writes its own life into g_log, a list shared by the tests, so each test clears it before the
 * part it compares. TrackedData instead reports its end through a bool that the test owns. Lengths
 * of zero or less, and those whose byte count overflows, all lead to the same empty handle with
 * null data.
 */
#include "iphone/microedition/array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "iphone/microedition/System.h"
#include "iphone/zel_sdk/SDKStringZel.h"
#include "support/Probe.h"

namespace {

// An element type that logs its construction and destruction.
std::vector<std::string> g_log;

// Assignment is left out of the log on purpose of the lists below: they show construction and
// destruction alone. Declaring the copy constructor also rules out an implicit move, so building
// from a temporary logs "copy". A tag of -1 marks an element that was never tagged.
struct Logged {
  Logged() : tag(-1) { g_log.push_back("default"); }
  Logged(const Logged& other) : tag(other.tag) { g_log.push_back("copy"); }
  Logged& operator=(const Logged&) = default;
  ~Logged() { g_log.push_back("destroy " + std::to_string(tag)); }
  int tag;
};

// Makes n logged elements tagged 0..n-1 and clears the log.
midp::array<Logged> makeTagged(int n) {
  midp::array<Logged> a(n);
  for (int i = 0; i < n; ++i) a[i].tag = i;
  // Cleared once the elements exist. Returning the handle copies no element, so the caller starts
  // with an empty log.
  g_log.clear();
  return a;
}

using testsupport::Probe;

// Sets the caller's flag to false when made and to true when destroyed, so the flag must outlive
// the object.
class TrackedData : public SDKStringData {
 public:
  explicit TrackedData(bool* destroyed) : m_destroyed(destroyed) { *destroyed = false; }
  ~TrackedData() override { *m_destroyed = true; }

 private:
  bool* m_destroyed;
};

// Each element is copied from a default temporary of its own.
TEST(Array, MakesEachElementFromADefaultTemporary) {
  g_log.clear();
  {
    midp::array<Logged> a(2);
    // One temporary shared by both elements would log default, copy, copy, destroy -1 instead.
    EXPECT_EQ(g_log, (std::vector<std::string>{"default", "copy", "destroy -1", "default", "copy", "destroy -1"}));
    EXPECT_EQ(a.length, 2);
    EXPECT_EQ(a.data->count, 2);
    EXPECT_EQ(a.data->elementSize, static_cast<int>(sizeof(Logged)));
    EXPECT_TRUE(a.data->ownsElements);
    EXPECT_EQ(a[1].tag, -1);
    g_log.clear();
  }
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroy -1", "destroy -1"}));
}

TEST(Array, LastHolderDestroysInIndexOrder) {
  // The handle lives on the heap so that the test can end it by hand, after the other two are
  // gone.
  midp::array<Logged>* outer = new midp::array<Logged>(makeTagged(3));
  {
    midp::array<Logged> copy(*outer);
    midp::array<Logged> assigned;
    assigned = copy;
    EXPECT_EQ(outer->data, copy.data);
    EXPECT_EQ(outer->data->getRefCount(), 3);  // one per handle
  }
  EXPECT_TRUE(g_log.empty());  // copies let go without destroying
  EXPECT_EQ(outer->data->getRefCount(), 1);
  delete outer;
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroy 0", "destroy 1", "destroy 2"}));
}

TEST(Array, HandlesShareElements) {
  midp::array<int> a(4);
  midp::array<int> b = a;
  midp::array<int> c;
  c = b;
  b[2] = 7;
  EXPECT_EQ(a[2], 7);
  EXPECT_EQ(c[2], 7);
  EXPECT_EQ(c.length, 4);

  // Assigning to itself or from a handle of the same block keeps the block.
  midp::array_data* block = a.data;
  a = a;
  EXPECT_EQ(a.data, block);
  EXPECT_EQ(a.length, 4);
  a = c;
  EXPECT_EQ(a.data, block);
  // One each for a, b and c: neither the self-assignment nor the one from c may gain or lose a
  // reference.
  EXPECT_EQ(block->getRefCount(), 3);
  EXPECT_EQ(a[2], 7);
}

TEST(Array, RepointingAndDiscardReleaseTheOldBlock) {
  midp::array<Logged> a = makeTagged(2);
  // The empty handle replaces the only reference to the block, so both elements are destroyed
  // during the assignment, not at the end of the test.
  a = midp::array<Logged>();
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroy 0", "destroy 1"}));
  EXPECT_EQ(a.length, 0);
  EXPECT_EQ(a.data, nullptr);

  midp::array<Logged> b = makeTagged(2);
  midp::array_base& untyped = b;
  // The base knows nothing of Logged, so the element destructors run only if the call reaches the
  // typed version.
  untyped.discard();  // the typed discard, through the base
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroy 0", "destroy 1"}));
  EXPECT_EQ(b.length, 0);
  EXPECT_EQ(b.data, nullptr);
}

TEST(Array, EmptySizesAndZeroedElements) {
  for (int n : {0, -3}) {
    midp::array<int> a(n);
    EXPECT_EQ(a.length, 0) << n;
    EXPECT_EQ(a.data, nullptr) << n;
    EXPECT_EQ(a.elements(), nullptr) << n;
  }
  // Elements start from a default value, which is zero for numbers and null for pointers. For a
  // nested array it is an empty handle, so the inner arrays have to be assigned before use.
  midp::array<int> ints(5);
  midp::array<float> floats(3);
  midp::array<void*> pointers(3);
  midp::array<midp::array<int> > nested(2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ints[i], 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(floats[i], 0.0f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pointers[i], nullptr);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(nested[i].length, 0);
}

// A length whose byte count does not fit 32 bits must not wrap into a small
// block that the elements then overrun.
TEST(Array, LengthBeyondTheByteCountIsEmpty) {
  struct Wide {
    char bytes[16];
  };
  midp::array<Wide> a(0x10000001);  // 16 * (2^28 + 1) wraps to 16 bytes
  EXPECT_EQ(a.length, 0);
  EXPECT_EQ(a.data, nullptr);
}

TEST(Array, TwoDimensional) {
  // Without rows the whole grid is empty, whatever the columns. With rows but no columns, as in 3
  // by 0, the three rows exist but hold no block, hence the check on data before the count is
  // read.
  struct Case {
    int rows, cols, expectedRows, expectedCols;
  } cases[] = {{2, 4, 2, 4}, {3, 0, 3, 0}, {0, 5, 0, 0}, {-1, 3, 0, 0}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    midp::array<midp::array<short> > grid = midp::array2D<short>(c.rows, c.cols);
    ASSERT_EQ(grid.length, c.expectedRows) << c.rows << "x" << c.cols;
    for (int r = 0; r < grid.length; ++r) {
      ASSERT_EQ(grid[r].length, c.expectedCols);
      for (int k = 0; k < grid[r].length; ++k) EXPECT_EQ(grid[r][k], 0);
      if (grid[r].data) {
        EXPECT_EQ(grid[r].data->getRefCount(), 1);  // the row is its only holder
      }
    }
  }
  midp::array<midp::array<int> > grid = midp::array2D<int>(2, 3);
  // Rows are separate blocks, so a write to one must not show in another.
  EXPECT_NE(grid[0].data, grid[1].data);
  grid[0][1] = 9;
  EXPECT_EQ(grid[1][1], 0);
}

TEST(Array, NestedArraysReleaseTheirRows) {
  midp::array<int> row(3);
  row[0] = 5;
  {
    midp::array<midp::array<int> > outer(2);
    outer[1] = row;
    // The count is 2 for row itself and outer[1]. When outer goes, its elements are destroyed as
    // handles, which gives the reference back and leaves row usable.
    EXPECT_EQ(row.data->getRefCount(), 2);
  }
  EXPECT_EQ(row.data->getRefCount(), 1);
  EXPECT_EQ(row[0], 5);
}

TEST(Array, PointerElementsAreNotTouched) {
  bool destroyed;
  auto* p = new Probe(&destroyed);
  // An array of raw pointers takes no references, so the test holds one itself. The count stays 1
  // with the pointer stored twice, and the last line drops it and deletes the object.
  p->_incRef();
  {
    midp::array<Probe*> a(3);
    a[0] = p;
    a[2] = p;
    midp::array<Probe*> b = a;
  }
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(p->getRefCount(), 1);
  EXPECT_TRUE(midp::DECREF(p));
}

TEST(Array, TextValuesShareAndReleaseTheirData) {
  bool destroyed;
  auto* data = new TrackedData(&destroyed);
  {
    midp::array<SDKStringZel> texts(3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(texts[i].data, nullptr);
    SDKStringZel held;
    midp::setRef(held.data, static_cast<SDKStringData*>(data));
    texts[0] = held;
    texts[2] = texts[0];
    SDKStringZel copy(texts[2]);
    EXPECT_EQ(copy.data, data);
    // The four are held, texts[0], texts[2] and copy; texts[1] still has no data.
    EXPECT_EQ(data->getRefCount(), 4);
  }
  EXPECT_TRUE(destroyed);  // each element's destructor released its reference
}

// Within one buffer, destinations at or after the source and disjoint ones.
TEST(System, ByteCopyOverlapsLikeATemporary) {
  // The first case is the telling one: bytes 0 to 5 move to 2 to 7, and a plain front to back copy
  // would read bytes it had already overwritten. In the third, positions count two-byte elements,
  // so bytes 0 to 5 move by 2.
  struct Case {
    int srcPos, dstPos, length, elementSize;
  } cases[] = {{0, 2, 6, 1}, {1, 1, 5, 1}, {0, 1, 3, 2}, {10, 0, 3, 1}, {0, 0, 0, 4}, {3, 5, 4, 0}};
  for (const Case& c : cases) {
    unsigned char buffer[32], expected[32];
    // All 32 bytes differ, so a byte that is misplaced or written outside the range shows up in
    // the comparison.
    for (int i = 0; i < 32; ++i) buffer[i] = expected[i] = static_cast<unsigned char>(i + 1);
    unsigned char temporary[32];
    int bytes = c.length * c.elementSize;
    std::memcpy(temporary, buffer + c.srcPos * c.elementSize, static_cast<size_t>(bytes));
    std::memcpy(expected + c.dstPos * c.elementSize, temporary, static_cast<size_t>(bytes));
    midp::System::arraycopy(buffer, c.srcPos, buffer, c.dstPos, c.length, c.elementSize);
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof buffer), 0) << c.srcPos << " -> " << c.dstPos;
  }
}

TEST(System, IntArrayCopies) {
  midp::array<int> src(5), dst(5);
  for (int i = 0; i < 5; ++i) src[i] = 10 + i;
  midp::System::arraycopy(src, 1, dst, 2, 3);
  EXPECT_EQ((std::vector<int>(dst.elements(), dst.elements() + 5)), (std::vector<int>{0, 0, 11, 12, 13}));
  midp::System::arraycopy(src, 0, dst, 0, 0);
  midp::System::arraycopy(src, 0, dst, 0, -2);
  // Zero and negative lengths copy nothing; a single copied element would have put 10 here.
  EXPECT_EQ(dst[0], 0);

  const int plain[] = {7, 8, 9};
  // The source can be a plain C array too. Only the first two elements change, and the rest still
  // hold the result of the first copy.
  midp::System::arraycopy(plain, 1, dst, 0, 2);
  EXPECT_EQ((std::vector<int>(dst.elements(), dst.elements() + 5)), (std::vector<int>{8, 9, 11, 12, 13}));
}

}  // namespace
