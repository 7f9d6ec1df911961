/*
 * Writes small track, spline, object and car files in memory, reads them back and checks the
 * fields, then cuts and patches them to see that a bad file is refused and leaves no old rows
 * behind. The builders at the top feed both the round trips and the damage test, so a change to
 * one moves expected values and patched offsets alike. The last two tests derive cache flags from
 * a car table and let a resource cache use them when it is cleared.
 */
#include <gtest/gtest.h>

#include "iphone/common/engine/CarData.h"
#include "iphone/common/engine/TrackData.h"
#include "iphone/generic/ResourceManager.h"
#include "support/AppFolders.h"
#include "support/DataFiles.h"

using testsupport::firstBytes;
using testsupport::patched;
using testsupport::streamOf;

namespace {

// Index 49 still finds a resource (353) while 50 and 65535 read -1, so the rows cover both sides
// of the table's end. The track's environment byte 0x80 has to come back as 128, not -128.
midp::array<signed char> trackFile() {
  TrackFileWriter w;
  w.addEnvironment({1, 3, 2, 0, 0x00102030});   // 38, 113, 0, 287
  w.addEnvironment({49, 50, 65535, 0, -1});      // 353, past the table, past it, 287
  w.addTrack({0x80, 20, 2, 1800});               // 348, point to point
  w.addTrack({1, 49, 0, -5});
  return w.toByteArray();
}

midp::array<signed char> splineFile() {
  SplineFileWriter w;
  w.addSpline({-10, -20, 30, 40}, {{1, 2, 3, -3}, {0x7FFFFFFF, -1, 0, 127}});
  w.addSpline({0, 0, 0, 0}, {});
  return w.toByteArray();
}

// Car index 0 stands for no car and reads -1, the same as an index past the table.
midp::array<signed char> objectFile() {
  ObjectFileWriter w;
  w.add({2, 1, -1, 500, 0x18000, 0x8000, 0x00FF0000});  // car 20, model 268
  w.add({0, 31, 16, -2, 0, 0, static_cast<int>(0x80000000)});  // no car, model 262
  w.add({40, -1, 0, 0, 0, 0, 0});                       // both outside the table
  return w.toByteArray();
}

}  // namespace

TEST(TrackData, TracksRoundTrip) {
  TrackTable t;
  ASSERT_TRUE(readTrackData(streamOf(trackFile()), t));
  ASSERT_EQ(t.environmentCount(), 2);
  EXPECT_EQ(t.environmentModel[0], 38);
  EXPECT_EQ(t.environmentMap[0], 113);
  EXPECT_EQ(t.skyDomeModel[0], 0);
  EXPECT_EQ(t.skyDomeTexture[0], 287);
  EXPECT_EQ(t.fogColor[0], 0x00102030);  // as stored, no alpha added
  EXPECT_EQ(t.environmentModel[1], 353);
  EXPECT_EQ(t.environmentMap[1], -1);
  EXPECT_EQ(t.skyDomeModel[1], -1);
  EXPECT_EQ(t.fogColor[1], -1);
  ASSERT_EQ(t.trackCount(), 2);
  EXPECT_EQ(t.trackEnvironment[0], 128);
  EXPECT_EQ(t.trackDataResource[0], 348);
  EXPECT_EQ(t.trackFlags[0], TrackTable::FLAG_POINT_TO_POINT);
  EXPECT_EQ(t.trackDistance[0], 1800);
  EXPECT_EQ(t.trackEnvironment[1], 1);
  EXPECT_EQ(t.trackDataResource[1], 353);
  EXPECT_EQ(t.trackFlags[1], 0);
  EXPECT_EQ(t.trackDistance[1], -5);

  // A file with no rows is valid: the read succeeds and replaces the rows held before, which is
  // not the same as a refused file.
  ASSERT_TRUE(readTrackData(streamOf(TrackFileWriter().toByteArray()), t));
  EXPECT_EQ(t.environmentCount(), 0);
  EXPECT_EQ(t.trackCount(), 0);
}

TEST(TrackData, SplinesRoundTrip) {
  SplineTable t;
  ASSERT_TRUE(readSplineData(streamOf(splineFile()), t));
  ASSERT_EQ(t.count(), 2);
  ASSERT_EQ(t.boundingBoxes[0].length, 4);
  EXPECT_EQ(t.boundingBoxes[0][0], -10);
  EXPECT_EQ(t.boundingBoxes[0][1], -20);
  EXPECT_EQ(t.boundingBoxes[0][2], 30);
  EXPECT_EQ(t.boundingBoxes[0][3], 40);
  ASSERT_EQ(t.nodes[0].length, 2);
  const int want[2][4] = {{1, 2, 3, -3}, {0x7FFFFFFF, -1, 0, 127}};
  for (int n = 0; n < 2; ++n) {
    ASSERT_EQ(t.nodes[0][n].length, 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t.nodes[0][n][k], want[n][k]) << n << "," << k;
  }
  // A spline without nodes keeps its place and its box, with a zero-length node array.
  EXPECT_EQ(t.nodes[1].length, 0);
  EXPECT_EQ(t.boundingBoxes[1].length, 4);
}

TEST(TrackData, ObjectsRoundTrip) {
  ObjectTable t;
  ASSERT_TRUE(readObjectData(streamOf(objectFile()), t));
  ASSERT_EQ(t.count(), 3);
  EXPECT_EQ(t.carType[0], 20);
  EXPECT_EQ(t.model[0], 268);
  EXPECT_EQ(t.flags[0], -1);
  EXPECT_EQ(t.cost[0], 500);
  EXPECT_EQ(t.weight[0], 0x18000);
  EXPECT_EQ(t.healthMultiplier[0], 0x8000);
  // The reader puts the alpha at 0xFF whatever the file holds: 0x00FF0000 becomes 0xFFFF0000, and
  // 0x80000000 below becomes 0xFF000000.
  EXPECT_EQ(static_cast<unsigned>(t.color[0]), 0xFFFF0000u);
  EXPECT_EQ(t.carType[1], -1);
  EXPECT_EQ(t.model[1], 262);
  EXPECT_EQ(t.flags[1], 16);
  EXPECT_EQ(t.cost[1], -2);
  EXPECT_EQ(static_cast<unsigned>(t.color[1]), 0xFF000000u);
  EXPECT_EQ(t.carType[2], -1);
  EXPECT_EQ(t.model[2], -1);
}

TEST(TrackData, DamagedFilesLeaveEmptyTables) {
  const midp::array<signed char> tracks = trackFile(), splines = splineFile(), objects = objectFile();
  for (int n = 0; n < tracks.length; ++n) {
    TrackTable t;
    // Filled from the good file first, so the zero lengths after the cut read show that a failure
    // empties the table instead of leaving the old rows.
    ASSERT_TRUE(readTrackData(streamOf(tracks), t));
    EXPECT_FALSE(readTrackData(streamOf(firstBytes(tracks, n)), t)) << n;
    // Lengths cannot be negative, so a sum of 0 means each one is 0.
    EXPECT_EQ(t.environmentCount() + t.trackCount() + t.fogColor.length + t.trackDistance.length, 0) << n;
  }
  for (int n = 0; n < splines.length; ++n) {
    SplineTable t;
    ASSERT_TRUE(readSplineData(streamOf(splines), t));
    EXPECT_FALSE(readSplineData(streamOf(firstBytes(splines, n)), t)) << n;
    EXPECT_EQ(t.count() + t.nodes.length, 0) << n;
  }
  for (int n = 0; n < objects.length; ++n) {
    ObjectTable t;
    ASSERT_TRUE(readObjectData(streamOf(objects), t));
    EXPECT_FALSE(readObjectData(streamOf(firstBytes(objects, n)), t)) << n;
    EXPECT_EQ(t.count() + t.color.length, 0) << n;
  }
  // Negative counts: environments, tracks, splines, a spline's nodes, objects.
  TrackTable tt;
  EXPECT_FALSE(readTrackData(streamOf(patched(tracks, 0, 0xFF)), tt));
  // The track count comes after the environment count byte and two environments of 12 bytes, at
  // offset 25. As a signed byte 0x90 is -112.
  EXPECT_FALSE(readTrackData(streamOf(patched(tracks, 1 + 2 * 12, 0x90)), tt));
  EXPECT_EQ(tt.environmentCount(), 0);
  SplineTable st;
  EXPECT_FALSE(readSplineData(streamOf(patched(splines, 0, 0xFF)), st));
  // One count byte and a 16-byte box of four ints put the first spline's node count at offset 17;
  // 0xFE reads as -2.
  EXPECT_FALSE(readSplineData(streamOf(patched(splines, 1 + 16, 0xFE)), st));
  EXPECT_EQ(st.count(), 0);
  ObjectTable ot;
  EXPECT_FALSE(readObjectData(streamOf(patched(objects, 0, 0xFD)), ot));
  EXPECT_EQ(ot.count(), 0);
  EXPECT_FALSE(readTrackData(nullptr, tt));
  EXPECT_FALSE(readSplineData(nullptr, st));
  EXPECT_FALSE(readObjectData(nullptr, ot));
}

namespace {

// Two cars: car 0 with textures 68 and 69 and chassis 9, car 1 with 77, 80
// and chassis 68; both chassis ids name root objects of merged file 0 (63).
CarTable twoCars() {
  CarFileWriter w;
  CarRecord a;
  a.textureIndex = 2;   // 68
  a.bodykitIndex = 0;   // 69
  a.chassisIndex = 1;   // 9
  w.add(a);
  CarRecord b;
  b.textureIndex = 3;   // 77
  b.bodykitIndex = 9;   // 80
  b.chassisIndex = 2;   // 68
  w.add(b);
  CarTable t;
  // EXPECT, because ASSERT returns without a value and cannot stand in a function that returns
  // one.
  EXPECT_TRUE(readCarData(streamOf(w.toByteArray()), t));
  return t;
}

const CarTable& cacheCars() {
  static const CarTable cars = twoCars();
  return cars;
}

// Takes the id alone, as the resource manager's hook needs, and so finds its cars through
// cacheCars, which builds the table once on first use.
int cacheFlags(int id) { return cacheFlagsFor(cacheCars(), id); }

}  // namespace

// 68 is both a texture of car 0 and the chassis of car 1, and gets the texture's 1. Chassis 9
// itself gets 3, since a chassis marks only the merged file that holds it, 63.
TEST(TrackData, CacheFlagsRules) {
  const struct {
    int id;
    int flags;
  } cases[] = {
      {5, 16}, {44, 16}, {57, 16}, {111, 16}, {326, 16}, {327, 16}, {341, 16},  // shared files
      {68, 1}, {77, 1},                                                           // body textures
      {69, 1}, {80, 1},                                                           // body-kit textures
      {63, 2},                                                                    // the chassis ids' merged owner
      {9, 3}, {0, 3}, {70, 3}, {555, 3}, {-1, 3},                                 // anything else
  };
  for (const auto& c : cases) EXPECT_EQ(cacheFlags(c.id), c.flags) << c.id;
  // Without cars only the shared files stand out.
  const CarTable none;
  EXPECT_EQ(cacheFlagsFor(none, 5), 16);
  EXPECT_EQ(cacheFlagsFor(none, 68), 3);
  EXPECT_EQ(cacheFlagsFor(none, 63), 3);
}

TEST(TrackData, PersistentResourceSurvivesCacheClear) {
  testsupport::AppFolders folders;  // an empty bundle: every file is missing, and cached as such
  ResourceManager resources;
  resources.setCacheFlagsFunction(cacheFlags);
  resources.cachedLoadM3GObject3D(5, ResourceManager::KIND_ALL);   // 16: persistent
  resources.cachedLoadM3GObject3D(68, ResourceManager::KIND_ALL);  // 1
  resources.cachedLoadM3GObject3D(63, ResourceManager::KIND_ALL);  // 2
  resources.cachedLoadM3GObject3D(12, ResourceManager::KIND_ALL);  // 3
  auto cached = [&resources](int id) {
    for (int s = 0; s < resources.slotIds.length; ++s)
      if (resources.slotIds[s] == id) return true;
    return false;
  };
  // Even a missing file takes a slot. Without this check the three EXPECT_FALSE below would pass
  // on ids that were never cached.
  ASSERT_TRUE(cached(5) && cached(68) && cached(63) && cached(12));
  resources.cacheClear(0);
  EXPECT_TRUE(cached(5));
  EXPECT_FALSE(cached(68));
  EXPECT_FALSE(cached(63));
  EXPECT_FALSE(cached(12));
}
