// Record stores under attack: byte ranges outside the caller's array,
// saves killed half way, and the temporaries they leave.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "iphone/microedition/RecordStore.h"
#include "iphone/microedition/String.h"
#include "support/AppFolders.h"
#include "support/ByteArrays.h"

using testsupport::arrayOf;
using testsupport::Bytes;
using testsupport::bytesOf;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class HostileStores : public testing::Test, public testsupport::AppFolders {
 protected:
  static midp::RecordStore* open(const char* name, bool create) {
    return midp::RecordStore::openRecordStore(new midp::String(name), create, 0, true);
  }
  std::vector<std::string> documentNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(documents, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(HostileStores, CopiesOutsideTheCallersArrayAreRefusedChangingNothing) {
  midp::RecordStore* store = open("ranges", true);
  ASSERT_NE(store, nullptr);
  midp::array<signed char> data = arrayOf({1, 2, 3, 4});
  ASSERT_EQ(store->addRecord(data, 0, 2), 1);
  struct Case {
    int offset, numBytes;
  };
  const Case refused[] = {{-1, 1}, {0, 5}, {3, 2}, {5, 0}, {0, -1}, {2, -3}, {INT_MAX, 1}, {1, INT_MAX}, {INT_MIN, 0}};
  for (const Case& c : refused) {
    SCOPED_TRACE(testing::Message() << c.offset << " + " << c.numBytes);
    EXPECT_EQ(store->addRecord(data, c.offset, c.numBytes), -1);
    store->setRecord(1, data, c.offset, c.numBytes);
    EXPECT_EQ(store->m_records.length, 1);
    EXPECT_EQ(bytesOf(store->getRecord(1)), (Bytes{1, 2}));
    EXPECT_EQ(store->m_version, 1);
  }
  // The edges themselves are inside (an empty record is an empty slot,
  // which the next add takes).
  EXPECT_EQ(store->addRecord(data, 4, 0), 2);
  EXPECT_EQ(store->m_records.length, 2);
  EXPECT_EQ(store->addRecord(data, 0, 4), 2);
  store->setRecord(1, data, 3, 1);
  EXPECT_EQ(bytesOf(store->getRecord(1)), (Bytes{4}));
  EXPECT_EQ(bytesOf(store->getRecord(2)), (Bytes{1, 2, 3, 4}));
  midp::DECREF(store);
}

TEST_F(HostileStores, OpeningAndSavingRemoveTheStoresStaleTemporariesOnly) {
  ASSERT_TRUE(writeFile(documents + "/save", {0, 0, 0, 1, 0, 0, 0, 1, 7}));
  const std::vector<std::string> stale = {".save.Ab12Cd", ".save.ZZZZZZ"};
  const std::vector<std::string> kept = {".save.abc", ".save.ABCDEFG", ".saved.ABCDEF", ".other.ABCDEF", ".save.AB-DEF",
                                         "save.ABCDEF", "save"};
  for (const std::string& n : stale) {
    ASSERT_TRUE(writeFile(documents + "/" + n, {1, 2, 3}));
  }
  for (const std::string& n : kept) {
    if (n == "save") continue;
    ASSERT_TRUE(writeFile(documents + "/" + n, {1, 2, 3}));
  }
  std::filesystem::create_directory(documents + "/.save.FOLDER");

  std::vector<std::string> left = kept;
  left.push_back(".save.FOLDER");
  std::sort(left.begin(), left.end());
  midp::RecordStore* store = open("save", false);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(bytesOf(store->getRecord(1)), (Bytes{7}));
  EXPECT_EQ(documentNames(), left);

  ASSERT_TRUE(writeFile(documents + "/.save.QWERTY", {1}));
  EXPECT_TRUE(store->closeRecordStore());
  EXPECT_EQ(documentNames(), left);
  midp::DECREF(store);
}

// A child saves the store over and over and is killed at some point of a
// save: the store is always whole (the old or the new contents), and the
// next open leaves no temporary behind.
TEST_F(HostileStores, SavesKilledAtAnyPointLeaveAWholeStoreAndNoTemporary) {
  constexpr int SIZE = 1 << 20;
  auto contents = [](int round) {
    Bytes file = {0, 0, 0, 1, 0, (SIZE >> 16) & 0xFF, (SIZE >> 8) & 0xFF, SIZE & 0xFF};
    file.resize(8 + SIZE, static_cast<unsigned char>(round));
    return file;
  };
  ASSERT_TRUE(writeFile(documents + "/killed", contents(0)));
  int interrupted = 0;
  // Twelve kills, and more while fewer than six cut a save: on a loaded
  // machine a kill can land between two saves.
  for (int kill = 0; kill < 12 || (interrupted < 6 && kill < 48); ++kill) {
    SCOPED_TRACE(kill);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      midp::RecordStore* store = open("killed", false);
      if (!store) _exit(3);
      midp::array<signed char> record(SIZE);
      for (int round = 1;; ++round) {
        std::memset(record.elements(), round, SIZE);
        store->setRecord(1, record, 0, SIZE);
        if (!store->closeRecordStore()) _exit(4);
      }
    }
    if (kill % 2 == 0) {
      // The moment a temporary shows up, so that the save is cut half way.
      for (int polls = 0; polls < 2000000 && documentNames().size() < 2; ++polls) {
      }
    } else {
      usleep(static_cast<useconds_t>(3000 + 7919 * kill % 40000));
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with " << WEXITSTATUS(status);

    Bytes file = readFile(documents + "/killed").value_or(Bytes());
    ASSERT_EQ(file.size(), static_cast<size_t>(8 + SIZE));
    EXPECT_EQ(file, contents(file[8]));
    if (documentNames().size() > 1) ++interrupted;
    midp::RecordStore* store = open("killed", false);
    ASSERT_NE(store, nullptr);
    midp::DECREF(store);
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"killed"}));
  }
  EXPECT_GE(interrupted, 6);
}

}  // namespace
