// Byte-order objects, compared by identity.
#pragma once

// glibc's <endian.h> defines BIG_ENDIAN as a macro, which would swallow the
// constant below; take the header first so a later include cannot bring the
// macro back.
#include <endian.h>
#undef BIG_ENDIAN

namespace nio {

class ByteOrder {
 public:
  virtual void write(short v, short* at) const = 0;
  virtual void write(int v, int* at) const = 0;
  virtual void write(float v, float* at) const = 0;
  virtual short read(short const* at) const = 0;
  virtual int read(int const* at) const = 0;
  virtual float read(float const* at) const = 0;
  virtual ~ByteOrder() = default;

  static const ByteOrder* const NATIVE;
  static const ByteOrder* const BIG_ENDIAN;
};

class LittleEndianByteOrder : public ByteOrder {
 public:
  void write(short v, short* at) const override;
  void write(int v, int* at) const override;
  void write(float v, float* at) const override;
  short read(short const* at) const override;
  int read(int const* at) const override;
  float read(float const* at) const override;
};

class BigEndianByteOrder : public ByteOrder {
 public:
  void write(short v, short* at) const override;
  void write(int v, int* at) const override;
  void write(float v, float* at) const override;
  short read(short const* at) const override;
  int read(int const* at) const override;
  float read(float const* at) const override;
};

class NativeByteOrder : public ByteOrder {
 public:
  void write(short v, short* at) const override;
  void write(int v, int* at) const override;
  void write(float v, float* at) const override;
  short read(short const* at) const override;
  int read(int const* at) const override;
  float read(float const* at) const override;
};

extern const LittleEndianByteOrder s_LittleEndianByteOrder;
extern const BigEndianByteOrder s_BigEndianByteOrder;
extern const NativeByteOrder s_NativeByteOrder;

}  // namespace nio
