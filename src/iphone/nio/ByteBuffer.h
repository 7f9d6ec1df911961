// Byte buffers with heap storage; a native-order one can be viewed as floats.
#pragma once

#include "iphone/nio/Buffer.h"
#include "iphone/nio/ByteOrder.h"

namespace nio {

class FloatBuffer;

class ByteBuffer : public Buffer {
 public:
  // Big-endian, limit at the capacity.
  explicit ByteBuffer(int capacity);

  // A new DirectByteBuffer of `capacity` bytes (count 0, owned by the caller).
  static ByteBuffer* allocateDirect(int capacity);

  bool isReadOnly() const override = 0;
  virtual FloatBuffer* asFloatBuffer() = 0;

  // Written directly by users that want another order.
  const ByteOrder* m_order;
};

class DirectByteBuffer : public ByteBuffer {
 public:
  // The bytes are not initialised.
  explicit DirectByteBuffer(int capacity);
  ~DirectByteBuffer() override;
  DirectByteBuffer(const DirectByteBuffer&) = delete;
  DirectByteBuffer& operator=(const DirectByteBuffer&) = delete;

  bool isReadOnly() const override { return false; }
  // Null unless the order is ByteOrder::NATIVE; otherwise a new float view
  // (count 0) that takes a reference on this buffer.
  FloatBuffer* asFloatBuffer() override;

  unsigned char* m_bytes;
};

}  // namespace nio
