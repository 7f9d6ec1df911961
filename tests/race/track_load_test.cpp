// What loadTrack builds from a track-data file and a district's world: the
// section tree, the race spline, the rectangles, the placements and the
// race's extent; and every demo track loading whole.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DemoTracks.h"
#include "GameTables.h"
#include "RaceTracks.h"
#include "iphone/generic/BoundingRectangle.h"
#include "iphone/microedition/m3g/Transform.h"
#include "track_fixture.h"

using namespace trackfixture;

namespace {

double D(int v) { return v / 65536.0; }

// Where a section's transform puts a local point.
void place(m3g::Node* n, float x, float z, float& wx, float& wz) {
  m3g::Transform t;
  n->getCompositeTransform(&t);
  float v[4] = {x, 0.0f, z, 1.0f};
  t.transform(v, 4);
  wx = v[0];
  wz = v[2];
}

m3g::Mesh* meshOf(m3g::Group* section, int i) { return static_cast<m3g::Mesh*>(section->getChild(i)); }

}  // namespace

TEST(TrackLoad, SectionsAreTurnedStretchedMirroredAndHidden) {
  TrackScene t;
  ASSERT_TRUE(t.launch());
  TrackDataWriter w;
  // Kind 24 lights with 0x401, 116 with 0x80, 1 with nothing.
  w.addSection(straight(10.0f, 20.0f, 30, 0x2,
                        {{key(24), CHILD_OPAQUE}, {key(116), CHILD_ADD}, {key(1), CHILD_ALPHA}, {key(1), CHILD_REPLACE}}));
  w.addSection({-5.0f, 7.0f, -90, 0x1, key(1), {{key(1), CHILD_OPAQUE}}});
  EXPECT_EQ(t.load(w), "");
  SceneGame* s = t.scene;
  ASSERT_FALSE(s->trackRefused);
  ASSERT_EQ(s->numTrackSections, 2);
  ASSERT_NE(s->trackRoot, nullptr);
  EXPECT_EQ(s->trackRoot->getParent(), s->raceWorld);
  auto* root = static_cast<m3g::Group*>(s->trackRoot);
  ASSERT_EQ(root->getChildCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(root->getChild(i), s->trackSectionGroups[i]);
    EXPECT_FALSE(s->trackSectionGroups[i]->isRenderingEnabled());
  }

  // Section 0: turned by -30 degrees, stretched, moved to (10, 20).
  float x, z;
  place(s->trackSectionGroups[0], 1.0f, 0.0f, x, z);
  EXPECT_NEAR(x, 10.0 + 0.866025 * 1.00099, 1e-4);
  EXPECT_NEAR(z, 20.0 + 0.5 * 1.00099, 1e-4);
  place(s->trackSectionGroups[0], 0.0f, 1.0f, x, z);
  EXPECT_NEAR(x, 10.0 - 0.5 * 1.00099, 1e-4);
  EXPECT_NEAR(z, 20.0 + 0.866025 * 1.00099, 1e-4);
  // Section 1: turned by 90 degrees, then mirrored in x.
  place(s->trackSectionGroups[1], 1.0f, 0.0f, x, z);
  EXPECT_NEAR(x, -5.0, 1e-4);
  EXPECT_NEAR(z, 7.0 - 1.00099, 1e-4);
  place(s->trackSectionGroups[1], 0.0f, 1.0f, x, z);
  EXPECT_NEAR(x, -5.0 - 1.00099, 1e-4);
  EXPECT_NEAR(z, 7.0, 1e-4);

  // The meshes, by blending: ALPHA_ADD drawn in layer 10 without depth
  // writes, ALPHA in layer 4, the others as they were; all scaled by 0.1.
  m3g::Group* g = s->trackSectionGroups[0];
  ASSERT_EQ(g->getChildCount(), 4);
  struct Want {
    int layer;
    bool mode, depthWrite;
  } want[4] = {{0, false, true}, {10, true, false}, {4, true, true}, {0, true, true}};
  for (int i = 0; i < 4; ++i) {
    m3g::Mesh* m = meshOf(g, i);
    m3g::Appearance* a = m->getAppearance(0);
    EXPECT_EQ(a->getLayer(), want[i].layer) << i;
    EXPECT_EQ(a->getCompositingMode() != nullptr, want[i].mode) << i;
    if (a->getCompositingMode()) {
      EXPECT_EQ(a->getCompositingMode()->isDepthWriteEnabled(), want[i].depthWrite) << i;
      EXPECT_TRUE(a->getCompositingMode()->isDepthTestEnabled()) << i;
    }
    EXPECT_NEAR(m->getScale()[0], 0.1, 1e-4) << i;
    EXPECT_NEAR(m->getScale()[2], 0.1, 1e-4) << i;
  }

  // The spline: 2 + 3 nodes, the sections' flags and lighting, the corner's
  // rating negated in the mirrored section.
  NonUniformSpline* sp = s->spline;
  ASSERT_EQ(sp->getNodeCount(), 5);
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(sp->getSectionAtNode(n), n < 2 ? 0 : 1) << n;
    EXPECT_EQ(sp->getNodeFlags(n), n < 2 ? 0x2 : 0x1) << n;
    EXPECT_EQ(sp->getNodeLightingFlags(n), n < 2 ? 0x481 : 0) << n;
    EXPECT_EQ(sp->getNodeCornerRating(n), n < 2 ? 0 : -2) << n;
  }
  // The corner's second node, (-2, 9) locally, turned to (9, 2), mirrored.
  EXPECT_NEAR(D(sp->nodePositions[9]), -5.0 - 9 * 1.00099, 1e-3);
  EXPECT_NEAR(D(sp->nodePositions[11]), 7.0 + 2 * 1.00099, 1e-3);
  EXPECT_TRUE(sp->isClosed());
  EXPECT_EQ(s->raceStartDistance, 0);
  EXPECT_EQ(s->raceEndDistance, sp->getMaxDistance());
}

TEST(TrackLoad, PlacementsFindTheLowestSectionWhoseRectangleHoldsThemEdgesIncluded) {
  TrackScene t;
  ASSERT_TRUE(t.launch());
  // Two straights along z, the second from z = 20: their rectangles overlap
  // from about 19 to 21. A first load gives the rectangles' exact edges.
  TrackDataWriter w;
  w.addSection(straight(0.0f, 0.0f));
  w.addSection(straight(0.0f, 20.0f));
  t.load(w);
  ASSERT_EQ(t.scene->trackSectionBounds.length, 2);
  const BoundingRectangle r0 = *t.scene->trackSectionBounds[0];
  const BoundingRectangle r1 = *t.scene->trackSectionBounds[1];
  EXPECT_NEAR(D(r0.minX), -3.0, 0.01);
  EXPECT_NEAR(D(r0.maxZ), 21.0, 0.05);
  EXPECT_NEAR(D(r1.minZ), 19.0, 0.05);
  ASSERT_EQ(r0.minX, r1.minX);

  struct P {
    int x, z, section;
  } placements[] = {
      {0, fx(5.0), 0},       {0, fx(20.0), 0},          {0, r0.maxZ, 0}, {0, r0.maxZ + 1, 1},
      {r0.minX, fx(3.0), 0}, {r0.minX - 1, fx(3.0), -1}, {0, fx(30.0), 1}, {0, r1.minZ - 1, 0},
  };
  for (const P& p : placements) w.addPlacement({p.x, p.z, 45, key(19)});
  // A table value of 256 or more keeps its low 8 bits: 275 is type 19.
  w.addPlacement({0, fx(10.0), 0, key(275)});
  t.newScene();
  const std::string out = t.load(w);
  SceneGame* s = t.scene;
  ASSERT_FALSE(s->trackRefused);
  ASSERT_EQ(s->placementSection.length, 9);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(s->placementSection[j], placements[j].section) << j;
  EXPECT_EQ(s->placementType[8], 19);
  EXPECT_EQ(s->placementYaw[0], 45);
  for (int j = 0; j < 9; ++j) EXPECT_FALSE(s->placementUsed[j]);
  // In spline coordinates: on the line at 5.0 and 30.0 along it.
  EXPECT_NEAR(D(s->placementDistance[0]), 5.0, 0.01);
  EXPECT_NEAR(D(s->placementLateral[0]), 0.0, 0.01);
  EXPECT_NEAR(D(s->placementDistance[6]), 30.0, 0.05);
  // The one outside every rectangle, in the loader's words.
  EXPECT_EQ(out, "object outside bounding box: index, refType, section, x, z: 5, 19, -1, " +
                     std::to_string((r0.minX - 1) >> 16) + ", 3\n");
}

TEST(TrackLoad, AnOpenTrackRunsFromItsFirstStartToItsFirstFinishInOneLap) {
  TrackScene t;
  ASSERT_TRUE(t.launch());
  t.newScene(2);
  t.scene->raceLaps = 3;
  TrackDataWriter w;
  w.addSection(straight(0.0f, 0.0f));
  w.addSection(straight(0.0f, 20.0f));
  w.addPlacement({0, fx(15.0), 0, key(46)});
  w.addPlacement({0, fx(3.0), 0, key(45)});
  w.addPlacement({0, fx(8.0), 0, key(45)});
  w.addPlacement({0, fx(33.0), 0, key(46)});
  t.load(w);
  SceneGame* s = t.scene;
  ASSERT_FALSE(s->trackRefused);
  EXPECT_FALSE(s->spline->isClosed());
  EXPECT_NEAR(D(s->raceStartDistance), 3.0, 0.01);
  EXPECT_NEAR(D(s->raceEndDistance), 15.0, 0.01);
  EXPECT_EQ(s->raceLaps, 1);
}

TEST(TrackLoad, CountsThePlacementsWhoseTypeHasObjectFlag4) {
  TrackScene t;
  ASSERT_TRUE(t.launch());
  TrackDataWriter w;
  w.addSection(straight(0.0f, 0.0f));
  int want = 0;
  for (int type : {7, 19, 11, 8, 28, 11}) {
    w.addPlacement({0, fx(5.0), 0, key(type)});
    if (t.engine->getObjectFlags(type) & 4) ++want;
  }
  EXPECT_EQ(want, 4);  // the parked cars and the police
  t.load(w);
  EXPECT_EQ(t.scene->numFlag4Placements, want);
}

// Every demo track loads whole in its event's race scene: its sections, a
// spline through the demo track's own nodes, every placement in a section.
TEST(TrackLoad, EveryDemoTrackLoadsOnTheDemoTracksLine) {
  TrackScene t(false);
  ASSERT_TRUE(t.launch());
  for (int track = 0; track < 30; ++track) {
    SCOPED_TRACE(track);
    testing::internal::CaptureStdout();
    t.loadDemo(track);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    SceneGame* s = t.scene;
    ASSERT_FALSE(s->trackRefused);
    const demodata::DemoTrack& demo = demodata::demoTrackOf(track);
    ASSERT_EQ(s->numTrackSections, demo.sectionCount);
    ASSERT_EQ(s->spline->getNodeCount(), static_cast<int>(demo.nodes.size()));
    double worst = 0;
    for (int n = 0; n < s->spline->getNodeCount(); ++n) {
      const demodata::TrackNode& d = demo.nodes[static_cast<size_t>(n)];
      worst = std::fmax(worst, std::hypot(D(s->spline->nodePositions[3 * n]) - D(d.x),
                                          D(s->spline->nodePositions[3 * n + 2]) - D(d.z)));
      EXPECT_EQ(s->spline->getSectionAtNode(n), d.section);
      EXPECT_EQ(s->spline->getNodeCornerRating(n), d.cornerRating) << n;
      EXPECT_EQ(s->spline->getNodeLightingFlags(n), d.lightingFlags) << n;
      EXPECT_EQ(s->spline->getNodeFlags(n) & ~1, d.flags) << n;
    }
    EXPECT_LT(worst, 0.01);
    const std::vector<demodata::DemoPlacement>& placed = demodata::demoPlacements(track);
    ASSERT_EQ(s->placementSection.length, static_cast<int>(placed.size()));
    for (int j = 0; j < s->placementSection.length; ++j) {
      EXPECT_EQ(s->placementSection[j], placed[static_cast<size_t>(j)].section) << j;
      EXPECT_EQ(s->placementType[j], placed[static_cast<size_t>(j)].type) << j;
    }
    const bool open = (t.engine->getTrackFlags(track) & 2) != 0;
    EXPECT_EQ(s->spline->isClosed(), !open);
    if (open) {
      EXPECT_GT(s->raceStartDistance, 0);
      EXPECT_NEAR(D(s->raceEndDistance), D(s->spline->getMaxDistance()) - 1.0, 0.05);
    }
  }
}
