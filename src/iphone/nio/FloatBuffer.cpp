/*
 * Writes floats straight into a byte buffer's storage, in machine order and without bounds checks;
 * the view shares the memory but keeps its own position.
 */
#include "iphone/nio/FloatBuffer.h"

#include <cstring>

#include "iphone/nio/ByteBuffer.h"

namespace nio {

// With position 6 and limit 20 the view holds 3 floats and starts at byte 4.
NativeDirectFloatBuffer::NativeDirectFloatBuffer(DirectByteBuffer* bytes)
    : FloatBuffer((bytes->m_limit - bytes->m_position) / 4),
      m_byteBuffer(nullptr),
      m_data(reinterpret_cast<float*>(bytes->m_bytes + (bytes->m_position & ~3))),
      m_lockCount(0) {
  // m_data points into the byte buffer's storage, so this reference must last as long as the view.
  midp::setRef(m_byteBuffer, bytes);
}

NativeDirectFloatBuffer::~NativeDirectFloatBuffer() { midp::releaseRef(m_byteBuffer); }

FloatBuffer* NativeDirectFloatBuffer::put(float v) {
  m_data[m_position++] = v;
  return this;
}

FloatBuffer* NativeDirectFloatBuffer::put(int index, float v) {
  m_data[index] = v;
  return this;
}

FloatBuffer* NativeDirectFloatBuffer::put(const float* src, int offset, int length) {
  int at = m_position;
  m_position += length;
  if (length > 0) std::memcpy(m_data + at, src + offset, static_cast<size_t>(length) * sizeof(float));
  return this;
}

float* NativeDirectFloatBuffer::lockBuffer() {
  ++m_lockCount;
  return m_data;
}

void NativeDirectFloatBuffer::unlock() { --m_lockCount; }

}  // namespace nio
