// Headless racing frames of every event type with its HUD, read back as
// pixels: the speedometer's digits, the nitro bar, the minimap inside its
// corner, the counters and the event's own panel. HUD_FRAMES_DIR=FOLDER
// keeps the frames as PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/RaceHarness.h"

namespace {

using testsupport::RaceHarness;

constexpr int ONE = 1 << 16;

struct Box {
  int x, y, w, h;
};

bool near(unsigned c, unsigned want, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int a = int((c >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

int count(const platform::gl::Frame& f, Box b, const std::function<bool(unsigned)>& pick) {
  int n = 0;
  for (int y = b.y; y < b.y + b.h; ++y)
    for (int x = b.x; x < b.x + b.w; ++x) n += pick(f.pixel(x, y) & 0xFFFFFF);
  return n;
}

bool grey(unsigned c) {
  const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
  return std::abs(r - g) < 10 && std::abs(g - b) < 10 && r > 0x60 && r < 0xB0;
}

bool bright(unsigned c) { return (c >> 16) > 0xD0 && ((c >> 8) & 0xFF) > 0xD0 && (c & 0xFF) > 0xD0; }

// One racing frame of the event type's HUD: the race loaded, held in the
// race state with a known speed and gauges.
platform::gl::Frame racingFrame(RaceHarness& h, int type, const std::function<void(SceneGame*)>& set = {},
                                int frames = 3) {
  EXPECT_TRUE(h.launch([type](AppEngine* e) { testsupport::pickEventOfType(e, type); }));
  EXPECT_TRUE(h.load());
  SceneGame* s = h.race();
  if (!s) return {};
  h.runUntil(SceneGame::MAIN_STATE, 300);
  s->raceState = SceneGame::MAIN_STATE;
  s->pauseMenuState = 0;
  for (int i = 0; i < frames; ++i) {
    s->nitroGauge = 40 * ONE;
    if (s->playerCar) s->playerCar->setSpeedF(9 * ONE);
    if (set) set(s);
    h.frame();
  }
  if (const char* dir = std::getenv("HUD_FRAMES_DIR"))
    h.writePng(std::string(dir) + "/hud_event" + std::to_string(type) + ".png");
  return h.game.lastFrame();
}

struct Panel {
  int type;
  Box box;  // where the event's panel lies
  unsigned edge;  // its frame colour
};

class HudFrames : public ::testing::TestWithParam<Panel> {};

TEST_P(HudFrames, ARacingFrameShowsTheHudAndTheEventsPanel) {
  const Panel p = GetParam();
  RaceHarness h;
  const platform::gl::Frame f = racingFrame(h, p.type);
  ASSERT_EQ(f.width, 480);
  // The speed's digits in the speedometer's box.
  EXPECT_GT(count(f, {480 - 77 - 24, 80, 48, 17}, bright), 20);
  // The nitro bar at 40: 42 px of the first colour from the bottom, its
  // frame's dark inside above.
  const auto blue = [](unsigned c) { return (c & 0xFF) > 0xC0 && (c >> 16) < 0xA0; };
  EXPECT_GT(count(f, {458, 30, 8, 34}, blue), 34 * 6);
  EXPECT_LT(count(f, {458, 14, 8, 8}, blue), 8);
  // The minimap's ribbon, inside its corner only.
  EXPECT_GT(count(f, {9, 9, 90, 90}, grey), 150);
  // The event's panel.
  if (p.edge) {
    EXPECT_GT(count(f, p.box, [&](unsigned c) { return near(c, p.edge, 24); }), 20) << p.type;
  }
}

constexpr unsigned kEdge = 0x78B4F0, kGold = 0xE6BE46, kOrange = 0xF09628, kWhite = 0xFFFFFF, kRed = 0xDC3228;

INSTANTIATE_TEST_SUITE_P(Events, HudFrames,
                         ::testing::Values(Panel{0, {5, 134, 80, 28}, kEdge},    // the position's backing
                                           Panel{1, {5, 134, 80, 28}, kEdge},    // the position's backing
                                           Panel{2, {8, 106, 86, 60}, kEdge},    // standings rows
                                           Panel{3, {184, 6, 112, 64}, kEdge},   // counter and time
                                           Panel{4, {184, 6, 112, 64}, kEdge},   // counter and time
                                           Panel{5, {154, 8, 172, 22}, kWhite},  // health frame
                                           Panel{6, {128, 8, 224, 64}, kGold},   // bounty boxes
                                           Panel{7, {134, 10, 212, 26}, kEdge},  // gap gauges' backing
                                           Panel{8, {8, 110, 144, 60}, kOrange}  // drift panel
                                           ),
                         [](const ::testing::TestParamInfo<Panel>& i) { return "type" + std::to_string(i.param.type); });

TEST(HudFrame, TheBustedMetersFillShowsItsShareOfNineSeconds) {
  RaceHarness h;
  const platform::gl::Frame f = racingFrame(h, 3, [](SceneGame* s) { s->bustedTimer = 4500; }, 15);
  ASSERT_EQ(f.width, 480);
  // Where the meter stands now (it slides in) and the share the police
  // rules left it at.
  const SceneGame* s = h.race();
  QuadEffectManager& q = h.game.engine()->quadEffectManager;
  const int left = q.getMeshLeft(67), w = q.getMeshWidth(67), y = q.getMeshY(67);
  const int share = w * std::clamp(s->bustedTimer, 0, 9000) / 9000;
  ASSERT_GT(share, 10);
  ASSERT_LT(share, w - 10);
  const auto red = [](unsigned c) { return near(c, kRed, 40) || near(c, 0xFF7864, 40); };
  const int shown = std::min(share, 480 - left) - 4;
  EXPECT_GT(count(f, {left + 2, y - 3, shown, 6}, red), shown * 4);
  if (left + share + 2 < 480) {
    EXPECT_LT(count(f, {left + share + 2, y - 3, std::min(w - share - 2, 478 - left - share), 6}, red), 10);
  }
}

}  // namespace
