/*
 * Resolves a name against the bundle or documents folder and reads or measures the file there. A
 * load reports through its callback on the caller's stack, before it returns.
 */
#include "MoreGames/Source/Core/Core_FileIO.h"

#include <cstdio>
#include <string>

#include "platform/fs/FileSystem.h"

namespace moregames {

namespace {

std::string fullPath(const char* name, bool fromDocuments) {
  // An empty path marks a missing name, which callers turn into a failed load or a size of -1.
  if (!name || !*name) return std::string();
  const std::string base = fromDocuments ? platform::fs::documentsFolder() : platform::fs::bundleFolder();
  return platform::fs::pathInFolder(base, name);
}

}  // namespace

void Core_FileIO_LoadFile(const char* name, void* buffer, size_t size, Core_FileIOCallback callback,
                          bool fromDocuments) {
  const std::string path = fullPath(name, fromDocuments);
  FILE* f = path.empty() ? nullptr : platform::fs::openForReading(path);
  if (!f) {
    if (callback) callback(Core_FileIO_Failed);
    return;
  }
  // A size of 0 completes if the file opens; a null buffer with a larger size fails.
  const size_t got = (size > 0 && buffer) ? std::fread(buffer, 1, size, f) : 0;
  // The file is still open here, so loads chained from callbacks keep one file open per nested
  // level.
  if (callback) callback(got == size ? Core_FileIO_Complete : Core_FileIO_Failed);
  std::fclose(f);
}

long long Core_FileIO_FileSize(const char* name, bool fromDocuments) {
  const std::string path = fullPath(name, fromDocuments);
  return path.empty() ? -1 : platform::fs::fileSize(path);
}

}  // namespace moregames
