// Car models drawn headless by a fixed camera: shapes, paint over texture
// and the levels of detail, read back as pixels.
#include <gtest/gtest.h>

#include <vector>

#include "CarModelFixture.h"
#include "support/GLTestContext.h"

namespace {

using cartest::CarModelTest;
using cartest::Held;

// Which pixels of the frame are not the backdrop.
std::vector<bool> silhouette(const platform::gl::Frame& f) {
  std::vector<bool> mask(static_cast<size_t>(f.width * f.height));
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      mask[static_cast<size_t>(y * f.width + x)] =
          !testsupport::sameColour(f.pixel(x, y) & 0xFFFFFF, cartest::BACKDROP, 8);
  return mask;
}

int count(const std::vector<bool>& mask) {
  int n = 0;
  for (bool b : mask) n += b ? 1 : 0;
  return n;
}

int differing(const std::vector<bool>& a, const std::vector<bool>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}

// The share of car pixels whose colour is the paint times one of the
// texture's three paint greys.
double paintedShare(const platform::gl::Frame& f, const std::vector<bool>& mask, unsigned int paint) {
  std::vector<unsigned int> shades;
  for (int grey : {0xF4, 0xE0, 0xCC}) {
    unsigned int c = 0;
    for (int shift : {16, 8, 0}) {
      const unsigned int p = ((paint >> shift) & 255u) * 255u >> 8;  // white light
      c |= (p * static_cast<unsigned int>(grey) / 255u) << shift;
    }
    shades.push_back(c);
  }
  int painted = 0, total = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      if (!mask[static_cast<size_t>(y * f.width + x)]) continue;
      ++total;
      for (unsigned int s : shades)
        if (testsupport::sameColour(f.pixel(x, y) & 0xFFFFFF, s, 10)) {
          ++painted;
          break;
        }
    }
  return total ? static_cast<double>(painted) / total : 0.0;
}

TEST_F(CarModelTest, FramesShowEachCarsShapeInItsPaint) {
  REQUIRE_GL();
  launch();
  const platform::gl::Frame empty = draw(nullptr);
  EXPECT_EQ(count(silhouette(empty)), 0);

  struct Drawn {
    int car;
    std::vector<bool> mask;
  };
  std::vector<Drawn> drawn;
  for (int car : {cartest::COUPE, cartest::HATCHBACK, cartest::SALOON, cartest::VAN}) {
    SCOPED_TRACE(car);
    Held<CarModel> model(new CarModel());
    model->loadMenuCar(car, false, false);
    ASSERT_TRUE(model->isLoaded());
    model->commit();
    const platform::gl::Frame f = draw(model->getRenderGroup());
    std::vector<bool> mask = silhouette(f);
    // A car of a good size in the middle of the frame.
    EXPECT_GT(count(mask), 480 * 320 / 20);
    EXPECT_LT(count(mask), 480 * 320 / 2);
    EXPECT_TRUE(mask[static_cast<size_t>(160 * 480 + 240)]);
    // Mostly paint over the texture's greys: the car's own colour.
    const unsigned int paint = static_cast<unsigned int>(engine->getCarDefaultColor(car)) & 0xFFFFFF;
    EXPECT_GT(paintedShare(f, mask, paint), 0.4) << std::hex << paint;
    drawn.push_back({car, mask});
  }
  // Every two shapes differ in outline.
  for (size_t i = 0; i < drawn.size(); ++i)
    for (size_t j = i + 1; j < drawn.size(); ++j)
      EXPECT_GT(differing(drawn[i].mask, drawn[j].mask), 2000) << drawn[i].car << " " << drawn[j].car;
}

TEST_F(CarModelTest, FramesChangeWithTheLevelOfDetail) {
  REQUIRE_GL();
  launch();
  Held<CarModel> model(new CarModel());
  model->loadMenuCar(cartest::SALOON, false, false);
  ASSERT_TRUE(model->isLoaded());
  model->commit();
  const platform::gl::Frame full = draw(model->getRenderGroup());
  model->setLOD(3);
  const platform::gl::Frame coarse = draw(model->getRenderGroup());
  model->setLOD(4);
  const platform::gl::Frame none = draw(model->getRenderGroup());

  const std::vector<bool> a = silhouette(full), b = silhouette(coarse);
  EXPECT_GT(count(a), 480 * 320 / 20);
  EXPECT_GT(count(b), 480 * 320 / 20);
  // The hull is wider than the cabin and has no glass, lights or bumpers.
  EXPECT_GT(differing(a, b), 500);
  int changed = 0;
  for (int y = 0; y < full.height; ++y)
    for (int x = 0; x < full.width; ++x)
      if (!testsupport::sameColour(full.pixel(x, y), coarse.pixel(x, y), 10)) ++changed;
  EXPECT_GT(changed, 2000);
  // Level 4 draws nothing.
  EXPECT_EQ(count(silhouette(none)), 0);
  // And back.
  model->setLOD(0);
  EXPECT_EQ(differing(silhouette(draw(model->getRenderGroup())), a), 0);
}

}  // namespace
