/*
 * Splits values into bytes, high byte first, and forwards them to the wrapped stream, matching
 * what DataInputStream reads back. Writes need a held stream, so none may follow close.
 */
#include "iphone/microedition/DataOutputStream.h"

#include <cstdint>
#include <cstring>

#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(DataOutputStream, DataOutputStreamClass, "java.io.DataOutputStream", nullptr)

DataOutputStream::DataOutputStream(OutputStream* out) : m_out(nullptr) { setRef(m_out, out); }

DataOutputStream::~DataOutputStream() {
  // Within a destructor this call resolves to this class's own close, even for a derived object.
  if (m_out) close();
}

bool DataOutputStream::close() {
  if (!m_out) return false;
  bool ok = m_out->close();
  releaseRef(m_out);
  return ok;
}

void DataOutputStream::writeShort(int v) {
  // Shifting the unsigned form gives the two's complement bytes: -2 is written as FF FE.
  uint32_t u = static_cast<uint32_t>(v);
  unsigned char b[2] = {static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
  write(b, 2);
}

void DataOutputStream::writeInt(int v) {
  uint32_t u = static_cast<uint32_t>(v);
  unsigned char b[4] = {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                        static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
  write(b, 4);
}

void DataOutputStream::writeFloat(float v) {
  uint32_t u;
  // Copies the bit pattern without converting the value: 1.0f becomes 3F 80 00 00.
  std::memcpy(&u, &v, sizeof u);
  write(static_cast<unsigned char>(u >> 24));
  write(static_cast<unsigned char>(u >> 16));
  write(static_cast<unsigned char>(u >> 8));
  write(static_cast<unsigned char>(u));
}

}  // namespace midp
