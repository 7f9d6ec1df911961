#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "TunerFixture.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/CareerRecord.h"
#include "iphone/microedition/MathExt.h"
#include "support/DataFiles.h"
#include "support/GameHarness.h"

using testsupport::bytesOf;

namespace {

constexpr int ONE = 0x10000;

// The game on the generated bundle, launched quietly.
class Career : public testing::Test {
 protected:
  void SetUp() override {
    game.copyBundle(DEMO_BUNDLE_PATH);
    testing::internal::CaptureStdout();
    const bool launched = game.launch();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(launched);
    e = game.engine();
    ASSERT_EQ(e->sectors.length, 6);
  }
  void clear(int s, std::initializer_list<int> events) {
    for (int ev : events) e->career.clearedStatus[s][ev] = true;
  }
  void clearAll(int s) {
    for (int ev = 0; ev < e->career.clearedStatus[s].length; ++ev) e->career.clearedStatus[s][ev] = true;
  }
  // The career as the saved record holds it now.
  testsupport::Bytes savedRecord() const {
    auto store = testsupport::readFile(game.documentsFolder() + "/gamedata");
    return store && store->size() > 8 ? testsupport::Bytes(store->begin() + 8, store->end()) : testsupport::Bytes();
  }

  testsupport::GameHarness game;
  AppEngine* e = nullptr;
};

}  // namespace

TEST_F(Career, PrerequisitesFollowTheTable) {
  // Sector 1: event 7 needs 4, 5 and 6; each of those needs only 3.
  clear(1, {0, 1, 2, 3});
  for (int ev : {4, 5, 6}) EXPECT_TRUE(e->isEventUnlocked(1, ev)) << ev;
  EXPECT_FALSE(e->isEventUnlocked(1, 7));
  clear(1, {4, 5});
  EXPECT_FALSE(e->isEventUnlocked(1, 7));
  clear(1, {6});
  EXPECT_TRUE(e->isEventUnlocked(1, 7));
  // Sector 2: events 1-3 need event 0; event 4 needs 1, 2 and 3.
  for (int ev : {1, 2, 3}) EXPECT_FALSE(e->isEventUnlocked(2, ev)) << ev;
  clear(2, {0});
  for (int ev : {1, 2, 3}) EXPECT_TRUE(e->isEventUnlocked(2, ev)) << ev;
  clear(2, {1, 3});
  EXPECT_FALSE(e->isEventUnlocked(2, 4));
  clear(2, {2});
  EXPECT_TRUE(e->isEventUnlocked(2, 4));
  // A cleared event is unlocked whatever its mask; event 0 always is.
  EXPECT_FALSE(e->isEventUnlocked(0, 5));
  clear(0, {5});
  EXPECT_TRUE(e->isEventUnlocked(0, 5));
  EXPECT_TRUE(e->isEventUnlocked(3, 0));
  // Outside the tables: locked. Sectors past the table's rows have no
  // prerequisites.
  EXPECT_FALSE(e->isEventUnlocked(0, 8));
  EXPECT_FALSE(e->isEventUnlocked(6, 0));
  EXPECT_FALSE(e->isEventUnlocked(-1, 0));
  EXPECT_TRUE(e->isEventUnlocked(4, 1));
}

TEST_F(Career, CountsAndPositions) {
  EXPECT_EQ(e->getTotalEvents(), 24);
  EXPECT_EQ(e->getTotalEventsAndDrift(), 29);
  EXPECT_EQ(e->getNumSectorsInCareer(), 3);
  EXPECT_EQ(e->getNumSectorsInCareerIncludingBonuses(), 4);
  EXPECT_EQ(e->getEventClearedCount(0), 0);
  EXPECT_EQ(e->getFirstIncompleteEventIndex(0), 0);
  EXPECT_EQ(e->getCurrentIncompleteSectorIndex(), 0);
  clear(0, {0, 1});
  EXPECT_EQ(e->getEventClearedCount(0), 2);
  EXPECT_EQ(e->getFirstIncompleteEventIndex(0), 2);
  clearAll(0);
  EXPECT_EQ(e->getEventClearedCount(0), 7);
  EXPECT_EQ(e->getFirstIncompleteEventIndex(0), 7);
  EXPECT_TRUE(e->eventsCompletedInSector(0));
  EXPECT_FALSE(e->eventsCompletedInSector(1));
  EXPECT_EQ(e->getCurrentIncompleteSectorIndex(), 1);
  EXPECT_EQ(e->getEventClearedCount(), 8);
  // Sector 2 locked behind event 0: the first incomplete unlocked event.
  clear(2, {0, 2});
  EXPECT_EQ(e->getFirstIncompleteEventIndex(2), 1);
  EXPECT_EQ(e->getFirstIncompleteEventIndex(9), -1);
  EXPECT_EQ(e->getEventClearedCount(9), 0);
  EXPECT_EQ(e->getEventClearedStatus(0, 3), 1);
  EXPECT_EQ(e->getEventClearedStatus(0, 9), 0);
  // Drift and special sectors are not career events.
  clearAll(3);
  clearAll(4);
  EXPECT_EQ(e->getEventClearedCount(), 10);
}

TEST_F(Career, TheGameFinishesAtTheTwentyFourthCareerEvent) {
  int cleared = 0;
  for (int s = 0; s < 3; ++s)
    for (int ev = 0; ev < 8; ++ev) {
      EXPECT_FALSE(e->isGameFinished()) << cleared;
      e->career.clearedStatus[s][ev] = true;
      ++cleared;
    }
  EXPECT_TRUE(e->isGameFinished());
}

TEST_F(Career, PursesAndPrizeMoney) {
  e->sectors[0].events[1].prizeMoney = 1000;
  EXPECT_EQ(e->getEventPurse(0, 1), 1000);
  clear(0, {1});
  EXPECT_EQ(e->getEventPurse(0, 1), 250);
  clear(2, {7});
  EXPECT_EQ(e->getEventPurse(0, 1), 1000);
  EXPECT_EQ(e->getEventPurse(0, 8), 0);

  e->career.money = 99999000;
  e->awardCareerPrizeMoney(5000);
  EXPECT_EQ(e->rmsGetCareerMoney(), 99999999);
  e->career.money = 99999000;
  e->awardCareerPrizeMoney(INT_MAX);
  EXPECT_EQ(e->rmsGetCareerMoney(), 99999999);
  e->career.money = 10;
  e->awardCareerPrizeMoney(990);
  EXPECT_EQ(e->rmsGetCareerMoney(), 1000);
}

TEST_F(Career, SubmittedRecordsOnlyImprove) {
  e->loadTrack(2);
  e->submitBestLapTime(50000);
  e->submitBestLapTime(60000);
  EXPECT_EQ(e->rmsGetTrackBestLapTime(2), 50000);
  e->submitBestLapTime(40000);
  EXPECT_EQ(e->rmsGetTrackBestLapTime(2), 40000);
  e->career.bestLap[2] = -5;  // 0 or below: no record
  e->submitBestLapTime(70000);
  EXPECT_EQ(e->rmsGetTrackBestLapTime(2), 70000);

  e->submitBestRaceTime(200000);
  e->submitBestRaceTime(210000);
  EXPECT_EQ(e->rmsGetTrackBestRaceTime(2), 200000);
  e->submitBestRaceTime(190000);
  EXPECT_EQ(e->rmsGetTrackBestRaceTime(2), 190000);

  e->loadTrack(3);
  e->submitBestRaceSpeed(300);
  e->submitBestRaceSpeed(200);
  EXPECT_EQ(e->rmsGetTrackBestRaceTime(3), 300);
  e->submitBestRaceSpeed(400);
  EXPECT_EQ(e->rmsGetTrackBestRaceTime(3), 400);

  e->submitStylepoints(900);
  e->submitStylepoints(800);
  EXPECT_EQ(e->rmsGetTrackBiggestStylepoints(3), 900);
  e->submitStylepoints(1200);
  EXPECT_EQ(e->rmsGetTrackBiggestStylepoints(3), 1200);

  e->setCurrentRaceSectorIndex(3);
  e->setCurrentRaceEventIndex(2);
  EXPECT_EQ(e->rmsGetDriftEventScore(2), -1);
  e->submitDriftEventScore(5000);
  e->submitDriftEventScore(4000);
  EXPECT_EQ(e->rmsGetDriftEventScore(2), 5000);
  e->submitDriftEventScore(6000);
  EXPECT_EQ(e->rmsGetDriftEventScore(2), 6000);
  // Outside sector 3 there is no drift score to set.
  e->setCurrentRaceSectorIndex(0);
  e->submitDriftEventScore(9999);
  EXPECT_EQ(e->rmsGetDriftEventScore(2), 6000);
  // A track outside the table keeps nothing.
  e->loadTrack(30);
  e->submitBestLapTime(1);
  EXPECT_EQ(e->rmsGetTrackBestLapTime(30), 0);
}

TEST(CareerRules, RecordsBeaten) {
  const struct {
    int type, oldRecord, newRecord;
    bool beaten;
  } cases[] = {
      {0, -1, 1, false}, {0, -1, -5, false}, {0, 100, 90, true},  {0, 100, 110, false}, {0, 100, 100, false},
      {7, 100, 90, true}, {5, 100, 90, true}, {6, 100, 120, true}, {6, 100, 90, false},  {8, 100, 120, true},
      {8, 100, 80, false}, {9, 1, 0, false},  {-1, 1, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AppEngine::isRecordBeaten(c.type, c.oldRecord, c.newRecord), c.beaten)
        << c.type << "," << c.oldRecord << "," << c.newRecord;
}

TEST_F(Career, RecordForAnEventByItsType) {
  // Event (0, 0) is a circuit on track 1, (0, 6) a bounty on track 14.
  EXPECT_EQ(e->getRecordForEvent(0, 0), -1);
  e->career.bestRace[1] = 123000;
  EXPECT_EQ(e->getRecordForEvent(0, 0), 123000);
  e->career.bestRace[14] = 40000;
  EXPECT_EQ(e->getRecordForEvent(0, 6), 40000);
  // Drift events read their drift score.
  EXPECT_EQ(e->getRecordForEvent(3, 1), -1);
  e->career.driftScores[1] = 7000;
  EXPECT_EQ(e->getRecordForEvent(3, 1), 7000);
  // The tutorial has no record; neither has an event outside the table.
  e->career.bestRace[0] = 5;
  EXPECT_EQ(e->getRecordForEvent(4, 0), -1);
  EXPECT_EQ(e->getRecordForEvent(0, 8), -1);
}

TEST_F(Career, CurrentRaceAndRandomPick) {
  e->setCurrentRaceSectorIndex(1);
  e->setCurrentRaceEventIndex(7);
  EXPECT_EQ(e->getCurrentEvent(), e->getEvent(1, 7));
  // The drift sector has five events: event 7 becomes 0.
  e->setCurrentRaceSectorIndex(3);
  EXPECT_EQ(e->getCurrentRaceEventIndex(), 0);
  e->setCurrentRaceEventIndex(5);
  EXPECT_EQ(e->getCurrentRaceEventIndex(), 0);
  e->setCurrentRaceSectorIndex(6);
  EXPECT_EQ(e->getCurrentRaceSectorIndex(), 3);
  e->setNextRaceNumLaps(300);
  EXPECT_EQ(e->getNextRaceNumLaps(), 44);

  e->setRandomCurrentRaceEvent();
  EXPECT_EQ(e->getCurrentRaceSectorIndex(), 0);
  EXPECT_EQ(e->getCurrentRaceEventIndex(), 0);
  clear(1, {5});
  clearAll(3);  // drift events are not picked
  for (int i = 0; i < 50; ++i) {
    e->setCurrentRaceSectorIndex(0);
    e->setRandomCurrentRaceEvent();
    ASSERT_EQ(e->getCurrentRaceSectorIndex(), 1);
    ASSERT_EQ(e->getCurrentRaceEventIndex(), 5);
  }
  // Several: each cleared event is picked, and nothing else.
  clear(0, {2});
  clear(2, {6});
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 300; ++i) {
    e->setRandomCurrentRaceEvent();
    const int s = e->getCurrentRaceSectorIndex(), ev = e->getCurrentRaceEventIndex();
    ASSERT_TRUE((s == 0 && ev == 2) || (s == 1 && ev == 5) || (s == 2 && ev == 6)) << s << "," << ev;
    ++seen[s];
  }
  for (int n : seen) EXPECT_GT(n, 50);
}

TEST_F(Career, MultiplayerOpponents) {
  Event* lan = e->getEvent(4, 0);
  ASSERT_EQ(lan->opponentCars.length, 1);
  e->setMultiplayerOpponent(0, 9);
  EXPECT_EQ(lan->opponentCars[0], 9);
  e->setMultiplayerOpponent(1, 4);
  e->setMultiplayerOpponent(-1, 4);
  e->setMultiplayerOpponent(0, 28);
  EXPECT_EQ(lan->opponentCars[0], 9);
}

TEST_F(Career, ScriptedCareerUnlocksEveryCarAndSavesEachStep) {
  int unlocked = e->numCarsUnlocked();
  EXPECT_GT(unlocked, 0);
  EXPECT_LT(unlocked, e->getNumCarsBuyable());
  int steps = 0;
  while (!e->isGameFinished() && steps < 40) {
    const int s = e->getCurrentIncompleteSectorIndex();
    const int ev = e->getFirstIncompleteEventIndex(s);
    ASSERT_TRUE(e->isEventUnlocked(s, ev)) << s << "," << ev;
    ASSERT_EQ(e->getEventClearedStatus(s, ev), 0);
    e->setEventCleared(s, ev, 1000);
    ++steps;
    // Saved at once, and it reads back into a fresh career the same.
    const testsupport::Bytes saved = savedRecord();
    EXPECT_EQ(saved, bytesOf(career::write(e->career, e->careerData())));
    CareerRecord back;
    const CareerData data = e->careerData();
    career::reset(back, data);
    ASSERT_TRUE(career::read(testsupport::arrayOf(saved), back, data));
    EXPECT_TRUE(back.clearedStatus[s][ev]);
    EXPECT_EQ(back.stylePoints, 1000 * steps);
    // Cars only ever unlock.
    const int now = e->numCarsUnlocked();
    EXPECT_GE(now, unlocked);
    unlocked = now;
  }
  EXPECT_EQ(steps, 24);
  EXPECT_TRUE(e->isGameFinished());
  // Every buyable car unlocked once the career sectors are done, with the
  // drift sector the current one.
  EXPECT_EQ(e->getCurrentIncompleteSectorIndex(), 3);
  EXPECT_EQ(e->numCarsUnlocked(), e->getNumCarsBuyable());
}

TEST_F(Career, BuyingAndSellingMoveCarsBetweenTheLists) {
  const int n = e->getNumCars();
  ASSERT_EQ(n, 28);
  e->purchaseCareerCar(3);
  EXPECT_EQ(e->rmsGetCareerMoney(), 25000 - e->getCarPrice(3));
  for (int i = 0; i < n - 1; ++i) EXPECT_EQ(e->career.dealer[i], i < 3 ? i : i + 1) << i;
  EXPECT_EQ(e->career.dealer[n - 1], -1);
  EXPECT_EQ(e->getNthOwnedCar(0), 3);
  EXPECT_EQ(e->getNthOwnedCar(1), -1);
  EXPECT_EQ(e->getCareerNumCarsOwned(), 1);
  EXPECT_TRUE(e->careerCarOwned(3));
  EXPECT_EQ(e->career.carColor[3], e->getCarDefaultColor(3));

  // Refused: a car not at the dealer, a car outside the table.
  e->purchaseCareerCar(3);
  e->purchaseCareerCar(28);
  e->purchaseCareerCar(-1);
  EXPECT_EQ(e->getCareerNumCarsOwned(), 1);
  EXPECT_EQ(e->getNthOwnedCar(1), -1);
  // Refused: selling a car not owned.
  const int money = e->rmsGetCareerMoney();
  e->sellCareerCar(4);
  e->sellCareerCar(-1);
  EXPECT_EQ(e->rmsGetCareerMoney(), money);
  EXPECT_EQ(e->career.dealer[n - 1], -1);

  e->upgradeTypes[0].groups[1].levels[3] = 2;
  e->sellCareerCar(3);
  EXPECT_EQ(e->career.dealer[n - 1], 3);
  EXPECT_EQ(e->career.dealer[3], 4);
  EXPECT_EQ(e->getNthOwnedCar(0), -1);
  EXPECT_EQ(e->getCareerNumCarsOwned(), 0);
  EXPECT_EQ(e->getCarAccessoryLevel(3, 0, 1), 0);
  EXPECT_GT(e->rmsGetCareerMoney(), money);

  // Refused: a sale the dealer's list has no free slot for; nothing changes.
  e->purchaseCareerCar(5);
  const int full = e->rmsGetCareerMoney();
  e->career.dealer[n - 1] = 5;
  e->sellCareerCar(5);
  EXPECT_TRUE(e->careerCarOwned(5));
  EXPECT_EQ(e->rmsGetCareerMoney(), full);
  EXPECT_EQ(e->getCareerNumCarsOwned(), 1);
}

TEST_F(Career, AFreeSlotHoldsMinusOne) {
  EXPECT_TRUE(e->careerCarOwned(-1));
  for (int c = 0; c < e->getNumCars(); ++c) e->purchaseCareerCar(static_cast<signed char>(c));
  EXPECT_EQ(e->getCareerNumCarsOwned(), 28);
  EXPECT_FALSE(e->careerCarOwned(-1));
  EXPECT_EQ(e->career.dealer[0], -1);
}

TEST(CareerRules, RemovingTheLastOccurrence) {
  midp::array<short> list(5);
  const short values[5] = {4, 2, 7, 2, 9};
  for (int i = 0; i < 5; ++i) list[i] = values[i];
  AppEngine::removeCarFromList(list, 2);
  const short want[5] = {4, 2, 7, 9, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i], want[i]) << i;
  AppEngine::removeCarFromList(list, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i], want[i]) << i;
}

TEST_F(Career, CarsUnlockByStylePointsThenProgress) {
  // Car 9: sector 1, event 2, 1500 style points.
  ASSERT_EQ(e->getCarUnlockSector(9), 1);
  ASSERT_EQ(e->getCarUnlockEvent(9), 2);
  ASSERT_EQ(e->getRequiredStylePointsForCar(9), 1500);
  clearAll(0);
  clear(1, {0, 1, 2});
  EXPECT_FALSE(e->isCarUnlocked(9));  // too few style points, whatever the progress
  e->career.stylePoints = 1500;
  EXPECT_TRUE(e->isCarUnlocked(9));
  e->career.clearedStatus[1][2] = false;
  EXPECT_FALSE(e->isCarUnlocked(9));  // the first uncleared event is 2: not above 2
  // Sector 0 unfinished: a sector 1 car stays locked; a sector 0 car with
  // unlock event -1 is open.
  e->career.clearedStatus[0][7] = false;
  e->career.clearedStatus[1][2] = true;
  EXPECT_FALSE(e->isCarUnlocked(9));
  EXPECT_TRUE(e->isCarUnlocked(0));
  EXPECT_FALSE(e->isCarUnlocked(28));
  // The count goes over the buyable cars only.
  e->career.stylePoints = 1 << 30;
  clearAll(0);
  clearAll(1);
  clearAll(2);
  EXPECT_EQ(e->numCarsUnlocked(), 20);
  EXPECT_EQ(e->getNumCarsBuyable(), 20);
}

namespace {

// The tuner fixture's catalogue and cars.
class FixtureCareer : public testing::Test {
 protected:
  void SetUp() override {
    game.writeBundleFile("cars.bin", bytesOf(tunerfixture::carFile()));
    game.writeBundleFile("tunershop.bin", bytesOf(tunerfixture::shopFile()));
    testing::internal::CaptureStdout();
    const bool launched = game.launch();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(launched);
    e = game.engine();
  }

  testsupport::GameHarness game;
  AppEngine* e = nullptr;
};

}  // namespace

TEST_F(FixtureCareer, WorthOfACarWithUpgrades) {
  // Performance levels (1, 2, 0, 0) and a body kit on a 20000 car:
  // (20000 + 1000 + 1500 + 2500 + 3000) / 2.
  e->upgradeTypes[0].groups[0].levels[1] = 1;
  e->upgradeTypes[0].groups[1].levels[1] = 2;
  e->upgradeTypes[1].groups[0].levels[1] = 2;  // the kit surcharge and item are not counted
  EXPECT_EQ(e->getCareerCarWorth(1), 14000);
  EXPECT_EQ(e->getCareerCarWorth(0), 10000);
  EXPECT_EQ(e->getCareerCarWorth(-1), 0);
  EXPECT_EQ(e->getCareerCarWorth(5), 0);
  // A level past the items counts the items there are.
  e->upgradeTypes[0].groups[1].levels[1] = 9;
  EXPECT_EQ(e->getCareerCarWorth(1), 14000);
}

TEST_F(FixtureCareer, NowRacingParameters) {
  e->rmsSetActiveCarIndex(2);
  e->setRaceParameters(2);
  EXPECT_TRUE(e->isCurrentRaceCareer());
  // Stock: the table's steering, nitro extra 1.0.
  EXPECT_EQ(e->getCarNowRacingParamSteeringInc(), 0x8000);
  EXPECT_EQ(e->getCarNowRacingNitroExtra(), ONE);
  EXPECT_EQ(e->getCarNowRacingNitroLevel(), 0);
  // Handling level 2 uses item 1 (1.75); the table is unchanged.
  e->purchaseCareerTunerAccessory(2, 0, 2, 2);
  e->setCarNowRacingParameters();
  EXPECT_EQ(e->getCarNowRacingParamSteeringInc(), 0xE000);
  EXPECT_EQ(e->getCarNowRacingParamSteeringRecentreInc(), 0);
  EXPECT_EQ(e->getCarParamSteeringInc(2), 0x8000);
  EXPECT_EQ(e->getCarNowRacingAccessoryLevel(2), 2);
  // Upgraded top speeds and accelerations are prepared from the car's gears
  // (none here).
  EXPECT_EQ(e->nowRacingGearMaxSpeed.length, 0);
  // Adjustments: 1.0 at level 0 and below, the last item past the items.
  for (int g = 0; g < 4; ++g) {
    EXPECT_EQ(e->getUpgradeAdjustment(g, 0), ONE) << g;
    EXPECT_EQ(e->getUpgradeAdjustment(g, -1), ONE) << g;
  }
  EXPECT_EQ(e->getUpgradeAdjustment(2, 1), 0x18000);
  EXPECT_EQ(e->getUpgradeAdjustment(2, 7), 0x1C000);
  EXPECT_EQ(e->getUpgradeAdjustment(3, 1), ONE);  // the nitro group has no items
  e->setRaceParameters(1);
  EXPECT_FALSE(e->isCurrentRaceCareer());
}

TEST_F(Career, HotCarEventsUseNoUpgrades) {
  e->purchaseCareerCar(4);
  e->rmsSetActiveCarIndex(4);
  e->purchaseCareerTunerAccessory(4, 0, 2, 1);  // handling
  e->purchaseCareerTunerAccessory(4, 0, 3, 2);  // nitro
  const int handling = e->getUpgradeAdjustment(2, 1), nitro = e->getUpgradeAdjustment(3, 2);
  ASSERT_GT(handling, ONE);
  ASSERT_GT(nitro, ONE);
  e->setCurrentRaceSectorIndex(0);
  e->setCurrentRaceEventIndex(0);
  e->setCarNowRacingParameters();
  EXPECT_EQ(e->getCarNowRacingParamSteeringInc(), MathExt::Fmul(e->getCarParamSteeringInc(4), handling));
  EXPECT_EQ(e->getCarNowRacingNitroExtra(), nitro);
  EXPECT_EQ(e->getCarNowRacingNitroLevel(), 2);
  // Event (0, 5) is a hot-car event.
  e->setCurrentRaceEventIndex(5);
  ASSERT_EQ(e->getCurrentEventType(), 5);
  e->setCarNowRacingParameters();
  EXPECT_EQ(e->getCarNowRacingParamSteeringInc(), e->getCarParamSteeringInc(4));
  EXPECT_EQ(e->getCarNowRacingNitroExtra(), ONE);
  EXPECT_EQ(e->getCarNowRacingNitroLevel(), 0);
  EXPECT_EQ(e->getCarNowRacingAccessoryLevel(3), 2);
}
