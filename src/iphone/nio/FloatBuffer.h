// Float buffers; the native direct one views a byte buffer's storage so its
// memory can be handed to GL as a vertex array.
#pragma once

#include "iphone/nio/Buffer.h"
#include "iphone/nio/ByteOrder.h"

namespace nio {

class DirectByteBuffer;

class FloatBuffer : public Buffer {
 public:
  explicit FloatBuffer(int capacity) : Buffer(capacity) {}

  bool isReadOnly() const override = 0;
  virtual const ByteOrder* order() const = 0;
  // Stores v at the position and advances it.
  virtual FloatBuffer* put(float v) = 0;
  // Stores v at index; the position stays.
  virtual FloatBuffer* put(int index, float v) = 0;
  // Copies src[offset] .. src[offset + length - 1] from the position on and
  // advances the position by length.
  virtual FloatBuffer* put(const float* src, int offset, int length) = 0;
  virtual float* lockBuffer() = 0;
  virtual void unlock() = 0;
};

class NativeDirectFloatBuffer : public FloatBuffer {
 public:
  // Capacity (limit - position) / 4 of `bytes`, limit 0; owns a reference on
  // `bytes`.
  explicit NativeDirectFloatBuffer(DirectByteBuffer* bytes);
  ~NativeDirectFloatBuffer() override;
  NativeDirectFloatBuffer(const NativeDirectFloatBuffer&) = delete;
  NativeDirectFloatBuffer& operator=(const NativeDirectFloatBuffer&) = delete;

  bool isReadOnly() const override { return false; }
  const ByteOrder* order() const override { return ByteOrder::NATIVE; }
  FloatBuffer* put(float v) override;
  FloatBuffer* put(int index, float v) override;
  FloatBuffer* put(const float* src, int offset, int length) override;
  // The data pointer; the lock count is kept but not enforced.
  float* lockBuffer() override;
  void unlock() override;

  DirectByteBuffer* m_byteBuffer;
  float* m_data;  // the byte buffer's storage at its position, rounded down to 4 bytes
  int m_lockCount;
};

}  // namespace nio
