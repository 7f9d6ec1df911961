// The race view: which objects are drawn, and the AI cars' light and marker
// scales and levels of detail.
#include "generic/RecordingGraphics.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/m3g/Group.h"
#include "race/camera_fixture.h"

namespace cameratest {

// From the player's level up to 8.0 ahead an AI car is drawn at level 0, from 8.0 at level 2, from
// 13.0 at level 3, and more than 2.0 behind at level 4. During a zoom, the second argument, each
// of these distances gives level 0.
TEST(RaceViewDetail, TheLevelOfDetailByDistanceAndDuringAZoom) {
  struct Case {
    double d;
    int level, zoomLevel;
  };
  // Each limit is tried on both sides: 7.99 and 8.0, 12.99 and 13.0, -2.0 and -2.01. The first two
  // limits belong to the farther level, while -2.0 itself still counts as near.
  const Case cases[] = {
      {10.0, 2, 0}, {20.0, 3, 0}, {-3.0, 4, 0}, {0.0, 0, 0},    {7.99, 0, 0},
      {8.0, 2, 0},  {12.99, 2, 0}, {13.0, 3, 0}, {-2.0, 0, 0}, {-2.01, 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SceneGame::aiCarLevelOfDetail(F(c.d), false), c.level) << c.d;
    EXPECT_EQ(SceneGame::aiCarLevelOfDetail(F(c.d), true), c.zoomLevel) << c.d;
  }
}

TEST(RaceViewDetail, FarCarsLightsAndMarkersGrowAndANarrowViewShrinksThem) {
  struct Case {
    double d, fov, light, marker;
  };
  // The growth per unit of distance, about 0.0286, is written as its 16.16 fraction. At 10.0 the
  // light scale is 1 + 10 * k * 5, about 2.428, and the marker scale 1 + 10 * k * 17, about 5.856.
  // A view of 65 degrees takes both times 0.9, to about 2.185 and 5.270.
  const double k = 1872.0 / 65536.0;
  const Case cases[] = {
      {0.0, 75.0, 1.0, 1.0},
      {-5.0, 60.0, 1.0, 1.0},
      {10.0, 75.0, 1.0 + 10.0 * k * 5.0, 1.0 + 10.0 * k * 17.0},
      {10.0, 90.0, 1.0 + 10.0 * k * 5.0, 1.0 + 10.0 * k * 17.0},
      {10.0, 65.0, (1.0 + 10.0 * k * 5.0) * 0.9, (1.0 + 10.0 * k * 17.0) * 0.9},
  };
  for (const Case& c : cases) {
    int light = 0, marker = 0;
    SceneGame::aiCarScales(F(c.d), F(c.fov), &light, &marker);
    EXPECT_NEAR(D(light), c.light, 2e-3) << c.d << " at " << c.fov;
    EXPECT_NEAR(D(marker), c.marker, 2e-3) << c.d << " at " << c.fov;
  }
}

class RaceView : public RaceSceneTest {
 protected:
  void SetUp() override {
    launch();
    player = placePlayer();
    // At 75 degrees the view does not shrink the lights, so the ratios expected below hold the
    // growth by distance alone.
    scene->fovFilter->setSteadyState(75.0f);
    // Traffic cars from the traffic pool (the race start sets the budget).
    scene->maxCivilians = 10;
  }
  static float scaleOf(CarModel* m, int slot) {
    // A slot without a node gives -1, which the checks for a scale above 0 turn into a failure
    // before anything is divided by it.
    m3g::Node* n = m->getSlot(slot);
    return n ? n->getScale()[0] : -1.0f;
  }
  TrackObject* player = nullptr;
};

TEST_F(RaceView, AnAICarFacingThePlayerScalesItsHeadlightsEveryOtherItsBrakeLights) {
  struct Case {
    int type;
    bool headlights;
  };
  for (const Case& c : {Case{TrackObject::TYPE_CIVILIAN, false}, Case{TrackObject::TYPE_CIVILIAN_ONCOMING, true}}) {
    TrackObject* car = placeObject(c.type, player->getSplineDistance() + F(10.0));
    ASSERT_NE(car, nullptr) << c.type;
    CarModel* m = car->getCarModel();
    ASSERT_NE(m, nullptr);
    // The distance is written by hand because renderAICar is called directly here. Its return
    // value is the level of detail: 2 at 10.0, and 0 once the distance is 0.
    car->distanceFromPlayer = F(10.0);
    EXPECT_EQ(scene->renderAICar(nullptr, car->getID()), 2);
    // The same car level with the player: both at the plain size.
    const float headFar = scaleOf(m, CarModel::SLOT_HEAD_A), brakeFar = scaleOf(m, CarModel::SLOT_BRAKE_A);
    car->distanceFromPlayer = 0;
    EXPECT_EQ(scene->renderAICar(nullptr, car->getID()), 0);
    const float headNear = scaleOf(m, CarModel::SLOT_HEAD_A), brakeNear = scaleOf(m, CarModel::SLOT_BRAKE_A);
    ASSERT_GT(headNear, 0.0f);
    ASSERT_GT(brakeNear, 0.0f);
    // Dividing the far scale by the near one cancels the model's own light size. The lights on the
    // side the player sees grow to about 2.428 times, the others stay at 1.
    EXPECT_NEAR(headFar / headNear, c.headlights ? 1.0 + 10.0 * 5.0 * 1872.0 / 65536.0 : 1.0, 1e-2) << c.type;
    EXPECT_NEAR(brakeFar / brakeNear, c.headlights ? 1.0 : 1.0 + 10.0 * 5.0 * 1872.0 / 65536.0, 1e-2) << c.type;
    car->destroy();
  }
}

TEST_F(RaceView, FreeSlotsAndInvisibleObjectsAreHiddenAndVisibleOnesDrawn) {
  TrackObject* car = placeObject(TrackObject::TYPE_CIVILIAN, player->getSplineDistance() + F(20.0));
  TrackObject* box = placeObject(TrackObject::TYPE_OBSTACLE_FIRST, player->getSplineDistance() + F(25.0));
  ASSERT_NE(car, nullptr);
  ASSERT_NE(box, nullptr);
  car->distanceFromPlayer = F(20.0);
  ASSERT_GT(box->getNodes().length, 0);
  m3g::Node* outer = box->getNodes()[0];
  ASSERT_NE(outer, nullptr);
  // The third pass shows that an object hidden in one render comes back in the next.
  for (bool visible : {true, false, true}) {
    car->setVisible(visible);
    box->setVisible(visible);
    scene->renderTrackObjects(nullptr);
    EXPECT_EQ(outer->isRenderingEnabled(), visible);
    EXPECT_EQ(car->getCarModel()->getVisibilityAll(), visible);
  }

  // A free slot that still holds an outer group has it hidden.
  TrackObject* free = nullptr;
  for (int i = 0; i < scene->trackObjects.length && !free; ++i)
    if (!scene->trackObjects[i]->isInitialised()) free = scene->trackObjects[i];
  ASSERT_NE(free, nullptr);
  auto* group = new m3g::Group();
  // Enabled first, so that only the render pass can have hidden it.
  group->setRenderingEnable(true);
  midp::array<m3g::Node*> nodes(2);
  nodes[0] = group;
  free->setNodes(nodes);
  scene->renderTrackObjects(nullptr);
  EXPECT_FALSE(group->isRenderingEnabled());
  // Takes the test's group out of the slot before the scene is torn down.
  free->setNodes(midp::array<m3g::Node*>());
}

TEST_F(RaceView, WithoutACameraNothingIsDrawnAndTheClipStays) {
  testsupport::RecordingGraphics g;
  g.setClip(5, 6, 7, 8);
  // Emptied after the clip is set, so that the list holds only what render3D itself does.
  g.calls.clear();
  m3g::Camera* camera = scene->camera;
  scene->camera = nullptr;
  scene->render3D(&g);
  // Put back before the checks, so that the fixture's teardown finds the scene with its camera.
  scene->camera = camera;
  EXPECT_TRUE(g.calls.empty());
  EXPECT_EQ(g.getClipX(), 5);
  EXPECT_EQ(g.getClipY(), 6);
  EXPECT_EQ(g.getClipWidth(), 7);
  EXPECT_EQ(g.getClipHeight(), 8);
}

}  // namespace cameratest
