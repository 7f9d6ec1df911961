/*
 * Assembles typed values from the bytes of a wrapped stream. Single-byte reads go through readRaw
 * and wider ones through fill, and both record a shortfall in m_error instead of stopping the
 * caller. A caller can therefore read several fields and check the flag once.
 */
#include "iphone/microedition/DataInputStream.h"

#include <cstdint>
#include <cstring>

#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(DataInputStream, DataInputStreamClass, "java.io.DataInputStream", nullptr)

DataInputStream::DataInputStream(InputStream* in) : m_in(nullptr), m_error(false) { setRef(m_in, in); }

DataInputStream::~DataInputStream() { releaseRef(m_in); }

int DataInputStream::readRaw() {
  int b = m_in->read();
  if (b < 0) {
    m_error = true;
    return 0xFF;
  }
  return b;
}

void DataInputStream::fill(signed char* buffer, int length) {
  int done = 0;
  while (done < length) {
    int n = m_in->read(buffer + done, length - done);
    // Zero must count as the end too: ByteArrayInputStream returns 0 there, and the loop would
    // otherwise never finish.
    if (n <= 0) {
      m_error = true;
      return;
    }
    done += n;
  }
}

signed char DataInputStream::readByte() { return static_cast<signed char>(readRaw()); }

int DataInputStream::readUnsignedByte() { return readRaw(); }

bool DataInputStream::readBoolean() { return readRaw() != 0; }

// Bytes FF FE give 65534, which narrows to -2.
short DataInputStream::readShort() { return static_cast<short>(readUnsignedShort()); }

int DataInputStream::readUnsignedShort() {
  unsigned char b[2] = {0, 0};
  fill(reinterpret_cast<signed char*>(b), 2);
  return (b[0] << 8) | b[1];
}

int DataInputStream::readInt() {
  unsigned char b[4] = {0, 0, 0, 0};
  fill(reinterpret_cast<signed char*>(b), 4);
  // Widening to unsigned first keeps a top byte of 0x80 or more from being shifted into the sign
  // bit of an int.
  uint32_t v = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
  return static_cast<int>(v);
}

float DataInputStream::readFloat() {
  uint32_t bits = static_cast<uint32_t>(readInt());
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void DataInputStream::readFully(signed char* buffer, int length) {
  if (length > 0) fill(buffer, length);
}

}  // namespace midp
