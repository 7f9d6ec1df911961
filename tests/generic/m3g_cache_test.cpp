/*
 * Tests the ResourceManager's cache of M3G files against a fake loader that counts opened files
 * and live objects. The Cache fixture writes small fake files into a temporary bundle, and each
 * test loads them by resource id and compares the taken slots, the counts per group and the number
 * of opens. Cached objects belong to the cache, while nodes are handed out as duplicates that the
 * caller must release. The slot an entry lands in depends on earlier loads and clears, so the
 * steps of a test cannot be reordered.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "FakeM3G.h"
#include "iphone/generic/ResourceManager.h"
#include "support/AppFolders.h"

using testsupport::writeFile;

namespace {

// Groups of the resources these tests load.
int testFlags(int id) {
  // A plain number puts the resource in that cache group. Persistent ones belong to no group: they
  // are not counted and a clear leaves them alone.
  switch (id) {
    case 5:
    case 57:
      return ResourceManager::CACHE_PERSISTENT;
    case 10:
    case 11:
    case 12:
    case 13:
      return 1;
    case 20:
      return 2;
    default:
      return 3;
  }
}

// One root of a fake file: "G12" for a group with user id 12.
std::string root(char kind, int id) {
  std::string s = std::to_string(id);
  s.insert(s.begin(), kind);
  return s;
}

class Cache : public testing::Test, public testsupport::AppFolders {
 protected:
  void SetUp() override {
    // The counter is global to the fake loader, so it has to be reset or opens from an earlier
    // test would be counted.
    fakem3g::g_opens = 0;
    rm = new ResourceManager();
    rm->setCacheFlagsFunction(&testFlags);
    rm->setM3GLoadFunction(&fakem3g::load);
  }
  void TearDown() override {
    // The manager must go before the count is checked, because its cache still holds loaded
    // objects until then.
    delete rm;
    EXPECT_EQ(fakem3g::g_live, 0) << "loaded objects left alive";
  }

  void put(int id, const std::string& content) {
    ASSERT_TRUE(writeFile(bundle + "/" + ResourceManager::RESOURCE_FILENAMES_LIST[id],
                          testsupport::Bytes(content.begin(), content.end())));
  }
  // "slot:id" of every taken slot.
  std::string occupancy() const {
    std::string s;
    for (int i = 0; i < ResourceManager::CACHE_SLOTS; ++i) {
      // An id of -1 marks a free slot, so a gap in the string's slot numbers is a free slot.
      if (rm->slotIds[i] == -1) continue;
      if (!s.empty()) s += ' ';
      s += std::to_string(i) + ":" + std::to_string(rm->slotIds[i]);
    }
    return s;
  }
  std::string counts() const {
    // Group n is counted at index n - 1, which makes the string read as group 1, 2 and 3.
    return std::to_string(rm->groupCounts[0]) + "/" + std::to_string(rm->groupCounts[1]) + "/" +
           std::to_string(rm->groupCounts[2]);
  }
  // Loads id as a node and drops the duplicate; the user id of the copy,
  // or -1 when there was none.
  int node(int id) {
    m3g::Node* n = rm->cachedLoadM3GNode(id);
    if (!n) return -1;
    // The copy has a single reference, the caller's, which the DECREF below gives up.
    EXPECT_EQ(n->getRefCount(), 1);
    int user = n->m_userID;
    midp::DECREF(n);
    return user;
  }

  ResourceManager* rm = nullptr;
};

}  // namespace

TEST_F(Cache, HitsMissesRotationAndPersistentSlots) {
  for (int id : {5, 10, 11, 12, 13, 20}) put(id, root('G', id));
  put(30, "I30");
  // Group 1 may hold three entries, so the fourth of the ids 10 to 13 forces an eviction.
  rm->setCacheGroupLimit(1, 3);

  enum Op { NODE, IMAGE, CLEAR, UNLOAD };
  struct Step {
    Op op;
    int arg;
    int opens;  // files opened by this step
    const char* slots;
    const char* groupCounts;
  } steps[] = {
      {NODE, 10, 1, "0:10", "1/0/0"},
      {NODE, 10, 0, "0:10", "1/0/0"},  // a hit opens nothing
      {NODE, 20, 1, "0:10 1:20", "1/1/0"},
      {NODE, 11, 1, "0:10 1:20 2:11", "2/1/0"},
      {NODE, 5, 1, "0:10 1:20 2:11 3:5", "2/1/0"},
      {NODE, 12, 1, "0:10 1:20 2:11 3:5 4:12", "3/1/0"},
      // Group 1 is full: the slot after the one filled last goes, in rotation.
      {NODE, 13, 1, "1:20 2:11 3:5 4:12 5:13", "3/1/0"},
      {NODE, 10, 1, "1:20 3:5 4:12 5:13 6:10", "3/1/0"},
      {NODE, 11, 1, "1:20 3:5 5:13 6:10 7:11", "3/1/0"},
      {IMAGE, 30, 1, "0:30 1:20 3:5 5:13 6:10 7:11", "3/1/1"},
      {CLEAR, 1, 0, "0:30 1:20 3:5", "0/1/1"},
      // A group's new slot is the first free one at or after its last.
      {NODE, 12, 1, "0:30 1:20 3:5 7:12", "1/1/1"},
      {CLEAR, 0, 0, "3:5", "0/0/0"},  // persistent slots stay
      {NODE, 5, 0, "3:5", "0/0/0"},
      {UNLOAD, 3, 0, "", "0/0/0"},
      {NODE, 5, 1, "0:5", "0/0/0"},
      {UNLOAD, 100, 0, "0:5", "0/0/0"},
      {UNLOAD, -1, 0, "0:5", "0/0/0"},
  };
  int step = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(step++));
    // The loader's counter keeps running through the test, so each step is checked by the
    // difference.
    int before = fakem3g::g_opens;
    switch (s.op) {
      case NODE:
        EXPECT_EQ(node(s.arg), s.arg);
        break;
      case IMAGE: {
        m3g::Image2D* image = rm->cachedLoadM3GImage2D(s.arg);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->m_userID, s.arg);
        EXPECT_EQ(image->getRefCount(), 1) << "lent: only the cache holds it";
        break;
      }
      case CLEAR:
        rm->cacheClear(s.arg);
        break;
      case UNLOAD:
        rm->cacheUnload(s.arg);
        break;
    }
    EXPECT_EQ(fakem3g::g_opens - before, s.opens);
    EXPECT_EQ(occupancy(), s.slots);
    EXPECT_EQ(counts(), s.groupCounts);
  }
}

TEST_F(Cache, FirstKindCachedAnswersAndClearingNullsSharedArrays) {
  put(40, "G1 I2 G3");
  midp::array<m3g::Object3D*> all = rm->cachedLoadM3GObject3D(40, ResourceManager::KIND_ALL);
  ASSERT_EQ(all.length, 3);
  // The first load fixed what the slot holds. A later call of another kind is answered from that
  // entry, so asking for a node returns the same shared array of three.
  midp::array<m3g::Object3D*> again = rm->cachedLoadM3GObject3D(40, ResourceManager::KIND_NODE);
  EXPECT_EQ(again.length, 3) << "the whole root list cached first";
  EXPECT_EQ(again.elements(), all.elements());
  EXPECT_EQ(rm->cachedLoadM3GImage2D(40), nullptr) << "its first object is a node";

  m3g::Node* copy = rm->cachedLoadM3GNode(40);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, all[0]);
  EXPECT_EQ(copy->m_userID, 1);
  EXPECT_EQ(fakem3g::g_opens, 1);

  rm->cacheClear(3);
  EXPECT_EQ(all.length, 3);
  // Arrays handed out share their elements with the cache. Clearing sets those elements to null,
  // so a holder sees null rather than a pointer to a released object.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(all[i], nullptr) << i;
  EXPECT_EQ(fakem3g::g_live, 0);
  EXPECT_EQ(copy->m_userID, 1) << "the duplicate is the caller's";
  midp::DECREF(copy);

  put(41, "I7 G8");
  // Loading as an image caches I7 for this id. The node request then hits that entry and gets
  // nothing; it does not go on to G8.
  EXPECT_NE(rm->cachedLoadM3GImage2D(41), nullptr);
  EXPECT_EQ(node(41), -1) << "an image is not a node";
}

TEST_F(Cache, MergedFiles) {
  std::string objects;
  // Roots 0 to 12 are groups with user ids 100 to 112, and the image added below is root 13.
  for (int i = 0; i < 13; ++i) objects += root('G', 100 + i) + " ";
  put(57, objects + "I113");
  struct Case {
    int merged;
    // The high byte of a merged id picks the merged file and the low byte the root in it: 0x10C is
    // file 1, root 12, so user id 112.
    int user;  // -1: null
  } cases[] = {
      {0x100, 100}, {0x10C, 112}, {0x10D, -1},  // an image root is not a node
      {0x10E, -1},                              // past the roots
      {0x300, -1},                              // no such merged file
      {0x004, -1},                              // "skydomes.m3g" is missing
  };
  for (const Case& c : cases) {
    m3g::Node* n = rm->cachedLoadMergedM3GNode(c.merged);
    EXPECT_EQ(n ? n->m_userID : -1, c.user) << std::hex << c.merged;
    if (n) {
      EXPECT_EQ(n->getRefCount(), 1);
      midp::DECREF(n);
    }
  }
  EXPECT_EQ(fakem3g::g_opens, 1) << "a merged file loads once";
  EXPECT_EQ(occupancy(), "0:57 1:63") << "the missing sky domes are cached as empty";
  rm->cacheClear(0);
  EXPECT_EQ(occupancy(), "0:57") << "objects.m3g is persistent";
}

TEST_F(Cache, MissingFilesStayCachedAsEmpty) {
  for (int kind : {ResourceManager::KIND_IMAGE, ResourceManager::KIND_NODE, ResourceManager::KIND_ALL}) {
    SCOPED_TRACE(kind);
    // Empties the slot left by the previous kind, so each kind begins with a real miss.
    rm->cacheClear(0);
    midp::array<m3g::Object3D*> objects = rm->cachedLoadM3GObject3D(42, kind);
    // A failed load has two shapes: an empty array for all the roots, or one null element for a
    // single object.
    EXPECT_EQ(objects.length, kind == ResourceManager::KIND_ALL ? 0 : 1);
    if (objects.length == 1) {
      EXPECT_EQ(objects[0], nullptr);
    }
    EXPECT_EQ(occupancy(), "0:42");
    put(42, "G1 I2");  // arriving later changes nothing until the slot is cleared
    EXPECT_EQ(node(42), -1);
    EXPECT_EQ(rm->cachedLoadM3GImage2D(42), nullptr);
    EXPECT_EQ(fakem3g::g_opens, 0);
    // Removes the file written above, so that it is missing again for the next kind.
    std::remove((bundle + "/" + ResourceManager::RESOURCE_FILENAMES_LIST[42]).c_str());
  }
}

TEST_F(Cache, FullTableEvictsTheNextNonPersistentSlot) {
  // Slot 0 group 3, slot 1 persistent, slots 2-99 group 3: every slot taken
  // while group 1 is still far below its limit.
  put(100, "G100");
  EXPECT_EQ(node(100), 100);
  put(5, "G5");
  EXPECT_EQ(node(5), 5);
  // These 98 files fill slots 2 to 99, which with slot 0 makes the 99 entries of group 3 checked
  // below.
  for (int id = 101; id < 199; ++id) {
    put(id, root('G', id));
    ASSERT_EQ(node(id), id);
  }
  ASSERT_EQ(rm->groupCounts[2], 99);
  put(10, "G10");
  EXPECT_EQ(node(10), 10);
  EXPECT_EQ(rm->slotIds[2], 10) << "slot 1 after group 1's last slot 0 is persistent, so slot 2 goes";
  EXPECT_EQ(rm->slotIds[1], 5);
  EXPECT_EQ(rm->groupCounts[0], 1);
  // The victim comes from another group, so that group's count must drop as group 1's rises.
  EXPECT_EQ(rm->groupCounts[2], 98);
  put(11, "G11");
  EXPECT_EQ(node(11), 11);
  EXPECT_EQ(rm->slotIds[3], 11) << "the rotation goes on after the slot filled last";
  for (int i = 0; i < ResourceManager::CACHE_SLOTS; ++i) EXPECT_NE(rm->slotIds[i], -1) << i;
}

TEST_F(Cache, LoaderAndFrameThreadsShareIt) {
  for (int id = 10; id < 14; ++id) put(id, root('G', id) + " G1");
  // The loader cycles through four ids of one group with room for two, so it keeps evicting while
  // the main thread clears.
  rm->setCacheGroupLimit(1, 2);
  std::thread loader([this] {
    for (int i = 0; i < 2000; ++i) {
      m3g::Node* n = rm->cachedLoadM3GNode(10 + i % 4);
      // The node is a duplicate, so it can be released here even if the other thread has just
      // cleared its slot.
      if (n) midp::DECREF(n);
    }
  });
  for (int i = 0; i < 2000; ++i) rm->cacheClear(i % 2 ? 1 : 0);
  loader.join();
  // Counted after the join, when no other thread touches the table. The ids used are all in group
  // 1, so its count must equal the taken slots; an update lost between the threads would make them
  // differ.
  int taken = 0;
  for (int i = 0; i < ResourceManager::CACHE_SLOTS; ++i) taken += rm->slotIds[i] != -1;
  EXPECT_EQ(rm->groupCounts[0], taken);
  EXPECT_LE(taken, 2);
}
