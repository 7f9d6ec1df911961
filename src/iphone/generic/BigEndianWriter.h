// Big-endian values collected in memory, for the writers of the engine's data
// files. Each value is stored in its low 8, 16 or 32 bits, so a writer can
// also store a damaged value on purpose.
#pragma once

#include "iphone/microedition/ByteArrayOutputStream.h"
#include "iphone/microedition/DataOutputStream.h"

class BigEndianWriter {
 public:
  BigEndianWriter() : m_sink(new midp::ByteArrayOutputStream()), m_out(m_sink) { m_sink->_incRef(); }
  ~BigEndianWriter() { midp::DECREF(m_sink); }
  BigEndianWriter(const BigEndianWriter&) = delete;
  BigEndianWriter& operator=(const BigEndianWriter&) = delete;

  void u8(int v) { m_out.writeByte(static_cast<unsigned char>(v)); }
  void u16(int v) { m_out.writeShort(v); }
  void u32(int v) { m_out.writeInt(v); }

  // The bytes written so far.
  midp::array<signed char> toByteArray() const { return m_sink->toByteArray(); }

 private:
  midp::ByteArrayOutputStream* m_sink;  // declared first: m_out wraps it
  midp::DataOutputStream m_out;
};
