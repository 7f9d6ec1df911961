#include "iphone/nio/ByteOrder.h"

#include <bit>
#include <cstring>

namespace nio {

const LittleEndianByteOrder s_LittleEndianByteOrder{};
const BigEndianByteOrder s_BigEndianByteOrder{};
const NativeByteOrder s_NativeByteOrder{};

const ByteOrder* const ByteOrder::NATIVE = &s_NativeByteOrder;
const ByteOrder* const ByteOrder::BIG_ENDIAN = &s_BigEndianByteOrder;

namespace {

constexpr bool kNativeIsBig = std::endian::native == std::endian::big;

// Reverses the bytes when the wanted order is not the machine's.
void order(unsigned char* bytes, size_t n, bool bigEndian) {
  if (kNativeIsBig == bigEndian) return;
  for (size_t i = 0; i < n / 2; ++i) {
    unsigned char t = bytes[i];
    bytes[i] = bytes[n - 1 - i];
    bytes[n - 1 - i] = t;
  }
}

template <class T>
void store(T v, void* at, bool bigEndian) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  order(bytes, sizeof(T), bigEndian);
  std::memcpy(at, bytes, sizeof(T));
}

template <class T>
T load(const void* at, bool bigEndian) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, at, sizeof(T));
  order(bytes, sizeof(T), bigEndian);
  T v;
  std::memcpy(&v, bytes, sizeof(T));
  return v;
}

}  // namespace

void LittleEndianByteOrder::write(short v, short* at) const { store(v, at, false); }
void LittleEndianByteOrder::write(int v, int* at) const { store(v, at, false); }
void LittleEndianByteOrder::write(float v, float* at) const { store(v, at, false); }
short LittleEndianByteOrder::read(short const* at) const { return load<short>(at, false); }
int LittleEndianByteOrder::read(int const* at) const { return load<int>(at, false); }
float LittleEndianByteOrder::read(float const* at) const { return load<float>(at, false); }

void BigEndianByteOrder::write(short v, short* at) const { store(v, at, true); }
void BigEndianByteOrder::write(int v, int* at) const { store(v, at, true); }
void BigEndianByteOrder::write(float v, float* at) const { store(v, at, true); }
short BigEndianByteOrder::read(short const* at) const { return load<short>(at, true); }
int BigEndianByteOrder::read(int const* at) const { return load<int>(at, true); }
float BigEndianByteOrder::read(float const* at) const { return load<float>(at, true); }

void NativeByteOrder::write(short v, short* at) const { store(v, at, kNativeIsBig); }
void NativeByteOrder::write(int v, int* at) const { store(v, at, kNativeIsBig); }
void NativeByteOrder::write(float v, float* at) const { store(v, at, kNativeIsBig); }
short NativeByteOrder::read(short const* at) const { return load<short>(at, kNativeIsBig); }
int NativeByteOrder::read(int const* at) const { return load<int>(at, kNativeIsBig); }
float NativeByteOrder::read(float const* at) const { return load<float>(at, kNativeIsBig); }

}  // namespace nio
