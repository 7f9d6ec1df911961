// Helpers for the game's data-file tests: files as streams, their cut-short
// copies and the generated bundle's files.
#pragma once

#include <string>

#include "support/ByteArrays.h"
#include "support/BytesStream.h"
#include "support/TempFolder.h"

namespace testsupport {

// A stream over a copy of the bytes (count 0: the reader takes it over).
inline midp::InputStream* streamOf(const midp::array<signed char>& bytes) {
  return new BytesStream(arrayOf(bytesOf(bytes)));
}

// The first n bytes.
inline midp::array<signed char> firstBytes(const midp::array<signed char>& bytes, int n) {
  Bytes b = bytesOf(bytes);
  b.resize(static_cast<size_t>(n));
  return arrayOf(b);
}

// The same bytes with the byte at `at` replaced.
inline midp::array<signed char> patched(const midp::array<signed char>& bytes, int at, int value) {
  Bytes b = bytesOf(bytes);
  b.at(static_cast<size_t>(at)) = static_cast<unsigned char>(value);
  return arrayOf(b);
}

#ifdef DEMO_BUNDLE_PATH
// A file of the generated bundle; empty when it is not there.
inline midp::array<signed char> bundleFile(const std::string& name) {
  auto bytes = readFile(std::string(DEMO_BUNDLE_PATH) + "/" + name);
  return bytes ? arrayOf(*bytes) : midp::array<signed char>();
}
#endif

}  // namespace testsupport
