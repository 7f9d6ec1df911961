// Reads a byte buffer that the creator keeps alive for the stream's lifetime.
#pragma once

#include "iphone/microedition/InputStream.h"

namespace midp {

class ByteArrayInputStream : public InputStream {
 public:
  // The bytes are neither copied nor referenced.
  ByteArrayInputStream(signed char* bytes, int n);
  explicit ByteArrayInputStream(array<signed char>& a);

  MIDP_OBJECT_CLASS

  using InputStream::read;
  int available() const override { return m_end - m_pos; }
  void mark(int readLimit) override { m_mark = m_pos; }
  bool markSupported() const override { return true; }
  int read() override;
  // Block reads return 0, never -1, at the end.
  int read(signed char* buffer, int length) override;
  void reset() override { m_pos = m_mark; }
  long skip(long n) override;

  signed char* m_buf;
  int m_length;
  int m_offset;
  int m_end;
  int m_mark;
  int m_pos;
};

MIDP_METACLASS(ByteArrayInputStreamClass)

}  // namespace midp
