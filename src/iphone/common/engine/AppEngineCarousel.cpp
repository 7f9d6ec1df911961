// The car carousel: a wrapping row of car names that is dragged, flung or
// slid one car at a time, with a select button for the car in the middle.
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/MathExt.h"

namespace {

// Lays out a row of cars around the selected one and runs it as a state machine. initCarMenu
// starts the opening slide, and updateCarMenu moves the states on with time. The press, drag and
// release handlers follow one finger, kept in carMenuPointer, and take the row from idle to armed,
// then to a choice or to dragging and sliding. carMenuOffset is how far the row stands from rest
// and eases towards carMenuTarget; carMenuRow turns it into positions for renderCarMenu.
// clearCarMenu starts the closing, and updateCarMenu drops the items once that has ended.
constexpr int kCarTextAnchor = 66;  // centred, baseline
constexpr int kSelectedFont = 1;
constexpr int kOtherFont = 0;

}  // namespace

// Three eighths of the width, as drawn: 480 gives (480 + 240) / 4 = 180.
int AppEngine::carMenuSpacing() {
  const int W = getWidth();
  return ((W & ~1) + W / 2) / 4;
}

// Matches carMenuSpacing on even widths but can differ by one on odd ones: a width of 11 gives 4
// here and 3 there.
int AppEngine::carMenuFlingSpacing() { return 3 * getWidth() / 8; }

void AppEngine::initCarMenu(midp::array<short>& items, bool selectable) {
  carMenuOffset = carMenuTarget = 0;
  carMenuState = CAR_MENU_OPENING;
  carMenuItems = items;
  carMenuPointer = -1;
  carMenuSelectable = selectable;
  // Keyframe 1 of the select animation is the hidden button, as renderCarMenu tests it, and 0 the
  // shown one.
  quadEffectManager.playAnimTo(CAR_MENU_SELECT_ANIM, selectable ? 0 : 1);
  quadEffectManager.setGroupVisible(CAR_MENU_GROUP, true);
  quadEffectManager.playAnim(CAR_MENU_SLIDE_ANIM, 0);
}

// Returns 1 in the one update where the flash of a chosen car ends, and 0 otherwise.
int AppEngine::updateCarMenu(int dt) {
  QuadEffectManager& q = quadEffectManager;
  q.updateAnim(CAR_MENU_SELECT_ANIM, dt);
  switch (carMenuState) {
    case CAR_MENU_OPENING:
      updateTitle(dt);
      q.updateAnim(CAR_MENU_SLIDE_ANIM, dt);
      if (!isQuadAnimPlaying(CAR_MENU_SLIDE_ANIM) && !isQuadAnimPlaying(TITLE_SLIDE_ANIM)) carMenuState = CAR_MENU_IDLE;
      return 0;
    case CAR_MENU_CLOSING:
      updateTitle(dt);
      q.updateAnim(CAR_MENU_SLIDE_ANIM, dt);
      // Waits for the title to go as well, and keeps the items until then because the names are
      // still drawn while the row slides out.
      if (!isQuadAnimPlaying(CAR_MENU_SLIDE_ANIM) && !q.getGroupVisible(TITLE_GROUP)) {
        carMenuState = CAR_MENU_IDLE;
        q.setGroupVisible(CAR_MENU_GROUP, false);
        carMenuItems = midp::array<short>();
      }
      return 0;
    case CAR_MENU_CHOSEN:
      q.updateAnim(CAR_MENU_FLASH_ANIM, dt);
      if (isQuadAnimPlaying(CAR_MENU_FLASH_ANIM)) return 0;
      carMenuState = CAR_MENU_IDLE;
      return 1;
    // clearCarMenu came during the flash, so the slide out waits for it to end. The choice is
    // still reported with 1.
    case CAR_MENU_CHOSEN_CLOSING:
      q.updateAnim(CAR_MENU_FLASH_ANIM, dt);
      if (isQuadAnimPlaying(CAR_MENU_FLASH_ANIM)) return 0;
      q.playAnimReverse(CAR_MENU_SLIDE_ANIM, 0);
      q.playAnimReverse(TITLE_SLIDE_ANIM, 0);
      carMenuState = CAR_MENU_CLOSING;
      return 1;
    case CAR_MENU_DRAGGING:
    case CAR_MENU_SLIDING:
      // While dragging, the offset trails the finger; carMenuReleased reads that gap as the speed
      // of the fling.
      carMenuOffset = MathExt::interpFilter(carMenuOffset, carMenuTarget, CAR_MENU_EASE, dt);
      if (carMenuState == CAR_MENU_SLIDING && carMenuOffset == carMenuTarget) {
        carMenuState = CAR_MENU_IDLE;
        q.playAnimTo(CAR_MENU_SELECT_ANIM, carMenuSelectable ? 0 : 1);
      }
      return 0;
    default:
      return 0;
  }
}

void AppEngine::carMenuPressed(int x, int y, int pointer) {
  if (carMenuPointer != -1) return;
  // A finger can land on a resting row or catch a sliding one. During opening, closing and the
  // flash it is ignored.
  if (carMenuState != CAR_MENU_IDLE && carMenuState != CAR_MENU_SLIDING) return;
  // A row of one car is never caught while it slides: it cannot be dragged.
  if (carMenuState == CAR_MENU_SLIDING && menuGetLength(carMenuItems) < 2) return;
  QuadEffectManager& q = quadEffectManager;
  if (!q.getGroupVisible(CAR_MENU_GROUP) || !q.isPointWithinMesh(CAR_MENU_AREA_MESH, x, y, 0, CAR_MENU_AREA_PAD)) return;
  carMenuPointer = pointer;
  carMenuPressX = x;
  // From rest the press may still become a tap on the select button, so nothing moves yet. A
  // caught slide is a drag at once, which rules out a tap.
  if (carMenuState == CAR_MENU_IDLE) {
    carMenuState = CAR_MENU_ARMED;
  } else {
    carMenuState = CAR_MENU_DRAGGING;
    q.playAnimTo(CAR_MENU_SELECT_ANIM, 1);
  }
}

void AppEngine::carMenuDragged(int x, int, int pointer) {
  if (carMenuPointer == -1 || pointer != carMenuPointer) return;
  const int dx = x - carMenuPressX;
  if (carMenuState == CAR_MENU_ARMED) {
    // A row of one car stays armed however far the finger moves, so letting go over the button
    // still selects it.
    if (std::abs(dx) > CAR_MENU_DRAG_START && menuGetLength(carMenuItems) > 1) {
      carMenuState = CAR_MENU_DRAGGING;
      carMenuTarget = dx;
      quadEffectManager.playAnimTo(CAR_MENU_SELECT_ANIM, 1);
    }
  } else if (carMenuState == CAR_MENU_DRAGGING) {
    carMenuTarget = dx;
  }
}

// Returns 1 when a tap chose the car, 3 when a drag ended and the selection may have moved, and 0
// otherwise.
int AppEngine::carMenuReleased(int x, int y, int pointer) {
  if (carMenuPointer == -1 || pointer != carMenuPointer) return 0;
  carMenuPointer = -1;
  if (carMenuState == CAR_MENU_ARMED) {
    if (carMenuSelectable && menuGetLength(carMenuItems) > 0 &&
        quadEffectManager.isPointWithinMesh(CAR_MENU_SELECT_MESH, x, y, 0, 0)) {
      carMenuState = CAR_MENU_CHOSEN;
      quadEffectManager.playAnim(CAR_MENU_FLASH_ANIM, AnimPlayerQuad::RESTART);
      return 1;
    }
    carMenuState = CAR_MENU_IDLE;
    return 0;
  }
  if (carMenuState == CAR_MENU_DRAGGING) {
    carMenuState = CAR_MENU_SLIDING;
    // Throws the target on by twice the distance the row lags behind the finger. With a spacing of
    // 120, a target of 50 and an offset of 30, it becomes 90.
    carMenuTarget += 2 * (carMenuTarget - carMenuOffset);
    const int s = carMenuFlingSpacing();
    if (carMenuTarget > 0) {
      // Past half a spacing the selection moves by one car, and the offset shifts with it so that
      // the cars don't jump on screen. The 90 above exceeds 60: the offset goes from 30 to -90 and
      // the target to -30, which ends the loop.
      while (carMenuTarget > s / 2) {
        menuSelectPrev(carMenuItems);
        carMenuOffset -= s;
        carMenuTarget -= s;
      }
    } else {
      while (carMenuTarget < -s / 2) {
        menuSelectNext(carMenuItems);
        carMenuOffset += s;
        carMenuTarget += s;
      }
    }
    carMenuTarget = 0;
    return 3;
  }
  return 0;
}

namespace {

// Puts the row a given distance off its rest position and lets it ease back to 0. The selection
// isn't changed here.
void slideBy(AppEngine* e, int offset) {
  if (e->carMenuState == AppEngine::CAR_MENU_OPENING || e->carMenuState == AppEngine::CAR_MENU_CLOSING) return;
  if (AppEngine::menuGetLength(e->carMenuItems) <= 0) return;
  e->carMenuState = AppEngine::CAR_MENU_SLIDING;
  e->carMenuOffset = offset;
  e->carMenuTarget = 0;
  e->quadEffectManager.playAnimTo(AppEngine::CAR_MENU_SELECT_ANIM, 1);
}

}  // namespace

// Starting one spacing to the right makes the row travel left.
void AppEngine::carMenuSlideLeft() { slideBy(this, carMenuSpacing()); }

void AppEngine::carMenuSlideRight() { slideBy(this, -carMenuSpacing()); }

void AppEngine::enableCarSelectButton(bool enable) {
  carMenuSelectable = enable;
  quadEffectManager.playAnimTo(CAR_MENU_SELECT_ANIM, enable ? 0 : 1);
}

void AppEngine::clearCarMenu() {
  // A car whose flash is still running keeps its state machine going; updateCarMenu starts the
  // slide out afterwards.
  if (carMenuState == CAR_MENU_CHOSEN) {
    carMenuState = CAR_MENU_CHOSEN_CLOSING;
  } else {
    quadEffectManager.playAnimReverse(CAR_MENU_SLIDE_ANIM, 0);
    carMenuState = CAR_MENU_CLOSING;
  }
  quadEffectManager.playAnimReverse(TITLE_SLIDE_ANIM, 0);
}

// Fills cars and xs from left to right and returns how many entries are used. centre gets the
// index of the selected car while the row is at rest, or -1 while it is dragged or slides.
int AppEngine::carMenuRow(int cars[4], int xs[4], int* centre) {
  const int n = menuGetLength(carMenuItems);
  *centre = -1;
  if (n <= 0) return 0;
  const int W = getWidth(), s = carMenuSpacing();
  const int sel = menuGetSelection(carMenuItems);
  int x = W / 2 + carMenuOffset;
  int k = 0;
  int count = 1;
  if (n > 1) {
    // Steps left to the first car to draw, counting the steps in k. With a width of 480 and no
    // offset, x goes from 240 to 60 and k to 1, so the four cars stand at 60, 240, 420 and 600.
    while (x > 3 * W / 16) {
      x -= s;
      ++k;
    }
    count = 4;
  }
  for (int j = 0; j < count; ++j, x += s) {
    // The remainder of a negative number is negative in C++, hence the added n. With three cars,
    // sel 0 and k 1, the positions are 2, 0, 1, 2; short rows repeat cars.
    const int pos = n > 1 ? (((sel - k + j) % n) + n) % n : sel;
    cars[j] = menuGetItem(carMenuItems, pos);
    xs[j] = x;
  }
  if (carMenuState != CAR_MENU_DRAGGING && carMenuState != CAR_MENU_SLIDING) *centre = k;
  return count;
}

void AppEngine::renderCarMenu(midp::Graphics* g) {
  QuadEffectManager& q = quadEffectManager;
  if (!q.getGroupVisible(CAR_MENU_GROUP)) {
    q.render(g, 1);
    return;
  }
  q.render(g);
  renderTitle(g);
  int cars[4], xs[4], centre = -1;
  const int count = carMenuRow(cars, xs, &centre);
  const bool selectShown = quadAnimKeyframe(CAR_MENU_SELECT_ANIM) != 1;
  const int cy = q.getMeshY(CAR_MENU_AREA_MESH);
  for (int j = 0; j < count; ++j) {
    const int font = j == centre && selectShown ? kSelectedFont : kOtherFont;
    drawString(g, getCarMakeStringID(static_cast<short>(cars[j])), font, xs[j], cy - 2, kCarTextAnchor);
    drawString(g, getCarDescriptionStringID(cars[j]), font, xs[j], cy + 11, kCarTextAnchor);
  }
  // Drawn after the names so that this scope lies over them.
  q.render(g, CAR_MENU_TOP_SCOPE);
}
