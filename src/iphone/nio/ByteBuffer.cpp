/*
 * Allocates the raw bytes behind a byte buffer and hands out float views, which keep their byte
 * buffer alive through a reference.
 */
#include "iphone/nio/ByteBuffer.h"

#include "iphone/nio/FloatBuffer.h"

namespace nio {

ByteBuffer::ByteBuffer(int capacity) : Buffer(capacity), m_order(ByteOrder::BIG_ENDIAN) { m_limit = capacity; }

ByteBuffer* ByteBuffer::allocateDirect(int capacity) { return new DirectByteBuffer(capacity); }

DirectByteBuffer::DirectByteBuffer(int capacity)
    : ByteBuffer(capacity),
      m_bytes(static_cast<unsigned char*>(__raw_alloc(capacity > 0 ? static_cast<unsigned int>(capacity) : 0u))) {}

DirectByteBuffer::~DirectByteBuffer() { __raw_dealloc(m_bytes); }

FloatBuffer* DirectByteBuffer::asFloatBuffer() {
  // Compares pointers, so even the fixed order that matches the machine's layout is refused.
  if (m_order != ByteOrder::NATIVE) return nullptr;
  return new NativeDirectFloatBuffer(this);
}

}  // namespace nio
