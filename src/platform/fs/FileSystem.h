// The application's two folders and the few file operations the runtime
// needs: a read-only bundle of resources and a writable documents folder.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform::fs {

// The bundle folder. Until set, "bundle" beside the executable. Setting it
// also moves the documents folder to the bundle's sibling "Documents".
// Relative folders are made absolute against the current folder.
void setBundleFolder(const std::string& folder);
std::string bundleFolder();

// The documents folder. Until set, the sibling "Documents" of the bundle.
void setDocumentsFolder(const std::string& folder);
std::string documentsFolder();

// `folder` joined with the relative path `name`; "" when the name is empty,
// absolute, or has a ".." component (it would leave the folder).
std::string pathInFolder(const std::string& folder, const std::string& name);

// True for an existing regular file (symbolic links followed).
bool isFile(const std::string& path);
// Size in bytes of a regular file, -1 when there is none.
long long fileSize(const std::string& path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool createFolders(const std::string& path);
// Opens a regular file for binary reading; null when that fails.
FILE* openForReading(const std::string& path);

// Removes the temporary files that replacements of `path` left behind when
// the process ended before committing or discarding them (".NAME.XXXXXX"
// beside it); returns how many went.
int removeStaleReplacements(const std::string& path);

// Replaces a file as a whole. Bytes go to a temporary file in the target's
// folder; commit() flushes and syncs it and renames it over the target, so
// the target holds either its old contents or all of the new ones.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Discards a replacement that was not committed.
  ~FileReplacement() { discard(); }

  // Creates missing folders on the way, then the temporary file.
  bool open(const std::string& path);
  bool isOpen() const { return m_file != nullptr; }
  // Dropped when not open; a failure is remembered and fails commit().
  void put(unsigned char b);
  void write(const void* bytes, size_t n);
  // True when every byte written is on disk under the target's name.
  // On false the target is untouched and the temporary file removed.
  bool commit();
  void discard();

 private:
  FILE* m_file = nullptr;
  bool m_failed = false;
  std::string m_target;
  std::string m_temp;
};

}  // namespace platform::fs
