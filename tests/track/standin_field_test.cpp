// The full field on the demo circuit: its make-up, its frames repeat with
// the seed, and the contact test finds the overlapping pairs only.
#include <gtest/gtest.h>

#include <map>

#include "TrackObjectFixture.h"
#include "iphone/common/race/StandInField.h"

using namespace trackobjtest;
using TO = TrackObject;

namespace {

// Both runs of the repeat test share one scene, so run() has to reseed and rebuild the field
// itself to begin from the same state.
class Field : public TrackObjectTest {
 protected:
  // Counts the initialised objects by type. The whole obstacle range is folded into key 19, so the
  // result does not depend on which obstacle types were placed; empty slots are left out.
  std::map<int, int> census() const {
    std::map<int, int> out;
    for (int i = 0; i < TO::POOL_SIZE; ++i) {
      TO* o = scene->object(i);
      if (o && o->isInitialised()) ++out[o->getObjectType() >= TO::TYPE_OBSTACLE_FIRST &&
                                               o->getObjectType() <= TO::TYPE_OBSTACLE_LAST
                                           ? 19
                                           : o->getObjectType()];
    }
    return out;
  }
  // The positions and speeds of every object after `frames` frames.
  std::vector<int> run(uint64_t s, int frames) {
    // Seeding comes before the build, so that random draws made while placing the field repeat as
    // well as those made during the frames.
    seed(s);
    standin::buildField(scene, 40 * ONE, false);
    standin::FieldContacts contacts;
    for (int f = 0; f < frames; ++f) {
      // Every object moves before the contacts run, so the pairs are compared at positions of the
      // same frame.
      for (int i = 0; i < TO::POOL_SIZE; ++i)
        if (scene->object(i)->isInitialised()) scene->object(i)->update(DT);
      contacts.run(scene);
    }
    std::vector<int> state;
    // Four values per slot, used or not, keep the layout fixed, so two runs compare slot by slot.
    for (int i = 0; i < TO::POOL_SIZE; ++i) {
      TO* o = scene->object(i);
      state.push_back(o->getObjectType());
      state.push_back(o->isInitialised() ? o->getSplineDistance() : 0);
      state.push_back(o->getLateralPosF());
      state.push_back(o->getSpeedF());
    }
    return state;
  }
};

TEST_F(Field, HoldsTheWholeFieldAroundThePlayer) {
  TO* p = standin::buildField(scene, 40 * ONE, false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(scene->getPlayerCar(), p);
  const auto c = census();
  EXPECT_EQ(c.at(TO::TYPE_PLAYER), 1);
  EXPECT_EQ(c.at(TO::TYPE_RACER), 7);
  EXPECT_EQ(c.at(TO::TYPE_COP), 2);
  EXPECT_EQ(c.at(15), 2);
  EXPECT_EQ(c.at(TO::TYPE_CIVILIAN) + c.at(TO::TYPE_CIVILIAN_ONCOMING), 20);
  EXPECT_EQ(c.at(19), 8);
  int total = 0;
  for (const auto& [type, n] : c) total += n;
  // The counts above add up to 1 + 7 + 2 + 2 + 20 + 8 = 40; matching the pool size means no slot
  // is left empty.
  EXPECT_EQ(total, TO::POOL_SIZE);
  // Rebuilding replaces it rather than adding to it.
  standin::buildField(scene, 80 * ONE, false);
  EXPECT_EQ(census(), c);
}

TEST_F(Field, FramesRepeatWithTheSeed) {
  const auto a = run(42, 60);
  const auto b = run(42, 60);
  EXPECT_EQ(a, b);
  EXPECT_NE(run(43, 60), a);
}

TEST_F(Field, ContactsOnlyForOverlappingOutlines) {
  makePlayer(40 * ONE, 0);
  TO* near = scene->createObject(TO::TYPE_RACER, -1, 40 * ONE + ONE, TO::fixed(0.3));
  TO* apart = scene->createObject(TO::TYPE_RACER, -1, 40 * ONE + ONE, -TO::fixed(1.3));
  TO* far = scene->createObject(TO::TYPE_RACER, -1, 47 * ONE, 0);
  // No frame is run here, so visibility and world positions are set by hand before the contact
  // test.
  for (int i = 0; i < TO::POOL_SIZE; ++i)
    if (scene->object(i)->isInitialised()) {
      scene->object(i)->setVisible(true);
      scene->object(i)->updateWorldPos();
    }
  standin::FieldContacts contacts;
  // Player and near overlap (boxes 0.8 x 1.8); apart is 1.3 aside, far 7
  // ahead and out of range.
  EXPECT_EQ(contacts.run(scene), 1);
  // Four cars make six pairs. The three with far are 6 or 7 apart along the track and are not
  // counted; near and apart are 1.6 aside, so they are tested without touching.
  EXPECT_EQ(contacts.pairsTested(), 3);  // player-near, player-apart, near-apart
  EXPECT_EQ(scene->getPlayerCar()->getLatestCollisionObject(), near);
  EXPECT_EQ(near->getLatestCollisionObject(), scene->getPlayerCar());
  EXPECT_EQ(apart->getLatestCollisionObject(), nullptr);
  EXPECT_EQ(far->getLatestCollisionObject(), nullptr);
  EXPECT_NE(near->getCollisionAnim(), -1);
}

}  // namespace
