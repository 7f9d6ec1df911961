// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return m_path; }
  // path() joined with a relative name.
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

using Bytes = std::vector<unsigned char>;

// Writes the whole file, creating its folders; false on failure.
bool writeFile(const std::string& path, const Bytes& bytes);
// The whole file, or nothing when it cannot be read.
std::optional<Bytes> readFile(const std::string& path);

}  // namespace testsupport
