// Track objects made and unmade by the race scene: the pool's refusals in
// order, the nodes in the race world, the collision outlines in spline
// space and the corner picker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/TrackCollisionPolygon.h"
#include "support/RaceHarness.h"
#include "track_fixture.h"

using namespace trackfixture;

namespace {

double D(int v) { return v / 65536.0; }

struct Extent {
  double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
};
Extent extentOf(TrackCollisionPolygon& p) {
  Extent e;
  const midp::array<midp::array<int> > v = p.getVertices();
  for (int i = 0; i < 4; ++i) {
    e.minX = std::min(e.minX, D(v[i][0]));
    e.maxX = std::max(e.maxX, D(v[i][0]));
    e.minZ = std::min(e.minZ, D(v[i][2]));
    e.maxZ = std::max(e.maxZ, D(v[i][2]));
  }
  return e;
}

int freeSlots(SceneGame* s) {
  int n = 0;
  for (int i = 0; i < SceneGame::POOL_SIZE; ++i) n += !s->trackObjects[i]->isInitialised();
  return n;
}

}  // namespace

TEST(TrackObjects, AFullPoolRefusesEveryType) {
  TrackScene t(false);
  ASSERT_TRUE(t.launch());
  ASSERT_TRUE(t.loadDemo(1));
  SceneGame* s = t.scene;
  for (int i = 0; i < SceneGame::POOL_SIZE - 1; ++i) ASSERT_NE(s->createObject(19, -1, (i + 1) * ONE, 0), nullptr) << i;
  TrackObject* last = s->createObject(43, -1, 50 * ONE, 0);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last, s->trackObjects[SceneGame::POOL_SIZE - 1]);
  for (int type = 0; type <= 44; ++type) EXPECT_EQ(s->createObject(type, -1, 0, 0), nullptr) << type;
  // A type the pool does not support is refused and leaves its slot free.
  last->destroy();
  EXPECT_EQ(s->createObject(42, -1, 0, 0), nullptr);
  EXPECT_FALSE(last->isInitialised());
}

TEST(TrackObjects, ObstaclesAndEffectsGetTheirGroupsAndDestroyTakesExactlyThemAway) {
  TrackScene t(false);
  ASSERT_TRUE(t.launch());
  ASSERT_TRUE(t.loadDemo(1));
  SceneGame* s = t.scene;
  const int children = s->raceWorld->getChildCount();
  TrackObject* a = s->createObject(19, -1, 10 * ONE, ONE / 2);
  TrackObject* b = s->createObject(28, -1, 12 * ONE, 0);
  TrackObject* spark = s->createObject(43, -1, 14 * ONE, 0);
  ASSERT_TRUE(a && b && spark);
  EXPECT_EQ(s->raceWorld->getChildCount(), children + 3);
  for (TrackObject* o : {a, b, spark}) {
    ASSERT_EQ(o->getNodes().length, 2);
    EXPECT_EQ(o->getNodes()[0]->getParent(), s->raceWorld);
    EXPECT_EQ(o->getNodes()[1]->getParent(), o->getNodes()[0]);
  }
  // An obstacle's inner group holds its model at a tenth; an effect's is empty.
  auto* inner = static_cast<m3g::Group*>(a->getNodes()[1]);
  ASSERT_EQ(inner->getChildCount(), 1);
  EXPECT_NEAR(inner->getChild(0)->getScale()[0], 0.1, 1e-4);
  EXPECT_EQ(static_cast<m3g::Group*>(spark->getNodes()[1])->getChildCount(), 0);
  EXPECT_NEAR(D(a->getSplineDistance()), 10.0, 1e-3);
  EXPECT_EQ(a->getLateralPosF(), ONE / 2);
  // Two objects of a type have models of their own.
  TrackObject* c = s->createObject(19, -1, 16 * ONE, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(static_cast<m3g::Group*>(c->getNodes()[1])->getChild(0), inner->getChild(0));

  m3g::Node* outerA = a->getNodes()[0];
  m3g::Node* outerB = b->getNodes()[0];
  a->destroy();
  EXPECT_EQ(s->raceWorld->getChildCount(), children + 3);
  for (int i = 0; i < s->raceWorld->getChildCount(); ++i) EXPECT_NE(s->raceWorld->getChild(i), outerA);
  EXPECT_EQ(outerB->getParent(), s->raceWorld);
  EXPECT_EQ(a->getNodes().length, 0);
}

TEST(TrackObjects, CarsComeWithModelsFromTheirPoolsAndTheCivilianLimitsHold) {
  testsupport::RaceHarness h;
  ASSERT_TRUE(h.launch([](AppEngine* e) { testsupport::pickEventOfType(e, 0); }));
  ASSERT_TRUE(h.load());
  SceneGame* s = h.race();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->trafficCarModels && s->trafficCarModels->size() > 0);

  // A car gets its model and both go into the race world; destroying it
  // takes both out and frees the model.
  const int children = s->raceWorld->getChildCount();
  s->maxCivilians = 100;
  TrackObject* car = s->createObject(5, -1, 20 * ONE, 0);
  ASSERT_NE(car, nullptr);
  CarModel* model = car->getCarModel();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->getRenderGroup()->getParent(), s->raceWorld);
  EXPECT_EQ(s->raceWorld->getChildCount(), children + 1 + (car->getNodes().length > 0 ? 1 : 0));
  car->destroy();
  EXPECT_EQ(s->raceWorld->getChildCount(), children);
  EXPECT_EQ(model->getRenderGroup()->getParent(), nullptr);
  EXPECT_FALSE(model->isActive());

  // With the limit reached, lane and oncoming traffic is refused before a
  // slot is touched; crossing traffic still comes while fewer than two cross.
  s->maxCivilians = s->civilianCount;
  const int free = freeSlots(s);
  EXPECT_EQ(s->createObject(5, -1, 20 * ONE, 0), nullptr);
  EXPECT_EQ(s->createObject(6, -1, 20 * ONE, 0), nullptr);
  EXPECT_EQ(freeSlots(s), free);
  TrackObject* first = s->createObject(9, -1, 20 * ONE, 0);
  TrackObject* second = s->createObject(9, -1, 22 * ONE, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(s->crossingCivilianCount, 2);
  s->maxCivilians = 100;
  EXPECT_EQ(s->createObject(9, -1, 24 * ONE, 0), nullptr);
  first->destroy();
  second->destroy();

  // No free model: the car is not made and its slot stays free.
  std::vector<TrackObject*> made;
  while (TrackObject* o = s->createObject(5, -1, 30 * ONE, 0)) made.push_back(o);
  EXPECT_GT(made.size(), 0u);
  EXPECT_LE(made.size(), static_cast<size_t>(s->trafficCarModels->size()));
  ASSERT_GT(freeSlots(s), 0);
  const int civilians = s->civilianCount;
  EXPECT_EQ(s->createObject(5, -1, 30 * ONE, 0), nullptr);
  EXPECT_EQ(s->civilianCount, civilians);
  for (TrackObject* o : made) o->destroy();
}

TEST(TrackObjects, OutlinesSpanTheBoxesReachForwardAndTurnWithThePlacement) {
  TrackScene t(false);
  ASSERT_TRUE(t.launch());
  ASSERT_TRUE(t.loadDemo(1));
  SceneGame* s = t.scene;
  TrackCollisionPolygon p(4);
  TrackObject* block = s->createObject(19, -1, 10 * ONE, 0);
  ASSERT_NE(block, nullptr);
  s->calculateObjectCollisonBB(block, &p);
  Extent e = extentOf(p);
  EXPECT_NEAR(e.maxX - e.minX, 1.1, 1e-3);
  EXPECT_NEAR(e.minZ, 10.0 - 0.15, 1e-3);
  EXPECT_NEAR(e.maxZ, 10.0 + 3.0, 1e-3);
  // Corner order: (min x, max z), (max x, max z), (max x, min z), (min x, min z).
  const midp::array<midp::array<int> > v = p.getVertices();
  EXPECT_NEAR(D(v[0][0]), -0.55, 1e-3);
  EXPECT_NEAR(D(v[0][2]), 13.0, 1e-3);
  EXPECT_NEAR(D(v[3][0]), -0.55, 1e-3);
  EXPECT_NEAR(D(v[3][2]), 9.85, 1e-3);

  // Placed at 90 degrees: the outline turns, its reach now across the track.
  block->setObjectYaw(90 << 16);
  s->calculateObjectCollisonBB(block, &p);
  e = extentOf(p);
  EXPECT_NEAR(e.maxZ - e.minZ, 1.1, 1e-3);
  EXPECT_NEAR(e.maxX - e.minX, 3.15, 1e-3);
  EXPECT_NEAR(std::max(std::fabs(e.minX), std::fabs(e.maxX)), 3.0, 1e-3);

  // The other boxes: 0.3 and 0.15 across; any other type 0.7.
  struct Case {
    int type;
    double across;
  } cases[] = {{20, 0.3}, {28, 0.15}, {40, 0.7}, {21, 0.7}};
  for (const Case& c : cases) {
    TrackObject* o = s->createObject(c.type, -1, 20 * ONE, 0);
    ASSERT_NE(o, nullptr);
    s->calculateObjectCollisonBB(o, &p);
    e = extentOf(p);
    EXPECT_NEAR(e.maxX - e.minX, c.across, 1e-3) << c.type;
    EXPECT_NEAR(e.maxZ, 23.0, 1e-3) << c.type;
    o->destroy();
  }
}

TEST(TrackObjects, ThePickerSortsByOneAxisAndPutsTheExtremeOfTheOtherLast) {
  struct Case {
    bool sortByZ, pickLargest;
    int in[4][2];   // (x, z)
    int out[4][2];
  } cases[] = {
      // The example: by x, the smallest z last.
      {false, false, {{0, 0}, {1, 2}, {2, 1}, {3, 3}}, {{1, 2}, {2, 1}, {3, 3}, {0, 0}}},
      // By z, the largest x last; equal keys keep their order.
      {true, true, {{0, 5}, {2, 5}, {1, 1}, {3, 0}}, {{1, 1}, {0, 5}, {2, 5}, {3, 0}}},
      // A tie on the other axis: the first in sorted order wins.
      {true, false, {{1, 3}, {0, 2}, {1, 0}, {0, 1}}, {{1, 0}, {0, 2}, {1, 3}, {0, 1}}},
      // Already last.
      {false, true, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
  };
  for (const Case& c : cases) {
    midp::array<midp::array<int> > pts = midp::array2D<int>(4, 3);
    for (int i = 0; i < 4; ++i) {
      pts[i][0] = c.in[i][0] * ONE;
      pts[i][1] = 100 + i;
      pts[i][2] = c.in[i][1] * ONE;
    }
    SceneGame::findInterestingVertsInBB(pts, c.sortByZ, c.pickLargest);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(pts[i][0], c.out[i][0] * ONE) << i;
      EXPECT_EQ(pts[i][2], c.out[i][1] * ONE) << i;
      EXPECT_EQ(pts[i][1], 100 + i) << "y stays";
    }
  }
}
