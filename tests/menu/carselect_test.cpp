// The car pages: the dealer's list and the first purchase from a new
// career, the car select's selection around free look, the price and worth
// lines, the locked-car line, and the career garage's items.
#include <gtest/gtest.h>

#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/CareerRecord.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

std::vector<int> items(const midp::array<short>& list) {
  std::vector<int> out;
  for (int i = 0; i < AppEngine::menuGetLength(list); ++i) out.push_back(AppEngine::menuGetItem(list, i));
  return out;
}

std::vector<int> chars(const SDKStringZel& s) {
  std::vector<int> out;
  if (const SDKString* t = s.getString())
    for (int i = 0; i < t->length; ++i) out.push_back(t->charAt(i));
  return out;
}

// The saved career record's bytes, without the store's 8-byte header.
std::vector<signed char> savedCareer(MenuHarness& h) {
  std::vector<signed char> out;
  auto bytes = h.record("gamedata");
  if (!bytes) return out;
  for (size_t i = 8; i < bytes->size(); ++i) out.push_back(static_cast<signed char>((*bytes)[i]));
  return out;
}

std::vector<signed char> written(AppEngine* e, const CareerRecord& c) {
  midp::array<signed char> a = career::write(c, e->careerData());
  std::vector<signed char> out;
  for (int i = 0; i < a.length; ++i) out.push_back(a[i]);
  return out;
}

TEST(CarSelectFirstCar, ANewCareerBuysItsFirstCarAtTheDealer) {
  MenuHarness h;
  ASSERT_TRUE(h.launch(7, [](AppEngine* e) {
    e->rmsSetGameExists(true);
    e->career.firstRunCounter = 1;
  }));
  ASSERT_TRUE(h.runUntil([&] { return h.state() == 7 && h.phase() == 1; }, 400));
  SceneMenu* m = h.menu();
  AppEngine* e = h.engine();
  ASSERT_EQ(e->getCareerNumCarsOwned(), 0);
  // Every buyable car is offered, in index order, in the alley.
  std::vector<int> all;
  for (int c = 0; c < e->getNumCarsBuyable(); ++c) all.push_back(c);
  EXPECT_EQ(items(m->dealerCarList), all);
  EXPECT_EQ(&m->carList[0], &m->dealerCarList[0]);
  EXPECT_FALSE(m->dealerEmpty);
  EXPECT_EQ(m->garage.currentEnvironment, SceneMenuGarage::ALLEY);
  EXPECT_TRUE(e->quadEffectManager.getGroupVisible(49));
  e->clearWindow(true);
  ASSERT_TRUE(h.runUntil([&] { return h.state() == 8 && h.phase() == 1; }, 200));
  // The first car costs what the career has: confirm 10, then state 10.
  const int car = AppEngine::menuGetSelectedItem(m->dealerCarList);
  e->career.money = e->getCarPrice(car) + 7;
  e->saveRMSGameData();
  const std::vector<signed char> before = savedCareer(h);
  m->processMenuSelect();
  ASSERT_EQ(m->confirmId, 10);
  m->processActionConfirm(true, true);
  EXPECT_EQ(m->nextState, 10);
  EXPECT_TRUE(e->careerCarOwned(static_cast<signed char>(car)));
  // The saved bytes are the writer's for the old career with the car
  // bought and made active.
  CareerRecord bought;
  career::reset(bought, e->careerData());
  midp::array<signed char> old(static_cast<int>(before.size()));
  for (int i = 0; i < old.length; ++i) old[i] = before[static_cast<size_t>(i)];
  ASSERT_TRUE(career::read(old, bought, e->careerData()));
  {
    CareerRecord now = e->career;
    e->career = bought;
    e->purchaseCareerCar(static_cast<signed char>(car));
    e->rmsSetActiveCarIndex(static_cast<signed char>(car));
    bought = e->career;
    e->career = now;
  }
  EXPECT_EQ(bought.money, 7);
  EXPECT_EQ(savedCareer(h), written(e, bought));
  ASSERT_TRUE(h.runUntil([&] { return h.state() == 10; }, 300));
  EXPECT_TRUE(m->currentCarOwned);
}

class CarPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.launchToMainMenu());
    m = h.menu();
    e = h.engine();
  }
  void own(int car) {
    e->career.money += e->getCarPrice(car);
    e->purchaseCareerCar(static_cast<signed char>(car));
  }
  // Enters state s as the state machine does, coming from `from`.
  void enter(int s, int from) {
    m->prevState = from;
    m->state = s;
    m->phase = 0;
    m->nextState = -1;
    m->enterState();
  }

  MenuHarness h;
  SceneMenu* m = nullptr;
  AppEngine* e = nullptr;
};

TEST_F(CarPages, TheCarSelectReturnsFromFreeLookToTheCarSelectedBefore) {
  own(2);
  own(5);
  own(9);
  e->rmsSetActiveCarIndex(5);
  enter(23, 20);
  EXPECT_EQ(items(m->ownedCarList), (std::vector<int>{2, 5, 9}));
  EXPECT_EQ(AppEngine::menuGetSelectedItem(m->ownedCarList), 5);
  m->carBeforeFreeLook = 9;
  enter(23, 24);
  EXPECT_EQ(AppEngine::menuGetSelectedItem(m->ownedCarList), 9);
  // Elsewhere the active car; index 0 when the active car is not owned.
  enter(23, 20);
  EXPECT_EQ(AppEngine::menuGetSelectedItem(m->ownedCarList), 5);
  e->rmsSetActiveCarIndex(-1);
  enter(23, 20);
  EXPECT_EQ(AppEngine::menuGetSelection(m->ownedCarList), 0);
}

TEST_F(CarPages, ADealerListOfUnchangedLengthKeepsItsIndex) {
  own(0);
  e->rmsSetActiveCarIndex(0);
  enter(21, 20);
  const int n = e->getNumCarsBuyable() - 1;
  ASSERT_EQ(AppEngine::menuGetLength(m->dealerCarList), n);
  AppEngine::menuSetSelection(m->dealerCarList, 4);
  enter(21, 20);
  EXPECT_EQ(AppEngine::menuGetSelection(m->dealerCarList), 4);
  EXPECT_EQ(AppEngine::menuGetSelectedItem(m->dealerCarList), 5);
  // Every car owned: an empty dealer keeps the garage's car.
  for (int c = 1; c < e->getNumCarsBuyable(); ++c) own(c);
  const int shown = m->garage.requestedCar;
  enter(21, 20);
  EXPECT_TRUE(m->dealerEmpty);
  EXPECT_EQ(m->garage.requestedCar, shown);
}

TEST_F(CarPages, TheSellPageShowsTheWorthAndTheOthersThePrice) {
  own(3);
  e->rmsSetActiveCarIndex(3);
  e->purchaseCareerTunerAccessory(3, 0, 0, 2);
  const int worth = e->getCareerCarWorth(3), price = e->getCarPrice(3);
  ASSERT_NE(worth, price);
  auto shown = [&](int s) {
    m->state = s;
    m->setCarPrice(3);
    std::vector<int> all = chars(m->textBuffers[SceneMenu::PRICE_TEXT]);
    return std::vector<int>(all.begin() + m->priceLabelLength, all.end());
  };
  auto money = [&](int amount) {
    SDKStringZel s(AppEngine::STRING_POOL_CAPACITY, 0);
    e->moneyToSDKString(amount, s);
    return chars(s);
  };
  EXPECT_EQ(shown(22), money(worth));
  EXPECT_EQ(shown(21), money(price));
  EXPECT_EQ(shown(23), money(price));
}

TEST_F(CarPages, ALockedCarSaysWhatUnlocksIt) {
  // Find a car locked by style points and one locked only by its event.
  int byPoints = -1, byEvent = -1, noEvent = -1;
  for (int c = 0; c < e->getNumCarsBuyable(); ++c) {
    if (e->isCarUnlocked(c)) continue;
    if (e->getCarUnlockEvent(c) < 0) {
      if (noEvent < 0) noEvent = c;
      continue;
    }
    if (e->getRequiredStylePointsForCar(c) > 0 && byPoints < 0) byPoints = c;
    if (e->getRequiredStylePointsForCar(c) == 0 && byEvent < 0) byEvent = c;
  }
  ASSERT_GE(byPoints, 0);
  ASSERT_GE(byEvent, 0);
  ASSERT_GE(noEvent, 0);
  // An unlock event outside the sector's events: no line.
  e->career.stylePoints = 1 << 20;
  EXPECT_EQ(m->carLockedLine(noEvent, nullptr), -1);
  e->career.stylePoints = 0;
  EXPECT_EQ(m->carLockedLine(0, nullptr), 0);
  EXPECT_EQ(m->carLockedLine(byEvent, nullptr), 496);
  EXPECT_EQ(m->carLockedLine(byPoints, nullptr), 495);
  // Enough points but the event not won: the event's line, not "0 more".
  e->career.stylePoints = e->getRequiredStylePointsForCar(byPoints);
  ASSERT_FALSE(e->isCarUnlocked(byPoints));
  EXPECT_EQ(m->carLockedLine(byPoints, nullptr), 496);
}

// The padlock closes over a locked car on the car pages, but never on the
// quick race's car select (40), where every car may race.
TEST_F(CarPages, NoPadlockOnTheQuickRacesCarSelect) {
  int locked = -1;
  for (int c = 0; c < e->getNumCarsBuyable() && locked < 0; ++c)
    if (!e->isCarUnlocked(c)) locked = c;
  ASSERT_GE(locked, 0);
  QuadEffectManager& q = e->quadEffectManager;
  const int padlock = 87;
  for (int s : {23, 21, 40}) {
    SCOPED_TRACE(s);
    m->state = s;
    m->garage.shownCar = locked;
    const int shown = m->showPadlock();
    EXPECT_EQ(shown, s == 40 ? 0 : 1);
    q.playAnimTo(SceneMenu::PADLOCK_ANIM, shown);
    q.updateAnim(SceneMenu::PADLOCK_ANIM, 1000);
    EXPECT_EQ(q.getMesh(padlock)->alpha, s == 40 ? 0 : 1 << 16);
  }
  // An unlocked car: open everywhere.
  m->state = 23;
  m->garage.shownCar = 0;
  ASSERT_TRUE(e->isCarUnlocked(0));
  EXPECT_EQ(m->showPadlock(), 0);
}

TEST_F(CarPages, TheGarageOffersBuyingAndSellingOnlyWhenTheyCanBeDone) {
  own(0);
  e->rmsSetActiveCarIndex(0);
  enter(20, 13);
  EXPECT_EQ(items(m->garageMenu), (std::vector<int>{31, 132, 32}));
  EXPECT_EQ(m->garageMenuIcons[1], 187);
  own(1);
  enter(20, 13);
  EXPECT_EQ(items(m->garageMenu), (std::vector<int>{31, 132, 436, 32}));
  for (int c = 2; c < e->getNumCarsBuyable(); ++c) own(c);
  enter(20, 13);
  EXPECT_EQ(items(m->garageMenu), (std::vector<int>{31, 436, 32}));
  EXPECT_TRUE(m->currentCarOwned);
  EXPECT_EQ(m->garage.currentEnvironment, SceneMenuGarage::GARAGE);
}

TEST_F(CarPages, TheBuyPagesWaitForTheFadeAndLeaveOnceTheCarAndPanelAreDone) {
  own(0);
  e->rmsSetActiveCarIndex(0);
  m->prevState = 20;
  m->stateTransitionOut(21);
  ASSERT_TRUE(h.runUntil([&] { return h.state() == 21 && h.phase() == 1; }, 300));
  EXPECT_TRUE(e->quadEffectManager.getGroupVisible(49));
  m->processMenuBack();
  ASSERT_TRUE(h.runUntil([&] { return h.state() == 20; }, 400));
  EXPECT_FALSE(e->quadEffectManager.getGroupVisible(49));
  EXPECT_EQ(m->carStatPanelState, SceneMenu::CAR_STAT_CLOSED);
}

}  // namespace
