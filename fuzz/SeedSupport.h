// Seeds from the bundle generator: the files the game ships are written by
// the same writers and make good starting points.
#pragma once

#include <filesystem>
#include <string>

#include "Bundle.h"
#include "FuzzSupport.h"

namespace fuzzsupport {

// Copies the generated bundle's file `name` to `to`; false when the bundle
// has none. The bundle is written once per program.
inline bool copyBundleFile(const std::string& name, const std::string& to) {
  static const std::string folder = [] {
    std::string f = newTempFolder("seed-bundle");
    if (!f.empty() && !demodata::writeBundle(f)) std::fprintf(stderr, "the bundle generator failed\n");
    return f;
  }();
  std::error_code ec;
  std::filesystem::copy_file(folder + "/" + name, to, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

// Removes the generated bundle's folder.
inline void removeFolder(const std::string& folder) {
  std::error_code ec;
  if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}

}  // namespace fuzzsupport
