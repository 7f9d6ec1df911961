// The tutorial: its lessons step by step and the message panel.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/generic/AnimationManager.h"
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/MathExt.h"

namespace {

constexpr int kFont = 1;
constexpr int kChunk = 0;
// Step 4 shows these three meshes along with the tilt animation; entering step 5 hides them again.
constexpr int kTiltMeshes[3] = {37, 38, 39};
constexpr int kStepDelay = 1000;  // ms after a lesson's action

}  // namespace

// Measured from the text that is wrapped at the moment, so the height changes when another message
// is wrapped.
int SceneGame::tutorialPanelHeight() {
  const int h = engine->getNumWrappedLinesChunk(kChunk) * engine->getLineHeight(kFont) + 8;
  return h > TUTORIAL_PANEL_MIN ? h : TUTORIAL_PANEL_MIN;
}

// The first message (tutorialMessage is -1) is wrapped at once and slides in. A later one is
// queued, and phase 2 sends the old panel down; updateTutorialMessage wraps the new text when the
// panel is below the screen. A second call before that replaces the queued id.
void SceneGame::showTutorialMessage(int textId) {
  tutorialNextMessage = textId;
  if (tutorialMessage == -1) {
    engine->wrapStringChunk(kChunk, textId, kFont, displayWidth - 8);
    tutorialMessage = textId;
    tutorialNextMessage = -1;
    tutorialPanelPhase = 0;
  } else {
    tutorialPanelPhase = 2;
  }
}

// Sets a step up on entry. The trigger bits are not cleared here, so an action recorded earlier
// still counts in a later step, and a step that sets no timer keeps the value it finds.
void SceneGame::tutorialStateTransition(int step) {
  tutorialStepDone = false;
  QuadEffectManager& q = engine->quadEffectManager;
  switch (step) {
    case 2:
      showTutorialMessage(409);
      nitroGauge = NITRO_CAP_FULL;
      tutorialTimer = 4000;
      break;
    case 3:
      showTutorialMessage(410);
      nitroGauge = NITRO_CAP_FULL;
      break;
    case 4:
      showTutorialMessage(411);
      break;
    case 5:
      showTutorialMessage(412);
      q.playAnim(TUTORIAL_TILT_ANIM, 0);
      for (int m : kTiltMeshes) q.setMeshVisible(m, false);
      trafficMask = 2;
      tutorialTimer = 10000;
      break;
    case 6:
      showTutorialMessage(413);
      trafficMask = 3;
      break;
    case 7:
      showTutorialMessage(414);
      tutorialTimer = 4000;
      break;
    case 8:
      showTutorialMessage(415);
      break;
    case 9: {
      showTutorialMessage(417);
      const Event* event = engine->getCurrentEvent();
      tutorialOpponent = nullptr;
      if (event && event->opponentCars.length > 0 && playerCar)
        tutorialOpponent = createObject(1, event->opponentCars[0], playerCar->getSplineDistance() - (3 << 16),
                                        playerCar->getLateralPosF());
      // Without an opponent to follow the lesson cannot be done: it passes.
      if (!tutorialOpponent) tutorialTriggers |= 0x8;
      break;
    }
    case 10:
      showTutorialMessage(418);
      nitroGauge = NITRO_CAP_FULL;
      break;
    case 11:
      showTutorialMessage(419);
      tutorialTimer = 4000;
      break;
    default:
      break;
  }
  tutorialState = step;
}

void SceneGame::updateTutorial(int dt) {
  const int h = tutorialPanelHeight();
  // A timer that has run out stays at the negative value it reached (16 - 33 = -17), so
  // "tutorialTimer < 0" holds until a step sets it again.
  if (tutorialTimer >= 0) tutorialTimer -= dt;
  QuadEffectManager& q = engine->quadEffectManager;
  // A lesson whose action was seen moves on 1000 ms later.
  auto afterAction = [&](bool seen, int next) {
    // tutorialStepDone lets the delay start once; without it a trigger bit that stays set would
    // restart the 1000 ms every frame.
    if (seen && !tutorialStepDone) {
      tutorialTimer = kStepDelay;
      tutorialStepDone = true;
    }
    if (tutorialStepDone && tutorialTimer < 0) tutorialStateTransition(next);
  };
  switch (tutorialState) {
    case 1:
      if (tutorialTimer < 0) {
        tutorialPanelPhase = 0;
        tutorialPanelY = (displayHeight + h) << 16;
        tutorialStateTransition(2);
      }
      break;
    case 2:
      if (tutorialTimer < 0) tutorialStateTransition(3);
      break;
    case 3:
      // Braking counts once the panel rests (phase 1), so a brake already held while the text
      // slides in cannot skip the message.
      if (playerCar && playerCar->isBraking() && (tutorialTriggers & 0x40) && tutorialPanelPhase == 1)
        tutorialStateTransition(4);
      break;
    case 4: {
      // The two low bits may come in either order; the 1000 ms start when both are in.
      const bool both = (tutorialTriggers & 0x3) == 0x3;
      if (both && !tutorialStepDone) {
        tutorialTimer = kStepDelay;
        tutorialStepDone = true;
      }
      const bool playing = TUTORIAL_TILT_ANIM < q.players.length && q.players[TUTORIAL_TILT_ANIM] &&
                           q.players[TUTORIAL_TILT_ANIM]->playing;
      if ((tutorialPanelY >> 16) <= displayHeight - h && !playing) {
        q.playAnim(TUTORIAL_TILT_ANIM, 3);
        for (int m : kTiltMeshes) q.setMeshVisible(m, true);
      }
      if (both && tutorialTimer < 0) tutorialStateTransition(5);
      q.updateAnim(TUTORIAL_TILT_ANIM, dt);
      break;
    }
    case 5:
      if (tutorialTimer < 0) {
        // When the 10000 ms are over, bit 0 of trafficMask goes on and the step waits for
        // civilianCount to reach 0.
        if (!(trafficMask & 0x1)) trafficMask = 3;
        if (civilianCount == 0) tutorialStateTransition(6);
      }
      break;
    case 6:
      afterAction((tutorialTriggers & 0x4) != 0, 7);
      break;
    case 7:
      if (tutorialTimer < 0) tutorialStateTransition(8);
      break;
    case 8:
      afterAction((tutorialTriggers & 0x20) != 0, 9);
      break;
    case 9:
      if (tutorialTriggers & 0x8) {
        if (tutorialOpponent && tutorialOpponent->isInitialised()) tutorialOpponent->startDying();
        tutorialStepDone = true;
        tutorialStateTransition(10);
      }
      break;
    case 10:
      afterAction((tutorialTriggers & 0x10) != 0, 11);
      break;
    case 11:
      // After 4000 ms the panel slides out, and the race is won and ended when its top reaches the
      // bottom edge of the display.
      if (tutorialTimer < 0) {
        tutorialPanelPhase = 2;
        if ((tutorialPanelY >> 16) >= displayHeight) {
          raceOutcome = OUTCOME_WON;
          endState();
        }
      }
      break;
    default:
      break;
  }
  updateTutorialMessage(dt);
}

void SceneGame::updateTutorialMessage(int dt) {
  // dt * 64 is close to milliseconds as 16.16 seconds: 1000 ms give 64000, about 0.98.
  const int s = dt * 64;
  // The step changes before the old text has left. So in step 6 it is step 5's message that goes
  // down at TUTORIAL_SLIDE_FAST, and in step 7 it is that step's own message that comes up at it.
  const int up = tutorialState == 7 ? TUTORIAL_SLIDE_FAST : TUTORIAL_SLIDE;
  const int down = tutorialState == 6 ? TUTORIAL_SLIDE_FAST : TUTORIAL_SLIDE;
  if (tutorialPanelPhase == 0) {
    const int h = tutorialPanelHeight();
    tutorialPanelY -= MathExt::Fmul(up, s);
    if ((tutorialPanelY >> 16) <= displayHeight - h) {
      tutorialPanelY = (displayHeight - h) << 16;
      tutorialPanelPhase = 1;
    }
  } else if (tutorialPanelPhase == 2) {
    tutorialPanelY += MathExt::Fmul(down, s);
    if ((tutorialPanelY >> 16) >= displayHeight) {
      tutorialPanelY = displayHeight << 16;
      // The text is swapped out of sight, where the change of panel height does not show. Outside
      // MAIN_STATE the queued message waits below the edge.
      if (tutorialNextMessage != -1 && raceState == MAIN_STATE) {
        engine->wrapStringChunk(kChunk, tutorialNextMessage, kFont, displayWidth - 8);
        tutorialMessage = tutorialNextMessage;
        tutorialNextMessage = -1;
        tutorialPanelPhase = 0;
      }
    }
  }
}

void SceneGame::renderTutorialMessage(midp::Graphics* g) {
  if (!g) return;
  const int h = tutorialPanelHeight();
  const int y = tutorialPanelY >> 16;
  AnimationManager::setColor(g, 0);
  g->fillRect(0, y, displayWidth, h);
  engine->drawWrappedStringChunk(kChunk, g, kFont, displayWidth / 2, y + h / 2, 18);
}

// The 2000 ms set here are waited out in step 1, before the first message. tutorialState,
// tutorialMessage and the trigger bits are not touched.
void SceneGame::startStyleAndTutorial() {
  boostStarted = false;
  nitroReadyTimer = 0;
  raceStylePoints = 0;
  nearMissTarget = nullptr;
  driftTriggerCooldown = 0;
  tutorialTimer = 2000;
  tutorialPanelY = displayHeight << 16;
  tutorialOpponent = nullptr;
  tutorialStepDone = false;
}
