// Choosing and going back per state, the affordability of a car, and what
// the confirms' answers do to the career and its saved record.
#include <gtest/gtest.h>

#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

// Calls the scene's select, back and confirm handlers on a launched game and checks the confirm id
// or next state they leave. A test places the scene in a state, fills the list that state reads,
// sets money or the active car, then calls the handler. After the launch only the quitting test
// runs frames, so elsewhere nextState can be read as the handler left it. Effects on the career
// are checked mainly in the record read back from the store, so a change that was made but not
// saved fails too.
class MenuChoices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.launchToMainMenu());
    m = h.menu();
    e = h.engine();
  }
  // Sets the fields directly and does not call enterState, so lists and confirmId keep their old
  // values and each test sets those it needs. Clearing nextState keeps an earlier choice from
  // passing as the new one.
  void place(int s) {
    m->state = s;
    m->phase = 1;
    m->nextState = -1;
  }
  // The saved career read back.
  CareerRecord saved() {
    // The reset comes before the read, as the record is filled against the engine's career data.
    CareerRecord c;
    career::reset(c, e->careerData());
    auto bytes = h.record("gamedata");
    // ASSERT cannot be used in a function that returns a value, so a missing record is reported
    // here and the reset career is returned below.
    EXPECT_TRUE(bytes.has_value());
    if (!bytes) return c;
    // The store's 8-byte header comes first.
    midp::array<signed char> record(static_cast<int>(bytes->size()) - 8);
    for (int i = 0; i < record.length; ++i) record[i] = static_cast<signed char>((*bytes)[i + 8]);
    EXPECT_TRUE(career::read(record, c, e->careerData()));
    return c;
  }
  // The second argument is an index into the list, not a car number. The list is made for 8 items,
  // which bounds how many a caller may pass.
  static midp::array<short> listOf(std::initializer_list<int> cars, int selected) {
    midp::array<short> list = AppEngine::menuMake(8);
    AppEngine::menuClear(list);
    for (int c : cars) AppEngine::menuAppendItem(list, c);
    AppEngine::menuSetSelection(list, static_cast<short>(selected));
    return list;
  }
  // Gives the career a car bought at the dealer.
  void own(int car) {
    // The purchase takes the price again, so the career's money ends as it was and tests can
    // compare balances across this call.
    e->career.money += e->getCarPrice(car);
    e->purchaseCareerCar(static_cast<signed char>(car));
    ASSERT_TRUE(e->careerCarOwned(static_cast<signed char>(car)));
  }
  // The first dealer cars with a price.
  std::vector<int> dealerCars(int n) {
    // Free cars are left out so that a price less one is still a meaningful amount; fewer than n
    // may come back, so callers check the size.
    std::vector<int> out;
    for (int c = 0; c < e->getNumCarsBuyable() && static_cast<int>(out.size()) < n; ++c)
      if (e->getCarPrice(c) > 0 && !e->careerCarOwned(static_cast<signed char>(c))) out.push_back(c);
    return out;
  }

  MenuHarness h;
  SceneMenu* m = nullptr;
  AppEngine* e = nullptr;
};

TEST_F(MenuChoices, ACarIsBoughtOutrightTradedInOrDeclined) {
  const std::vector<int> cars = dealerCars(2);
  ASSERT_EQ(cars.size(), 2u);
  own(cars[0]);
  e->rmsSetActiveCarIndex(static_cast<signed char>(cars[0]));
  const int car = cars[1];
  const int price = e->getCarPrice(car);
  const int worth = e->getCareerCarWorth(cars[0]);
  ASSERT_GT(worth, 0);
  // An active of -1 means there is no car to trade in; want is the confirm id expected.
  struct Case {
    int state, money, active, want;
  };
  // With a price of 1000 and a worth of 300, 1000 buys outright (9 in state 21, 10 in state 8),
  // 999 and 700 need the trade-in (17), and 699 is too little (7). With no active car even 999
  // gives 7.
  const Case cases[] = {
      {21, price, cars[0], 9},          {8, price, cars[0], 10},
      {21, price - 1, cars[0], 17},     {8, price - worth, cars[0], 17},
      {21, price - worth - 1, cars[0], 7}, {8, price - 1, -1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.money << " " << c.active);
    place(c.state);
    m->confirmId = -1;
    // Index 1 selects the car to buy; index 0 is the one already owned.
    m->dealerCarList = listOf({cars[0], car}, 1);
    e->career.money = c.money;
    e->rmsSetActiveCarIndex(static_cast<signed char>(c.active));
    m->processMenuSelect();
    EXPECT_EQ(m->confirmId, c.want);
  }
}

TEST_F(MenuChoices, BuyingTradingInAndSellingTheActiveCarChangeTheSavedCareer) {
  const std::vector<int> cars = dealerCars(3);
  ASSERT_EQ(cars.size(), 3u);
  // Buy outright (confirm 10): the car is owned and active, the money paid.
  place(8);
  // The 100 over the price is what must remain in the saved record.
  e->career.money = e->getCarPrice(cars[0]) + 100;
  m->dealerCarList = listOf({cars[0]}, 0);
  m->confirmId = 10;
  m->processActionConfirm(true, true);
  EXPECT_EQ(m->confirmId, -1);
  EXPECT_EQ(m->nextState, 10);
  CareerRecord c = saved();
  EXPECT_EQ(c.money, 100);
  EXPECT_EQ(c.activeCar, cars[0]);
  EXPECT_TRUE(m->currentCarOwned);
  // Trade in (confirm 17): the active car goes for its worth.
  place(21);
  // Read while the car is still owned, since the trade removes it. Money of price - worth + 50,
  // plus the worth, less the price, leaves 50.
  const int worth = e->getCareerCarWorth(cars[0]);
  e->career.money = e->getCarPrice(cars[1]) - worth + 50;
  m->dealerCarList = listOf({cars[1]}, 0);
  m->confirmId = 17;
  m->processActionConfirm(true, true);
  EXPECT_EQ(m->nextState, 20);
  c = saved();
  EXPECT_EQ(c.money, 50);
  EXPECT_EQ(c.activeCar, cars[1]);
  EXPECT_FALSE(e->careerCarOwned(static_cast<signed char>(cars[0])));
  // Sell the active car (confirm 11): the car before it becomes active.
  own(cars[2]);
  place(22);
  // The active car sits at index 1, so the one at index 0 is expected to take over.
  m->ownedCarList = listOf({cars[2], cars[1]}, 1);
  const int money = e->rmsGetCareerMoney();
  const int sold = e->getCareerCarWorth(cars[1]);
  m->confirmId = 11;
  m->processActionConfirm(true, true);
  c = saved();
  EXPECT_EQ(c.activeCar, cars[2]);
  EXPECT_EQ(c.money, money + sold);
  EXPECT_FALSE(e->careerCarOwned(static_cast<signed char>(cars[1])));
  EXPECT_EQ(m->nextState, 20);
  // "No" changes nothing and closes the confirm.
  const int before = e->rmsGetCareerMoney();
  place(21);
  m->dealerCarList = listOf({cars[0]}, 0);
  m->confirmId = 9;
  m->processActionConfirm(true, false);
  EXPECT_EQ(m->confirmId, -1);
  EXPECT_EQ(e->rmsGetCareerMoney(), before);
  EXPECT_EQ(m->nextState, -1);
}

TEST_F(MenuChoices, NoToResumingClearsTheFlagAndYesResumesTheRace) {
  place(4);
  // The flag is saved as true first, so the false read back below can only come from the answer's
  // own save.
  e->rmsSetRaceInProgress(true);
  e->saveRMSGameData();
  m->confirmId = 13;
  m->processActionConfirm(true, false);
  EXPECT_FALSE(saved().raceInProgress);
  EXPECT_EQ(m->nextState, 13);
  place(4);
  m->confirmId = 13;
  m->processActionConfirm(true, true);
  EXPECT_EQ(m->nextState, 39);
  EXPECT_EQ(e->getNextRaceNumLaps(), e->getCurrentEvent()->laps);
  EXPECT_EQ(e->getCurrentTrack(), e->getCurrentEvent()->track);
}

TEST_F(MenuChoices, QuittingSilencesGroupThreeAndEndsTheGameThroughTheExitState) {
  // Back on the main menu asks confirm 8; its window's yes answers.
  m->processMenuBack();
  ASSERT_EQ(m->confirmId, 8);
  // The tap has to wait until the window is fully open, and the answer then takes effect over
  // later frames.
  ASSERT_TRUE(h.runUntil([&] { return e->windowState == AppEngine::WINDOW_OPEN; }, 100));
  h.tapMesh(AppEngine::WINDOW_YES_MESH);
  ASSERT_TRUE(h.runUntil([&] { return m->confirmId == -1; }, 100));
  EXPECT_EQ(e->mediaManager->getGroupVolume(3), 0.0f);
  EXPECT_EQ(m->nextState, 19);
  // Frames run on through state 19 until the engine clears its running flag.
  ASSERT_TRUE(h.runUntil([&] { return !e->running.load(); }, 400));
}

TEST_F(MenuChoices, BackGoesWhereTheStateSays) {
  // Each row is a state and the state that back leads to.
  const int table[][2] = {{14, 13}, {17, 13}, {20, 13}, {40, 13}, {15, 14}, {18, 14}, {22, 20}, {23, 20},
                          {25, 20}, {26, 25}, {27, 26}, {30, 26}, {33, 26}, {34, 13}, {8, 20},  {21, 20}};
  for (const auto& row : table) {
    SCOPED_TRACE(row[0]);
    place(row[0]);
    m->processMenuBack();
    EXPECT_EQ(m->nextState, row[1]);
    EXPECT_EQ(m->confirmId, -1);
  }
  // The event select goes back to the map, or from the bonus sector to the
  // main menu.
  for (int sector : {0, 3}) {
    place(35);
    e->setCurrentRaceSectorIndex(sector);
    m->processMenuBack();
    EXPECT_EQ(m->nextState, sector == 3 ? 13 : 34);
  }
}

TEST_F(MenuChoices, MainMenuItemsAndOptionsChooseTheirPages) {
  // Each row is a menu item and the state it opens.
  const int items[][2] = {{24, 14}, {27, 17}, {29, 16}, {30, 20}, {33, 34}, {477, 35}};
  for (const auto& row : items) {
    SCOPED_TRACE(row[0]);
    place(13);
    m->mainMenu = listOf({row[0]}, 0);
    m->processMenuSelect();
    EXPECT_EQ(m->nextState, row[1]);
  }
  // Reads the sector left after the last row, item 477, so that row has to stay last.
  EXPECT_EQ(e->getCurrentRaceSectorIndex(), 3);
  // Options: the units toggle flips the setting and saves it; new career and
  // the prologue ask first.
  place(14);
  m->optionsMenu = AppEngine::menuMake(4);
  AppEngine::menuClear(m->optionsMenu);
  AppEngine::menuAppendItem(m->optionsMenu, SceneMenu::ITEM_UNITS, true, true);
  AppEngine::menuAppendItem(m->optionsMenu, SceneMenu::ITEM_NEW_CAREER);
  AppEngine::menuAppendItem(m->optionsMenu, SceneMenu::ITEM_PROLOGUE);
  // A known start makes the first select give false and the second true.
  e->setUnitsMiles(true);
  m->processMenuSelect();
  EXPECT_FALSE(e->areUnitsMiles());
  auto settings = h.record("gamesett");
  ASSERT_TRUE(settings.has_value());
  m->processMenuSelect();
  EXPECT_TRUE(e->areUnitsMiles());
  // The copy was taken after the first toggle, so a difference shows that the second one was saved
  // as well.
  EXPECT_NE(*h.record("gamesett"), *settings);
  for (int i : {1, 2}) {
    m->confirmId = -1;
    AppEngine::menuSetSelection(m->optionsMenu, static_cast<short>(i));
    m->processMenuSelect();
    EXPECT_EQ(m->confirmId, i == 1 ? 0 : 16);
  }
}

}  // namespace
