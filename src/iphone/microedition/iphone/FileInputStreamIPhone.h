// Reads a file of the bundle or the documents folder.
#pragma once

#include <cstdio>

#include "iphone/microedition/InputStream.h"

namespace midp {

class String;

// Each call locks the file only for its own duration, so a stream may be
// opened, read and released on different threads (one at a time).
class FileInputStreamIPhone : public InputStream {
 public:
  explicit FileInputStreamIPhone(const char* path);
  ~FileInputStreamIPhone() override;

  using InputStream::read;
  int available() const override;
  void close() override;
  void mark(int readLimit) override;
  bool markSupported() const override { return m_file != nullptr; }
  int read() override;
  // -1 when nothing could be read; a short read marks the end.
  int read(signed char* buffer, int length) override;
  // Back to the marked position, with the end flag cleared.
  void reset() override;

  // The bundle path of `name` (leading '/' dropped) when the bundle has such
  // a file, else null. Only reads the name.
  static String* getPathToAssetFile(String* name);

  FILE* m_file;
  long m_mark;
  int m_size;
  bool m_eof;
};

}  // namespace midp
