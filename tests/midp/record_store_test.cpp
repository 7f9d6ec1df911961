#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "iphone/microedition/RecordStore.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/iphone/RecordStoreIPhone.h"
#include "support/AppFolders.h"
#include "support/ByteArrays.h"
#include "support/FileSizeLimit.h"
#include "support/TrackedString.h"

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

using testsupport::arrayOf;
using testsupport::bytesOf;

std::vector<Bytes> slotsOf(const midp::RecordStore& store) {
  std::vector<Bytes> slots;
  for (int i = 0; i < store.m_records.length; ++i) slots.push_back(bytesOf(store.m_records[i]));
  return slots;
}

class RecordStores : public testing::Test, public testsupport::AppFolders {
 protected:
  static midp::RecordStore* open(const char* name, bool create, bool writable = true) {
    return midp::RecordStore::openRecordStore(new midp::String(name), create, 0, writable);
  }
  std::string saved(const char* name) const { return documents + "/" + name; }
};

}  // namespace

TEST_F(RecordStores, EmptyStoreRoundTrip) {
  EXPECT_EQ(open("gamesett", false), nullptr);
  midp::RecordStore* store = open("gamesett", true, false);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getRefCount(), 1);
  EXPECT_TRUE(store->m_writable);  // created stores are writable whatever was asked
  EXPECT_EQ(store->m_records.length, 0);
  EXPECT_EQ(store->getRecord(1).length, 0);  // the first-run settings load asks for record 1
  EXPECT_TRUE(store->closeRecordStore());
  midp::DECREF(store);
  EXPECT_EQ(readFile(saved("gamesett")), (Bytes{0, 0, 0, 0}));

  store = open("gamesett", false);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->m_records.length, 0);
  midp::DECREF(store);
}

TEST_F(RecordStores, OneRecordFileAndReadBack) {
  midp::RecordStore* store = open("gamedata", true);
  midp::array<signed char> data = arrayOf({0xAA, 0xBB, 0xCC});
  EXPECT_EQ(store->addRecord(data, 0, data.length), 1);
  EXPECT_TRUE(store->closeRecordStore());
  EXPECT_EQ(readFile(saved("gamedata")), (Bytes{0, 0, 0, 1, 0, 0, 0, 3, 0xAA, 0xBB, 0xCC}));
  // Still open and usable after saving.
  EXPECT_EQ(bytesOf(store->getRecord(1)), (Bytes{0xAA, 0xBB, 0xCC}));
  midp::DECREF(store);

  store = open("/gamedata", false, false);
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->m_writable);
  EXPECT_EQ(slotsOf(*store), (std::vector<Bytes>{{0xAA, 0xBB, 0xCC}}));
  midp::DECREF(store);
}

TEST_F(RecordStores, EmptySlotIsReused) {
  const Bytes file = {0, 0, 0, 3, 0, 0, 0, 1, 0x01, 0, 0, 0, 0, 0, 0, 0, 2, 0x02, 0x03};
  ASSERT_TRUE(writeFile(saved("slots"), file));
  midp::RecordStore* store = open("slots", false);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(slotsOf(*store), (std::vector<Bytes>{{0x01}, {}, {0x02, 0x03}}));
  midp::array<signed char> data = arrayOf({0x09});
  EXPECT_EQ(store->addRecord(data, 0, 1), 2);
  EXPECT_EQ(store->addRecord(data, 0, 1), 4);
  EXPECT_TRUE(store->closeRecordStore());
  EXPECT_EQ(readFile(saved("slots")),
            (Bytes{0, 0, 0, 4, 0, 0, 0, 1, 0x01, 0, 0, 0, 1, 0x09, 0, 0, 0, 2, 0x02, 0x03, 0, 0, 0, 1, 0x09}));
  midp::DECREF(store);
}

TEST_F(RecordStores, DamagedFilesOpenAsMissing) {
  struct Case {
    const char* what;
    Bytes file;
  };
  const std::vector<Case> cases = {
      {"empty file", {}},
      {"three bytes", {0, 0, 0}},
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"huge count", {0x7F, 0xFF, 0xFF, 0xFF}},
      {"more slots than bytes", {0, 0, 0, 2, 0, 0, 0, 0}},
      {"length missing", {0, 0, 0, 1}},
      {"length cut short", {0, 0, 0, 1, 0, 0}},
      {"last record cut short", {0, 0, 0, 2, 0, 0, 0, 1, 0xAA, 0, 0, 0, 3, 0xBB, 0xCC}},
      {"length beyond the file", {0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeFile(saved("bad"), c.file));
    EXPECT_EQ(open("bad", false), nullptr);
    midp::RecordStore* store = open("bad", true, false);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->m_records.length, 0);
    EXPECT_TRUE(store->m_writable);
    midp::DECREF(store);
    EXPECT_EQ(readFile(saved("bad")), c.file);  // opening never writes
  }
}

TEST_F(RecordStores, LenientFormsThatStillLoad) {
  struct Case {
    const char* what;
    Bytes file;
    std::vector<Bytes> slots;
  };
  const std::vector<Case> cases = {
      {"negative length is an empty slot", {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE}, {{}}},
      {"bytes after the last record are ignored", {0, 0, 0, 1, 0, 0, 0, 1, 0x05, 0xEE}, {{0x05}}},
      {"zero slots with trailing bytes", {0, 0, 0, 0, 1, 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeFile(saved("odd"), c.file));
    midp::RecordStore* store = open("odd", false);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(slotsOf(*store), c.slots);
    midp::DECREF(store);
  }
}

TEST_F(RecordStores, RecordsAreCopiesAndRangesAreChecked) {
  midp::RecordStore* store = open("copies", true);
  midp::array<signed char> data = arrayOf({1, 2, 3, 4, 5});
  EXPECT_EQ(store->m_version, 0);
  EXPECT_EQ(store->m_lastModified, 0);
  EXPECT_EQ(store->addRecord(data, 2, 3), 1);
  EXPECT_EQ(store->m_version, 1);
  EXPECT_GT(store->m_lastModified, 0);
  data[2] = 99;
  EXPECT_EQ(bytesOf(store->getRecord(1)), (Bytes{3, 4, 5}));
  midp::array<signed char> got = store->getRecord(1);
  got[0] = 77;
  EXPECT_EQ(bytesOf(store->getRecord(1)), (Bytes{3, 4, 5}));

  data[2] = 3;
  store->setRecord(1, data, 0, 2);
  EXPECT_EQ(bytesOf(store->getRecord(1)), (Bytes{1, 2}));
  store->setRecord(1, data, 2, 3);
  EXPECT_EQ(bytesOf(store->getRecord(1)), (Bytes{3, 4, 5}));
  EXPECT_EQ(store->m_version, 3);

  for (int id : {0, -1, 2, 1000}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(store->getRecord(id).length, 0);
    store->setRecord(id, data, 0, 5);
    EXPECT_EQ(slotsOf(*store), (std::vector<Bytes>{{3, 4, 5}}));
    EXPECT_EQ(store->m_version, 3);
  }

  store->setRecord(1, data, 0, 0);  // empties the slot
  EXPECT_EQ(slotsOf(*store), (std::vector<Bytes>{{}}));
  EXPECT_EQ(store->addRecord(data, 0, 1), 1);
  midp::DECREF(store);
}

TEST_F(RecordStores, ReadOnlyStoreRefusesAddButNotSet) {
  ASSERT_TRUE(writeFile(saved("ro"), {0, 0, 0, 1, 0, 0, 0, 1, 0x07}));
  midp::RecordStore* store = open("ro", false, false);
  ASSERT_NE(store, nullptr);
  midp::array<signed char> data = arrayOf({1, 2, 3, 4, 5});
  EXPECT_EQ(store->addRecord(data, 0, 5), -1);
  EXPECT_EQ(store->m_version, 0);
  EXPECT_EQ(slotsOf(*store), (std::vector<Bytes>{{0x07}}));
  store->setRecord(1, data, 2, 3);
  EXPECT_EQ(slotsOf(*store), (std::vector<Bytes>{{3, 4, 5}}));
  EXPECT_TRUE(store->closeRecordStore());  // saved even when read-only
  EXPECT_EQ(readFile(saved("ro")), (Bytes{0, 0, 0, 1, 0, 0, 0, 3, 3, 4, 5}));
  midp::DECREF(store);
}

TEST_F(RecordStores, BundleCopyIsTheInitialContentUntilASaveExists) {
  const Bytes shipped = {0, 0, 0, 1, 0, 0, 0, 1, 0x42};
  ASSERT_TRUE(writeFile(bundle + "/shadow", shipped));
  midp::RecordStore* store = open("shadow", false);
  ASSERT_NE(store, nullptr);
  midp::array<signed char> data = arrayOf({0x43});
  store->setRecord(1, data, 0, 1);
  EXPECT_TRUE(store->closeRecordStore());
  midp::DECREF(store);
  EXPECT_EQ(readFile(saved("shadow")), (Bytes{0, 0, 0, 1, 0, 0, 0, 1, 0x43}));
  EXPECT_EQ(readFile(bundle + "/shadow"), shipped);

  // The player's save wins over the bundle's copy from now on.
  store = open("shadow", false);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(slotsOf(*store), (std::vector<Bytes>{{0x43}}));
  midp::DECREF(store);
  // Without it, the bundle's copy again; a damaged save does not fall back.
  std::filesystem::remove(saved("shadow"));
  store = open("shadow", false);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(slotsOf(*store), (std::vector<Bytes>{{0x42}}));
  midp::DECREF(store);
  ASSERT_TRUE(writeFile(saved("shadow"), {0, 0, 0, 9}));
  EXPECT_EQ(open("shadow", false), nullptr);
}

TEST_F(RecordStores, NameOwnership) {
  bool destroyed;
  EXPECT_EQ(midp::RecordStore::openRecordStore(new testsupport::TrackedString("none", &destroyed), false, 0, true),
            nullptr);
  EXPECT_TRUE(destroyed);

  midp::RecordStore* store =
      midp::RecordStore::openRecordStore(new testsupport::TrackedString("owned", &destroyed), true, 0, true);
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(store->m_name->getRefCount(), 1);
  EXPECT_TRUE(store->closeRecordStore());  // saving references the name for its call only
  EXPECT_EQ(store->m_name->getRefCount(), 1);
  midp::DECREF(store);
  EXPECT_TRUE(destroyed);

  midp::Class* c = midp::RecordStoreIPhone(new midp::String("x")).getClass();
  midp::String* name = c->getName();
  EXPECT_STREQ(name->c_str(), "javax.microedition.rms.RecordStore");
  EXPECT_EQ(c->newInstance(), nullptr);
  delete name;
  delete c;
}

TEST_F(RecordStores, FailedSaveKeepsTheOldFile) {
  midp::RecordStore* store = open("gamedata", true);
  midp::array<signed char> small = arrayOf(Bytes(100, 0x11));
  store->addRecord(small, 0, small.length);
  ASSERT_TRUE(store->closeRecordStore());
  const auto before = readFile(saved("gamedata"));
  ASSERT_TRUE(before.has_value());
  ASSERT_EQ(before->size(), 108u);

  midp::array<signed char> big = arrayOf(Bytes(20000, 0x22));
  store->setRecord(1, big, 0, big.length);
  {
    testsupport::FileSizeLimit limit(4096);  // the disk refuses the bigger file
    EXPECT_FALSE(store->closeRecordStore());
  }
  EXPECT_EQ(readFile(saved("gamedata")), before);

  std::filesystem::rename(documents, tmp / "moved");
  ASSERT_TRUE(writeFile(documents, {}));  // a file where the folder should be
  EXPECT_FALSE(store->closeRecordStore());
  EXPECT_EQ(readFile(tmp / "moved/gamedata"), before);

  std::filesystem::remove(documents);
  std::filesystem::rename(tmp / "moved", documents);
  EXPECT_TRUE(store->closeRecordStore());  // the store is still whole in memory
  EXPECT_EQ(readFile(saved("gamedata"))->size(), 20008u);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(documents)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"gamedata"});  // no temporary files left behind
  midp::DECREF(store);
}
