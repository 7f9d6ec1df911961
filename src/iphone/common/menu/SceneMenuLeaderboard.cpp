// The leaderboard (state 43), a paged table of the player's records, and
// the game-complete page (state 44) with its sliding text panel.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Transform.h"

namespace {

// Runs two pages of the menu, each with its own init, update and render. The leaderboard treats
// the events of all sectors as one long list, cuts it into pages and looks up sector and event for
// each row as it draws; its phase decides whether the table shows and when the next screen may
// begin. The game-complete page instead stays in phase 1 and moves through gameCompleteStep, with
// gameCompleteTime as its countdown. Both change meshes, and the second also the garage, so what
// their init hides has to be put back on leaving.
constexpr int kLeaderboardHidden[] = {164, 167, 165, 166, 282, 283, 273, 274, 275, 276};
// Shorter than the list above: 165, 166 and 167 are hidden on entry and stay hidden on leaving.
constexpr int kLeaderboardRestored[] = {164, 282, 283, 273, 274, 275, 276};

}  // namespace

// ---- Leaderboard ----

int SceneMenu::leaderboardEventCount() const {
  // The longer total applies only once more than BONUS_CLEARED_EVENTS events are cleared; exactly
  // that many is not enough. The page count and the row lookup both rest on this number.
  return engine->getEventClearedCount() > BONUS_CLEARED_EVENTS ? engine->getTotalEventsAndDrift()
                                                                : engine->getTotalEvents();
}

// Walks the sectors, taking each one's event count off the index until the rest fits. With counts
// of 6 and 4, index 7 becomes 1 in sector 1. On false the two outputs are left untouched.
bool SceneMenu::leaderboardEvent(int index, int* sector, int* event) const {
  if (index < 0 || index >= leaderboardEventCount()) return false;
  for (int s = 0; s < engine->sectors.length; ++s) {
    const int n = engine->getEventCount(s);
    if (index < n) {
      *sector = s;
      *event = index;
      return true;
    }
    index -= n;
  }
  return false;
}

void SceneMenu::initLeaderboard() {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.setGroupVisible(21, true);
  // The backdrop depends on the way in: the map screen (34) has its own group, any other state
  // gets group 34 and the bonus sector's map quad.
  if (prevState == 34) {
    quads.setGroupVisible(33, true);
  } else {
    quads.setGroupVisible(34, true);
    quads.setGroupVisible(engine->getSector(LEADERBOARD_BONUS_SECTOR)->mapQuads[2], true);
  }
  for (int mesh : kLeaderboardHidden) quads.setMeshVisible(mesh, false);
  quads.setMeshVisible(LEADERBOARD_PANEL_MESH, true);
  quads.playAnim(LEADERBOARD_IN_ANIM, AnimPlayerQuad::RESTART);
  const int w = quads.getMeshWidth(LEADERBOARD_PANEL_MESH), h = quads.getMeshHeight(LEADERBOARD_PANEL_MESH);
  // Centred across, but 65 is added to the spare height before halving, which lowers the panel by
  // about 32 pixels: with 120 to spare, the top is at 92 instead of 60.
  quads.setMeshPosition(LEADERBOARD_PANEL_MESH, ((engine->getWidth() - w) / 2) << 16,
                        ((engine->getHeight() - h + 65) / 2) << 16, 9);
  leaderboardPage = 0;
  // A table with no events still has its one, empty page.
  const int n = leaderboardEventCount();
  // Rounds up, so one event more than fills a page adds another page.
  leaderboardPageCount = n > 0 ? (n + LEADERBOARD_ROWS - 1) / LEADERBOARD_ROWS : 1;
  engine->initTitle(490, 2);
}

void SceneMenu::updateLeaderboard(int dt) {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.updateAnim(TAP_MARKER_ANIM, dt);
  if (phase == 0) {
    quads.updateAnim(LEADERBOARD_IN_ANIM, dt);
    // The back key appears only when the panel has arrived, and phase 1 then lets releases and the
    // table through.
    if (!engine->isQuadAnimPlaying(LEADERBOARD_IN_ANIM)) {
      engine->setSoftKeys(KEY_BACK, 0);
      phase = 1;
      stateTime = 0;
    }
  } else if (phase == 2) {
    quads.updateAnim(LEADERBOARD_OUT_ANIM, dt);
    const bool keysStill = !engine->isSoftKeysAnimating();
    if (!engine->isQuadAnimPlaying(LEADERBOARD_KEYS_ANIM) && keysStill) engine->setSoftKeys(0, 0);
    // The keys are asked again instead of using keysStill, since setSoftKeys may just have set
    // them moving. The screen changes only when keys, key animation and panel are all at rest.
    if (!engine->isSoftKeysAnimating() && !engine->isQuadAnimPlaying(LEADERBOARD_KEYS_ANIM) &&
        !engine->isQuadAnimPlaying(LEADERBOARD_OUT_ANIM)) {
      quads.setMeshVisible(LEADERBOARD_PANEL_MESH, false);
      for (int mesh : kLeaderboardRestored) quads.setMeshVisible(mesh, true);
      // The map is set up before the transition in, after the shared meshes are visible again.
      if (nextState == 34) initMapScreen();
      stateTransitionIn();
    }
  }
}

void SceneMenu::renderLeaderboard(midp::Graphics* g) {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.render(g);
  quads.render(g, MAP_OVERLAY_SCOPE);
  engine->renderTitle(g);
  if (phase != 1) return;
  // The page number doubles as a sector index, here and for the heading. That holds only as long
  // as each earlier sector fills exactly one page of rows. The bonus page drops the type and style
  // columns and moves the names right.
  const bool bonus = leaderboardPage == LEADERBOARD_BONUS_SECTOR;
  const int left = quads.getMeshLeft(LEADERBOARD_PANEL_MESH);
  const int y0 = quads.getMeshTop(LEADERBOARD_PANEL_MESH) + 5;
  const int header = y0 + engine->getLineHeightAllCaps(10) + 5;
  const int h = engine->getLineHeight(1);
  const int nameX = left + (bonus ? 200 : 160), typeX = left + 170, recordX = left + 280, styleX = left + 360;
  const int w = engine->getWidth();
  if (leaderboardPage < engine->sectors.length) engine->drawString(g, engine->getSector(leaderboardPage)->nameText, 10, w / 2, y0, 10);
  engine->drawString(g, 491, 1, nameX, header, 12);
  if (!bonus) engine->drawString(g, 492, 1, typeX, header, 9);
  engine->drawString(g, 493, 1, recordX, header, 9);
  if (!bonus) engine->drawString(g, 500, 1, styleX, header, 9);
  SDKStringZel* text = AppEngine::getStringBuffer();
  int y = header + h + h / 2;
  for (int row = 0; row < LEADERBOARD_ROWS; ++row, y += h) {
    int s = 0, e = 0;
    // The last page may be short; the first index past the end stops the rows.
    if (!leaderboardEvent(leaderboardPage * LEADERBOARD_ROWS + row, &s, &e)) break;
    const Event* event = engine->getEvent(s, e);
    engine->drawString(g, event->titleText, 1, nameX, y, 12);
    if (!bonus) engine->drawString(g, AppEngine::getEventName(event->type), 1, typeX, y, 9);
    // Without a string buffer the rows still show name and type. With one, it is refilled for each
    // value, so each must be drawn before the next is written.
    if (!text) continue;
    engine->setRecordForEventToString(*text, s, e);
    engine->drawString(g, *text, 1, recordX, y, 9);
    if (!bonus) {
      engine->intToSDKString(engine->rmsGetTrackBiggestStylepoints(event->track), true, *text);
      engine->drawString(g, *text, 1, styleX, y, 9);
    }
  }
  if (text) {
    // Empties what the last row left, as the page text is built by appending.
    text->data->setLength(0);
    engine->appendString(*text, AppEngine::TEXT_PAGE);
    engine->appendString(*text, " ");
    engine->appendInt(*text, leaderboardPage + 1);
    engine->appendString(*text, AppEngine::TEXT_PAGE_OF);
    engine->appendInt(*text, leaderboardPageCount);
    // Placed by a fixed count of line heights, so the page number stays put on a short page. With
    // h 15 it is 135 + 14 = 149 below the header.
    engine->drawString(g, *text, 1, w / 2, header + 9 * h + 2 * (h / 2), 10);
    AppEngine::releaseStringBuffer(*text);
  }
}

// ---- Game complete ----

void SceneMenu::placeGameCompletePanel(int x) {
  engine->quadEffectManager.setMeshPosition(GAME_COMPLETE_PANEL_MESH, x, GAME_COMPLETE_PANEL_Y, 9);
}

void SceneMenu::initGameComplete() {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.loadQuads(GAME_COMPLETE_GROUP);
  quads.setGroupVisible(GAME_COMPLETE_GROUP, true);
  // Leaves the car alone, without scene, mirror image or shadow. uninitGameComplete undoes these
  // steps, so a change here needs its counterpart there.
  garage.setEnvironment(-1);
  if (garage.reflectionModel && garage.reflectionModel->getRenderGroup())
    garage.reflectionModel->getRenderGroup()->setRenderingEnable(false);
  if (garage.carModel) garage.carModel->setVisibilityShadow(false);
  // The panel starts just beyond the right edge and slides in from there.
  placeGameCompletePanel(engine->getWidth() << 16);
  engine->wrapString(GAME_COMPLETE_TEXT, GAME_COMPLETE_FONT, GAME_COMPLETE_WRAP);
  quads.playAnim(GAME_COMPLETE_ANIM, 0);
  gameCompleteStep = 0;
  gameCompleteTime = 0;
  phase = 1;
  stateTime = 0;
}

void SceneMenu::updateGameComplete(int dt) {
  QuadEffectManager& quads = engine->quadEffectManager;
  if (!carCameraTransform) midp::setRef(carCameraTransform, new m3g::Transform());
  AppEngine::helperCreateLookAtTransform(carCameraTransform, -398456, 162528, 340784, 0, 94368, 26208);
  // The view transform is copied before the turn, so only the camera gets the 90 degrees. The
  // look-at is built anew each frame; otherwise the turns would add up.
  midp::setRef(carViewTransform, new m3g::Transform(*carCameraTransform));
  carCameraTransform->postRotate(90, 0, 0, 1);
  // The steps run 0, 2, 1, 3: animation and wait, panel slide, animation and wait again, then a
  // last wait before the keys appear.
  switch (gameCompleteStep) {
    case 0:
    case 1:
      if (engine->isQuadAnimPlaying(GAME_COMPLETE_ANIM)) {
        quads.updateAnim(GAME_COMPLETE_ANIM, dt);
        // The wait is set in the one frame where the animation ends; later frames only count it
        // down.
        if (!engine->isQuadAnimPlaying(GAME_COMPLETE_ANIM)) gameCompleteTime = GAME_COMPLETE_WAIT_MS;
      } else if (gameCompleteTime > 0) {
        gameCompleteTime -= dt;
        if (gameCompleteTime <= 0) {
          if (gameCompleteStep == 0) {
            gameCompleteStep = 2;
          } else {
            gameCompleteTime = GAME_COMPLETE_KEY_WAIT_MS;
            gameCompleteStep = 3;
          }
        }
      }
      break;
    case 2: {
      // dt << 6 turns milliseconds into roughly seconds in 16.16: 1000 gives 64000, about 0.98. An
      // overshoot is clamped to 0, which also starts the second animation.
      int x = (quads.getMeshLeft(GAME_COMPLETE_PANEL_MESH) << 16) - MathExt::Fmul(dt << 6, GAME_COMPLETE_SPEED);
      if (x < 0) {
        x = 0;
        quads.playAnim(GAME_COMPLETE_ANIM, 0);
        gameCompleteStep = 1;
      }
      placeGameCompletePanel(x);
      break;
    }
    case 3:
      if (gameCompleteTime > 0) {
        gameCompleteTime -= dt;
        // Runs once, because the countdown is no longer above zero afterwards.
        if (gameCompleteTime <= 0) setupSoftkeys();
      }
      break;
    default:
      break;
  }
}

void SceneMenu::renderGameComplete(midp::Graphics* g) {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.render(g);
  // The text is placed from the panel's current corner and so slides in with it.
  engine->drawWrappedString(g, GAME_COMPLETE_FONT, quads.getMeshLeft(GAME_COMPLETE_PANEL_MESH) + 290,
                            quads.getMeshTop(GAME_COMPLETE_PANEL_MESH) + 11, 10);
  renderCarWindow(g);
}

void SceneMenu::uninitGameComplete() {
  if (garage.carModel) garage.carModel->setVisibilityShadow(true);
  if (garage.reflectionModel && garage.reflectionModel->getRenderGroup())
    garage.reflectionModel->getRenderGroup()->setRenderingEnable(true);
  // Goes back to the garage, whichever environment was on show before.
  garage.setEnvironment(0);
  engine->quadEffectManager.setGroupVisible(GAME_COMPLETE_GROUP, false);
  engine->quadEffectManager.freeQuads(GAME_COMPLETE_GROUP);
}
