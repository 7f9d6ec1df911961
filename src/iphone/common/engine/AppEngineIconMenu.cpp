// The icon menu: a strip of up to six buttons with a highlight and a speech
// bubble naming the item under the finger.
#include <algorithm>
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/zel_sdk/SDKUtils.h"

// Opens a strip of buttons, tracks one finger over it and reports the button it was lifted from.
// iconMenuState goes from opening to idle, then between pressed and pressed off while the finger
// is down, and through chosen back to idle; clearIconMenu leads through closing to closed.
// iconMenuProcessPointer does the hit test, stores the selection in iconMenuItems and places the
// highlight. Its callers learn of a hit from the visibility of the highlight group, so that group
// has to be hidden whenever no button is pressed.
const int AppEngine::ICON_MENU_BUTTON_GROUPS[ICON_MENU_SLOTS] = {58, 59, 60, 61, 62, 63};
const int AppEngine::ICON_MENU_BUTTON_MESHES[ICON_MENU_SLOTS] = {340, 342, 344, 346, 348, 350};
const int AppEngine::ICON_MENU_ICON_MESHES[ICON_MENU_SLOTS] = {341, 343, 345, 347, 349, 351};
// Indexed by the number of buttons less one, not by button: each count has its own slide. One
// button has none, hence the -1.
const int AppEngine::ICON_MENU_SLIDE_ON_ANIMS[ICON_MENU_SLOTS] = {-1, 107, 109, 111, 113, 115};
const int AppEngine::ICON_MENU_SLIDE_OFF_ANIMS[ICON_MENU_SLOTS] = {-1, 108, 110, 112, 114, 116};

namespace {

constexpr int kCentre = 18;        // centred both ways
constexpr int kCentreBottom = 34;  // centred, y the bottom edge
constexpr int kBubbleTextAnchor = 66;

// Three buttons give entry 2, animation 109. A count of 1 or one outside the range gives -1.
int slideOn(int n) { return n >= 1 && n <= AppEngine::ICON_MENU_SLOTS ? AppEngine::ICON_MENU_SLIDE_ON_ANIMS[n - 1] : -1; }
int slideOff(int n) {
  return n >= 1 && n <= AppEngine::ICON_MENU_SLOTS ? AppEngine::ICON_MENU_SLIDE_OFF_ANIMS[n - 1] : -1;
}

}  // namespace

void AppEngine::initIconMenu(midp::array<short>& items, midp::array<int>& iconTextures, int y) {
  // Items past the last slot are left out. An empty list returns before anything is changed, so a
  // menu already up stays as it was.
  const int n = std::min<int>(menuGetLength(items), ICON_MENU_SLOTS);
  if (n <= 0) return;
  QuadEffectManager& q = quadEffectManager;
  const int W = getWidth();
  iconMenuItems = items;
  iconMenuCount = n;
  iconMenuPointer = -1;
  q.setGroupVisible(ICON_MENU_GROUP, true);
  // Positions are passed with 16 fraction bits, hence the shifts; the mesh getters used further
  // down give whole pixels.
  q.setMeshPosition(ICON_MENU_STRIP_MESH, (W / 2) << 16, y << 16, kCentre);
  q.setGroupVisible(ICON_MENU_HIGHLIGHT_GROUP, false);
  q.setMeshVisible(ICON_MENU_RING_MESH, false);
  q.setMeshVisible(ICON_MENU_RING_MESH + 1, false);
  for (int i = 0; i < ICON_MENU_SLOTS; ++i) {
    if (i < n) {
      q.setGroupPosition(ICON_MENU_BUTTON_GROUPS[i], 0, y << 16, kCentre);
      // Without a texture of its own an icon keeps the one its mesh has, but the button behind it
      // is still set.
      const int texture = i < iconTextures.length ? iconTextures[i] : -1;
      if (texture >= 0) q.setMeshTexture(ICON_MENU_ICON_MESHES[i], texture);
      q.setMeshTexture(ICON_MENU_BUTTON_MESHES[i], texture == ICON_TEXTURE_ALT ? ICON_BUTTON_TEXTURE_ALT : ICON_BUTTON_TEXTURE);
    }
    q.setGroupVisible(ICON_MENU_BUTTON_GROUPS[i], i < n);
  }
  if (n == 1) {
    // No slide places a lone button: it stands in the middle.
    for (int m : {ICON_MENU_BUTTON_MESHES[0], ICON_MENU_ICON_MESHES[0]}) {
      // With offsetX at 0 the group position alone decides where the button stands.
      if (QuadMesh* mesh = q.getMesh(m)) {
        mesh->offsetX = 0;
        q.updateMesh(mesh);
      }
    }
    q.setGroupPosition(ICON_MENU_BUTTON_GROUPS[0], (W / 2) << 16, y << 16, kCentre);
  } else {
    q.playAnim(slideOn(n), AnimPlayerQuad::RESTART);
  }
  // The backdrop may still be up from a menu closed with alsoBackdrop 0. At rest on keyframe 1 it
  // is left alone instead of sliding in again.
  if (quadAnimKeyframe(ICON_MENU_BACKDROP_ANIM) != 1 || isQuadAnimPlaying(ICON_MENU_BACKDROP_ANIM))
    q.playAnim(ICON_MENU_BACKDROP_ANIM, 0);
  iconMenuState = ICON_MENU_OPENING;
  playInterfaceSound(SOUND_ICON_OPEN);
}

void AppEngine::iconMenuProcessPointer(int x, int y) {
  QuadEffectManager& q = quadEffectManager;
  const int W = getWidth();
  int hit = -1;
  for (int i = 0; i < iconMenuCount && hit < 0; ++i)
    if (q.isPointWithinMesh(ICON_MENU_BUTTON_MESHES[i], x, y, 0, 0)) hit = i;
  // A miss leaves selection and highlight as they were, so a finger in the gap between two buttons
  // keeps the last one.
  if (hit < 0) return;
  iconMenuItems[MENU_SELECTION] = static_cast<short>(hit);
  iconMenuItems[MENU_DIRECTION] = 0;

  const int item = menuGetSelectedItem(iconMenuItems);
  // Picks one of two bubble looks. Each has its own bubble, tail and ring, with ids one apart.
  const int style = item == ICON_MENU_SECOND_STYLE_TEXT ? 1 : 0;
  q.setGroupVisible(ICON_MENU_HIGHLIGHT_GROUP, true);
  for (int s = 0; s < 2; ++s) {
    q.setGroupVisible(ICON_MENU_BUBBLE_GROUP + s, s == style);
    q.setMeshVisible(ICON_MENU_TAIL_MESH + s, s == style);
    q.setMeshVisible(ICON_MENU_RING_MESH + s, s == style);
  }

  const int button = ICON_MENU_BUTTON_MESHES[hit];
  const int bx = q.getMeshX(button), by = q.getMeshY(button);
  const int ring = ICON_MENU_RING_MESH + style;
  // The ring goes first because the highlight group is then placed on its top edge.
  q.setMeshPosition(ring, bx << 16, by << 16, kCentre);
  q.setGroupPosition(ICON_MENU_HIGHLIGHT_GROUP, bx << 16, q.getMeshTop(ring) << 16, kCentreBottom);

  const int row = q.getMeshTop(ICON_MENU_TAIL_MESH) - 10;
  auto placeBubble = [&](int cx) {
    for (int s = 0; s < 2; ++s) q.setGroupPosition(ICON_MENU_BUBBLE_GROUP + s, cx << 16, row << 16, kCentreBottom);
  };
  placeBubble(bx);

  SDKStringZel text = getString(item);
  // The font must be set before the text is measured.
  setFont(ICON_MENU_FONT);
  const int width = text.getString() ? SDKUtils::getStringSize(text) : 0;
  if (AnimPlayerQuad* bubble = quadAnim(ICON_MENU_BUBBLE_ANIM)) {
    bubble->playAnim(AnimPlayerQuad::RESTART);
    // The animation's time serves as the width: a text 80 pixels wide snaps it to time 80.
    bubble->snapToTime(width);
  }

  // Pushes the bubble back on screen, which needs its edges as they are after the width was set.
  // With a text of 80 and an end piece of 10, the centre becomes 10 + 40 + 2 = 52 on the left, or
  // 480 - 40 - 10 - 2 = 428 on the right of a 480 wide screen.
  if (q.getMeshLeft(ICON_MENU_BUBBLE_LEFT) <= 1) placeBubble(q.getMeshWidth(ICON_MENU_BUBBLE_LEFT) + width / 2 + 2);
  if (q.getMeshRight(ICON_MENU_BUBBLE_RIGHT) > W - 2)
    placeBubble(W - width / 2 - q.getMeshWidth(ICON_MENU_BUBBLE_RIGHT) - 2);
}

void AppEngine::iconMenuPressed(int x, int y, int pointer) {
  if (iconMenuState != ICON_MENU_IDLE || iconMenuPointer != -1) return;
  iconMenuProcessPointer(x, y);
  // No highlight means the press missed the buttons, and the finger isn't taken.
  if (!quadEffectManager.getGroupVisible(ICON_MENU_HIGHLIGHT_GROUP)) return;
  iconMenuPointer = pointer;
  iconMenuState = ICON_MENU_PRESSED;
  playInterfaceSound(SOUND_ICON_NAVIGATE);
}

namespace {

// The rings are switched one by one, as hiding the group is not relied on to hide them.
void hideHighlight(QuadEffectManager& q) {
  q.setGroupVisible(AppEngine::ICON_MENU_HIGHLIGHT_GROUP, false);
  q.setMeshVisible(AppEngine::ICON_MENU_RING_MESH, false);
  q.setMeshVisible(AppEngine::ICON_MENU_RING_MESH + 1, false);
}

}  // namespace

void AppEngine::iconMenuDragged(int x, int y, int pointer) {
  if (pointer != iconMenuPointer || iconMenuPointer == -1) return;
  QuadEffectManager& q = quadEffectManager;
  if (iconMenuState == ICON_MENU_PRESSED) {
    const int last = ICON_MENU_BUTTON_MESHES[std::max(iconMenuCount, 1) - 1];
    // The finger must stay on the strip and between the outer edges of the first and last button;
    // beyond that the choice is dropped until it returns.
    if (q.isPointWithinMesh(ICON_MENU_STRIP_MESH, x, y, 0, 0) && x >= q.getMeshLeft(ICON_MENU_BUTTON_MESHES[0]) &&
        x <= q.getMeshRight(last)) {
      const int before = menuGetSelection(iconMenuItems);
      iconMenuProcessPointer(x, y);
      if (menuGetSelection(iconMenuItems) != before) restartInterfaceSound(SOUND_ICON_NAVIGATE);
    } else {
      hideHighlight(q);
      iconMenuState = ICON_MENU_PRESSED_OFF;
    }
  } else if (iconMenuState == ICON_MENU_PRESSED_OFF) {
    iconMenuProcessPointer(x, y);
    // Coming back takes a real hit on a button, as the highlight was hidden on leaving.
    if (q.getGroupVisible(ICON_MENU_HIGHLIGHT_GROUP)) {
      iconMenuState = ICON_MENU_PRESSED;
      restartInterfaceSound(SOUND_ICON_NAVIGATE);
    }
  }
}

// The place of the release is ignored: what counts is the button highlighted by the last press or
// drag.
void AppEngine::iconMenuReleased(int, int, int pointer) {
  if (pointer != iconMenuPointer || iconMenuPointer == -1) return;
  iconMenuPointer = -1;
  if (iconMenuState == ICON_MENU_PRESSED) {
    iconMenuState = ICON_MENU_CHOSEN;
    hideHighlight(quadEffectManager);
  } else if (iconMenuState == ICON_MENU_PRESSED_OFF) {
    iconMenuState = ICON_MENU_IDLE;
  }
}

// Returns 1 once, in the first update after a button was chosen, and 0 otherwise. The selection
// can then be read from iconMenuItems.
int AppEngine::updateIconMenu(int dt) {
  QuadEffectManager& q = quadEffectManager;
  switch (iconMenuState) {
    case ICON_MENU_OPENING:
      updateTitle(dt);
      q.updateAnim(slideOn(iconMenuCount), dt);
      q.updateAnim(ICON_MENU_BACKDROP_ANIM, dt);
      if (!isQuadAnimPlaying(slideOn(iconMenuCount)) && !isQuadAnimPlaying(ICON_MENU_BACKDROP_ANIM) &&
          !isQuadAnimPlaying(TITLE_SLIDE_ANIM))
        iconMenuState = ICON_MENU_IDLE;
      return 0;
    case ICON_MENU_CLOSING:
      updateTitle(dt);
      q.updateAnim(slideOff(iconMenuCount), dt);
      q.updateAnim(ICON_MENU_BACKDROP_ANIM, dt);
      // The items are kept until the buttons, the backdrop and the title have all finished
      // leaving.
      if (!isQuadAnimPlaying(slideOff(iconMenuCount)) && !isQuadAnimPlaying(ICON_MENU_BACKDROP_ANIM) &&
          !q.getGroupVisible(TITLE_GROUP)) {
        iconMenuState = ICON_MENU_CLOSED;
        iconMenuItems = midp::array<short>();
        // A backdrop that stays up belongs to this group, so the group remains visible for the
        // next menu.
        if (quadAnimKeyframe(ICON_MENU_BACKDROP_ANIM) != 1) q.setGroupVisible(ICON_MENU_GROUP, false);
      }
      return 0;
    case ICON_MENU_CHOSEN:
      iconMenuState = ICON_MENU_IDLE;
      return 1;
    default:
      return 0;
  }
}

void AppEngine::renderIconMenu(midp::Graphics* g) {
  QuadEffectManager& q = quadEffectManager;
  q.render(g);
  renderTitle(g);
  // The bubble is up only while a button is pressed, and its text goes with it.
  if (iconMenuState != ICON_MENU_PRESSED) return;
  drawString(g, menuGetSelectedItem(iconMenuItems), ICON_MENU_FONT, q.getMeshX(ICON_MENU_BUBBLE_MIDDLE),
             q.getMeshBottom(ICON_MENU_BUBBLE_MIDDLE) - 7, kBubbleTextAnchor);
}

void AppEngine::clearIconMenu(int alsoBackdrop) {
  // A second call while closing would restart the slide and play the sound again.
  if (iconMenuState == ICON_MENU_CLOSED || iconMenuState == ICON_MENU_CLOSING) return;
  QuadEffectManager& q = quadEffectManager;
  q.playAnimReverse(TITLE_SLIDE_ANIM, 0);
  if (iconMenuCount == 1) {
    // Without a slide the lone button goes with the menu.
    q.setGroupVisible(ICON_MENU_BUTTON_GROUPS[0], false);
  } else {
    q.playAnim(slideOff(iconMenuCount), AnimPlayerQuad::RESTART);
  }
  // With 0 the backdrop stays, for a menu that is followed directly by another.
  if (alsoBackdrop != 0) q.playAnimReverse(ICON_MENU_BACKDROP_ANIM, 0);
  iconMenuState = ICON_MENU_CLOSING;
  playInterfaceSound(SOUND_ICON_CLOSE);
}
