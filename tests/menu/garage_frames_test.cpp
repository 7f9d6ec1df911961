// The garage's render group drawn headless from the car select's viewpoint:
// the car stands in the garage or the alley, its mirror image shows
// through the floor, and alone it stands on the backdrop.
#include <gtest/gtest.h>

#include "garage_fixture.h"
#include "iphone/common/menu/SceneMenu.h"

namespace {

using garagetest::GarageTest;
using garagetest::ONE;

// Car select's viewpoint: from the car's left side, a little above.
constexpr int EYE[3] = {-68812, 13107, 0};
constexpr int TARGET[3] = {0, 6553, 0};

bool isBackdrop(unsigned int rgb) { return testsupport::sameColour(rgb & 0xFFFFFF, garagetest::BACKDROP, 8); }

// The share of pixels of a rectangle that are not the backdrop.
double covered(const platform::gl::Frame& f, int x0, int y0, int x1, int y1) {
  int n = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) n += isBackdrop(f.pixel(x, y)) ? 0 : 1;
  return all ? static_cast<double>(n) / all : 0.0;
}

// The rows (top, bottom) where column x is not the backdrop.
std::pair<int, int> columnSpan(const platform::gl::Frame& f, int x) {
  int top = -1, bottom = -1;
  for (int y = 0; y < f.height; ++y)
    if (!isBackdrop(f.pixel(x, y))) {
      if (top < 0) top = y;
      bottom = y;
    }
  return {top, bottom};
}

class GarageFramesTest : public GarageTest {
 protected:
  platform::gl::Frame view() { return draw(EYE[0], EYE[1], EYE[2], TARGET[0], TARGET[1], TARGET[2]); }
};

TEST_F(GarageFramesTest, TheCarStandsInEachSetAndAloneOverItsMirrorImage) {
  REQUIRE_GL();
  launch();
  garage->load();
  garage->loadCar(0);
  garage->update(0);

  const platform::gl::Frame inGarage = view();
  // The set fills the screen: walls at the top corners, floor below.
  EXPECT_GT(covered(inGarage, 0, 0, 480, 320), 0.95);

  garage->setEnvironment(SceneMenuGarage::ALLEY);
  const platform::gl::Frame inAlley = view();
  EXPECT_GT(covered(inAlley, 0, 0, 480, 320), 0.6);
  // The two sets differ in the top corners (walls) and the floor corners.
  int differ = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      differ += testsupport::sameColour(inGarage.pixel(x, y) & 0xFFFFFF, inAlley.pixel(x, y) & 0xFFFFFF, 12) ? 0 : 1;
  EXPECT_GT(differ, 800);

  garage->setEnvironment(-1);
  const platform::gl::Frame alone = view();
  // The car and, below it, its mirror image: the column through the middle
  // is covered well below the car's lowest point and the corners are bare.
  EXPECT_LT(covered(alone, 0, 0, 40, 40), 0.01);
  EXPECT_LT(covered(alone, 440, 280, 480, 320), 0.01);
  const auto span = columnSpan(alone, 240);
  ASSERT_GE(span.first, 0);
  const int height = span.second - span.first;
  EXPECT_GT(height, 60);

  // Without its mirror image the car alone is roughly half as tall.
  m3g::Group* set = garage->getRenderGroup();
  m3g::Group* mirror = garage->reflectionModel->getRenderGroup();
  set->removeChild(mirror);
  const platform::gl::Frame noMirror = view();
  set->addChild(mirror);
  const auto carOnly = columnSpan(noMirror, 240);
  ASSERT_GE(carOnly.first, 0);
  EXPECT_NEAR(carOnly.first, span.first, 2) << "the car's top stays";
  EXPECT_LT(carOnly.second - carOnly.first, height * 3 / 4);

  // In the garage the mirror image shows through the floor: below the car
  // the floor's pixels differ from the floor without the mirror image.
  garage->setEnvironment(SceneMenuGarage::GARAGE);
  const platform::gl::Frame withMirror = view();
  set->removeChild(mirror);
  const platform::gl::Frame floorOnly = view();
  set->addChild(mirror);
  int throughFloor = 0;
  for (int y = carOnly.second + 4; y < span.second; ++y)
    for (int x = 200; x < 280; ++x)
      throughFloor += testsupport::sameColour(withMirror.pixel(x, y) & 0xFFFFFF, floorOnly.pixel(x, y) & 0xFFFFFF, 6) ? 0 : 1;
  EXPECT_GT(throughFloor, 200);
}

TEST_F(GarageFramesTest, TheShowroomCameraFramesTheCarInItsSet) {
  REQUIRE_GL();
  launch();
  garage->load();
  garage->loadCar(0);
  garage->update(0);
  garagetest::Held<SceneMenu> menu(new SceneMenu(engine));
  // The car select's viewpoint (point 1) through the camera's own transform.
  menu->cameraMoveToFixedPoint(1, true);
  menu->updateCamera(0);
  ASSERT_NE(menu->carCameraTransform, nullptr);
  const platform::gl::Frame showroom = drawWith(menu->carCameraTransform);
  const platform::gl::Frame reference = view();
  int differing = 0;
  for (int y = 0; y < showroom.height; y += 4)
    for (int x = 0; x < showroom.width; x += 4)
      differing += testsupport::sameColour(showroom.pixel(x, y) & 0xFFFFFF, reference.pixel(x, y) & 0xFFFFFF, 6) ? 0 : 1;
  EXPECT_LT(differing, 100) << "the same picture as the fixed view from point 1";
  EXPECT_GT(covered(showroom, 0, 0, 480, 320), 0.95);

  // Orbiting, the camera swings round: the frame changes but the car stays
  // in the middle.
  menu->cameraRotate(true, 16384, 4587, ONE);
  for (int i = 0; i < 30; ++i) menu->updateCamera(33);
  const platform::gl::Frame orbit = drawWith(menu->carCameraTransform);
  EXPECT_FALSE(isBackdrop(orbit.pixel(240, 170)));
  int changed = 0;
  for (int y = 0; y < orbit.height; y += 4)
    for (int x = 0; x < orbit.width; x += 4)
      changed += testsupport::sameColour(orbit.pixel(x, y) & 0xFFFFFF, showroom.pixel(x, y) & 0xFFFFFF, 6) ? 0 : 1;
  EXPECT_GT(changed, 1000);
}

}  // namespace
