// The car statistic panels: four bars (top speed, acceleration, handling,
// nitro) posed by time as fractions of a full bar: the best reachable, the
// stock value, the value with the fitted upgrades and, on the performance
// page, the next level's preview. Also the small queries of the car pages.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/microedition/MathExt.h"

namespace {

// Turns a car's figures into bar lengths and slides the panels in and out. setCarStatsCar computes
// four values for each bar, and snapCarStatBar uses each as an animation time, with ONE, 1.0 in
// 16.16, as a full bar. carStatPanel selects the animations and must be set before the values are
// written. carStatPanelState goes from opening to open and from closing to closed in
// updateCarStats, which therefore has to keep running during a slide.
constexpr int ONE = 1 << 16;

}  // namespace

// The table holds 20 entries a panel and 5 a bar, so panel 1, bar 2, k 3 reads entry 20 + 10 + 3 =
// 33. A negative entry has no animation and is skipped.
void SceneMenu::snapCarStatBar(int bar, int k, int value) {
  const int anim = CAR_STAT_BAR_ANIMS[carStatPanel * 20 + bar * 5 + k];
  if (anim < 0) return;
  if (AnimPlayerQuad* p = engine->quadAnim(anim)) p->snapToTime(value);
}

int SceneMenu::tunerSelectedGroup(int type) const {
  if (type < 0 || type >= TUNER_TYPES) return -1;
  return AppEngine::menuGetSelection(tunerTypeMenus[type]);
}

void SceneMenu::setCarStatsCar(int car) {
  const int perf = tunershop::TYPE_PERFORMANCE;
  // A sel of -1 matches no bar, so off the performance page each preview is 0.
  int sel = -1, next = ONE;
  if (state == STATE_PERFORMANCE_UPGRADE) {
    sel = tunerSelectedGroup(perf);
    const UpgradeGroup* g = tunershop::group(engine->upgradeTypes, perf, sel);
    const int items = g ? g->items.length : 0;
    // The level after the fitted one, capped at the item count: with 3 items, level 3 previews 3
    // again instead of a missing fourth.
    int level = engine->getCarAccessoryLevel(car, perf, sel) + 1;
    if (level > items) level = items;
    next = engine->getUpgradeAdjustment(sel, level);
  }
  // Rows are indexed by bar, so their order has to match the group constants tested below.
  const int ranges[3][2] = {{topSpeedMin, topSpeedMax}, {accelMin, accelMax}, {handlingMin, handlingMax}};
  for (int g = 0; g < CAR_STAT_BARS; ++g) {
    int best = 0, stock = 0, fitted = 0, preview = 0;
    if (g < 3) {
      int v;
      if (g == tunershop::GROUP_TOP_SPEED)
        v = engine->getCarGearMaxSpeed(car, static_cast<signed char>(engine->getCarNumGears(car) - 1));
      else if (g == tunershop::GROUP_ACCELERATION)
        v = engine->getCarGearAccel(car, 0);
      else
        v = engine->getCarParamSteeringInc(car);
      const int lo = ranges[g][0], hi = ranges[g][1];
      const int cur = engine->getCareerAccessoryAdjustment(g, car);
      const int top = engine->getMaxCareerAccessoryAdjustment(g);
      stock = MathExt::linearstepF(lo, hi, v);
      // The adjustments are 16.16 multipliers applied before scaling. A value of 150 with 1.2 is
      // placed as 180 in the same range as the stock bar, so the bars compare directly.
      fitted = MathExt::linearstepF(lo, hi, MathExt::Fmul(v, cur));
      preview = sel == g ? MathExt::linearstepF(lo, hi, MathExt::Fmul(v, next)) : 0;
      best = MathExt::linearstepF(lo, hi, MathExt::Fmul(v, top));
    } else {
      // Nitro: steps of the nitro group's items; a group without items
      // shows empty bars.
      const UpgradeGroup* nitro = tunershop::group(engine->upgradeTypes, perf, tunershop::GROUP_NITRO);
      const int n = nitro ? nitro->items.length : 0;
      if (n > 0) {
        const int level = engine->getCarAccessoryLevel(car, perf, tunershop::GROUP_NITRO);
        // With 4 items, stock is half a step, 8192, so the bar is not empty at level 0. Level 2
        // fits 32768 and previews 49152.
        stock = (ONE / 2) / n;
        fitted = level != 0 ? ONE * level / n : stock;
        preview = sel == tunershop::GROUP_NITRO ? ONE * (level + 1) / n : 0;
        best = ONE;
      }
    }
    snapCarStatBar(g, CAR_STAT_BEST, best);
    snapCarStatBar(g, CAR_STAT_STOCK, stock);
    snapCarStatBar(g, CAR_STAT_FITTED, fitted);
    snapCarStatBar(g, CAR_STAT_PREVIEW, preview);
  }
}

void SceneMenu::initCarUpgradeStats(int car) {
  if (carStatPanelState != CAR_STAT_OPEN) {
    carStatPanel = 1;
    carStatPanelState = CAR_STAT_OPENING;
    QuadEffectManager& quads = engine->quadEffectManager;
    quads.setGroupVisible(CAR_STAT_GROUP[1], true);
    quads.playAnim(CAR_STAT_TRANS_ANIM[1], AnimPlayerQuad::RESTART);
    const int sel = tunerSelectedGroup(tunershop::TYPE_PERFORMANCE);
    // Guards the table index, since a missing selection can give -1.
    if (sel >= 0 && sel < CAR_STAT_BARS)
      quads.playAnim(CAR_STAT_BAR_ANIMS[20 + 5 * sel + CAR_STAT_HIGHLIGHT], AnimPlayerQuad::LOOP | AnimPlayerQuad::RESTART);
  }
  setCarStatsCar(car);
}

void SceneMenu::updateCarStats(int dt) {
  QuadEffectManager& quads = engine->quadEffectManager;
  const int panel = carStatPanel == 1 ? 1 : 0;
  if (carStatPanelState == CAR_STAT_OPENING || carStatPanelState == CAR_STAT_CLOSING) {
    quads.updateAnim(CAR_STAT_TRANS_ANIM[panel], dt);
    const int m = CAR_STAT_ORIENTATION_MESH[panel];
    // The bars are separate groups, so they are placed again from the orientation mesh on each
    // frame of the slide. Whole pixels become 16.16 here.
    const int x = (quads.getMeshLeft(m) + CAR_STAT_X_OFFSET[panel]) << 16;
    const int y = quads.getMeshY(m);
    for (int bar = 0; bar < CAR_STAT_BARS; ++bar)
      quads.setGroupPosition(CAR_STAT_BAR_GROUPS[panel][bar], x, (y + CAR_STAT_BAR_Y[bar]) << 16, CAR_STAT_BAR_ANCHOR);
    AnimPlayerQuad* slide = engine->quadAnim(CAR_STAT_TRANS_ANIM[panel]);
    // A missing animation counts as finished, so the panel still reaches open or closed.
    // updateCarPage waits for closed before it leaves.
    if (!slide || !slide->playing) {
      if (carStatPanelState == CAR_STAT_OPENING) {
        carStatPanelState = CAR_STAT_OPEN;
      } else {
        carStatPanelState = CAR_STAT_CLOSED;
        quads.setGroupVisible(CAR_STAT_GROUP[0], false);
        quads.setGroupVisible(CAR_STAT_GROUP[1], false);
      }
    }
  }
  if (panel == 1) {
    const int sel = tunerSelectedGroup(tunershop::TYPE_PERFORMANCE);
    if (sel >= 0 && sel < CAR_STAT_BARS) quads.updateAnim(CAR_STAT_BAR_ANIMS[20 + 5 * sel + CAR_STAT_HIGHLIGHT], dt);
  }
}

void SceneMenu::renderCarStats(midp::Graphics* g) {
  QuadEffectManager& quads = engine->quadEffectManager;
  const int m = CAR_STAT_ORIENTATION_MESH[carStatPanel == 1 ? 1 : 0];
  const int x = quads.getMeshLeft(m) + CAR_STAT_LABEL_X;
  const int y = quads.getMeshY(m);
  for (int i = 0; i < CAR_STAT_BARS; ++i)
    engine->drawString(g, CAR_STAT_LABELS[i], CAR_STAT_FONT, x, y + CAR_STAT_LABEL_Y[i], CAR_STAT_LABEL_ANCHOR);
}

bool SceneMenu::isCurrentCarOwned() { return currentCarOwned; }

int SceneMenu::showPadlock() {
  if (state == STATE_NO_PADLOCK) return 0;
  return engine->isCarUnlocked(garage.shownCar) ? 0 : 1;
}

// Visual groups other than 0 report true whatever is fitted. Elsewhere the level equals the item
// count once each item is fitted, which gives false.
bool SceneMenu::selectedUpgradesLeft() {
  const int type = tunerType;
  const int g = tunerSelectedGroup(type);
  if (type == tunershop::TYPE_VISUAL && g != 0) return true;
  const UpgradeGroup* group = tunershop::group(engine->upgradeTypes, type, g);
  const int items = group ? group->items.length : 0;
  return engine->getCarAccessoryLevel(engine->rmsGetActiveCarIndex(), type, g) != items;
}
