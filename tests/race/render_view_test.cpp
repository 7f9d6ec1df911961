// The race view leaves out of its render the track objects wholly outside
// the view: the picture is the same as without them, and their nodes'
// flags (which also decide collisions) are as they were after the frame.
#include "iphone/microedition/iphone/AccelerometerIPhone.h"
#include "iphone/microedition/m3g/Node.h"
#include "support/RaceHarness.h"

using testsupport::RaceHarness;

namespace {

constexpr int ONE = 1 << 16;

bool drawn(TrackObject* o) { return o->getNodes().length > 0 && o->getNodes()[0]->isRenderingEnabled(); }

}  // namespace

TEST(RaceViewCulling, ObjectsOutsideTheViewAreLeftOutAndThePictureStays) {
  if (midp::AccelerometerIPhone* a = midp::AccelerometerIPhone::getStaticAccelerometer())
    for (int i = 0; i < 50; ++i) a->addReading(-1.0, 0.0, 0.0);
  RaceHarness h;
  ASSERT_TRUE(h.launch([](AppEngine* e) { ASSERT_TRUE(testsupport::pickEventOfType(e, 0)); }));
  ASSERT_TRUE(h.runUntil(SceneGame::MAIN_STATE, 600));
  SceneGame* r = h.race();
  const int length = r->spline->getMaxDistance();
  const auto at = [&](int d) { return ((r->playerCar->getSplineDistance() + d) % length + length) % length; };
  // Road blocks on the player's lane: 30 behind (behind the chase camera by
  // far more than any object's size) and 12 ahead.
  TrackObject* behind = r->createObject(TrackObject::TYPE_OBSTACLE_FIRST, -1, at(-30 * ONE), 0);
  TrackObject* ahead = r->createObject(TrackObject::TYPE_OBSTACLE_FIRST, -1, at(12 * ONE), 0);
  ASSERT_NE(behind, nullptr);
  ASSERT_NE(ahead, nullptr);
  ASSERT_GT(behind->getNodes().length, 0);
  ASSERT_GT(ahead->getNodes().length, 0);
  h.game.frame(0);
  // Left out of the render only: its flags after the frame are as they
  // were, so it still collides.
  EXPECT_TRUE(drawn(behind));
  EXPECT_TRUE(behind->canCollide());
  EXPECT_TRUE(drawn(ahead));
  ASSERT_NE(r->playerCar->getCarModel(), nullptr);
  EXPECT_TRUE(r->playerCar->getCarModel()->getVisibilityAll());
  const platform::gl::Frame with = h.game.lastFrame();

  // The same moment without the object behind: not a pixel differs.
  behind->destroy();
  h.game.frame(0);
  const platform::gl::Frame without = h.game.lastFrame();
  ASSERT_EQ(with.rgba.size(), without.rgba.size());
  EXPECT_TRUE(with.rgba == without.rgba);
}
