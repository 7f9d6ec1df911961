/*
 * Appends bytes at m_count and enlarges the array when they do not fit; toByteArray copies out
 * only the written part, not the spare capacity.
 */
#include "iphone/microedition/ByteArrayOutputStream.h"

#include <cstring>

#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(ByteArrayOutputStream, ByteArrayOutputStreamClass, "java.io.ByteArrayOutputStream", nullptr)

ByteArrayOutputStream::ByteArrayOutputStream() : m_buf(32), m_count(0) {}

void ByteArrayOutputStream::grow(int capacity) {
  array<signed char> bigger(capacity);
  if (m_buf.length > 0) std::memcpy(bigger.elements(), m_buf.elements(), static_cast<size_t>(m_buf.length));
  m_buf = bigger;
}

void ByteArrayOutputStream::write(unsigned char b) {
  // Capacity starts at 32 and never shrinks, so doubling always gains room: 32, 64, 128.
  if (m_count == m_buf.length) grow(m_count * 2);
  m_buf[m_count++] = static_cast<signed char>(b);
}

void ByteArrayOutputStream::write(const void* bytes, int n) {
  if (n <= 0) return;
  // With 30 of 32 bytes used, writing 5 grows the array to 35.
  if (m_count + n > m_buf.length) grow(m_count + n);
  std::memcpy(m_buf.elements() + m_count, bytes, static_cast<size_t>(n));
  m_count += n;
}

array<signed char> ByteArrayOutputStream::toByteArray() const {
  array<signed char> out(m_count);
  if (m_count > 0) std::memcpy(out.elements(), m_buf.elements(), static_cast<size_t>(m_count));
  return out;
}

}  // namespace midp
