// The generator's output folder and its list of data areas. Each data area of
// the game's bundle has one source file here with one writer function; the
// writers run in the order of areas() and print one line when they fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "iphone/microedition/array.h"

namespace m3g {
class Object3D;
}

namespace demodata {

class Bundle {
 public:
  explicit Bundle(std::string folder) : folder_(std::move(folder)) {}

  const std::string& folder() const { return folder_; }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }

  // Writes a file of the bundle (sub-folders are made as needed).
  bool write(const std::string& name, const void* bytes, size_t n) const;
  bool write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  bool write(const std::string& name, const midp::array<signed char>& bytes) const;
  // The same, under the file name of a resource id.
  bool writeResource(int id, const std::vector<uint8_t>& bytes) const;
  bool writeResource(int id, const midp::array<signed char>& bytes) const;

 private:
  std::string folder_;
};

// Writes a root just made (no reference held yet) as the .m3g file of a
// resource id, then releases it.
bool writeM3GRoot(const Bundle& bundle, int id, m3g::Object3D* root);

// The file name of a resource id, from the resource table.
const char* resourceName(int id);

// Prints "make_demo_data: <message>" and returns false.
bool fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

using AreaWriter = bool (*)(const Bundle&);
struct Area {
  const char* name;
  AreaWriter write;
};

// Every data area, in writing order (Areas.cpp).
const std::vector<Area>& areas();

// Writes every area into the folder; false after the first failure.
bool writeBundle(const std::string& folder);

}  // namespace demodata
