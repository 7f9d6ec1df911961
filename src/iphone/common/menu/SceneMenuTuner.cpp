// The tuner shop: its menu (25), the menu of one upgrade type (26), the
// performance page (27) and the visual pages previewed on the garage car
// (28 body kit, 30 spoiler, 31 suspension height, 32 vinyls, 33 wheels).
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/microedition/MathExt.h"

namespace {

constexpr int kTunerMoneyMesh = 292;
constexpr int kTunerCostGroup = 48;
constexpr int kSuspensionGroup = 22;
constexpr int kSuspensionTop = 290;
constexpr int kSuspensionBottom = 291;
constexpr int kTapMarkerGroup = 56;
constexpr int kTitleGroup = 55;
constexpr int kVisualAnim = 124;
constexpr int kBodyKitIcon = 196;
constexpr int kBodyKitFittedIcon = 197;
constexpr int kBodyKitFittedText = 476;
constexpr int kFullGroupText = 377;
constexpr int kRemoveKitText = 486;
// An item with this text gets the name of the car's make as its second line.
constexpr int kStockMakeText = 159;
constexpr int kEmptyText = 2;
constexpr int kSoundHigher = 31;
constexpr int kSoundLower = 32;
constexpr int kShopTitle = 125;
constexpr int kTypeSubtitle = 430;
constexpr int kMainMenuItem = 499;
constexpr int kTypeIcons[SceneMenu::TUNER_TYPES] = {190, 191};
constexpr int kMainMenuIcon = 178;
constexpr int kSuspensionX = 68;
constexpr int kSuspensionY = 115;
constexpr int kAnchorCentre = 18;

}  // namespace

// ---- Entries ----

void SceneMenu::initCareerTunerShop() {
  // Built on the first visit and reused; an empty array marks it as not yet built.
  if (tunerShopMenu.length == 0) {
    tunerShopMenu = AppEngine::menuMake(3);
    tunerShopMenuIcons = midp::array<int>(3);
    for (int t = 0; t < TUNER_TYPES && t < engine->upgradeTypes.length; ++t)
      AppEngine::menuAppendItem(tunerShopMenu, engine->upgradeTypes[t].nameText, tunerShopMenuIcons, kTypeIcons[t]);
    AppEngine::menuAppendItem(tunerShopMenu, kMainMenuItem, tunerShopMenuIcons, kMainMenuIcon);
  }
  engine->initIconMenu(tunerShopMenu, tunerShopMenuIcons, engine->getHeight() - MENU_BOTTOM_MARGIN);
  engine->initTitle(kShopTitle, 30);
  cameraRotate(false, 19660, 3276, 65536);
  setupSoftkeys();
}

void SceneMenu::initCareerTunerShopSubMenu() {
  // With an invalid type the page keeps whatever menu and title were set before.
  if (tunerType < 0 || tunerType >= TUNER_TYPES || tunerType >= engine->upgradeTypes.length) return;
  UpgradeType& type = engine->upgradeTypes[tunerType];
  midp::array<short>& menu = tunerTypeMenus[tunerType];
  const int active = engine->rmsGetActiveCarIndex();
  // The performance menu is built once. The visual menu is rebuilt on every entry, because the
  // name and icon of its body kit item depend on whether the active car has a kit now.
  if (menu.length == 0 || tunerType == tunershop::TYPE_VISUAL) {
    const int n = type.groups.length;
    menu = AppEngine::menuMake(n);
    for (int g = 0; g < n; ++g) {
      int text = type.groups[g].nameText;
      if (tunerType == tunershop::TYPE_VISUAL && g == tunershop::GROUP_BODY_KIT) {
        const bool fitted = engine->getCarAccessoryLevel(active, tunershop::TYPE_VISUAL, g) > 0;
        if (fitted) text = kBodyKitFittedText;
        // This changes the shared icon array, so it has to happen before initIconMenu is given
        // that array below.
        if (g < type.groupQuads.length) type.groupQuads[g] = fitted ? kBodyKitFittedIcon : kBodyKitIcon;
      }
      AppEngine::menuAppendItem(menu, text);
    }
  }
  engine->initIconMenu(menu, type.groupQuads, engine->getHeight() - MENU_BOTTOM_MARGIN);
  engine->initTitle(type.nameText, kTypeSubtitle);
  engine->moneyToSDKString(engine->rmsGetCareerMoney(), textBuffers[MONEY_TEXT]);
  cameraRotate(false, 13107, 5242, 65536);
  setupSoftkeys();
}

void SceneMenu::initCareerTunerShopUpgradeCommon() {
  // Each upgrade page starts here: the money and cost backings appear and the page animation
  // plays. The page updates undo this on leaving, once the reversed animation has ended, through
  // hideTunerBackings.
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.setMeshVisible(kTunerMoneyMesh, true);
  quads.setGroupVisible(kTunerCostGroup, true);
  quads.playAnim(CAR_PAGE_ANIM, 0);
  const UpgradeGroup* group = tunershop::group(engine->upgradeTypes, tunerType, tunerSelectedGroup(tunerType));
  const int typeName =
      tunerType >= 0 && tunerType < engine->upgradeTypes.length ? engine->upgradeTypes[tunerType].nameText : kEmptyText;
  engine->initTitle(group ? group->nameText : kEmptyText, typeName);
}

void SceneMenu::initTunerShopPerformanceUpgrade() {
  initCareerTunerShopUpgradeCommon();
  initCarUpgradeStats(engine->rmsGetActiveCarIndex());
  const int group = tunerSelectedGroup(tunershop::TYPE_PERFORMANCE);
  // Group 0 uses camera point 3 and the following groups the points after it; a group outside the
  // range leaves the camera where it is.
  if (group >= 0 && group <= tunershop::GROUP_NITRO) cameraMoveToFixedPoint(3 + group, false);
}

void SceneMenu::initCareerTunerShopBodyKit() {
  initCareerTunerShopUpgradeCommon();
  cameraRotate(false, 16384, 6553, 65536);
  engine->moneyToSDKString(engine->rmsGetCareerMoney(), textBuffers[MONEY_TEXT]);
  const int car = engine->rmsGetActiveCarIndex();
  const int installed = engine->getCarAccessoryLevel(car, tunershop::TYPE_VISUAL, tunershop::GROUP_BODY_KIT);
  // The page previews the opposite of what is fitted: a car without a kit is shown with one, and a
  // car with a kit without it.
  const bool preview = installed <= 0;
  // The allowed height range depends on the previewed kit, so the stored height is clamped to that
  // range for the models only; the career record is not changed.
  int height = engine->rmsGetCurrentCarSusHeight();
  const int lo = engine->getCarChassisYMinF(car, preview), hi = engine->getCarChassisYMaxF(car, preview);
  if (height < lo) height = lo;
  if (height > hi) height = hi;
  for (CarModel* model : {garage.carModel, garage.reflectionModel}) {
    if (!model) continue;
    model->setVisibilityBodykit(preview);
    model->setChassisYF(height);
  }
  // Remembers the level found on entry, so that renderCareerTunerShopVisualsCommon can notice a
  // purchase or removal while the page is leaving.
  tunerValue = installed;
}

namespace {

// The preview a visual page opens with: never the fitted item (with one
// item, the fitted one is all there is).
int firstPreview(const AppEngine* engine, int group) {
  const int car = engine->rmsGetActiveCarIndex();
  const int installed = engine->getCarAccessoryLevel(car, tunershop::TYPE_VISUAL, group);
  const UpgradeGroup* g = tunershop::group(engine->upgradeTypes, tunershop::TYPE_VISUAL, group);
  if (!g || g->items.length < 2) return installed;
  // Item 0 is the preview unless it is the fitted one: installed 3 opens with 0, installed 0 opens
  // with 1.
  return installed == 0 ? 1 : 0;
}

}  // namespace

// The common entry of the spoiler, vinyl and wheel pages.
static void applyVisualPreview(SceneMenu* menu, int group) {
  // The reflection is a model of its own, so each change goes to both or the mirror image would
  // show different parts. Any group other than spoiler and vinyl is treated as wheels.
  for (CarModel* model : {menu->garage.carModel, menu->garage.reflectionModel}) {
    if (!model) continue;
    if (group == tunershop::GROUP_SPOILER)
      model->loadSpoiler(menu->tunerValue);
    else if (group == tunershop::GROUP_VINYL)
      model->setVinyls(menu->tunerValue);
    else
      model->loadWheels(menu->tunerValue);
  }
}

void SceneMenu::initCareerTunerShopSpoiler() {
  initCareerTunerShopUpgradeCommon();
  const int description = engine->getCarDescriptionStringID(engine->rmsGetActiveCarIndex());
  cameraMoveToFixedPoint(description == 74 || description == 76 ? 8 : 7, false);
  engine->moneyToSDKString(engine->rmsGetCareerMoney(), textBuffers[MONEY_TEXT]);
  // Coming back from free look (24) keeps the item that was being previewed; any other way in
  // starts afresh.
  if (prevState != 24) tunerValue = firstPreview(engine, tunershop::GROUP_SPOILER);
  applyVisualPreview(this, tunershop::GROUP_SPOILER);
}

void SceneMenu::initCareerTunerShopVinyls() {
  initCareerTunerShopUpgradeCommon();
  cameraMoveToFixedPoint(9, false);
  engine->moneyToSDKString(engine->rmsGetCareerMoney(), textBuffers[MONEY_TEXT]);
  if (prevState != 24) tunerValue = firstPreview(engine, tunershop::GROUP_VINYL);
  applyVisualPreview(this, tunershop::GROUP_VINYL);
}

void SceneMenu::initCareerTunerShopWheels() {
  initCareerTunerShopUpgradeCommon();
  cameraMoveToFixedPoint(10, false);
  engine->moneyToSDKString(engine->rmsGetCareerMoney(), textBuffers[MONEY_TEXT]);
  if (prevState != 24) tunerValue = firstPreview(engine, tunershop::GROUP_WHEELS);
  applyVisualPreview(this, tunershop::GROUP_WHEELS);
}

void SceneMenu::initCareerTunerShopSusHeight() {
  initCareerTunerShopUpgradeCommon();
  cameraRotate(false, 16384, 6553, 65536);
  QuadEffectManager& quads = engine->quadEffectManager;
  const int w = engine->getWidth(), h = engine->getHeight();
  // Positions are 16.16 fixed point. On a 480 by 320 screen the two meshes sit at (412, 115) and
  // (412, 205), the same distance from the top and bottom edges.
  quads.setMeshPosition(kSuspensionTop, (w - kSuspensionX) << 16, kSuspensionY << 16, kAnchorCentre);
  quads.setMeshPosition(kSuspensionBottom, (w - kSuspensionX) << 16, (h - kSuspensionY) << 16, kAnchorCentre);
  quads.setGroupVisible(kSuspensionGroup, true);
  quads.playAnim(SUSPENSION_ANIM, 3);
  engine->moneyToSDKString(engine->rmsGetCareerMoney(), textBuffers[MONEY_TEXT]);
  // On this page tunerValue is a chassis height and not an item index.
  tunerValue = engine->rmsGetCurrentCarSusHeight();
}

// ---- The suspension drag ----

void SceneMenu::processPointerDragSusHeight(int, int y) {
  // -1 means that no drag is in progress.
  if (suspensionDragY == -1) return;
  const int car = engine->rmsGetActiveCarIndex();
  // The limits follow the kit actually fitted, since this page does not preview one.
  const bool kit = engine->getCarAccessoryLevel(car, tunershop::TYPE_VISUAL, tunershop::GROUP_BODY_KIT) > 0;
  const int lo = engine->getCarChassisYMinF(car, kit), hi = engine->getCarChassisYMaxF(car, kit);
  // Measured from the start of the drag and not from the last event, so clamping adds no drift. In
  // 16.16 a finger 10 pixels below the start lowers the height by 640, and moving up raises it.
  int height = suspensionDragStart - MathExt::Fmul((y - suspensionDragY) << 16, 64);
  if (height < lo) height = lo;
  if (height > hi) height = hi;
  const int before = tunerValue;
  tunerValue = height;
  for (CarModel* model : {garage.carModel, garage.reflectionModel})
    if (model) model->setChassisYF(height);
  // Compares the clamped height, so dragging on past a limit stays silent.
  if (height != before && engine->mediaManager)
    engine->mediaManager->playMedia(SOUND_GROUP, height < before ? kSoundLower : kSoundHigher, 100);
}

// ---- Updates ----

// The icon-menu pages 25 and 26; 26 going back to 25 also hides the money
// and cost backings.
static void hideTunerBackings(AppEngine* engine) {
  engine->quadEffectManager.setMeshVisible(kTunerMoneyMesh, false);
  engine->quadEffectManager.setGroupVisible(kTunerCostGroup, false);
}

void SceneMenu::updateTunerShop(int dt) { updateIconMenuPage(dt, true); }

void SceneMenu::updateTunerShopSubmenu(int dt) {
  // Done before updateIconMenuPage, which may enter the next state and so change phase and
  // nextState. Going on to an upgrade page keeps the backings, as that page needs them.
  if (phase == 2 && engine->iconMenuState == AppEngine::ICON_MENU_CLOSED && nextState == 25)
    hideTunerBackings(engine);
  updateIconMenuPage(dt, true);
}

void SceneMenu::updateTunerShopPerformanceUpgrade(int dt) {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.updateAnim(CAR_PAGE_ANIM, dt);
  updateCarStats(dt);
  if (phase == 0) {
    phase = 1;
    stateTime = 0;
  } else if (phase == 1) {
    // Leaving waits for three things: the reversed page animation, the hidden title group and the
    // closed stat panel. Entering the next state before then would cut them short.
    quads.playAnimTo(PADLOCK_ANIM, showPadlock());
  } else if (!engine->isQuadAnimPlaying(CAR_PAGE_ANIM) && !quads.getGroupVisible(kTitleGroup) &&
             carStatPanelState == CAR_STAT_CLOSED) {
    hideTunerBackings(engine);
    stateTransitionIn();
    // After stateTransitionIn this is another state's frame, so the car input below must not run
    // for it.
    return;
  }
  if (garage.loaded) updateCarSelect(dt);
}

void SceneMenu::updateTunerShopVisualsMenu(int dt) {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.updateAnim(CAR_PAGE_ANIM, dt);
  quads.updateAnim(kVisualAnim, dt);
  if (phase == 0) {
    phase = 1;
    stateTime = 0;
  } else if (phase == 2 && !engine->isQuadAnimPlaying(CAR_PAGE_ANIM) && !quads.getGroupVisible(kTitleGroup)) {
    hideTunerBackings(engine);
    quads.setGroupVisible(kTapMarkerGroup, false);
    // Only page 31 shows this group on entry, but hiding it here covers every page that shares
    // this update.
    quads.setGroupVisible(kSuspensionGroup, false);
    stateTransitionIn();
    return;
  }
  if (garage.loaded) updateCarSelect(dt);
}

// ---- Drawing ----

void SceneMenu::renderTunerShopPerformanceUpgrade(midp::Graphics* g) {
  renderCarWindow(g);
  engine->quadEffectManager.render(g);
  renderCarStats(g);
  engine->renderTitle(g);
  const int car = engine->rmsGetActiveCarIndex();
  const int sel = tunerSelectedGroup(tunershop::TYPE_PERFORMANCE);
  const UpgradeGroup* group = tunershop::group(engine->upgradeTypes, tunershop::TYPE_PERFORMANCE, sel);
  if (group && selectedUpgradesLeft()) {
    // The installed level is also the index of the next item to buy: at level 2 the page offers
    // items[2] at the cost for level 2. When nothing is left, the branch below passes -1 as the
    // cost.
    const int level = engine->getCarAccessoryLevel(car, tunershop::TYPE_PERFORMANCE, sel);
    const int name = level >= 0 && level < group->items.length ? group->items[level].nameText : kEmptyText;
    renderPurseCostTextOnBacking(g, group->nameText, name,
                                 engine->getCarAccessoryCost(car, tunershop::TYPE_PERFORMANCE, sel, level));
  } else {
    renderPurseCostTextOnBacking(g, kFullGroupText, kEmptyText, -1);
  }
}

void SceneMenu::renderCareerTunerShopVisualsCommon(midp::Graphics* g, int group, int value) {
  const int car = engine->rmsGetActiveCarIndex();
  const UpgradeGroup* visual = tunershop::group(engine->upgradeTypes, tunershop::TYPE_VISUAL, group);
  // A value outside the item list gives empty text instead of reading past the array.
  int text = visual && value >= 0 && value < visual->items.length ? visual->items[value].nameText : kEmptyText;
  const int second = text == kStockMakeText ? engine->getCarMakeStringID(static_cast<short>(car)) : kEmptyText;
  int cost = engine->getCarAccessoryCost(car, tunershop::TYPE_VISUAL, group, value);
  if (group == tunershop::GROUP_BODY_KIT) {
    const int installed = engine->getCarAccessoryLevel(car, tunershop::TYPE_VISUAL, group);
    const bool has = installed > 0;
    // During the exit the fitted level may already differ from the one kept on entry. Flipping the
    // test then keeps the old text and cost on screen: a car entering at 0 and leaving at 1 has
    // both flags true, so it still shows the purchase and not the removal.
    const bool changed = phase == 2 && installed != tunerValue;
    if (has != changed) {
      text = kRemoveKitText;
      // Removal is shown at half the kit's cost, so 5000 becomes 2500.
      cost >>= 1;
    }
  }
  renderPurseCostTextOnBacking(g, text, second, cost);
  engine->renderTitle(g);
}
