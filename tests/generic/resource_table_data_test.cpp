// Every entry of the resource tables against the copies kept in
// tests/data/resources, written down apart from the code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/ResourceManager.h"
#include "support/AppFolders.h"
#include "support/ByteArrays.h"
#include "support/TempFolder.h"

namespace {

using RM = ResourceManager;

// Without TESTDATA_DIR the path is relative to the working directory.
std::string dataPath(const char* file) {
  const char* dir = std::getenv("TESTDATA_DIR");
  return std::string(dir ? dir : "data") + "/resources/" + file;
}

// "id name" rows; "-" for a name the table may choose.
std::map<int, std::string> fileNames() {
  // A file that cannot be opened leaves the map empty, and a repeated id overwrites the earlier
  // row. Both make the map smaller than RESOURCE_COUNT, which the callers check.
  std::map<int, std::string> names;
  std::ifstream in(dataPath("file_names.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    int id = -1;
    std::string name;
    row >> id >> name;
    names[id] = name;
  }
  return names;
}

// "table NAME COUNT" followed by COUNT values.
std::map<std::string, std::vector<int>> lookupTables() {
  // Reading goes word by word, so a table's values may run over several lines. A word starting
  // with '#' discards the rest of its line.
  std::map<std::string, std::vector<int>> tables;
  std::ifstream in(dataPath("lookup_tables.txt"));
  std::string word, current;
  while (in >> word) {
    if (word[0] == '#') {
      std::string rest;
      std::getline(in, rest);
    } else if (word == "table") {
      size_t count = 0;
      in >> current >> count;
      // The count just reserves space; comparisons use the number of values really read.
      tables[current].reserve(count);
    } else {
      tables[current].push_back(std::stoi(word));
    }
  }
  return tables;
}

void expectTable(const std::map<std::string, std::vector<int>>& tables, const char* name, const short* values,
                 size_t size) {
  SCOPED_TRACE(name);
  auto it = tables.find(name);
  // A failed ASSERT leaves this helper but not the calling test, so the remaining tables are still
  // compared. The size check below likewise keeps the loop inside both arrays.
  ASSERT_NE(it, tables.end());
  const std::vector<int>& expected = it->second;
  ASSERT_EQ(size, expected.size());
  for (size_t i = 0; i < size; ++i) EXPECT_EQ(values[i], expected[i]) << name << "[" << i << "]";
}

}  // namespace

TEST(ResourceTableData, EveryFileName) {
  std::map<int, std::string> names = fileNames();
  // RESOURCE_COUNT distinct keys, all within 0 to RESOURCE_COUNT - 1 as asserted in the loop, mean
  // that no id is missing from the data file.
  ASSERT_EQ(names.size(), static_cast<size_t>(RM::RESOURCE_COUNT));
  int checked = 0;
  for (auto& [id, name] : names) {
    ASSERT_GE(id, 0);
    ASSERT_LT(id, RM::RESOURCE_COUNT);
    if (name == "-") continue;
    EXPECT_STREQ(RM::RESOURCE_FILENAMES_LIST[id], name.c_str()) << "id " << id;
    ++checked;
  }
  // Exactly seven rows may carry "-". Marking another row that way to silence a mismatch fails
  // here.
  EXPECT_EQ(checked, RM::RESOURCE_COUNT - 7);
}

TEST(ResourceTableData, EveryLookupTable) {
  auto tables = lookupTables();
  ASSERT_FALSE(tables.empty()) << dataPath("lookup_tables.txt");
// The member's name is also the key looked up in the data file, so renaming a table in the code
// needs the same change there. std::size requires the real array, not a pointer.
#define CHECK_TABLE(T) expectTable(tables, #T, RM::T, std::size(RM::T))
  CHECK_TABLE(MERGE_FILES);
  CHECK_TABLE(IMAGE_RES_IDS);
  CHECK_TABLE(TRACK_LOOKUPS);
  CHECK_TABLE(TRACK_SECTION_LOOKUPS);
  CHECK_TABLE(CAR_LOOKUPS);
  CHECK_TABLE(OBJECT_LOOKUPS);
  CHECK_TABLE(TUNERSHOP_LOOKUPS);
  CHECK_TABLE(TUNERSHOP_QUAD_LOOKUPS);
  CHECK_TABLE(EVENTS_LOOKUPS);
  CHECK_TABLE(EVENTS_QUAD_LOOKUPS);
  CHECK_TABLE(EVENT_OPPONENTS);
  CHECK_TABLE(STRING_EVENT_TITLES);
  CHECK_TABLE(CUTSCENE_STRINGS);
  CHECK_TABLE(CUTSCENE_ANIMS);
#undef CHECK_TABLE
  // The two-column table is compared as one flat run, row after row: id, second column, next id.
  expectTable(tables, "MEDIA_DATA_SETS", &RM::MEDIA_DATA_SETS[0][0], 2 * RM::MEDIA_COUNT);
  expectTable(tables, "QUAD_TEXTURE", QuadEffectManager::QUAD_TEXTURE, std::size(QuadEffectManager::QUAD_TEXTURE));
}

// Each id's file has a size of its own, so an entry taken from a neighbouring
// row or another name shows.
class ResourceSizeTable : public ::testing::Test, public testsupport::AppFolders {};

TEST_F(ResourceSizeTable, EveryEntryIsTheSizeOfItsFile) {
  std::map<int, std::string> names = fileNames();
  ASSERT_EQ(names.size(), static_cast<size_t>(RM::RESOURCE_COUNT));
  // 601 is prime and larger than the number of ids, so no two ids share a size: id 1 gives 37, id
  // 16 gives 592 and id 17 wraps to 28.
  auto sizeOf = [](int id) { return (id * 37) % 601; };  // all differ; id 0 has an empty file
  for (auto& [id, name] : names) {
    // Where the data leaves the name open, the file is created under the name the table chose, so
    // its size can still be looked up.
    std::string file = name == "-" ? RM::RESOURCE_FILENAMES_LIST[id] : name;
    ASSERT_TRUE(testsupport::writeFile(bundle + "/" + file, testsupport::Bytes(sizeOf(id), 0x5A))) << file;
  }
  // The files must all be written before this call, since it records the sizes found at that
  // moment. It is static and needs no manager object.
  RM::buildFileSizeList();
  for (int id = 0; id < RM::RESOURCE_COUNT; ++id) EXPECT_EQ(RM::RESOURCE_FILESIZE_LIST[id], sizeOf(id)) << "id " << id;
}
