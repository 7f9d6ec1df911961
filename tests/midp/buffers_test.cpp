/*
 * Covers direct byte buffers, the float views made from them and the byte order objects. A new
 * buffer is big-endian and has no float view until its order is set to native. The view then takes
 * a reference on the bytes, so deleting the view releases both, and the tests never delete a
 * viewed buffer themselves. A view starts with limit 0 whatever its capacity.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "iphone/nio/ByteBuffer.h"
#include "iphone/nio/FloatBuffer.h"

namespace {

// A native-order float view over a new direct buffer of `bytes` bytes.
nio::NativeDirectFloatBuffer* floatView(int bytes) {
  // The order has to be set before the view is asked for, or the result is null. The buffer's
  // pointer can be dropped here because the view holds it.
  nio::ByteBuffer* b = nio::ByteBuffer::allocateDirect(bytes);
  b->m_order = nio::ByteOrder::NATIVE;
  return static_cast<nio::NativeDirectFloatBuffer*>(b->asFloatBuffer());
}

// Copies the values out while the buffer is locked. The pointer is read directly, so n must stay
// within the view's capacity.
std::vector<float> floats(nio::FloatBuffer* f, int n) {
  float* p = f->lockBuffer();
  std::vector<float> out(p, p + n);
  f->unlock();
  return out;
}

TEST(ByteBuffer, NewDirectBuffer) {
  nio::ByteBuffer* b = nio::ByteBuffer::allocateDirect(10);
  EXPECT_EQ(b->m_capacity, 10);
  EXPECT_EQ(b->m_limit, 10);
  EXPECT_EQ(b->m_position, 0);
  EXPECT_EQ(b->m_mark, -1);
  EXPECT_EQ(b->m_order, nio::ByteOrder::BIG_ENDIAN);
  EXPECT_FALSE(b->isReadOnly());
  EXPECT_EQ(b->getClass(), nullptr);
  // New objects start with no references, so a plain delete is right while nobody has taken one.
  EXPECT_EQ(b->getRefCount(), 0);
  EXPECT_EQ(b->asFloatBuffer(), nullptr);  // only native order has a float view
  delete b;
}

TEST(FloatBuffer, ViewOfTheBytes) {
  // The capacity is the bytes left after the position, in whole floats: 20 - 6 = 14 gives 3. The
  // data starts at the position rounded down to a multiple of 4, so 6 gives offset 4.
  struct Case {
    int bytes, position, capacity, dataOffset;
  } cases[] = {{10, 0, 2, 0}, {16, 0, 4, 0}, {20, 6, 3, 4}, {3, 0, 0, 0}};
  for (const Case& c : cases) {
    nio::ByteBuffer* b = nio::ByteBuffer::allocateDirect(c.bytes);
    b->m_order = nio::ByteOrder::NATIVE;
    b->position(c.position);
    auto* f = static_cast<nio::NativeDirectFloatBuffer*>(b->asFloatBuffer());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_capacity, c.capacity) << c.bytes;
    EXPECT_EQ(f->m_limit, 0);
    EXPECT_EQ(f->m_position, 0);
    EXPECT_EQ(f->m_mark, -1);
    EXPECT_EQ(f->m_lockCount, 0);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(f->m_data),
              static_cast<nio::DirectByteBuffer*>(b)->m_bytes + c.dataOffset);
    EXPECT_EQ(f->order(), nio::ByteOrder::NATIVE);
    EXPECT_FALSE(f->isReadOnly());
    EXPECT_EQ(f->getClass(), nullptr);
    EXPECT_EQ(b->getRefCount(), 1);  // the view holds the bytes
    delete f;                        // and releases them: the sanitizer sees any leak
  }
}

TEST(FloatBuffer, PutsAndPosition) {
  nio::NativeDirectFloatBuffer* f = floatView(40);
  // 40 bytes hold 10 floats, but the view starts with limit 0, so it is raised before anything is
  // put.
  f->limit(8);
  f->put(1.0f)->put(2.0f)->put(3.0f);
  EXPECT_EQ(f->m_position, 3);
  f->put(0, 9.0f);  // absolute: the position stays
  EXPECT_EQ(f->m_position, 3);

  const float src[] = {10, 11, 12, 13, 14, 15};
  f->put(src, 2, 3);  // elements 2, 3 and 4 at the position
  EXPECT_EQ(f->m_position, 6);
  f->put(src, 0, 0);
  EXPECT_EQ(f->m_position, 6);
  // The absolute put replaced the 1 at index 0, and the array put filled indexes 3 to 5 with
  // src[2] to src[4].
  EXPECT_EQ(floats(f, 6), (std::vector<float>{9, 2, 3, 12, 13, 14}));

  // Set by hand so that rewind has a mark to clear; the limit must survive it.
  f->m_mark = 2;
  f->rewind();
  EXPECT_EQ(f->m_position, 0);
  EXPECT_EQ(f->m_mark, -1);
  EXPECT_EQ(f->m_limit, 8);
  f->position(5);
  EXPECT_EQ(f->m_position, 5);
  EXPECT_EQ(f->m_limit, 8);
  delete f;
}

TEST(FloatBuffer, LockCounts) {
  nio::NativeDirectFloatBuffer* f = floatView(8);
  float* first = f->lockBuffer();
  // Locks nest: a second one returns the same pointer, and each needs its own unlock.
  EXPECT_EQ(f->lockBuffer(), first);
  EXPECT_EQ(f->m_lockCount, 2);
  f->unlock();
  f->unlock();
  EXPECT_EQ(f->m_lockCount, 0);
  delete f;
}

// Releasing the last reference on a view deletes it and then its bytes.
class TrackedBytes : public nio::DirectByteBuffer {
 public:
  TrackedBytes(int capacity, bool* destroyed) : DirectByteBuffer(capacity), m_destroyed(destroyed) {
    *destroyed = false;
  }
  ~TrackedBytes() override { *m_destroyed = true; }

 private:
  bool* m_destroyed;
};

TEST(FloatBuffer, OwnsItsBytes) {
  bool destroyed;
  auto* bytes = new TrackedBytes(16, &destroyed);
  bytes->m_order = nio::ByteOrder::NATIVE;
  nio::FloatBuffer* f = bytes->asFloatBuffer();
  // The view starts at count 0, so it needs a reference for DECREF to drop. DECREF returns true
  // when that was the last one.
  f->_incRef();
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(midp::DECREF(f));
  EXPECT_TRUE(destroyed);
}

TEST(ByteOrder, Orders) {
  // Orders are single shared objects told apart by address, so comparing pointers is enough.
  EXPECT_EQ(nio::ByteOrder::NATIVE, &nio::s_NativeByteOrder);
  EXPECT_EQ(nio::ByteOrder::BIG_ENDIAN, &nio::s_BigEndianByteOrder);
  EXPECT_NE(nio::ByteOrder::NATIVE, nio::ByteOrder::BIG_ENDIAN);

  struct Case {
    const nio::ByteOrder* order;
    unsigned char bytes[4];
  } cases[] = {{&nio::s_BigEndianByteOrder, {1, 2, 3, 4}}, {&nio::s_LittleEndianByteOrder, {4, 3, 2, 1}}};
  for (const Case& c : cases) {
    int stored;
    c.order->write(0x01020304, &stored);
    // The bytes in memory are compared, because reading back alone would also pass if both
    // directions used the same wrong order.
    EXPECT_EQ(std::memcmp(&stored, c.bytes, 4), 0);
    EXPECT_EQ(c.order->read(&stored), 0x01020304);
    short s;
    // A negative value shows that the sign survives two bytes, and the cast selects the short
    // overload.
    c.order->write(static_cast<short>(-2), &s);
    EXPECT_EQ(c.order->read(&s), -2);
    float fl;
    // 1.25 is exact in binary, so the comparison needs no tolerance.
    c.order->write(1.25f, &fl);
    EXPECT_EQ(c.order->read(&fl), 1.25f);
  }
  int native;
  nio::s_NativeByteOrder.write(0x01020304, &native);
  EXPECT_EQ(native, 0x01020304);
}

}  // namespace
