// A record store file written byte by byte from its layout, read by the
// store and written back by it: lengths and the slot count that need more
// than their lowest byte, an empty slot of length 0 and one of a negative
// length, and a record whose byte has its top bit set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iphone/microedition/RecordStore.h"
#include "iphone/microedition/String.h"
#include "support/AppFolders.h"
#include "support/ByteArrays.h"
#include "support/TempFolder.h"

using testsupport::Bytes;

namespace {

void int32(Bytes& b, int v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>((v >> s) & 0xFF));
}

Bytes record(int n, int seed) {
  Bytes r;
  for (int i = 0; i < n; ++i) r.push_back(static_cast<unsigned char>(seed + i * 3));
  return r;
}

class RecordStoreFixture : public testing::Test, public testsupport::AppFolders {};

}  // namespace

TEST_F(RecordStoreFixture, EverySlotOfAHandWrittenFile) {
  const Bytes first = record(0x0102, 5), last = {0x80};
  std::vector<Bytes> slots(0x0103);  // 259 slots
  slots[0] = first;
  // Slot 2 is empty with length 0, slot 3 with length -5.
  slots[3] = record(2, 0xF0);
  slots[0x0102] = last;
  Bytes file;
  int32(file, 0x0103);
  for (size_t k = 0; k < slots.size(); ++k) {
    int32(file, k == 2 ? -5 : static_cast<int>(slots[k].size()));
    file.insert(file.end(), slots[k].begin(), slots[k].end());
  }
  ASSERT_TRUE(testsupport::writeFile(bundle + "/gamedata", file));

  midp::RecordStore* store = midp::RecordStore::openRecordStore(new midp::String("gamedata"), false, 0, true);
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->m_records.length, 0x0103);
  for (int k = 0; k < store->m_records.length; ++k)
    ASSERT_EQ(testsupport::bytesOf(store->m_records[k]), slots[static_cast<size_t>(k)]) << "slot " << k + 1;
  EXPECT_EQ(testsupport::bytesOf(store->getRecord(1)), first);
  EXPECT_EQ(store->getRecord(2).length, 0);
  EXPECT_EQ(store->getRecord(3).length, 0);
  EXPECT_EQ(testsupport::bytesOf(store->getRecord(0x0103)), last);

  // Saved back, the negative length becomes 0 and everything else is as
  // it was.
  EXPECT_TRUE(store->closeRecordStore());
  midp::DECREF(store);
  Bytes expected;
  int32(expected, 0x0103);
  for (const Bytes& s : slots) {
    int32(expected, static_cast<int>(s.size()));
    expected.insert(expected.end(), s.begin(), s.end());
  }
  EXPECT_EQ(testsupport::readFile(documents + "/gamedata"), expected);
}
