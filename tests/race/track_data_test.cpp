// The track-data file: the writer and the reader agree field by field; the
// loader refuses a file it cannot build whole, with one line and nothing
// kept; cut-short and damaged files are refused or loaded, never misread.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "iphone/microedition/ByteArrayInputStream.h"
#include "track_fixture.h"

using namespace trackfixture;

namespace {

// Wraps a byte array so that the reader can be called directly, without a file in the bundle and
// without a scene.
midp::InputStream* streamOf(midp::array<signed char> bytes) { return new midp::ByteArrayInputStream(bytes); }

// The good file the tests here start from. It already holds sections 0 and 1 and objects 0 and 1,
// so anything a case appends gets index 2, and the expected faults below name "section 2" or
// "object 2". Adding to this base shifts those numbers and the byte count.
TrackDataWriter twoSections() {
  TrackDataWriter w;
  w.addSection(straight(0.0f, 0.0f, 0, 0x2, {{key(24), CHILD_OPAQUE}, {key(1), CHILD_ADD}}));
  // Starts at z 20 because the straight before it is 20 long.
  w.addSection({0.0f, 20.0f, -90, 0x1, key(1), {{key(1), CHILD_ALPHA}}});
  w.addPlacement({0, fx(5.0), 90, key(19)});
  w.addPlacement({fx(1.0), fx(25.0), -45, key(28)});
  return w;
}

// Copies the first n bytes into a new array; n must not exceed b.length. With n equal to the
// length it gives a full copy that can be changed while b stays as it was.
midp::array<signed char> cut(const midp::array<signed char>& b, int n) {
  midp::array<signed char> out(n);
  for (int i = 0; i < n; ++i) out[i] = b[i];
  return out;
}

}  // namespace

TEST(TrackData, TheReaderReadsWhatTheWriterWrote) {
  TrackDataWriter w = twoSections();
  const midp::array<signed char> bytes = w.toByteArray();
  // 1 + (15 + 4 * 2) + (15 + 4) + 2 + 12 * 2 bytes, no header.
  EXPECT_EQ(bytes.length, 1 + 23 + 19 + 2 + 24);
  // The first byte is the section count.
  EXPECT_EQ(bytes[0], 2);
  TrackDataFile f;
  std::string fault;
  ASSERT_TRUE(readTrackDataFile(streamOf(bytes), f, &fault)) << fault;
  ASSERT_EQ(f.sections.size(), 2u);
  EXPECT_EQ(f.sections[1].x, 0.0f);
  EXPECT_EQ(f.sections[1].z, 20.0f);
  EXPECT_EQ(f.sections[1].yaw, -90);
  EXPECT_EQ(f.sections[1].flags, 1);
  // The writer was given key(1) and the reader returns the table value 1, so the key has been
  // turned back on the way in.
  EXPECT_EQ(f.sections[1].splineId, 1);
  ASSERT_EQ(f.sections[0].meshes.size(), 2u);
  EXPECT_EQ(f.sections[0].meshes[0].kind, 24);
  EXPECT_EQ(f.sections[0].meshes[1].childIndex, CHILD_ADD);
  ASSERT_EQ(f.placements.size(), 2u);
  EXPECT_EQ(f.placements[1].x, fx(1.0));
  EXPECT_EQ(f.placements[1].z, fx(25.0));
  EXPECT_EQ(f.placements[1].yaw, -45);
  EXPECT_EQ(f.placements[1].type, 28);
  // A count of 0 or less means no objects.
  w = TrackDataWriter();
  w.addSection(straight(0.0f, 0.0f));
  // Overrides the count that goes into the file: its two bytes FF FF read as a signed short give
  // -1.
  w.placementCount = 0xFFFF;  // -1
  ASSERT_TRUE(readTrackDataFile(streamOf(w.toByteArray()), f, &fault)) << fault;
  // f still held the two placements of the first read, so an empty list also shows that a read
  // replaces what was there.
  EXPECT_TRUE(f.placements.empty());
}

// Each fault of the file or of what it names: the track is refused with one
// line naming the file and the fault, and nothing of it is kept.
TEST(TrackData, TheLoaderRefusesWhatItCannotBuildWhole) {
  TrackScene t;
  ASSERT_TRUE(t.launch());
  struct Case {
    // The name only labels a failure; change is applied to a fresh twoSections(), and fault is the
    // text expected after the common prefix. A trackFlags of 2 makes the track open, which the
    // last case needs: its file has a start (45) but no finish (46).
    const char* name;
    std::function<void(TrackDataWriter&)> change;
    const char* fault;
    int trackFlags = 1;
  };
  // The table's size is the first index past its end: with 695 entries the last good key is 694.
  const int outside = static_cast<int>(std::size(ResourceManager::TRACK_SECTION_LOOKUPS));
  std::vector<Case> cases = {
      {"no sections", [](TrackDataWriter& w) { w.sectionCount = 0; }, "section count 0"},
      {"128 sections", [](TrackDataWriter& w) { w.sectionCount = 128; }, "section count 128"},
      {"spline key", [&](TrackDataWriter& w) { w.addSection({0, 0, 0, 0, outside, {}}); },
       "section 2: spline key 695 is outside the table"},
      {"kind key", [&](TrackDataWriter& w) { w.addSection(straight(0, 0, 0, 0, {{outside, 0}})); },
       "section 2: mesh kind key 695 is outside the table"},
      {"negative kind key", [&](TrackDataWriter& w) { w.addSection(straight(0, 0, 0, 0, {{-1, 0}})); },
       "section 2: mesh kind key -1 is outside the table"},
      {"type key", [&](TrackDataWriter& w) { w.addPlacement({0, 0, 0, outside}); },
       "object 2: type key 695 is outside the table"},
      {"child outside", [](TrackDataWriter& w) { w.addSection(straight(0, 0, 0, 0, {{key(1), 99}})); },
       "section 2: world child 99 holds no mesh"},
      {"empty child", [](TrackDataWriter& w) { w.addSection(straight(0, 0, 0, 0, {{key(1), CHILD_EMPTY}})); },
       "section 2: world child 4 holds no mesh"},
      {"bare mesh", [](TrackDataWriter& w) { w.addSection(straight(0, 0, 0, 0, {{key(1), CHILD_BARE_MESH}})); },
       "section 2: world child 5 holds no mesh"},
      {"unknown spline", [](TrackDataWriter& w) { w.addSection({0, 0, 0, 0, key(3), {}}); },
       "section 2: spline 3 is unknown"},
      {"over 500 nodes",
       [](TrackDataWriter& w) {
         // Piece 2 has 100 nodes and the base file brings 2 + 3, so four more sections would give
         // 405 and pass the limit; the fifth makes 505.
         for (int i = 0; i < 5; ++i) w.addSection({0, 0, 0, 0, key(2), {}});
       },
       "more than 500 spline nodes"},
      {"origin not a number",
       [](TrackDataWriter& w) { w.addSection(straight(std::numeric_limits<float>::quiet_NaN(), 0)); },
       "section 2: its origin is not a number"},
      {"pieces too far apart", [](TrackDataWriter& w) { w.addSection(straight(30000.0f, 0)); },
       "its pieces do not make a spline"},
      {"open without a finish", [](TrackDataWriter& w) { w.addPlacement({0, fx(3.0), 0, key(45)}); },
       "the open track has no start or no finish", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flags must be set before the load, and a new scene keeps one case's leftovers out of the
    // next one's checks.
    t.newScene(c.trackFlags);
    TrackDataWriter w = twoSections();
    c.change(w);
    const std::string out = t.load(w);
    // Compares the whole output, so a second line printed would fail too.
    EXPECT_EQ(out, std::string("SceneGame: hillside_circuit.bin is refused: ") + c.fault + "\n");
    t.expectNothingBuilt();
  }

  // A district file without a world; a missing track file.
  t.newScene();
  t.writeFile(WORLD_ID, fixtureWorldFile(false));
  EXPECT_EQ(t.load(twoSections()), "SceneGame: hillside_circuit.bin is refused: the district's file holds no world\n");
  t.expectNothingBuilt();
  // Puts the good world back, so that the next refusal can only come from the track file.
  t.writeFile(WORLD_ID, fixtureWorldFile());
  t.newScene();
  // TrackScene::load would write the file again, so this case removes it, captures the output and
  // calls loadTrack itself.
  std::remove((t.game.bundleFolder() + "/hillside_circuit.bin").c_str());
  testing::internal::CaptureStdout();
  t.scene->loadTrack(TRACK_ID, WORLD_ID);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "SceneGame: hillside_circuit.bin is refused: the file is missing\n");
  t.expectNothingBuilt();
}

// Every cut of a good file, and every byte of it turned over: the loader
// builds or refuses, and a refusal keeps nothing (the sanitizers watch).
TEST(TrackData, CutShortAndDamagedFilesAreRefusedOrLoadedCleanly) {
  TrackScene t;
  ASSERT_TRUE(t.launch());
  const midp::array<signed char> good = twoSections().toByteArray();
  // Runs from 0 to 68 of the 69 bytes; the full length is left out because that file loads.
  for (int n = 0; n < good.length; ++n) {
    SCOPED_TRACE(n);
    t.newScene();
    const std::string out = t.load(cut(good, n));
    EXPECT_NE(out.find("SceneGame: hillside_circuit.bin is refused: "), std::string::npos) << out;
    t.expectNothingBuilt();
    TrackDataFile f;
    // The same cut goes straight to the reader, this time with no string to take the fault.
    EXPECT_FALSE(readTrackDataFile(streamOf(cut(good, n)), f, nullptr));
    EXPECT_TRUE(f.sections.empty());
  }
  int loaded = 0, refused = 0;
  for (int i = 0; i < good.length; ++i) {
    midp::array<signed char> bad = cut(good, good.length);
    // Turns over all eight bits of one byte; at i = 0 the section count 2 becomes 253.
    bad[i] = static_cast<signed char>(bad[i] ^ 0xFF);
    t.newScene();
    t.load(bad);
    // Decided by the flag and not by the output, since a track that loads may still print a line,
    // as for an object outside every rectangle.
    if (t.scene->trackRefused) {
      ++refused;
      t.expectNothingBuilt();
    } else {
      ++loaded;
      EXPECT_GT(t.scene->numTrackSections, 0);
      EXPECT_EQ(t.scene->trackSectionGroups.length, t.scene->numTrackSections);
    }
  }
  // Both outcomes must occur, or one branch above would have checked nothing.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}
