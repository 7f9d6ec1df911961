// Byte-order objects, compared by identity.
#pragma once

// glibc's <endian.h> defines BIG_ENDIAN as a macro, which would swallow the
// constant below; take the header first so a later include cannot bring the
// macro back.
#include <endian.h>
#undef BIG_ENDIAN

#include <bit>
#include <cstddef>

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

// Copies n bytes from `from` to `to`, reversed when the order they are
// wanted in (big-endian or not) is not the machine's.
void copyInOrder(const void* from, void* to, size_t n, bool bigEndian);

// Stores and loads values in one fixed byte order, big-endian or not.
template <bool BigEndian>
class FixedByteOrder : public ByteOrder {
 public:
  void write(short v, short* at) const override { copyInOrder(&v, at, sizeof v, BigEndian); }
  void write(int v, int* at) const override { copyInOrder(&v, at, sizeof v, BigEndian); }
  void write(float v, float* at) const override { copyInOrder(&v, at, sizeof v, BigEndian); }
  short read(short const* at) const override { return load<short>(at); }
  int read(int const* at) const override { return load<int>(at); }
  float read(float const* at) const override { return load<float>(at); }

 private:
  template <class T>
  static T load(const T* at) {
    T v;
    copyInOrder(at, &v, sizeof v, BigEndian);
    return v;
  }
};

class LittleEndianByteOrder : public FixedByteOrder<false> {};
class BigEndianByteOrder : public FixedByteOrder<true> {};
class NativeByteOrder : public FixedByteOrder<std::endian::native == std::endian::big> {};

extern const LittleEndianByteOrder s_LittleEndianByteOrder;
extern const BigEndianByteOrder s_BigEndianByteOrder;
extern const NativeByteOrder s_NativeByteOrder;

}  // namespace nio
