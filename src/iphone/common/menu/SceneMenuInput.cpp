// The menu's touch input: presses and drags per state, and the release table
// that reaches the carousel, the icon menus, the sliders, the text windows,
// free look, the tuner drags, the career map and the event markers.
#include <climits>
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/track/CarModel.h"

namespace {

// Turns finger presses, drags and releases into menu actions by branching on state. Presses and
// drags record positions or feed the swipe, icon and slider tracking, while taps are acted on at
// release, in processPointer. The calls are linked by fields such as carMenuDragged,
// paintJobSlider and suspensionDragY: a press or drag sets them, and the release reads them to
// tell the end of a drag from a tap. An open confirm window blocks presses and drags and is handed
// the releases instead. Carousel steps and visual previews end in the garage, which holds the car
// models.
constexpr int kCarouselTapBelow = 75;
constexpr int kTextWindowMesh = 353;
constexpr int kLeaderboardPageMesh = 361;
constexpr int kSwipeSlope = 32768;  // 0.5
constexpr int kSwipeMinDx = 20;
constexpr int kSoundTitleChange = 4;
constexpr int kSoundPreview = 28;

// State 40 is left out although the release table treats it like these pages, so presses and drags
// do not reach the carousel there. Code that means both has to test for 40 as well.
bool isCarPage(int s) { return s == 8 || s == 21 || s == 22 || s == 23; }
bool isIconPage(int s) { return s == 13 || s == 14 || s == 20 || s == 25 || s == 26; }

}  // namespace

void SceneMenu::showTapMarker(int x, int y) {
  // Mesh positions are 16.16 fixed point, hence the shifts. RESTART makes a second quick tap play
  // the marker from its beginning at the new place.
  engine->quadEffectManager.setGroupPosition(TAP_MARKER_GROUP, x << 16, y << 16, 18);
  engine->quadEffectManager.playAnim(TAP_MARKER_ANIM, AnimPlayerQuad::RESTART);
}

// ---- Press and drag ----

void SceneMenu::pointerPressed(int x, int y, int id, int taps) {
  if (confirmId != -1) return;
  const int icon = engine->iconMenuState;
  // Free look needs two fingers. The first one down in the middle band is remembered and still
  // gets the normal handling below; another press before it lifts opens state 24 and goes no
  // further. Both the carousel and the icon menu must be at rest.
  if (engine->carMenuState == AppEngine::CAR_MENU_IDLE &&
      (icon == AppEngine::ICON_MENU_CLOSED || icon == AppEngine::ICON_MENU_IDLE) && isInFreeLookMenu() &&
      y > TOUCH_TOP_MARGIN && y < engine->getHeight() - TOUCH_BOTTOM_MARGIN) {
    if (firstPointerId == -1) {
      firstPointerId = id;
    } else {
      stateTransitionOut(24);
      return;
    }
  }
  if (isCarPage(state)) {
    if (phase != 1) return;
    // With one car or none there is nothing to step to, so no swipe is started.
    if (AppEngine::menuGetLength(carList) > 1) engine->swipePress(x, y, id);
    carMenuDragged = false;
  } else if (isIconPage(state)) {
    if (phase == 1) engine->iconMenuPressed(x, y, id);
  } else if (state == 15) {
    // The first argument gives the stage of the touch: 0 for a press, 1 for a drag, 2 for a
    // release.
    if (phase == 1) processPointerVolumes(0, x, y, id);
  } else if (state == 24) {
    // Two fingers are tracked by their ids, 0 and 1. The press position and tap count are kept for
    // finger 0 alone; a third finger is ignored.
    if (id == 0) {
      touchDown0 = true;
      touchX0 = pressX0 = x;
      touchY0 = pressY0 = y;
      pressTaps0 = taps;
    } else if (id == 1) {
      touchDown1 = true;
      touchX1 = x;
      touchY1 = y;
    }
  } else if (state == 29) {
    // A slider already held keeps its finger until the release sets this back to -1, so a second
    // finger cannot take over another slider.
    if (paintJobSlider != -1) return;
    for (int i = 0; i < 3; ++i)
      if (engine->quadEffectManager.isPointWithinMesh(PAINT_JOB_SLIDER_IDS[i], x, y, 0, 0)) paintJobSlider = i;
  } else if (state == 31) {
    QuadEffectManager& quads = engine->quadEffectManager;
    // The drag starts only strictly between the two end meshes, and -1 means no drag is running.
    // The value at the moment of touch is stored along with y, as the starting point of the drag.
    if (suspensionDragY == -1 && y > quads.getMeshBottom(SUSPENSION_TRACK_TOP_MESH) &&
        y < quads.getMeshTop(SUSPENSION_TRACK_BOTTOM_MESH)) {
      suspensionDragY = y;
      suspensionDragStart = tunerValue;
    }
  }
}

void SceneMenu::pointerDragged(int x, int y, int id) {
  if (confirmId != -1) return;
  if (isCarPage(state)) {
    if (phase != 1) return;
    // A single drag event is enough to set this, however short the movement, and the release then
    // no longer counts as a tap.
    carMenuDragged = true;
    const int carousel = engine->carMenuState;
    // The range test relies on the order of the carousel's states: those from OPENING to DRAGGING
    // count as held. A held carousel gets the raw drag and no swipe is looked for.
    const bool held = carousel >= AppEngine::CAR_MENU_OPENING && carousel <= AppEngine::CAR_MENU_DRAGGING;
    const int swipe =
        engine->isCheckingSwipe() && !held ? engine->swipeDrag(x, y, id, kSwipeSlope, kSwipeMinDx, INT_MAX) : 0;
    if (swipe == 1) {
      // The car is changed first, then the swipe is reset and the slide started. The carousel
      // slides the opposite way to the step: stepping right brings the next car in with a slide to
      // the left.
      processMenuRight();
      engine->swipeReset();
      engine->carMenuSlideLeft();
    } else if (swipe == 2) {
      processMenuLeft();
      engine->swipeReset();
      engine->carMenuSlideRight();
    } else {
      engine->carMenuDragged(x, y, id);
    }
  } else if (isIconPage(state)) {
    engine->iconMenuDragged(x, y, id);
  } else if (state == 15) {
    if (phase == 1) processPointerVolumes(1, x, y, id);
  } else if (state == 24) {
    if (id == 0) {
      touchX0 = x;
      touchY0 = y;
    } else if (id == 1) {
      touchX1 = x;
      touchY1 = y;
    }
  } else if (state == 29) {
    processPointerDragPaintJob(x, y);
  } else if (state == 31) {
    processPointerDragSusHeight(x, y);
  }
}

void SceneMenu::pointerReleased(int x, int y, int id) {
  // Cleared before the release is handled, and in whatever state the menu is, so that a lifted
  // finger is not taken for the first of two at the next press.
  if (id == firstPointerId) firstPointerId = -1;
  processPointer(2, x, y, id, 1);
  engine->swipeRelease(x, y, id);
}

// ---- Release ----

void SceneMenu::processPointer(int type, int x, int y, int id, int) {
  if (type == 0) return;
  // Until its page has been turned, the open message takes every release, even during a
  // transition, because this test stands before the phase test. Once turned, releases go on to the
  // code below.
  if (smsOpen && !smsPageTurned) {
    if (engine->getSoftKeyCommandIDAt(x, y) == KEY_NEXT) {
      smsPageTurned = true;
      engine->nextPage();
    }
    return;
  }
  // Phases 0 and 2 are the transitions in and out; acting on a tap then could start a second
  // transition on top of the running one.
  if (phase == 0 || phase == 2) return;
  if (confirmId != -1) {
    engine->windowPointerReleased(x, y);
    return;
  }
  QuadEffectManager& quads = engine->quadEffectManager;
  const int key = engine->getSoftKeyCommandIDAt(x, y);
  switch (state) {
    case 8:
    case 21:
    case 22:
    case 23:
    case 40: {
      // The release that ends a drag does nothing here, not even on the back key.
      if (carMenuDragged) break;
      engine->swipeReset();
      if (key & KEY_BACK) processMenuBack();
      // A tap anywhere below y 75 counts as a tap on the select button: a press and a release are
      // sent to the carousel at that mesh's position, not the finger's.
      if (y > kCarouselTapBelow && engine->carMenuState == AppEngine::CAR_MENU_IDLE) {
        const int cx = quads.getMeshX(AppEngine::CAR_MENU_SELECT_MESH);
        const int cy = quads.getMeshY(AppEngine::CAR_MENU_SELECT_MESH);
        engine->carMenuPressed(cx, cy, id);
        engine->carMenuReleased(cx, cy, id);
        playSoundSelect();
        if (state == 23 || state == 40) processMenuSelect();
      }
      break;
    }
    case 13:
    case 14:
    case 20:
    case 25:
    case 26:
      // An icon that is being pressed gets the release first, even if the finger has moved onto
      // the back key by then.
      if (engine->iconMenuState == AppEngine::ICON_MENU_PRESSED ||
          engine->iconMenuState == AppEngine::ICON_MENU_PRESSED_OFF)
        engine->iconMenuReleased(x, y, id);
      else if (key & KEY_BACK)
        processMenuBack();
      break;
    case 15:
      if (key & KEY_BACK)
        processMenuBack();
      else
        processPointerVolumes(2, x, y, id);
      break;
    case 17:
    case 18:
      if (key & KEY_BACK) {
        processMenuBack();
      } else if (quads.isPointWithinMesh(kTextWindowMesh, x, y, 0, 0)) {
        playSoundNavigate();
        engine->nextPage();
        showTapMarker(x, y);
      }
      break;
    case 24:
      if (key & KEY_BACK) {
        processMenuBack();
      } else if (id == 0) {
        touchDown0 = false;
        touchX0 = x;
        touchY0 = y;
      } else if (id == 1) {
        touchDown1 = false;
        touchX1 = x;
        touchY1 = y;
      }
      break;
    case 29:
      // Letting go of a slider uses up the release. A finger that slides onto the buy key and
      // lifts there buys nothing; only the next tap can.
      if (paintJobSlider != -1) {
        paintJobSlider = -1;
        break;
      }
      [[fallthrough]];
    case 27:
    case 28:
    case 31:
      // The case is shared by four states, so the suspension drag is tested for its own state. As
      // with the paint sliders, its release does no more than end the drag.
      if (state == 31 && suspensionDragY != -1) {
        suspensionDragY = -1;
        break;
      }
      if (key & KEY_BUY)
        processMenuSelect();
      else if (key & KEY_BACK)
        processMenuBack();
      break;
    case 30:
    case 32:
    case 33:
      if (key & KEY_BUY)
        processMenuSelect();
      else if (key & KEY_BACK)
        processMenuBack();
      else if (y > TOUCH_TOP_MARGIN && y < engine->getHeight() - TOUCH_BOTTOM_MARGIN)
        previewNextVisualValue(x, y);
      break;
    case 34:
      if (key & KEY_BACK_MAP) {
        processMenuBack();
      } else if (key & KEY_LEADERBOARD) {
        stateTransitionOut(43);
      } else {
        for (int i = 0; i < engine->getNumSectorsInCareer(); ++i) {
          const Sector* s = engine->getSector(i);
          const bool inside = x >= s->mapX && x <= s->mapX + s->mapWidth && y >= s->mapY && y <= s->mapY + s->mapHeight;
          // A closed sector is passed over rather than ending the search, so an open one whose
          // rectangle overlaps it can still be found. The first open match wins, and its index is
          // set before the select runs.
          if (!inside || !sectorOpen(i)) continue;
          engine->setCurrentRaceSectorIndex(i);
          playSoundSelect();
          processMenuSelect();
          break;
        }
      }
      break;
    case 35:
      if (key & KEY_NEXT) {
        processMenuSelect();
      } else if (key & (KEY_BACK | KEY_BACK_MAP)) {
        processMenuBack();
      } else if (key & KEY_LEADERBOARD) {
        stateTransitionOut(43);
      } else {
        const int sector = engine->getCurrentRaceSectorIndex();
        const Sector* s = engine->getCurrentSector();
        for (int j = 0; j < s->events.length; ++j) {
          const int marker = s->events[j].eventQuads[2];
          const int mx = quads.getMeshX(marker), my = quads.getMeshY(marker);
          // The marker's hit area is a square around its position; both distances must be below
          // the reach. Locked events are skipped. A tap on the current event enters it, a tap on
          // another only moves the selection there.
          if (std::abs(x - mx) >= EVENT_MARKER_REACH || std::abs(y - my) >= EVENT_MARKER_REACH) continue;
          if (!engine->isEventUnlocked(sector, j)) continue;
          const int current = engine->getCurrentRaceEventIndex();
          if (j == current) {
            playSoundSelect();
            processMenuSelect();
            break;
          }
          // The old event's quads and title must be taken before the index changes, since
          // getCurrentEvent follows that index. Its selected quads, 1 and 3, are hidden and its
          // plain marker, 2, comes back.
          const Event* old = engine->getCurrentEvent();
          quads.setMeshVisible(old->eventQuads[1], false);
          quads.setMeshVisible(old->eventQuads[3], false);
          quads.setMeshVisible(old->eventQuads[2], true);
          const int oldTitle = old->titleText;
          engine->setCurrentRaceEventIndex(j);
          if (int* remembered = rememberedEvent(sector)) *remembered = j;
          resetEventSelectTrackDisplay();
          setEventSelectWindowValues();
          // Events that share a title change without a sound. Stopping first lets the sound start
          // over if it is still playing.
          if (engine->getCurrentEvent()->titleText != oldTitle && engine->mediaManager) {
            engine->mediaManager->stopMedia(SOUND_GROUP, kSoundTitleChange);
            engine->mediaManager->playMedia(SOUND_GROUP, kSoundTitleChange, 100);
          }
          break;
        }
      }
      break;
    case 41:
      if (key & KEY_BACK) {
        state = -1;
        stateTransitionOut(13);
      } else if (server.load() && (key & KEY_NEXT)) {
        sendReady();
      }
      break;
    case 43:
      if (key & KEY_BACK) {
        processMenuBack();
        engine->clearTitle();
        stateTransitionOut(static_cast<signed char>(prevState));
      } else if (quads.isPointWithinMesh(kLeaderboardPageMesh, x, y, 0, 0)) {
        playSoundNavigate();
        // Wraps from the last page to the first: with 3 pages, 0, 1, 2, 0. The test avoids a
        // division by zero when there are no pages.
        if (leaderboardPageCount > 0) leaderboardPage = (leaderboardPage + 1) % leaderboardPageCount;
        showTapMarker(x, y);
      }
      break;
    case 44:
      if (key == KEY_NEXT) {
        stateTransitionOut(11);
        stateTransitionIn();
      }
      break;
    default:
      break;
  }
}

// ---- Carousel steps and the visual preview ----

void SceneMenu::processMenuRight() {
  playSoundNavigate();
  if (!isCarPage(state) && state != 40) return;
  // The list moves first, because price, stats, garage and button all follow the item selected
  // afterwards. The -1 is the drive direction; processMenuLeft passes 1.
  AppEngine::menuSelectNext(carList);
  const int car = AppEngine::menuGetSelectedItem(carList);
  setCarPrice(static_cast<signed char>(car));
  setCarStatsCar(car);
  garage.switchCar(car, -1);
  engine->enableCarSelectButton(engine->isCarUnlocked(car) && !dealerEmpty);
}

void SceneMenu::processMenuLeft() {
  playSoundNavigate();
  if (!isCarPage(state) && state != 40) return;
  AppEngine::menuSelectPrev(carList);
  const int car = AppEngine::menuGetSelectedItem(carList);
  setCarPrice(static_cast<signed char>(car));
  setCarStatsCar(car);
  garage.switchCar(car, 1);
  engine->enableCarSelectButton(engine->isCarUnlocked(car) && !dealerEmpty);
}

void SceneMenu::previewNextVisualValue(int x, int y) {
  // State 33, the remaining caller, falls to the wheels.
  const int kind = state == 30 ? tunershop::GROUP_SPOILER : state == 32 ? tunershop::GROUP_VINYL : tunershop::GROUP_WHEELS;
  const int active = engine->rmsGetActiveCarIndex();
  const int installed = engine->getCarAccessoryLevel(active, tunershop::TYPE_VISUAL, tunerSelectedGroup(tunershop::TYPE_VISUAL));
  const UpgradeGroup* group = tunershop::group(engine->upgradeTypes, tunershop::TYPE_VISUAL, kind);
  const int n = group ? group->items.length : 0;
  // With fewer than two items there is no other value to step to.
  if (n >= 2) {
    // Steps round the group, skipping the installed item: with 3 items, 1 installed and 0 on show,
    // 1 is passed over and 2 chosen. With a single installed item the loop would never end, hence
    // the test above.
    do {
      tunerValue = (tunerValue + 1) % n;
    } while (tunerValue == installed);
  }
  // The mirror image is a model of its own and needs the same part, or the floor would show the
  // old one.
  for (CarModel* model : {garage.carModel, garage.reflectionModel}) {
    if (!model) continue;
    if (kind == tunershop::GROUP_SPOILER)
      model->loadSpoiler(tunerValue);
    else if (kind == tunershop::GROUP_VINYL)
      model->setVinyls(tunerValue);
    else
      model->loadWheels(tunerValue);
  }
  showTapMarker(x, y);
  engine->quadEffectManager.playAnimTo(PADLOCK_ANIM, engine->isCarUnlocked(garage.shownCar) ? 0 : 1);
  if (engine->mediaManager) {
    engine->mediaManager->stopMedia(SOUND_GROUP, kSoundPreview);
    engine->mediaManager->playMedia(SOUND_GROUP, kSoundPreview, 100);
  }
}
