// The race view headless: frames of a demo race from the fly-by through the
// start lights into racing, read back as pixels and kept as PNG files (in
// RACE_FRAMES_DIR when set, else the test's documents folder).
#include <cstdlib>
#include <string>

#include "iphone/common/track/CarModel.h"
#include "support/RaceHarness.h"

using testsupport::RaceHarness;

namespace {

struct Rgb {
  int r, g, b;
  int spread() const { return std::max({r, g, b}) - std::min({r, g, b}); }
  int dominant() const { return r >= g && r >= b ? 0 : g >= b ? 1 : 2; }
};

Rgb at(const platform::gl::Frame& f, int x, int y) {
  const uint32_t p = f.pixel(x, y);
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// The mean colour of a rectangle.
Rgb mean(const platform::gl::Frame& f, int x0, int y0, int w, int h) {
  long r = 0, g = 0, b = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const Rgb c = at(f, x, y);
      r += c.r, g += c.g, b += c.b;
    }
  const long n = static_cast<long>(w) * h;
  return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// Pixels of a rectangle that are strongly red.
int redPixels(const platform::gl::Frame& f, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const Rgb c = at(f, x, y);
      n += c.r > 170 && c.g < 90 && c.b < 90;
    }
  return n;
}

// The share of pixels two frames differ in by more than a little.
double differing(const platform::gl::Frame& a, const platform::gl::Frame& b) {
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const Rgb p = at(a, x, y), q = at(b, x, y);
      n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 40;
    }
  return static_cast<double>(n) / (a.width * a.height);
}

}  // namespace

TEST(RaceFrames, TheFlyByTheStartLightsAndTheChaseCameraOnScreen) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  const char* dir = std::getenv("RACE_FRAMES_DIR");
  const std::string folder = dir ? dir : h.game.documentsFolder();
  ASSERT_TRUE(h.runUntil(3, 400));
  for (int i = 0; i < 10; ++i) h.frame();
  ASSERT_EQ(h.race()->raceState, 3);
  const platform::gl::Frame flyBy = h.game.lastFrame();
  EXPECT_TRUE(h.writePng(folder + "/race_flyby.png"));

  ASSERT_TRUE(h.runUntil(5, 400));
  // Past the first beep: one red lamp over the road ahead.
  for (int i = 0; i < 20; ++i) h.frame();
  ASSERT_EQ(h.race()->raceState, 5);
  const platform::gl::Frame lights = h.game.lastFrame();
  EXPECT_TRUE(h.writePng(folder + "/race_lights.png"));
  const int lampRed = redPixels(lights, 180, 60, 120, 60);

  ASSERT_TRUE(h.runUntil(6, 400));
  for (int i = 0; i < 30; ++i) h.frame();
  const platform::gl::Frame chase = h.game.lastFrame();
  EXPECT_TRUE(h.writePng(folder + "/race_chase.png"));
  ASSERT_EQ(chase.width, 480);
  ASSERT_EQ(chase.height, 320);
  // The lamps are out once racing: far less red over the road ahead.
  EXPECT_GT(lampRed, redPixels(chase, 180, 60, 120, 60) + 150);
  // The top rows are the sky and the skyline, not the grey road.
  EXPECT_GT(mean(chase, 100, 0, 280, 12).spread(), 12);
  // The road ahead of the car is grey.
  const Rgb road = mean(chase, 200, 140, 80, 12);
  EXPECT_LT(road.spread(), 16);
  EXPECT_GT(road.r, 40);
  EXPECT_LT(road.r, 170);
  // The player's car at the bottom centre in its paint's hue.
  CarModel* model = h.race()->playerCar ? h.race()->playerCar->getCarModel() : nullptr;
  ASSERT_NE(model, nullptr);
  const int paint = model->getCarColor();
  const Rgb want{(paint >> 16) & 0xFF, (paint >> 8) & 0xFF, paint & 0xFF};
  const Rgb car = mean(chase, 220, 240, 40, 20);
  if (want.spread() > 40) {
    EXPECT_EQ(car.dominant(), want.dominant());
    EXPECT_GT(car.spread(), 30);
  }
  // The fly-by looks at the field from elsewhere.
  EXPECT_GT(differing(flyBy, chase), 0.3);
}
