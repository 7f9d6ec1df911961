// Event over: the result rows and titles by type and outcome, the career's
// prize and cleared event, and the record page only for a beaten record.
#include <gtest/gtest.h>

#include "support/RaceHarness.h"

using testsupport::RaceHarness;

namespace {

// A race of the first event of `type` (career or quick), in racing.
struct ResultsRace {
  // Launches the game, picks the event and runs until racing. A test must assert ok before it uses
  // s or e, which stay null when any of these steps fails.
  explicit ResultsRace(int type, bool career = true) {
    // The event's text messages are read at once.
    h.controller = [](RaceHarness& r) {
      if (r.race() && r.race()->raceState == 4) r.game.engine()->clearWindow(true);
    };
    // The callback writes ok while launch runs, and the && ok after it reads that result. If no
    // event of the type was found, ok is false, runUntil is skipped and the whole expression is
    // false.
    ok = h.launch([&](AppEngine* e) {
      ok = testsupport::pickEventOfType(e, type);
      e->setRaceParameters(career ? 2 : 1);
    }) && ok && h.runUntil(SceneGame::MAIN_STATE, 400);
    // Only the way to the start needs the controller; from here the test alone drives the scene.
    h.controller = nullptr;
    if (ok) {
      s = h.race();
      e = h.game.engine();
    }
  }
  // Owns the game; s and e only point into it and are valid as long as this struct lives.
  RaceHarness h;
  bool ok = false;
  SceneGame* s = nullptr;
  AppEngine* e = nullptr;
};

// The row ids in display order, so that one comparison checks which rows there are, how many and
// in what order.
std::vector<int> labels(const midp::array<StatEntry>& rows) {
  std::vector<int> out;
  for (int i = 0; i < rows.length; ++i) out.push_back(rows[i].labelTextId);
  return out;
}

}  // namespace

TEST(Results, AWonCircuitPaysThePursePlusATenthOfItsStylePoints) {
  ResultsRace r(0);
  ASSERT_TRUE(r.ok);
  SceneGame* s = r.s;
  AppEngine* e = r.e;
  const int sector = e->getCurrentRaceSectorIndex(), event = e->getCurrentRaceEventIndex();
  const int purse = e->getEventPurse(sector, event);
  // Read before endState, so that the checks below compare gains and do not depend on the starting
  // balance.
  const int money = e->rmsGetCareerMoney(), style = e->rmsGetCareerStylepoints();
  s->stylePointStats.entries[0].value = 1500;
  s->stylePointStats.entries[4].value = 300;
  s->playerCar->setRacePos(0);
  s->raceOutcome = SceneGame::OUTCOME_WON;
  s->endState();
  ASSERT_EQ(s->raceState, 8);
  // The style points are 1500 + 300 = 1800, and a tenth of them, 180, is paid on top of the purse.
  EXPECT_EQ(e->rmsGetCareerMoney() - money, purse + 180);
  EXPECT_EQ(e->rmsGetCareerStylepoints() - style, 1800);
  EXPECT_TRUE(e->career.clearedStatus[sector][event]);
  // The prize shown is the purse alone; the 180 for style is in the money but not in this value or
  // in the last result row.
  EXPECT_EQ(s->eventPrize, purse);
  EXPECT_EQ(s->resultTitleTextId, 266);
  EXPECT_EQ(labels(s->resultStats), (std::vector<int>{243, 244, 99, 245, 242}));
  EXPECT_EQ(s->resultStats[4].value, purse);
  EXPECT_EQ(s->resultStats[4].format, StatEntry::FORMAT_MONEY);
  EXPECT_FALSE(e->rmsRaceInProgress());
}

TEST(Results, AQuickRaceWinPaysNothingAndClearsNothing) {
  ResultsRace r(0, false);
  ASSERT_TRUE(r.ok);
  const int sector = r.e->getCurrentRaceSectorIndex(), event = r.e->getCurrentRaceEventIndex();
  // Compared with its own earlier value after the race, so the test holds whether or not the event
  // was already cleared.
  const bool cleared = r.e->career.clearedStatus[sector][event];
  const int money = r.e->rmsGetCareerMoney();
  r.s->stylePointStats.entries[0].value = 1500;
  r.s->raceOutcome = SceneGame::OUTCOME_WON;
  r.s->endState();
  EXPECT_EQ(r.e->rmsGetCareerMoney(), money);
  EXPECT_EQ(r.e->career.clearedStatus[sector][event], cleared);
}

TEST(Results, TitlesAndRowsFollowTheTypeAndTheOutcome) {
  ResultsRace r(0, false);
  ASSERT_TRUE(r.ok);
  SceneGame* s = r.s;
  struct Case {
    int type;
    bool won;
    int position;
    bool wrecked;
    int title;
    std::vector<int> rows;
  };
  // For types 0 to 2 the position picks the title, even against the outcome: a lost type 1 at
  // position 0 still gets 266. For types 3, 4 and 5 the outcome picks it at the same position,
  // with 498 for a wrecked type 5. Row 242 appears in the won cases only.
  const Case cases[] = {
      {0, true, 2, false, 267, {243, 244, 99, 245, 242}},  // the position decides the title
      {1, false, 0, false, 266, {243, 244}},
      {2, false, 3, false, 267, {243, 244, 99, 245}},
      {3, true, 0, false, 228, {240, 244, 242}},
      {3, false, 0, false, 229, {240}},
      {4, false, 0, false, 267, {}},
      {4, true, 0, false, 266, {244, 242}},
      {5, false, 0, true, 498, {}},
      {5, false, 0, false, 229, {}},
      {6, false, 0, false, 267, {247, 248}},
      {7, true, 0, false, 266, {244, 242}},
      {8, false, 0, false, 267, {244, 256, 116}},
  };
  for (const Case& c : cases) {
    // All cases run on one launched race, so each sets every input before eventOver. Rows must not
    // carry over either: the lost type 3 leaves row 240, and the lost type 4 after it expects
    // none.
    s->eventType = c.type;
    s->wrecked = c.wrecked;
    s->playerCar->setRacePos(c.position);
    s->eventOver(c.won);
    EXPECT_EQ(s->resultTitleTextId, c.title) << c.type << " " << c.won;
    EXPECT_EQ(labels(s->resultStats), c.rows) << c.type << " " << c.won;
  }
}

TEST(Results, TheTutorialClearsItsEventWithNoStylePointsAndNoResults) {
  ResultsRace r(9);
  ASSERT_TRUE(r.ok);
  const int sector = r.e->getCurrentRaceSectorIndex(), event = r.e->getCurrentRaceEventIndex();
  const int style = r.e->rmsGetCareerStylepoints();
  // Gives the event points it could credit, so that an unchanged career total means something.
  r.s->stylePointStats.entries[4].value = 700;
  r.s->eventOver(true);
  EXPECT_TRUE(r.e->career.clearedStatus[sector][event]);
  EXPECT_EQ(r.e->rmsGetCareerStylepoints(), style);
  EXPECT_EQ(r.s->resultStats.length, 0);
}

TEST(Results, ARecordPageOnlyForABeatenRecordAndNoneLeftOnARetry) {
  ResultsRace r(1, false);
  ASSERT_TRUE(r.ok);
  SceneGame* s = r.s;
  AppEngine* e = r.e;
  // The event's record is the raced track's.
  const int track = e->getCurrentTrack();
  // bestRace is indexed by track, so eventOver and the checks below have to use the same index.
  e->getCurrentEvent()->track = static_cast<signed char>(track);
  s->playerCar->setCumulativeLapTimes(60000);
  // A first completion: no old record, no page.
  e->career.bestRace[track] = 0;
  // A best time of 0 stands for no record yet: the 60000 is stored, but there is nothing to
  // compare it with on a page.
  s->eventOver(true);
  EXPECT_EQ(s->newRecordStats.length, 0);
  EXPECT_EQ(e->career.bestRace[track], 60000);
  // A faster time beats it.
  s->playerCar->setCumulativeLapTimes(50000);
  s->eventOver(true);
  EXPECT_EQ(s->newRecordTitleTextId, 502);
  ASSERT_EQ(labels(s->newRecordStats), (std::vector<int>{505, 506}));
  // The old record comes first and the new one second.
  EXPECT_EQ(s->newRecordStats[0].value, 60000);
  EXPECT_EQ(s->newRecordStats[1].value, 50000);
  // A slower retry leaves no record page behind.
  s->playerCar->setCumulativeLapTimes(70000);
  s->eventOver(true);
  EXPECT_EQ(s->newRecordStats.length, 0);
}
