// A LAN race's start waits for the announced time on the shared clock: the
// start lights run only from 3 s before it and the race does not start
// before it.
#include <gtest/gtest.h>

#include "iphone/common/lan/UDP.h"
#include "support/RaceHarness.h"

using testsupport::RaceHarness;

TEST(RaceLanStart, LightsAndStartWaitForTheAnnouncedTime) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  ASSERT_TRUE(h.runUntil(5, 400));
  const long long start = h.clockMs.load() + 8000;
  next_race = start;
  long long firstBeep = -1, raced = -1;
  for (int i = 0; i < 600 && raced < 0; ++i) {
    const int beeps = h.media->count(2, SceneGame::BEEP_SOUND);
    h.frame();
    if (firstBeep < 0 && h.media->count(2, SceneGame::BEEP_SOUND) > beeps) firstBeep = h.clockMs.load();
    if (h.race()->raceState == 6) raced = h.clockMs.load();
  }
  next_race = 0;
  ASSERT_GE(firstBeep, 0);
  ASSERT_GE(raced, 0);
  // Nothing of the lights before 3 s ahead of the start, and no race before it.
  EXPECT_GT(firstBeep, start - 3000);
  EXPECT_LE(firstBeep, start - 3000 + 2 * RaceHarness::DT + 150);
  EXPECT_GT(raced, start);
  EXPECT_EQ(h.media->count(2, SceneGame::BEEP_SOUND), 4);
}
