/*
 * Keeps the bundle and documents folders, answers questions about paths, and replaces files so
 * that readers see either the old content or the whole new one. The two folders are shared state
 * under one lock and get their defaults on first use. A FileReplacement goes from open through put
 * or write to commit, or to discard, with the data in a hidden temporary file beside the target
 * until the rename. Temporaries left by a run that ended in between are cleared by
 * removeStaleReplacements.
 */
#include "platform/fs/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace platform::fs {

namespace {

std::mutex g_lock;
bool g_bundleSet = false;
bool g_documentsSet = false;
std::string g_bundle;
std::string g_documents;

std::string absoluteFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(folder.empty() ? "." : folder, ec);
  if (ec) p = folder;
  // Works on the text alone, so the folder need not exist yet. Trailing slashes go too, because
  // parentOf("/a/b/") would give "/a/b" instead of "/a".
  p = p.lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string parentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string executableFolder() {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return absoluteFolder(".");
    // readlink neither ends the string with a NUL nor reports a cut, so a full buffer may hold
    // part of the path and is doubled for another try.
    if (static_cast<size_t>(n) < buf.size()) return parentOf(std::string(buf.data(), static_cast<size_t>(n)));
    buf.resize(buf.size() * 2);
  }
}

// Callers hold g_lock.
void ensureDefaultsLocked() {
  // The bundle comes first, since the documents default is built from it.
  if (!g_bundleSet) {
    g_bundle = join(executableFolder(), "bundle");
    g_bundleSet = true;
  }
  if (!g_documentsSet) {
    g_documents = join(parentOf(g_bundle), "Documents");
    g_documentsSet = true;
  }
}

}  // namespace

void setBundleFolder(const std::string& folder) {
  std::string bundle = absoluteFolder(folder);
  std::lock_guard<std::mutex> hold(g_lock);
  g_bundle = bundle;
  g_bundleSet = true;
  // Moving the bundle also moves the documents folder, replacing one set earlier, so
  // setDocumentsFolder has to be called after this: "/srv/app/data" gives "/srv/app/Documents".
  g_documents = join(parentOf(g_bundle), "Documents");
  g_documentsSet = true;
}

std::string bundleFolder() {
  std::lock_guard<std::mutex> hold(g_lock);
  ensureDefaultsLocked();
  return g_bundle;
}

void setDocumentsFolder(const std::string& folder) {
  std::string documents = absoluteFolder(folder);
  std::lock_guard<std::mutex> hold(g_lock);
  // Marks both folders as set, so that a later default cannot overwrite the one chosen here.
  ensureDefaultsLocked();
  g_documents = documents;
}

std::string documentsFolder() {
  std::lock_guard<std::mutex> hold(g_lock);
  ensureDefaultsLocked();
  return g_documents;
}

std::string pathInFolder(const std::string& folder, const std::string& name) {
  if (name.empty() || name[0] == '/') return std::string();
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    // Whole components are compared: "a/../b" is refused with an empty string, while "a..b"
    // passes.
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return std::string();
    start = end + 1;
  }
  return join(folder, name);
}

bool isFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

long long fileSize(const std::string& path) {
  struct stat st;
  // -1 keeps a missing or non-regular file apart from an empty one, which gives 0.
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

bool createFolders(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // create_directories returns false for a folder that already exists, so the outcome is tested
  // instead.
  return std::filesystem::is_directory(path, ec);
}

FILE* openForReading(const std::string& path) {
  if (path.empty()) return nullptr;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // Checked on the open descriptor, so the file tested is the one that will be read even if the
  // path changes meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, "rb");
  if (!f) close(fd);
  return f;
}

int removeStaleReplacements(const std::string& path) {
  if (path.empty() || path.back() == '/') return 0;
  std::string folder = parentOf(path);
  std::string prefix = ".";
  // For "/d/save.dat" the prefix is ".save.dat."; without a slash, npos + 1 wraps to 0 and the
  // whole path is the name.
  prefix.append(path, path.find_last_of('/') + 1).append(".");
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // The six extra characters are those mkostemp fills in. A replacement still in progress
    // matches too, so call this when none is open for the path.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    bool suffix = true;
    for (size_t i = prefix.size(); i < name.size(); ++i)
      suffix = suffix && (std::isalnum(static_cast<unsigned char>(name[i])) != 0);
    std::error_code typeError;
    if (!suffix || !it->is_regular_file(typeError)) continue;
    if (unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

bool FileReplacement::open(const std::string& path) {
  discard();
  if (path.empty() || path.back() == '/') return false;
  std::string folder = parentOf(path);
  if (!createFolders(folder)) return false;
  std::string base = path.substr(path.find_last_of('/') + 1);
  // In the target's own folder, because rename cannot cross file systems.
  std::string pattern = join(folder, "." + base + ".XXXXXX");
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    unlink(name.data());
    return false;
  }
  m_file = f;
  m_failed = false;
  m_target = path;
  m_temp = name.data();
  return true;
}

void FileReplacement::put(unsigned char b) {
  // Errors are remembered and come out at commit, so callers need not check each write.
  if (m_file && putc(b, m_file) == EOF) m_failed = true;
}

void FileReplacement::write(const void* bytes, size_t n) {
  if (m_file && n > 0 && fwrite(bytes, 1, n, m_file) != n) m_failed = true;
}

bool FileReplacement::commit() {
  if (!m_file) return false;
  FILE* f = m_file;
  m_file = nullptr;
  bool ok = !m_failed && fflush(f) == 0 && !ferror(f);
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete content.
  ok = ok && fsync(fileno(f)) == 0;
  // fclose stands first so that it runs even after an earlier failure.
  ok = (fclose(f) == 0) && ok;
  if (ok) ok = rename(m_temp.c_str(), m_target.c_str()) == 0;
  if (!ok) {
    unlink(m_temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dir = ::open(parentOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The target is already replaced at this point, so trouble with the folder does not change the
  // result.
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

void FileReplacement::discard() {
  // Does nothing after a commit, which clears m_file, so the renamed file is left alone.
  if (!m_file) return;
  fclose(m_file);
  m_file = nullptr;
  unlink(m_temp.c_str());
}

}  // namespace platform::fs
