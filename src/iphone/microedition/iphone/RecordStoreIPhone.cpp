/*
 * Closing a store writes all its records to one file: the record count, then each record's length
 * and bytes. Records of 3 and 0 bytes give 2, 3, the three bytes, 0.
 */
#include "iphone/microedition/iphone/RecordStoreIPhone.h"

#include "iphone/microedition/DataOutputStream.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/iphone/FileOutputStreamIPhone.h"
#include "platform/fs/FileSystem.h"

namespace midp {

bool RecordStoreIPhone::closeRecordStore() {
  if (String* path = FileOutputStreamIPhone::getPathToPersistantFile(m_name)) {
    // Leftover replacements are cleared before the new file is opened.
    platform::fs::removeStaleReplacements(path->c_str());
    delete path;
  }
  auto* out = new DataOutputStream(new FileOutputStreamIPhone(m_name));
  out->_incRef();
  out->writeInt(m_records.length);
  for (int i = 0; i < m_records.length; ++i) {
    const array<signed char>& record = m_records[i];
    out->writeInt(record.length);
    if (record.length > 0) out->write(record.elements(), record.length);
  }
  // The result must be taken before the reference to the stream is dropped.
  bool saved = out->close();
  DECREF(out);
  return saved;
}

}  // namespace midp
