// Writes a file of the documents folder. The file is replaced as a whole when
// the stream is closed: until then, and after any failure, the previous
// contents stay in place.
#pragma once

#include "iphone/microedition/OutputStream.h"
#include "platform/fs/FileSystem.h"

namespace midp {

class String;

class FileOutputStreamIPhone : public OutputStream {
 public:
  // The name is referenced for the call. Missing folders are created.
  explicit FileOutputStreamIPhone(String* name);
  // Closes (and so saves) a file still open.
  ~FileOutputStreamIPhone() override;

  using OutputStream::write;
  void write(unsigned char b) override;
  void write(const void* bytes, int n) override;
  // True when the whole file was saved; false when it could not be opened
  // or written, and then the old file is kept. Later calls repeat the answer.
  bool close() override;

  // The documents path of `name` (leading '/' dropped), whether or not the
  // file exists; null for a name that would leave the folder. The name is
  // referenced for the call.
  static String* getPathToPersistantFile(String* name);

  platform::fs::FileReplacement m_file;
  bool m_saved;
};

}  // namespace midp
