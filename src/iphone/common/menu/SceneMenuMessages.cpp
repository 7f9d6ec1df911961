// Text messages: the message window over the menu, the career's pending
// messages, one-step messages and the first-car message (state 7).
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"

// Runs the message window over a page: checkSmsMessage or showSms opens it and sets smsOpen, then
// updateSMS drives it during phase 1 and returns true for the calls it has used, including the one
// that closes it. Closing clears smsOpen and sets the page's soft keys up again. The first-car
// page drives the same window itself and goes to state 8 once it closes.
bool SceneMenu::updateSMS(int dt) {
  if (!smsOpen) return false;
  if (smsPageTurned && !engine->isQuadAnimPlaying(SMS_PAGE_ANIM)) {
    smsPageTurned = false;
    if (engine->windowState != AppEngine::WINDOW_MESSAGE_SHOWN) {
      engine->unsetSMSKeys();
      engine->setSoftKeys(0, 0);
    }
  }
  if (phase != 1) return false;
  engine->updateWindow(dt);
  if (engine->windowState == AppEngine::WINDOW_CLOSED) {
    smsOpen = false;
    setupSoftkeys();
  }
  if (garage.transState != 1) garage.update(dt);
  return true;
}

void SceneMenu::checkSmsMessage(int k) {
  const int sector = engine->getCurrentIncompleteSectorIndex();
  const int event = engine->getEventClearedCount(sector);
  const Cutscene* scene = engine->getEventCutscene(sector, event, k);
  for (int i = 0; i < scene->steps.length; ++i) {
    const CutsceneStep& step = scene->steps[i];
    // Movies, steps without text and steps already shown cannot open the window. The first other
    // step does, but the window gets the whole step array.
    if (step.kind == CutsceneStep::KIND_MOVIE || step.text == -1 || step.shown) continue;
    engine->initWindowSms(scene->steps, 100, true);
    smsOpen = true;
    return;
  }
}

void SceneMenu::showSms(int textId, int a, int b) {
  // A scene of one step, so a single text can use the same window as a cutscene.
  midp::array<CutsceneStep> steps(1);
  steps[0].kind = a;
  steps[0].nextPortrait = b;
  steps[0].text = textId;
  steps[0].shown = false;
  engine->initWindowSms(steps, 100, true);
  smsOpen = true;
}

void SceneMenu::updateBuyCarInitialSms(int dt) {
  if (phase == 0) {
    if (!engine->isFading()) {
      phase = 1;
      stateTime = 0;
    }
  } else if (phase == 1) {
    engine->updateWindow(dt);
    if (engine->windowState == AppEngine::WINDOW_CLOSED) stateTransitionOut(8);
  } else {
    stateTransitionIn();
  }
  if (garageReady()) updateCarSelect(dt);
}
