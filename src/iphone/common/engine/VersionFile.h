// "version.bin": one length byte, then that many 8-bit characters, no
// terminator. AppEngine::doStartupLoading reads it; tools and tests write it.
#pragma once

#include <cstring>

#include "iphone/microedition/array.h"

namespace versionfile {

// The file for `text`; a text longer than 255 characters keeps its first 255.
inline midp::array<signed char> write(const char* text) {
  size_t n = std::strlen(text);
  if (n > 255) n = 255;
  midp::array<signed char> bytes(static_cast<int>(n) + 1);
  bytes[0] = static_cast<signed char>(static_cast<unsigned char>(n));
  for (size_t i = 0; i < n; ++i) bytes[static_cast<int>(i) + 1] = static_cast<signed char>(text[i]);
  return bytes;
}

}  // namespace versionfile
