// Byte vectors to runtime byte arrays and back.
#pragma once

#include <vector>

#include "iphone/microedition/array.h"

namespace testsupport {

using Bytes = std::vector<unsigned char>;

inline midp::array<signed char> arrayOf(const Bytes& b) {
  midp::array<signed char> a(static_cast<int>(b.size()));
  for (size_t i = 0; i < b.size(); ++i) a[static_cast<int>(i)] = static_cast<signed char>(b[i]);
  return a;
}

inline Bytes bytesOf(const midp::array<signed char>& a) {
  const auto* p = reinterpret_cast<const unsigned char*>(a.elements());
  return p ? Bytes(p, p + a.length) : Bytes();
}

}  // namespace testsupport
