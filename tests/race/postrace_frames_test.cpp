// The results window and the style-point tally drawn headless and read back
// as pixels: each result row's label and value, the title, the tally's rows
// counting down while the total counts up. PAGE_FRAMES_DIR=FOLDER keeps the
// frames as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "support/RaceHarness.h"

using testsupport::RaceHarness;

namespace {

struct Box {
  int x, y, w, h;
};

// Text of the fonts over the dark window (white, grey or blue-grey): light
// in every channel, where the window's blue edge and the orange title box
// are not.
bool light(unsigned c) {
  const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
  return r > 0x80 && g > 0x80 && b > 0x80;
}

int count(const platform::gl::Frame& f, Box b, const std::function<bool(unsigned)>& pick) {
  int n = 0;
  for (int y = b.y; y < b.y + b.h; ++y)
    for (int x = b.x; x < b.x + b.w; ++x)
      if (x >= 0 && y >= 0 && x < f.width && y < f.height) n += pick(f.pixel(x, y) & 0xFFFFFF);
  return n;
}

// A text line drawn from y down (the pages' anchor), inside its line.
Box line(int x, int y, int w, int lh) { return {x, y + 2, w, lh - 4}; }

int differing(const platform::gl::Frame& a, const platform::gl::Frame& b, Box box) {
  int n = 0;
  for (int y = box.y; y < box.y + box.h; ++y)
    for (int x = box.x; x < box.x + box.w; ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  return n;
}

void keep(RaceHarness& h, const char* name) {
  if (const char* dir = std::getenv("PAGE_FRAMES_DIR")) h.writePng(std::string(dir) + "/" + name + ".png");
}

// A won quick circuit race at its post-race pages, drawn every frame.
struct WonRace {
  explicit WonRace(int nearMisses) {
    ok = h.launch([&](AppEngine* e) {
      ok = testsupport::pickEventOfType(e, 0);
      e->setRaceParameters(1);
    }) && ok && h.runUntil(SceneGame::MAIN_STATE, 400);
    if (!ok) return;
    s = h.race();
    e = h.game.engine();
    s->playerCar->setRacePos(0);
    s->playerCar->setNumLapsCompleted(2);
    s->bestLapTime = 31250;
    s->stylePointStats.entries[4].value = nearMisses;
    s->raceOutcome = SceneGame::OUTCOME_WON;
    ok = h.runUntil(11, 300);
  }
  // Frames until `page` waits for the player (true) or `limit` ran.
  bool shown(int page, int limit = 300) {
    for (int i = 0; i < limit && h.race(); ++i) {
      if (s->postRacePage == page && s->postRacePageState == 3) return true;
      if (s->postRacePage != page && s->postRacePageState == 3) h.passPages();
      h.frame();
    }
    return h.race() && s->postRacePage == page && s->postRacePageState == 3;
  }
  RaceHarness h;
  bool ok = false;
  SceneGame* s = nullptr;
  AppEngine* e = nullptr;
};

}  // namespace

TEST(PostRaceFrames, TheResultsWindowShowsEachRowsLabelAndValue) {
  WonRace r(0);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.shown(SceneGame::PAGE_RESULTS));
  r.h.frame();
  keep(r.h, "results");
  const platform::gl::Frame f = r.h.game.lastFrame();
  ASSERT_EQ(f.width, 480);
  QuadEffectManager& q = r.e->quadEffectManager;
  const int wx = r.e->windowTextX, ww = r.e->windowTextW, lh = r.e->getLineHeight(1);
  const int top = q.getMeshBottom(25) + 5;
  ASSERT_EQ(r.s->resultStats.length, 5);  // position, time, best lap, laps, prize
  for (int i = 0; i < 5; ++i) {
    const int y = top + i * lh;
    EXPECT_GT(count(f, line(wx, y, ww / 3, lh), light), 8) << "label of row " << i;
    EXPECT_GT(count(f, line(wx + 2 * ww / 3, y, ww / 3, lh), light), 8) << "value of row " << i;
  }
  // Nothing under the last row but the window.
  EXPECT_EQ(count(f, line(wx, top + 5 * lh, ww, lh), light), 0);
  // The title "You win" over the rows, centred on the title box, and the
  // heading "Results" above it, centred on the heading box.
  const int cx = q.getMeshLeft(25) + q.getMeshWidth(25) / 2;
  EXPECT_EQ(cx, 240);
  EXPECT_GT(count(f, {cx - 50, q.getMeshTop(25) + 6, 100, 16}, light), 20);
  EXPECT_EQ(q.getMeshLeft(24) + q.getMeshWidth(24) / 2, 240);
  const auto heading = [](unsigned c) { return ((c >> 16) & 0xFF) > 0x60 && ((c >> 8) & 0xFF) > 0x60 && (c & 0xFF) > 0x60; };
  EXPECT_GT(count(f, {cx - 50, q.getMeshTop(25) - 14, 100, 14}, heading), 20);
  EXPECT_EQ(count(f, {0, q.getMeshTop(25) - 14, 50, 14}, heading), 0);
}

TEST(PostRaceFrames, TheTallyCountsTheRowsDownAndTheTotalUp) {
  WonRace r(6000);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.shown(SceneGame::PAGE_STYLE));
  // Into the count of the near-miss row.
  for (int i = 0; i < 40 && r.s->stylePointStats.tallied == 0; ++i) r.h.frame();
  r.h.frame();
  ASSERT_GT(r.s->stylePointStats.tallied, 0);
  keep(r.h, "tally_counting");
  const platform::gl::Frame counting = r.h.game.lastFrame();
  for (int i = 0; i < 5; ++i) r.h.frame();
  const platform::gl::Frame later = r.h.game.lastFrame();
  ASSERT_LT(r.s->stylePointStats.tallyIndex, SceneGame::StylePointStats::TALLY_DONE);

  QuadEffectManager& q = r.e->quadEffectManager;
  const int wx = r.e->windowTextX, ww = r.e->windowTextW, lh = r.e->getLineHeight(1);
  const int lx = wx + 50, rx = wx + ww - 50;
  const int top = q.getMeshBottom(25) + 5;
  ASSERT_EQ(r.s->stylePointStats.listedCount(), 1);
  // The row: its label, and its value changing as it counts down.
  EXPECT_GT(count(counting, line(lx, top, 80, lh), light), 8);
  EXPECT_GT(differing(counting, later, line(rx - 80, top, 80, lh)), 0);
  EXPECT_EQ(differing(counting, later, line(lx, top, 80, lh)), 0);
  // Then an empty line, the bonus, the total prize and the style points
  // total, each with its label; the total counts up.
  const int bonus = top + 2 * lh, total = top + 4 * lh;
  EXPECT_EQ(count(counting, line(lx, top + lh, rx - lx, lh), light), 0);
  for (int y : {bonus, bonus + lh, total})
    EXPECT_GT(count(counting, line(lx, y, 80, lh), light), 8) << "label at " << y;
  EXPECT_GT(differing(counting, later, {rx - 100, total, 100, 2 * lh}), 0);

  // Finished at once: the rows read 0 and the total all the points.
  ASSERT_TRUE(r.h.releaseOnSoftKey(2));
  EXPECT_EQ(r.s->stylePointStats.tallied, 6000);
}
