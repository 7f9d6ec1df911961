/*
 * Reads files through stdio and finds them by name. Class::getResourceAsStream looks in the bundle
 * first and then in the documents folder, and opens a stream on the path found. A stream without a
 * file, whether never opened or closed, reports its end at once; otherwise m_eof is set by the
 * first read that comes up short.
 */
#include "iphone/microedition/iphone/FileInputStreamIPhone.h"

#include <climits>
#include <string>

#include "iphone/microedition/String.h"
#include "iphone/microedition/iphone/FileOutputStreamIPhone.h"
#include "platform/fs/FileSystem.h"

namespace midp {

FileInputStreamIPhone::FileInputStreamIPhone(const char* path) : m_file(nullptr), m_mark(0), m_size(0), m_eof(true) {
  if (!path) return;
  m_file = platform::fs::openForReading(path);
  if (!m_file) return;
  long long size = platform::fs::fileSize(path);
  m_size = size < 0 ? 0 : size > INT_MAX ? INT_MAX : static_cast<int>(size);
  m_eof = false;
}

FileInputStreamIPhone::~FileInputStreamIPhone() { close(); }

int FileInputStreamIPhone::available() const {
  if (!m_file) return 0;
  long pos = ftell(m_file);
  if (pos < 0 || pos >= m_size) return 0;
  return m_size - static_cast<int>(pos);
}

void FileInputStreamIPhone::close() {
  if (!m_file) return;
  fclose(m_file);
  m_file = nullptr;
  m_eof = true;
}

void FileInputStreamIPhone::mark(int readLimit) {
  if (!m_file) return;
  long pos = ftell(m_file);
  // readLimit is not used; without a mark, reset() goes back to the start.
  if (pos >= 0) m_mark = pos;
}

int FileInputStreamIPhone::read() {
  if (m_eof || !m_file) return -1;
  int c = getc(m_file);
  if (c == EOF) {
    m_eof = true;
    return -1;
  }
  // The range is 0 to 255, so the byte 0xFF is not mistaken for the end.
  return c;
}

int FileInputStreamIPhone::read(signed char* buffer, int length) {
  if (m_eof || !m_file) return -1;
  if (length <= 0) return 0;
  size_t n = fread(buffer, 1, static_cast<size_t>(length), m_file);
  // With 10 bytes left, asking for 16 returns 10 and sets the flag, so the next call gives -1.
  if (n < static_cast<size_t>(length)) m_eof = true;
  return n == 0 ? -1 : static_cast<int>(n);
}

void FileInputStreamIPhone::reset() {
  if (!m_file) return;
  fseek(m_file, m_mark, SEEK_SET);
  // A successful fseek clears the stream's end indicator, so reading can go on.
  m_eof = feof(m_file) != 0;
}

namespace {

// The name as a path relative to a folder: one leading '/' dropped.
std::string relativeName(const String* name) {
  if (!name) return std::string();
  const char* s = name->c_str();
  return std::string(s[0] == '/' ? s + 1 : s);
}

}  // namespace

String* FileInputStreamIPhone::getPathToAssetFile(String* name) {
  std::string path = platform::fs::pathInFolder(platform::fs::bundleFolder(), relativeName(name));
  if (!platform::fs::isFile(path)) return nullptr;
  return new String(path.c_str());
}

String* FileOutputStreamIPhone::getPathToPersistantFile(String* name) {
  if (!name) return nullptr;
  name->_incRef();
  std::string path = platform::fs::pathInFolder(platform::fs::documentsFolder(), relativeName(name));
  DECREF(name);
  if (path.empty()) return nullptr;
  return new String(path.c_str());
}

InputStream* Class::getResourceAsStream(String* name) {
  if (!name) return nullptr;
  // getPathToPersistantFile() takes and drops a reference of its own; this one keeps a name that
  // came with count 0 alive until the end.
  name->_incRef();
  InputStream* result = nullptr;
  if (String* asset = FileInputStreamIPhone::getPathToAssetFile(name)) {
    result = new FileInputStreamIPhone(asset->c_str());
    delete asset;
  } else if (String* document = FileOutputStreamIPhone::getPathToPersistantFile(name)) {
    auto* stream = new FileInputStreamIPhone(document->c_str());
    delete document;
    // The documents path is given even when no file exists, so the opened file decides.
    if (stream->m_file)
      result = stream;
    else
      delete stream;
  }
  DECREF(name);
  return result;
}

}  // namespace midp
