/*
 * Collects written bytes in a file replacement that close() commits, which makes the new contents
 * take effect.
 */
#include "iphone/microedition/iphone/FileOutputStreamIPhone.h"

#include "iphone/microedition/String.h"

namespace midp {

FileOutputStreamIPhone::FileOutputStreamIPhone(String* name) : m_saved(false) {
  if (String* path = getPathToPersistantFile(name)) {
    m_file.open(path->c_str());
    delete path;
  }
}

FileOutputStreamIPhone::~FileOutputStreamIPhone() { close(); }

void FileOutputStreamIPhone::write(unsigned char b) { m_file.put(b); }

void FileOutputStreamIPhone::write(const void* bytes, int n) {
  if (n > 0) m_file.write(bytes, static_cast<size_t>(n));
}

bool FileOutputStreamIPhone::close() {
  // Skipped when the file is not open; m_saved then still holds the earlier result, or false if it
  // never opened.
  if (m_file.isOpen()) m_saved = m_file.commit();
  return m_saved;
}

}  // namespace midp
