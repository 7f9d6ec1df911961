// Helpers of the targets of the game's data files and records: scratch
// folders for the bundle and the saved records, and the input written as a
// resource's file and opened through the resource manager, as the engine
// opens its data files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "iphone/generic/ResourceManager.h"
#include "platform/fs/FileSystem.h"

namespace fuzzsupport {

// The program's folder for its files, made empty on the first call and
// removed when the program ends: in memory (/dev/shm) when there is such a
// folder, so that writing files and syncing saved records wait for no disk,
// else under the temporary folder.
inline std::string scratchFolder(const char* what) {
  struct Made {
    explicit Made(const char* what) {
      std::vector<char> name;
      for (char c : std::string("/dev/shm/") + what + "-XXXXXX") name.push_back(c);
      name.push_back('\0');
      folder = access("/dev/shm", W_OK) == 0 && mkdtemp(name.data()) ? name.data() : newTempFolder(what);
    }
    ~Made() {
      std::error_code ec;
      if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
  };
  static const Made made(what);
  return made.folder;
}

// Points the bundle and documents folders into a scratch folder of the
// target's own, once; both are made empty.
inline void useScratchFolders(const char* what) {
  static const bool made = [what] {
    std::string folder = scratchFolder(what);
    platform::fs::setBundleFolder(folder + "/bundle");
    platform::fs::createFolders(folder + "/bundle");
    platform::fs::setDocumentsFolder(folder + "/Documents");
    platform::fs::createFolders(folder + "/Documents");
    return true;
  }();
  (void)made;
}

// A resource manager over an empty bundle folder of the target's own (made
// once).
inline ResourceManager& dataResources() {
  static ResourceManager* const resources = [] {
    useScratchFolders("data-fuzz");
    return new ResourceManager();
  }();
  return *resources;
}

// The input as resource `id`'s file, opened by the resource manager (a
// stream nobody references yet); null when the file cannot be written.
inline midp::InputStream* openAsResource(int id, const uint8_t* data, size_t size) {
  ResourceManager& resources = dataResources();
  const std::string path = platform::fs::bundleFolder() + "/" + ResourceManager::getFileName(id);
  // A new file each time: one cut short in place waits for the disk.
  std::remove(path.c_str());
  if (!writeFile(path, data, size)) return nullptr;
  return resources.loadBinaryFile(id);
}

}  // namespace fuzzsupport
