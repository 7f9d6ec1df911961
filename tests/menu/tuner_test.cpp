// The tuner shop: its menus, the first preview of the visual pages, the
// body kit's preview, the suspension drag, the costs by the car's factor,
// the purchases as the career saves them, and going back from a preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/CareerRecord.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/zel_sdk/SDKUtils.h"
#include "support/MenuHarness.h"
#include "support/TextRecorder.h"

namespace {

using testsupport::MenuHarness;
using testsupport::TextRecorder;
using testsupport::containsRun;

// Reading goes through the engine's own menu accessors, so the expected lists below don't depend
// on how a menu lays out its shorts.
std::vector<int> items(const midp::array<short>& list) {
  std::vector<int> out;
  for (int i = 0; i < AppEngine::menuGetLength(list); ++i) out.push_back(AppEngine::menuGetItem(list, i));
  return out;
}

// Every test starts at the main menu with car 5 bought, active and loaded in the garage. The tests
// then set the menu's state fields themselves and call its handlers directly instead of letting
// frames run.
class Tuner : public ::testing::Test {
 protected:
  static constexpr int CAR = 5;

  void SetUp() override {
    ASSERT_TRUE(h.launchToMainMenu());
    m = h.menu();
    e = h.engine();
    // The car's price is added on top of the starting money, so the purchase is covered whatever a
    // new career begins with.
    e->career.money += e->getCarPrice(CAR);
    e->purchaseCareerCar(CAR);
    e->rmsSetActiveCarIndex(CAR);
    m->garage.loadCar(CAR);
    m->currentCarOwned = true;
  }
  // Enters state s as if coming from another one. The origin matters, because a visual page
  // entered from 24 keeps its preview. nextState is cleared to -1, so a later value there can only
  // come from what the test does next.
  void enter(int s, int from) {
    m->prevState = from;
    m->state = s;
    m->phase = 0;
    m->nextState = -1;
    m->enterState();
  }
  // Opens the visual page of group g as the submenu's choice does.
  void visual(int s, int g, int from = 26) {
    // The order counts: entering 26 fills the type menu, the selection then picks the group, and
    // the page reads both when it is entered.
    m->tunerType = tunershop::TYPE_VISUAL;
    enter(26, 25);
    AppEngine::menuSetSelection(m->tunerTypeMenus[1], static_cast<short>(g));
    enter(s, from);
  }
  // Decodes the stored record instead of looking at e->career, so a check on it also proves that
  // the purchase was written out. With no record the reset career comes back and the test is
  // marked failed.
  CareerRecord saved() {
    CareerRecord c;
    career::reset(c, e->careerData());
    auto bytes = h.record("gamedata");
    EXPECT_TRUE(bytes.has_value());
    if (!bytes) return c;
    // The record's first 8 bytes are not part of what career::read takes: 108 stored bytes would
    // give it 100. A record shorter than that gives a length below zero, which the array turns
    // into an empty one.
    midp::array<signed char> record(static_cast<int>(bytes->size()) - 8);
    for (int i = 0; i < record.length; ++i) record[i] = static_cast<signed char>((*bytes)[i + 8]);
    EXPECT_TRUE(career::read(record, c, e->careerData()));
    return c;
  }
  // Level 0 means that nothing of the group is fitted; buying visual item n gives level n.
  int level(int type, int group) { return e->getCarAccessoryLevel(CAR, type, group); }

  MenuHarness h;
  SceneMenu* m = nullptr;
  AppEngine* e = nullptr;
};

TEST_F(Tuner, TheMenusListTheTypesAndTheBodyKitSaysWhenOneIsFitted) {
  enter(25, 20);
  EXPECT_EQ(items(m->tunerShopMenu), (std::vector<int>{136, 137, 499}));
  EXPECT_EQ(m->tunerShopMenuIcons[0], 190);
  EXPECT_EQ(m->tunerShopMenuIcons[2], 178);
  m->tunerType = 1;
  enter(26, 25);
  EXPECT_EQ(items(m->tunerTypeMenus[1]), (std::vector<int>{158, 160, 162, 180, 182, 197}));
  EXPECT_EQ(e->upgradeTypes[1].groupQuads[0], 196);
  e->career.money += 100000;
  e->purchaseCareerTunerAccessory(CAR, 1, 0, 1);
  // The body kit's entry is looked at only after 26 is entered again, as happens on the way back
  // from its page, 28.
  enter(26, 28);
  EXPECT_EQ(AppEngine::menuGetItem(m->tunerTypeMenus[1], 0), 476);
  EXPECT_EQ(e->upgradeTypes[1].groupQuads[0], 197);
}

TEST_F(Tuner, CostsFollowTheCarsFactor) {
  struct Case {
    int car, factorTenths, perf, kit;
  };
  // Performance item 0 (1000) times the factor; the body kit (3000) plus
  // 500 for each started 1.0 above 1.0.
  const Case cases[] = {{0, 10, 1000, 3000}, {5, 15, 1500, 3500}, {15, 25, 2500, 4000}};
  // The factor is 16.16 fixed point: 15 tenths is 98304, or 1.5. For the kit, 1.5 has one started
  // step above 1.0, giving 3000 + 500 = 3500, and 2.5 has two, giving 4000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.car);
    ASSERT_EQ(e->carTable.tunerCostFactor[c.car], 65536 * c.factorTenths / 10);
    EXPECT_EQ(e->getCarAccessoryCost(c.car, 0, 0, 0), c.perf);
    EXPECT_EQ(e->getCarAccessoryCost(c.car, 1, 0, 0), c.kit);
  }
}

TEST_F(Tuner, TheFirstPreviewDiffersFromTheFittedItemAndFreeLookKeepsIt) {
  struct Case {
    int state, group, fitted, want;
  };
  // The rows run on one career, so their order matters: each group is seen with nothing fitted
  // before its item is bought. An empty group previews item 1 and a fitted one previews 0, so the
  // page opens on a visible change.
  const Case cases[] = {{30, 2, 0, 1}, {30, 2, 2, 0}, {32, 4, 0, 1}, {32, 4, 3, 0}, {33, 5, 1, 0}};
  e->career.money = 1 << 24;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " fitted " << c.fitted);
    if (c.fitted > 0) e->purchaseCareerTunerAccessory(CAR, 1, c.group, static_cast<signed char>(c.fitted));
    ASSERT_EQ(level(1, c.group), c.fitted);
    visual(c.state, c.group);
    EXPECT_EQ(m->tunerValue, c.want);
    // 4 is a value no first preview here gives, so finding it after entry from 24 shows that the
    // page did not choose again.
    m->tunerValue = 4;
    visual(c.state, c.group, 24);
    EXPECT_EQ(m->tunerValue, 4);
  }
  // The vinyl preview is on both models; back puts the fitted one back.
  visual(32, 4);
  ASSERT_NE(m->garage.carModel, nullptr);
  // The loop left vinyl 3 fitted, so the preview is 0 here and going back has a different value to
  // restore.
  EXPECT_EQ(m->garage.carModel->vinylItem, m->tunerValue);
  m->phase = 1;
  m->processMenuBack();
  EXPECT_EQ(m->garage.carModel->vinylItem, level(1, 4));
  if (m->garage.reflectionModel) {
    EXPECT_EQ(m->garage.reflectionModel->vinylItem, level(1, 4));
  }
}

TEST_F(Tuner, TheBodyKitPageShowsTheOtherStateAndRemovingItPaysHalf) {
  ASSERT_EQ(level(1, 0), 0);
  visual(28, 0);
  ASSERT_NE(m->garage.carModel, nullptr);
  EXPECT_TRUE(m->garage.carModel->isBodykitShown());
  // The value is 0 although nothing is fitted, where the other visual pages would start at 1. What
  // is previewed shows in the model, not in this number.
  EXPECT_EQ(m->tunerValue, 0);
  // Bought (confirm 3): level 1, paid, back to 26.
  const int cost = e->getCarAccessoryCost(CAR, 1, 0, 0);
  // The extra 11 is what must remain, so a wrong charge can't hide behind a zero balance. At
  // factor 1.5 the kit costs 3500: 3511 falls to 11, and the removal later adds 1750 for 1761.
  e->career.money = cost + 11;
  m->phase = 1;
  m->processMenuSelect();
  ASSERT_EQ(m->confirmId, 3);
  m->processActionConfirm(true, true);
  EXPECT_EQ(saved().money, 11);
  EXPECT_EQ(level(1, 0), 1);
  EXPECT_EQ(m->nextState, 26);
  // Fitted: the page previews the car without it; removal (15) pays half.
  visual(28, 0);
  EXPECT_FALSE(m->garage.carModel->isBodykitShown());
  m->phase = 1;
  m->processMenuSelect();
  ASSERT_EQ(m->confirmId, 15);
  m->processActionConfirm(true, true);
  EXPECT_EQ(saved().money, 11 + (cost >> 1));
  EXPECT_EQ(level(1, 0), 0);
}

TEST_F(Tuner, APerformanceLevelIsBoughtAndThePageStays) {
  m->tunerType = 0;
  enter(26, 25);
  AppEngine::menuSetSelection(m->tunerTypeMenus[0], 1);
  enter(27, 26);
  // Nothing is bought in group 1 yet, so the next item is index 0. Twice its cost is put in the
  // purse, which leaves exactly one cost if it is charged once.
  const int cost = e->getCarAccessoryCost(CAR, 0, 1, 0);
  e->career.money = cost * 2;
  m->phase = 1;
  m->processMenuSelect();
  ASSERT_EQ(m->confirmId, 2);
  m->processActionConfirm(true, true);
  EXPECT_EQ(level(0, 1), 1);
  EXPECT_EQ(saved().money, cost);
  // Still the -1 set on entry: unlike a visual purchase, this one asks for no return to 26, so
  // further levels can be bought in a row.
  EXPECT_EQ(m->nextState, -1);
}

// The performance page's item line: the group's name, its next item and
// the cost while items are left, text 377 alone on a full group.
TEST_F(Tuner, AFullPerformanceGroupSaysSoInPlaceOfTheNextItemAndItsCost) {
  constexpr int GROUP = 2;
  m->tunerType = 0;
  enter(26, 25);
  AppEngine::menuSetSelection(m->tunerTypeMenus[0], GROUP);
  enter(27, 26);
  UpgradeGroup* group = tunershop::group(e->upgradeTypes, 0, GROUP);
  ASSERT_NE(group, nullptr);
  // With a single item, level 1 would already be full and the case with an item left could not be
  // tested.
  ASSERT_GT(group->items.length, 1);
  QuadEffectManager& q = e->quadEffectManager;
  ASSERT_TRUE(q.getGroupVisible(48));
  const int y = q.getMeshY(295) + 4, titleX = q.getMeshX(294), costX = q.getMeshX(296);
  TextRecorder recorder;
  // Makes an expected line by drawing it at the page's own position and anchor and taking what was
  // recorded, so no text is spelled out here. An id of -1 stands for a space, and tail is appended
  // last.
  auto line = [&](std::initializer_list<int> ids, int x, SDKStringZel* tail = nullptr) {
    SDKStringZel* s = AppEngine::getStringBuffer();
    for (int id : ids) {
      if (id == -1)
        e->appendString(*s, " ");
      else
        e->appendString(*s, id);
    }
    if (tail) e->appendString(*s, *tail);
    e->drawString(nullptr, *s, 1, x, y, 66);
    AppEngine::releaseStringBuffer(*s);
    return recorder.take();
  };
  auto page = [&] {
    // The car window needs the GL target: the page's text alone.
    const bool loaded = m->garage.loaded;
    m->garage.loaded = false;
    // Drops whatever was drawn before, so the result holds the page's text alone.
    recorder.take();
    m->renderTunerShopPerformanceUpgrade(nullptr);
    m->garage.loaded = loaded;
    return recorder.take();
  };
  for (int fitted : {1, static_cast<int>(group->items.length)}) {
    SCOPED_TRACE(fitted);
    // The level is written straight into the group, without a purchase. It is also the index of
    // the next item: level 1 offers items[1], and a full level would index past the end, so that
    // lookup stays in the branch below.
    group->levels[CAR] = static_cast<signed char>(fitted);
    const std::vector<std::string> drawn = page();
    const bool full = fitted == group->items.length;
    // One check covers both ways: text 377 must appear on a full group and must be absent
    // otherwise.
    EXPECT_EQ(containsRun(drawn, line({377}, titleX)), full);
    if (!full) {
      EXPECT_TRUE(containsRun(drawn, line({group->nameText, 107, -1, group->items[fitted].nameText}, titleX)));
      SDKStringZel* cost = AppEngine::getStringBuffer();
      e->moneyToSDKString(e->getCarAccessoryCost(CAR, 0, GROUP, fitted), *cost);
      EXPECT_TRUE(containsRun(drawn, line({130, 107, -1}, costX, cost)));
      AppEngine::releaseStringBuffer(*cost);
    } else {
      // A full group must not start over and offer its first item again.
      EXPECT_FALSE(containsRun(drawn, line({group->nameText, 107, -1, group->items[0].nameText}, titleX)));
    }
  }
}

// The suspension drag starts on a press between the slider's two ends
// (290 above, 291 below, where the page put them), nowhere else.
TEST_F(Tuner, TheSuspensionDragStartsOnlyBetweenTheSlidersEnds) {
  visual(31, 3);
  QuadEffectManager& q = e->quadEffectManager;
  // The two ends sit mirrored about the middle of a 320 high screen, at 115 and 205.
  EXPECT_EQ(q.getMeshY(290), 115);
  EXPECT_EQ(q.getMeshY(291), 320 - 115);
  const int top = q.getMeshBottom(290), bottom = q.getMeshTop(291);
  ASSERT_LT(top + 1, bottom);
  m->phase = 1;
  // Both edges are exclusive: a press on top or bottom itself starts nothing, one pixel further in
  // does.
  for (int y : {top - 10, top, top + 1, (top + bottom) / 2, bottom - 1, bottom, bottom + 10}) {
    SCOPED_TRACE(y);
    m->suspensionDragY = -1;
    m->pointerPressed(240, y, 0, 1);
    const bool inside = y > top && y < bottom;
    EXPECT_EQ(m->suspensionDragY, inside ? y : -1);
    if (inside) {
      EXPECT_EQ(m->suspensionDragStart, m->tunerValue);
    }
    // Letting go puts the drag back to -1, whether or not the press had started one.
    m->pointerReleased(240, y, 0);
    EXPECT_EQ(m->suspensionDragY, -1);
  }
}

TEST_F(Tuner, TheSuspensionDragMovesByAPixelIn1024AndStopsAtItsLimits) {
  const int lo = e->getCarChassisYMinF(CAR, false), hi = e->getCarChassisYMaxF(CAR, false);
  // Starting halfway leaves room to move in both directions before a limit is reached.
  e->rmsSetCurrentCarSusHeight((lo + hi) / 2);
  visual(31, 3);
  const int start = m->tunerValue;
  ASSERT_GE(start, lo);
  ASSERT_LE(start, hi);
  m->suspensionDragY = 200;
  m->suspensionDragStart = start;
  struct Step {
    int y, height, lower, higher;
  };
  // A pixel is worth 64, a sixteenth of 1024, and down the screen lowers the car. From the press
  // at 200, y 203 gives start - 192, held at the lowest height if the range is that short.
  const int down = start - 3 * 64 < lo ? lo : start - 3 * 64;
  const Step steps[] = {
      {203, down, 1, 0},       // 3 pixels down
      {203, down, 0, 0},       // no move, no sound
      {199, start + 64, 0, 1},  // a pixel above the press
      {900, lo, 1, 0},         // far below: the lowest
      {901, lo, 0, 0},         // still there: silent
      {-900, hi, 0, 1},        // far above: the highest
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.y);
    // Plays are counted as differences, so sounds from earlier steps don't matter. Sound 32 goes
    // with lowering and 31 with raising.
    const int lower = h.played(1, 32), higher = h.played(1, 31);
    m->processPointerDragSusHeight(240, s.y);
    EXPECT_EQ(m->tunerValue, s.height);
    EXPECT_EQ(m->garage.carModel->getChassisYF(), s.height);
    EXPECT_EQ(h.played(1, 32) - lower, s.lower);
    EXPECT_EQ(h.played(1, 31) - higher, s.higher);
  }
  // Bought (confirm 5): the height is saved.
  e->career.money = 1 << 20;
  m->phase = 1;
  m->processMenuSelect();
  ASSERT_EQ(m->confirmId, 5);
  m->processActionConfirm(true, true);
  // The last step ended at the highest height, which differs from the middle one stored at the
  // start, so this can't pass on the old value.
  EXPECT_EQ(e->rmsGetCurrentCarSusHeight(), hi);
  EXPECT_EQ(m->nextState, 26);
}

}  // namespace
