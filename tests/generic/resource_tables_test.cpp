/*
 * Checks the static tables of ResourceManager against each other and against sample values,
 * without touching any file. The file name table comes first because the others lead into it: a
 * merged id selects an owner file through MERGE_FILES, and a media index selects a file id through
 * MEDIA_DATA_SETS. Lookups outside a table's range are expected to give a null name or an owner of
 * -1. The remaining lookup tables are checked by length and by the values at their ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "iphone/generic/ResourceManager.h"

using RM = ResourceManager;

namespace {

// The length test must come first, as the unsigned subtraction would wrap for a string shorter
// than the suffix.
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

TEST(ResourceTables, FileNames) {
  std::set<std::string> seen;
  size_t longest = 0;
  for (int id = 0; id < RM::RESOURCE_COUNT; ++id) {
    const char* row = RM::RESOURCE_FILENAMES_LIST[id];
    // strnlen stops at the row's width, so a row without a terminator is reported by the next
    // assertion instead of being read past its end.
    size_t n = strnlen(row, RM::FILENAME_SIZE);
    ASSERT_LT(n, static_cast<size_t>(RM::FILENAME_SIZE)) << id;
    ASSERT_GT(n, 0u) << id;
    // The rest of the row must be zero as well, so leftover characters behind the terminator are
    // caught.
    for (size_t k = n; k < static_cast<size_t>(RM::FILENAME_SIZE); ++k) ASSERT_EQ(row[k], 0) << id;
    EXPECT_TRUE(seen.insert(row).second) << "duplicate name " << row;
    if (n > longest) longest = n;
  }
  // With the terminator, the longest name needs 63 characters, so a row cannot be narrower than
  // that.
  EXPECT_EQ(longest, 62u);

  struct Case {
    int id;
    const char* name;
  } cases[] = {
      {0, "version.bin"},
      {1, "anim3d.bin"},
      {44, "fx.m3g"},
      {57, "objects.m3g"},
      {63, "skydomes.m3g"},
      {175, "texture_menu_button_icon_buy_car.m3g"},
      {177, "texture_menu_button_icon_decals.m3g"},
      {213, "texture_menu_drift_eventselect_icon_replay_startpoint_pt2.m3g"},
      {341, "wheels.m3g"},
      {371, "hillside_sprint.bin"},
      {376, "sfx3d_police_horn.wav"},
      {519, "sfx_engine20_cruise_med.wav"},
      {537, "hdr"},
      {538, "tracks.bin"},
      {555, "Movie19.m4v"},
  };
  for (const Case& c : cases) EXPECT_STREQ(RM::RESOURCE_FILENAMES_LIST[c.id], c.name) << c.id;

  // The rows without a shipped name: images inside M3G files and the music.
  for (int id : {176, 228, 309}) {
    // rfind with position 0 tries a match at the start alone, which makes it a prefix test.
    std::string name = RM::RESOURCE_FILENAMES_LIST[id];
    EXPECT_TRUE(name.rfind("texture_", 0) == 0 && endsWith(name, ".m3g")) << id << " " << name;
  }
  for (int id = 372; id <= 375; ++id) EXPECT_TRUE(endsWith(RM::RESOURCE_FILENAMES_LIST[id], ".caf")) << id;
  // Valid ids run from 0 to 555; the values just outside give null.
  EXPECT_EQ(RM::getFileName(-1), nullptr);
  EXPECT_EQ(RM::getFileName(556), nullptr);
  EXPECT_STREQ(RM::getFileName(537), "hdr");
}

TEST(ResourceTables, MergedOwner) {
  // Bits 8-15 index MERGE_FILES, which holds 63, 57 and 44. So 0x213 has index 2 and belongs to
  // file 44, 0x10C has index 1 and belongs to 57, and 4 has index 0 and belongs to 63. 0x10004
  // also has index 0, as the bit above the field is ignored.
  struct Case {
    int merged;
    int owner;
  } cases[] = {
      {0x213, 44},  {0x10C, 57},   {4, 63},     {0, 63},
      {0xFF, 63},   {0x100, 57},   {0x2FF, 44}, {0x300, -1},  // past the three merged files
      {0xFF00, -1}, {0x10004, 63},                            // only bits 8-15 choose the file
  };
  for (const Case& c : cases) EXPECT_EQ(RM::getMergedM3GOwner(c.merged), c.owner) << std::hex << c.merged;
  // Every merged id of the track-object table lies in a merged file.
  for (int i = 1; i < 32; ++i) EXPECT_GT(RM::getMergedM3GOwner(RM::OBJECT_LOOKUPS[i]), 0) << i;
}

TEST(ResourceTables, MediaTable) {
  std::set<int> ids;
  for (int m = 0; m < RM::MEDIA_COUNT; ++m) {
    EXPECT_EQ(RM::MEDIA_DATA_SETS[m][1], 0) << m;
    ids.insert(RM::MEDIA_DATA_SETS[m][0]);
    std::string name = RM::getMediaFileName(m);
    EXPECT_TRUE(endsWith(name, m < 4 ? ".caf" : ".wav")) << m << " " << name;
  }
  // 148 distinct ids between 372 and 519 fill that range completely, since 519 - 372 + 1 is 148.
  // No sound is repeated or left out.
  EXPECT_EQ(ids.size(), 148u);
  EXPECT_EQ(*ids.begin(), 372);
  EXPECT_EQ(*ids.rbegin(), 519);
  // The media order is not the file order: media 4 maps to 387 but media 50 to 381, so the id
  // cannot be computed from the index.
  struct Case {
    int media;
    int id;
  } cases[] = {{0, 372}, {3, 375}, {4, 387}, {19, 395}, {50, 381}, {147, 516}};
  for (const Case& c : cases) EXPECT_EQ(RM::MEDIA_DATA_SETS[c.media][0], c.id) << c.media;
  EXPECT_STREQ(RM::getMediaFileName(4), "sfx_Accept.wav");
  EXPECT_EQ(RM::getMediaFileName(-1), nullptr);
  EXPECT_EQ(RM::getMediaFileName(148), nullptr);
}

TEST(ResourceTables, LookupTables) {
  struct Case {
    const char* table;
    const short* values;
    size_t size;
    size_t expectedSize;
    std::initializer_list<int> head;
    std::initializer_list<int> tail;
  } cases[] = {
      {"MERGE_FILES", RM::MERGE_FILES, std::size(RM::MERGE_FILES), 3, {63, 57, 44}, {}},
      {"IMAGE_RES_IDS", RM::IMAGE_RES_IDS, std::size(RM::IMAGE_RES_IDS), 11, {328, 58, 332}, {338, 55}},
      {"TRACK_LOOKUPS", RM::TRACK_LOOKUPS, std::size(RM::TRACK_LOOKUPS), 50, {287, 38, 0, 113, 293}, {359, 353}},
      {"TRACK_SECTION_LOOKUPS",
       RM::TRACK_SECTION_LOOKUPS,
       std::size(RM::TRACK_SECTION_LOOKUPS),
       695,
       {0, 1, 2, 6, 3, 4, 5, 6, 7},
       {644, 645}},
      {"CAR_LOOKUPS", RM::CAR_LOOKUPS, std::size(RM::CAR_LOOKUPS), 174, {69, 9, 68, 77}, {16, 20, 15}},
      {"OBJECT_LOOKUPS", RM::OBJECT_LOOKUPS, std::size(RM::OBJECT_LOOKUPS), 32, {-1, 268, 20}, {266, 262}},
      {"TUNERSHOP_LOOKUPS", RM::TUNERSHOP_LOOKUPS, std::size(RM::TUNERSHOP_LOOKUPS), 84, {23, 144}, {197, 137}},
      {"TUNERSHOP_QUAD_LOOKUPS",
       RM::TUNERSHOP_QUAD_LOOKUPS,
       std::size(RM::TUNERSHOP_QUAD_LOOKUPS),
       10,
       {192, 193},
       {201, 202}},
      {"EVENTS_LOOKUPS", RM::EVENTS_LOOKUPS, std::size(RM::EVENTS_LOOKUPS), 41, {225, 12, 1}, {2, 0}},
      {"EVENTS_QUAD_LOOKUPS",
       RM::EVENTS_QUAD_LOOKUPS,
       std::size(RM::EVENTS_QUAD_LOOKUPS),
       111,
       {41, 77, 84, 83, 82, 40, 75, -1},
       {281, 47}},
      {"EVENT_OPPONENTS", RM::EVENT_OPPONENTS, std::size(RM::EVENT_OPPONENTS), 16, {3, 4, 5}, {16, 18}},
      {"STRING_EVENT_TITLES",
       RM::STRING_EVENT_TITLES,
       std::size(RM::STRING_EVENT_TITLES),
       30,
       {384, 385},
       {406, 407, 480, 481, 482, 483, 484, 41}},
      {"CUTSCENE_STRINGS", RM::CUTSCENE_STRINGS, std::size(RM::CUTSCENE_STRINGS), 66, {539, 310}, {420, 421}},
      {"CUTSCENE_ANIMS", RM::CUTSCENE_ANIMS, std::size(RM::CUTSCENE_ANIMS), 16, {23, 2, 6}, {8, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // This has to stop the test on a mismatch, because the indexing below relies on the length.
    ASSERT_EQ(c.size, c.expectedSize);
    size_t i = 0;
    for (int v : c.head) EXPECT_EQ(c.values[i++], v) << "at " << i - 1;
    // The tail is lined up with the table's end: two values in a table of 50 start at index 48. An
    // empty tail starts at the end and compares nothing.
    i = c.size - c.tail.size();
    for (int v : c.tail) EXPECT_EQ(c.values[i++], v) << "at " << i - 1;
  }

  // The section table counts up by one except at its 49 fixed entries.
  int counter = 0, fixed = 0;
  // The table starts 0, 1, 2, 6, 3: the 6 differs from the expected 3, so it counts as fixed and
  // the counter waits for the 3 that follows.
  for (int v : RM::TRACK_SECTION_LOOKUPS) {
    if (v == counter)
      ++counter;
    else
      ++fixed;
  }
  // The last counted value is 645, and 646 counted entries plus 49 fixed ones make up the 695 in
  // the table.
  EXPECT_EQ(counter, 646);
  EXPECT_LE(fixed, 49);
  struct Fixed {
    int at, value;
  } spots[] = {{3, 6}, {24, 0}, {82, 40}, {366, 1}, {629, 13}, {680, 13}};
  for (const Fixed& f : spots) EXPECT_EQ(RM::TRACK_SECTION_LOOKUPS[f.at], f.value) << f.at;
}
