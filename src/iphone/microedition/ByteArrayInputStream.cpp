/*
 * Serves bytes from a borrowed buffer through one position, m_pos, which reads and skips advance
 * and never move past m_end.
 */
#include "iphone/microedition/ByteArrayInputStream.h"

#include <cstring>

#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(ByteArrayInputStream, ByteArrayInputStreamClass, "java.io.ByteArrayInputStream", nullptr)

ByteArrayInputStream::ByteArrayInputStream(signed char* bytes, int n)
    : m_buf(bytes), m_length(n), m_offset(0), m_end(n < 0 ? 0 : n), m_mark(0), m_pos(0) {}

ByteArrayInputStream::ByteArrayInputStream(array<signed char>& a) : ByteArrayInputStream(a.elements(), a.length) {}

int ByteArrayInputStream::read() {
  if (m_pos >= m_end) return -1;
  // The unsigned cast turns a stored -1 into 255, so it differs from the end marker.
  return static_cast<unsigned char>(m_buf[m_offset + m_pos++]);
}

int ByteArrayInputStream::read(signed char* buffer, int length) {
  int n = m_end - m_pos;
  if (length < n) n = length;
  if (n <= 0) return 0;
  std::memcpy(buffer, m_buf + m_offset + m_pos, static_cast<size_t>(n));
  m_pos += n;
  return n;
}

long ByteArrayInputStream::skip(long n) {
  long k = m_end - m_pos;
  // A negative n ends up in k and returns 0, so the position never moves backwards.
  if (n < k) k = n;
  if (k <= 0) return 0;
  m_pos += static_cast<int>(k);
  return k;
}

}  // namespace midp
