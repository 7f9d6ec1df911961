// Upgrades and paint seen in frames (a menu model, the fixed camera): each
// change shows in the pixels where it sits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CarModelFixture.h"
#include "support/GLTestContext.h"

namespace {

using cartest::CarModelTest;
using cartest::Held;

// Item indices of the demo tuner shop.
constexpr int WHEELS_52 = 3;
constexpr int SPOILER_WING = 1;
constexpr int SPOILER_TALL = 2;
constexpr int VINYL_5 = 2;

bool isBackdrop(unsigned int c) { return testsupport::sameColour(c & 0xFFFFFF, cartest::BACKDROP, 8); }

// How many pixels differ; `where` gets the box around them.
int changedPixels(const platform::gl::Frame& a, const platform::gl::Frame& b, std::string* where = nullptr) {
  int n = 0, x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (!testsupport::sameColour(a.pixel(x, y), b.pixel(x, y), 10)) {
        ++n;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (where)
    *where = "(" + std::to_string(x0) + "," + std::to_string(y0) + ")-(" + std::to_string(x1) + "," +
             std::to_string(y1) + ")";
  return n;
}

// Mean channels (r, g, b) of the car's pixels.
struct Mean {
  double r = 0, g = 0, b = 0;
  int n = 0;
};
Mean carMean(const platform::gl::Frame& f) {
  Mean m;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const unsigned int c = f.pixel(x, y);
      if (isBackdrop(c)) continue;
      m.r += (c >> 16) & 255;
      m.g += (c >> 8) & 255;
      m.b += c & 255;
      ++m.n;
    }
  if (m.n) {
    m.r /= m.n;
    m.g /= m.n;
    m.b /= m.n;
  }
  return m;
}

class CarUpgradeFrames : public CarModelTest {
 protected:
  void SetUp() override {
    if (!testsupport::glContext()) GTEST_SKIP() << "no GL";
    launch();
    model.reset(new CarModel());
    model->loadMenuCar(cartest::SALOON, false, false);
    ASSERT_TRUE(model->isLoaded());
  }
  platform::gl::Frame frame() { return draw(model->getRenderGroup()); }
  Held<CarModel> model;
};

TEST_F(CarUpgradeFrames, PaintShowsItsHueOnTheBody) {
  model->setCarColor(static_cast<int>(0xFFE02020u));
  const Mean red = carMean(frame());
  model->setCarColor(static_cast<int>(0xFF2040E0u));
  const Mean blue = carMean(frame());
  ASSERT_GT(red.n, 480 * 320 / 20);
  EXPECT_GT(red.r, red.b + 60);
  EXPECT_GT(blue.b, blue.r + 60);
  EXPECT_GT(red.r, blue.r + 60);
}

TEST_F(CarUpgradeFrames, EachUpgradeChangesThePixelsWhereItSits) {
  const platform::gl::Frame stock = frame();
  struct Step {
    const char* name;
    std::function<void()> change, undo;
  };
  const Step steps[] = {
      {"body kit", [&] { model->setVisibilityBodykit(true); }, [&] { model->setVisibilityBodykit(false); }},
      {"wing", [&] { model->loadSpoiler(SPOILER_WING); }, [&] { model->loadSpoiler(0); }},
      {"tall wing", [&] { model->loadSpoiler(SPOILER_TALL); }, [&] { model->loadSpoiler(0); }},
      {"vinyl", [&] { model->setVinyls(VINYL_5); }, [&] { model->setVinyls(0); }},
      {"wheels", [&] { model->loadWheels(WHEELS_52); }, [&] { model->loadWheels(0); }},
  };
  std::vector<platform::gl::Frame> changed;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    model->commit();
    changed.push_back(frame());
    EXPECT_GT(changedPixels(stock, changed.back()), 300);
    s.undo();
    // Back as it was, but for a few pixels where the tyres pass into the
    // body: there the two surfaces are at the same depth and the one drawn
    // first wins, and the render queue orders them by where they live.
    std::string where;
    EXPECT_LE(changedPixels(stock, frame(), &where), 40) << where;
  }
  // The two wings differ from each other too.
  EXPECT_GT(changedPixels(changed[1], changed[2]), 100);
}

TEST_F(CarUpgradeFrames, ALockedModelIsWhiteWithTheLockedTexture) {
  Held<CarModel> locked(new CarModel());
  locked->loadMenuLockedCar(cartest::SALOON, false, false);
  ASSERT_TRUE(locked->isLoaded());
  locked->setCarColor(static_cast<int>(0xFFE02020u));
  const platform::gl::Frame f = draw(locked->getRenderGroup());
  const Mean m = carMean(f);
  ASSERT_GT(m.n, 480 * 320 / 20);
  // Grey, not red.
  EXPECT_LT(std::abs(m.r - m.b), 12);
  EXPECT_LT(std::abs(m.r - m.g), 12);
  // The hatching: light and dark greys side by side on the body.
  int light = 0, dark = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const unsigned int c = f.pixel(x, y);
      if (isBackdrop(c)) continue;
      const int g = (c >> 8) & 255;
      if (g > 0xD0) ++light;
      if (g > 0x90 && g < 0xC0) ++dark;
    }
  EXPECT_GT(light, 1000);
  EXPECT_GT(dark, 1000);
}

TEST_F(CarUpgradeFrames, ALightingTintColoursTheWholeCar) {
  model->setCarColor(static_cast<int>(0xFFF0F0F0u));
  const Mean white = carMean(frame());
  model->setModulationColor(static_cast<int>(0xFF4040FFu));
  const Mean tinted = carMean(frame());
  EXPECT_LT(tinted.r, white.r * 0.5);
  EXPECT_NEAR(tinted.b, white.b, 20);
}

TEST_F(CarUpgradeFrames, AReflectionTextureBrightensThePaint) {
  model->setCarColor(static_cast<int>(0xFF603020u));
  const Mean plain = carMean(frame());
  // A bright environment: light grey everywhere.
  auto* env = new m3g::Image2D();
  env->set(m3g::Image2D::RGB, 4, 4);
  std::vector<unsigned char> px(4 * 4 * 3, 0x70);
  env->commit(px.data());
  Held<m3g::Image2D> held(env);
  model->addReflections(env);
  model->commit();
  m3g::Transform camera;
  model->updateHemisphereMap(&camera);
  const Mean shiny = carMean(frame());
  EXPECT_GT(shiny.r, plain.r + 30);
  EXPECT_GT(shiny.g, plain.g + 30);
}

}  // namespace
