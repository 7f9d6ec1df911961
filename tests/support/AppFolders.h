// Temporary application folders: the bundle at <tmp>/app/bundle, so the
// documents folder is <tmp>/app/Documents (not created).
#pragma once

#include <filesystem>
#include <string>

#include "platform/fs/FileSystem.h"
#include "support/TempFolder.h"

namespace testsupport {

struct AppFolders {
  AppFolders() : bundle(tmp / "app/bundle"), documents(tmp / "app/Documents") {
    std::error_code ec;
    std::filesystem::create_directories(bundle, ec);
    platform::fs::setBundleFolder(bundle);
  }

  TempFolder tmp;
  std::string bundle;
  std::string documents;
};

}  // namespace testsupport
