// Byte vectors to runtime byte arrays and back.
#pragma once

#include <cstddef>
#include <vector>

#include "iphone/microedition/array.h"

namespace testsupport {

using Bytes = std::vector<unsigned char>;

inline midp::array<signed char> arrayOf(const Bytes& b) {
  midp::array<signed char> a(static_cast<int>(b.size()));
  // Keeps the bits: 200 is stored as -56 and comes back as 200 through bytesOf.
  for (size_t i = 0; i < b.size(); ++i) a[static_cast<int>(i)] = static_cast<signed char>(b[i]);
  return a;
}

inline Bytes bytesOf(const midp::array<signed char>& a) {
  const auto* p = reinterpret_cast<const unsigned char*>(a.elements());
  // An array without storage gives an empty vector instead of a range from a null pointer.
  return p ? Bytes(p, p + a.length) : Bytes();
}

// A record store file holding one record.
inline Bytes storeFile(const Bytes& record) {
  const size_t n = record.size();
  // The record's length takes four bytes, high byte first: 300 gives 0, 0, 1, 44.
  Bytes b = {0, 0, 0, 1, static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
             static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
  b.insert(b.end(), record.begin(), record.end());
  return b;
}

}  // namespace testsupport
