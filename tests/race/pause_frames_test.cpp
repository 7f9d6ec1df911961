// The pause menu drawn over the dimmed race and read back as pixels: its
// four icons, and the options' car-marker and unit icons following their
// settings. PAGE_FRAMES_DIR=FOLDER keeps the frames as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/RaceHarness.h"

using testsupport::RaceHarness;

namespace {

struct Counts {
  int white = 0, gold = 0, red = 0;
};

// The pixels of an icon mesh as drawn: its white symbol, the gold marker,
// the red stroke.
Counts icon(const platform::gl::Frame& f, QuadEffectManager& q, int mesh) {
  Counts c;
  const int x0 = q.getMeshLeft(mesh), y0 = q.getMeshTop(mesh);
  for (int y = y0; y < y0 + q.getMeshHeight(mesh); ++y)
    for (int x = x0; x < x0 + q.getMeshWidth(mesh); ++x) {
      if (x < 0 || y < 0 || x >= f.width || y >= f.height) continue;
      const unsigned p = f.pixel(x, y);
      const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
      c.white += r > 0xE0 && g > 0xE0 && b > 0xE0;
      c.gold += r > 0xC0 && g > 0x90 && g < 0xD0 && b < 0x70;
      c.red += r > 0xB0 && g < 0x60 && b < 0x60;
    }
  return c;
}

void keep(RaceHarness& h, const std::string& name) {
  if (const char* dir = std::getenv("PAGE_FRAMES_DIR")) h.writePng(std::string(dir) + "/" + name + ".png");
}

struct Paused {
  Paused() {
    ok = h.launch() && h.runUntil(SceneGame::MAIN_STATE, 400);
    if (!ok) return;
    s = h.race();
    e = h.game.engine();
    h.frame();
  }
  // Opens menu state `state` and runs until its icon menu has settled.
  bool open(int state) {
    s->menuStateTransition(state);
    for (int i = 0; i < 100 && e->iconMenuState != AppEngine::ICON_MENU_IDLE; ++i) h.frame();
    h.frame();
    return e->iconMenuState == AppEngine::ICON_MENU_IDLE;
  }
  RaceHarness h;
  bool ok = false;
  SceneGame* s = nullptr;
  AppEngine* e = nullptr;
};

constexpr int kIconMeshes[4] = {341, 343, 345, 347};

}  // namespace

TEST(PauseFrames, ThePauseMenuShowsItsFourIcons) {
  Paused p;
  ASSERT_TRUE(p.ok);
  ASSERT_TRUE(p.open(1));
  keep(p.h, "pause_menu");
  const platform::gl::Frame f = p.h.game.lastFrame();
  QuadEffectManager& q = p.e->quadEffectManager;
  int left = -1;
  for (int i = 0; i < 4; ++i) {
    const int m = kIconMeshes[i];
    EXPECT_TRUE(q.getMeshVisible(m));
    EXPECT_GT(q.getMeshLeft(m), left) << "icon " << i << " right of the one before";
    left = q.getMeshLeft(m);
    EXPECT_GT(icon(f, q, m).white, 60) << "icon " << i;
  }
  // Restart (177) and leave (178) are pictures of their own.
  EXPECT_EQ(q.meshes[kIconMeshes[0]].texture, 177);
  EXPECT_EQ(q.meshes[kIconMeshes[1]].texture, 178);
}

TEST(PauseFrames, TheOptionsIconsFollowTheirSettings) {
  Paused p;
  ASSERT_TRUE(p.ok);
  p.e->setCarMarkersEnabled(true);
  p.e->setUnitsMiles(true);
  ASSERT_TRUE(p.open(4));
  keep(p.h, "pause_options_on");
  QuadEffectManager& q = p.e->quadEffectManager;
  const platform::gl::Frame on = p.h.game.lastFrame();
  const Counts markersOn = icon(on, q, 343);
  EXPECT_GT(markersOn.gold, 20);  // the marker over the car
  EXPECT_EQ(markersOn.red, 0);

  // Toggled: no marker, a red stroke; kilometres.
  for (int item : {1, 2}) {
    AppEngine::menuSetSelection(p.s->optionsMenuItems, item);
    p.s->processMenuSelect(p.s->optionsMenuItems);
  }
  p.h.frame();
  keep(p.h, "pause_options_off");
  const platform::gl::Frame off = p.h.game.lastFrame();
  const Counts markersOff = icon(off, q, 343);
  EXPECT_EQ(markersOff.gold, 0);
  EXPECT_GT(markersOff.red, 20);
  int changed = 0;
  const int x0 = q.getMeshLeft(345), y0 = q.getMeshTop(345);
  for (int y = y0; y < y0 + q.getMeshHeight(345); ++y)
    for (int x = x0; x < x0 + q.getMeshWidth(345); ++x) changed += on.pixel(x, y) != off.pixel(x, y);
  EXPECT_GT(changed, 40);  // miles and kilometres look different
  EXPECT_EQ(q.meshes[345].texture, 182);
}
