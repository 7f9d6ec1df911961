// Seeds from the bundle generator: the files the game ships are written by
// the same writers and make good starting points.
#pragma once

#include <filesystem>
#include <string>

#include "Bundle.h"
#include "FuzzSupport.h"

namespace fuzzsupport {

// The generated bundle, written once per program into a temporary folder
// that goes when the program ends.
inline const std::string& bundleFolder() {
  struct Written {
    Written() : folder(newTempFolder("seed-bundle")) {
      if (!folder.empty() && !demodata::writeBundle(folder)) std::fprintf(stderr, "the bundle generator failed\n");
    }
    ~Written() {
      std::error_code ec;
      if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
  };
  static const Written written;
  return written.folder;
}

// Copies the generated bundle's file `name` to `to`; false when the bundle
// has none.
inline bool copyBundleFile(const std::string& name, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(bundleFolder() + "/" + name, to, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

// Copies the generated bundle's files whose names end in `suffix` and that
// hold at most `maxBytes` into `to`, as "bundle-<name>"; returns how many.
inline int copyBundleFiles(const std::string& to, const std::string& suffix, long long maxBytes) {
  int copied = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(bundleFolder(), ec)) {
    std::string name = e.path().filename().string();
    std::error_code sizeError;
    if (!e.is_regular_file(sizeError) || name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    if (static_cast<long long>(e.file_size(sizeError)) > maxBytes || sizeError) continue;
    std::error_code copyError;
    std::filesystem::copy_file(e.path(), to + "/bundle-" + name, std::filesystem::copy_options::overwrite_existing,
                               copyError);
    if (!copyError) ++copied;
  }
  return copied;
}

}  // namespace fuzzsupport
