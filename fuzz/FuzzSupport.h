// Helpers of the fuzz targets and of their seed writers.
//
// A target is fuzz/<name>_fuzz.cpp; fuzz/<name>_seeds.cpp, when present, is
// a program that writes seed files into the folder given as its argument
// (fuzz/seeds/<name>/ may hold fixed seeds as well, and fuzz/<name>.dict a
// dictionary). scripts/run-fuzz builds and runs every target it finds.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/array.h"

namespace fuzzsupport {

inline midp::array<signed char> arrayOf(const uint8_t* data, size_t size) {
  midp::array<signed char> bytes(static_cast<int>(size));
  if (size > 0) std::memcpy(bytes.elements(), data, size);
  return bytes;
}

// A stream over the input itself (which lasts as long as the call), with
// no reference taken.
inline midp::InputStream* streamOf(const uint8_t* data, size_t size) {
  return new midp::ByteArrayInputStream(reinterpret_cast<signed char*>(const_cast<uint8_t*>(data)),
                                        static_cast<int>(size));
}

// Adds values read from a target's output to a running sum without
// overflow, so every one of them is loaded.
struct Touch {
  unsigned long long sum = 0;
  template <class... T>
  void operator()(T... values) {
    ((sum += static_cast<unsigned long long>(values)), ...);
  }
};

// Writes a whole file; false (with a line) when it cannot.
inline bool writeFile(const std::string& path, const void* bytes, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && (n == 0 || std::fwrite(bytes, 1, n, f) == n);
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}

inline bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return writeFile(path, bytes.data(), bytes.size());
}

inline bool writeFile(const std::string& path, const midp::array<signed char>& bytes) {
  return writeFile(path, bytes.elements(), static_cast<size_t>(bytes.length));
}

// A new empty folder under the temporary folder, for a target's files.
inline std::string newTempFolder(const char* what) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + what + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return std::string();
  return name.data();
}

// The folder a seed writer was given; exits with a usage line without one.
inline std::string seedFolder(int argc, char** argv, const char* program) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", program);
    std::exit(2);
  }
  return argv[1];
}

}  // namespace fuzzsupport
