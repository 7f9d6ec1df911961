// The start-up pages: the company logo (state 1), the intro with its flashes
// and loading bar (2), the two timed notices (5, 6), the new-career video
// page (9), the choice of the page after start-up and the new career.
#include <mutex>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/FlashingEffects.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/generic/AnimationManager.h"
#include "iphone/generic/ResourceManager.h"

namespace {

// Takes the player from the logo to the first real page. The intro also runs the loading:
// updateIntro calls updateLoading once the flashes have died out, and shows the loader's
// percentage on the bar. Finished loading and both timed notices can lead to
// transitionToNextStartupState, which picks the prologue race, the first-car page or the main
// menu. A new career, started by the player, resets the saved game and enters the same race
// directly.
constexpr int kStartupPrologueBit = 4;
constexpr int kIntroGroup = 0;
constexpr int kLogoGroup = 16;
constexpr int kIntroAnim = 0;
constexpr int kLoadingBarAnim = 1;
constexpr int kIntroLoopAnim = 2;
// Group 16 shows once the intro animation has reached this keyframe.
constexpr int kLogoKeyframe = 2;
constexpr int kFlashArea = 0;
constexpr int kFlashSlotsUsed = 12;
constexpr int kNoticeFont = 1;
constexpr int kPsaTitle = 43;
constexpr int kPsaText = 44;
// The test is strictly greater, so the notice's time is up at 6000.
constexpr int kPsaMs = 5999;
constexpr int kCallToActionText = 232;
constexpr int kCallToActionMs = 2999;
constexpr int kCentreTop = 10;
constexpr int kImageCentre = 18;

}  // namespace

// ---- Flashes ----

FlashingEffects::FlashingEffects(QuadEffectManager& q) : quads(q) { quads.loadQuads(QUAD_GROUP); }

// Frees the group the constructor loaded, so the quad manager must outlive this object.
FlashingEffects::~FlashingEffects() { quads.freeQuads(QUAD_GROUP); }

void FlashingEffects::start(int area, int firstSlot, int slots) {
  areaMesh = area;
  first = firstSlot;
  count = slots;
  active = true;
}

// Stops new flashes only; those under way play on in update until running falls to 0.
void FlashingEffects::end() { active = false; }

void FlashingEffects::update(int dt, AppEngine* engine) {
  // running counts the flashes still playing; each one is taken off in the call in which its
  // animation stops.
  if (running != 0) {
    for (int i = 0; i < SLOTS; ++i) {
      AnimPlayerQuad* p = engine->quadAnim(ANIMATION_IDS[i]);
      if (!p || !p->playing) continue;
      p->update(dt);
      if (!p->playing) --running;
    }
  }
  // The chance grows with dt, so the flash rate stays about the same at any frame rate.
  if (!active || count < 1 || engine->rand(0, 65535) >= dt * CHANCE_PER_MS) return;
  const int slot = engine->rand(first, first + count - 1);
  if (slot < 0 || slot >= SLOTS) return;
  AnimPlayerQuad* p = engine->quadAnim(ANIMATION_IDS[slot]);
  // A slot already playing is left alone and no other is tried, so this call starts no flash.
  if (!p || p->playing) return;
  const int left = quads.getMeshLeft(areaMesh);
  const int top = quads.getMeshTop(areaMesh);
  const int x = engine->rand(left, left + quads.getMeshWidth(areaMesh));
  const int y = engine->rand(top, top + quads.getMeshHeight(areaMesh));
  quads.setMeshPosition(MESH_IDS[slot], x << 16, y << 16, 18);
  p->playAnim(AnimPlayerQuad::RESTART);
  // Counted only if the animation really started; otherwise running would never return to 0 and
  // the intro would not go on to loading.
  if (p->playing) ++running;
}

void SceneMenu::FlashingEffectsDelete::operator()(FlashingEffects* f) const { delete f; }

// ---- Logo and intro ----

void SceneMenu::updateZELLogo(int) {
  if (phase == 0) {
    if (!engine->isFading()) {
      phase = 1;
      stateTime = 0;
    }
  } else if (phase == 1) {
    if (!logoQuadsLoaded) {
      engine->quadEffectManager.loadQuads(kLogoGroup);
      logoQuadsLoaded = true;
    }
    stateTransitionOutDim(2);
  } else if (!engine->isFading()) {
    // Released only after the fade has ended; from then on renderZELLogo finds no image and draws
    // plain black.
    AnimationManager::unloadImage(LOGO_IMAGE);
    stateTransitionIn();
  }
}

void SceneMenu::renderZELLogo(midp::Graphics* g) {
  fillBlack(g, true);
  AnimationManagerData& data = engine->animationData;
  midp::Image* logo = nullptr;
  {
    // The lock covers the search and the added reference, not the drawing.
    std::lock_guard<std::mutex> hold(data.imageLock);
    for (int i = 0; i < data.images.length && i < AnimationManagerData::IMAGE_COUNT; ++i)
      if (ResourceManager::IMAGE_RES_IDS[i] == LOGO_IMAGE && data.images[i]) logo = data.images[i];
    // Held by this frame: the page may release it meanwhile.
    if (logo) logo->_incRef();
  }
  if (!logo) return;
  g->drawImage(logo, engine->getWidth() / 2, engine->getHeight() / 2, kImageCentre);
  // Gives back the reference taken under the lock.
  midp::DECREF(logo);
}

void SceneMenu::initIntro() {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.loadQuads(kIntroGroup);
  quads.playAnim(kIntroAnim, AnimPlayerQuad::RESTART);
  // Never advanced by time: updateIntro snaps it to the loading percentage, so its time runs from
  // 0 to 100.
  quads.playAnim(kLoadingBarAnim, AnimPlayerQuad::RESTART);
  quads.playAnim(kIntroLoopAnim, AnimPlayerQuad::LOOP | AnimPlayerQuad::RESTART);
  flashingEffects.reset(new FlashingEffects(quads));
  flashingEffects->start(kFlashArea, 0, kFlashSlotsUsed);
  engine->stopFade();
}

void SceneMenu::updateIntro(int dt) {
  QuadEffectManager& quads = engine->quadEffectManager;
  if (phase == 0) {
    phase = 1;
    stateTime = 0;
  } else if (phase == 1) {
    if (flashingEffects) flashingEffects->update(dt, engine);
    quads.updateAnim(kIntroAnim, dt);
    quads.updateAnim(kIntroLoopAnim, dt);
    if (!quads.getGroupVisible(kLogoGroup) && engine->quadAnimKeyframe(kIntroAnim) >= kLogoKeyframe)
      quads.setGroupVisible(kLogoGroup, true);
    if (!engine->isQuadAnimPlaying(kIntroAnim) && flashingEffects) flashingEffects->end();
    // Loading waits until no flash can start and none is playing. After that updateLoading is
    // called on every update of this phase.
    if (!flashingEffects || (!flashingEffects->active && flashingEffects->running == 0)) {
      updateLoading(dt);
      if (AnimPlayerQuad* bar = engine->quadAnim(kLoadingBarAnim))
        bar->snapToTime(loadingProgress.load(std::memory_order_acquire));
    }
  } else if (!engine->isFading()) {
    // The intro's quads go only after the fade; the reset then frees the flashes' own group.
    quads.freeQuads(kIntroGroup);
    flashingEffects.reset();
    stateTransitionIn();
  }
}

// ---- The page after start-up ----

void SceneMenu::transitionToNextStartupState() {
  // The bit stops a second prologue within this run, the saved counter one in a later run.
  if (!(m_startupStatesDone & kStartupPrologueBit) && engine->career.firstRunCounter < 1) {
    m_startupStatesDone |= kStartupPrologueBit;
    engine->playVideo(NEW_CAREER_VIDEO);
    ++engine->career.firstRunCounter;
    // Saved before the race starts, so leaving during the prologue does not bring it back at the
    // next start.
    engine->saveRMSGameData();
    startRace(0, false);
    return;
  }
  // Without an active car the player goes to the first-car page, otherwise to the main menu.
  stateTransitionOut(engine->rmsGetActiveCarIndex() == -1 ? 7 : 13);
}

// ---- Notices ----

void SceneMenu::renderPSA(midp::Graphics* g) {
  fillBlack(g, false);
  const int w = engine->getWidth();
  // Must come before drawWrappedString, which is given no text and draws the lines wrapped here.
  const int lines = engine->wrapString(kPsaText, kNoticeFont, w - 40);
  const int h = engine->getLineHeight(kNoticeFont);
  // The block is the title, one empty line and the text. With h = 20, 5 lines and a height of 320,
  // the title is at 90 and the text at 130.
  const int top = (engine->getHeight() - h * lines - 2 * h) >> 1;
  engine->drawString(g, kPsaTitle, kNoticeFont, w / 2, top, kCentreTop);
  engine->drawWrappedString(g, kNoticeFont, w / 2, top + 2 * h, kCentreTop);
}

void SceneMenu::updatePSA(int) {
  if (phase == 0) {
    if (!engine->isFading()) {
      phase = 1;
      stateTime = 0;
    }
  } else if (phase == 1) {
    if (stateTime > kPsaMs) {
      transitionToNextStartupState();
      // Recorded when the time is up, not on entry, so a notice cut short does not count as shown.
      engine->psaPageShown = true;
      engine->saveRMSAppSettings();
    }
  } else if (!engine->isFading()) {
    stateTransitionIn();
  }
}

void SceneMenu::renderCallToAction(midp::Graphics* g) {
  fillBlack(g, false);
  const int w = engine->getWidth();
  const int lines = engine->wrapString(kCallToActionText, kNoticeFont, w - 20);
  const int h = engine->getLineHeight(kNoticeFont);
  engine->drawWrappedString(g, kNoticeFont, w / 2, (engine->getHeight() - h * lines) / 2, kCentreTop);
}

void SceneMenu::updateCallToAction(int) {
  if (phase == 0) {
    if (!engine->isFading()) {
      phase = 1;
      stateTime = 0;
    }
  } else if (phase == 1) {
    if (stateTime > kCallToActionMs) {
      ++engine->callToActionCount;
      engine->saveRMSAppSettings();
      transitionToNextStartupState();
    }
  } else if (!engine->isFading()) {
    stateTransitionIn();
  }
}

// ---- New career ----

void SceneMenu::startNewCareer() {
  // The reset comes first, so that the indexes and the game-exists flag set below are what gets
  // saved.
  engine->resetRMSGameData();
  engine->setCurrentRaceSectorIndex(0);
  engine->setCurrentRaceEventIndex(0);
  engine->rmsSetGameExists(true);
  engine->saveRMSGameData();
  dealerEmpty = false;
  // Sets the map up again from the fresh career, since it may have been set up from the old one.
  initMapScreen();
}

void SceneMenu::updateNewCareerTransition(int) {
  if (phase == 0) {
    if (!engine->isSoftKeysAnimating()) {
      phase = 1;
      stateTime = 0;
    }
  } else if (phase == 1) {
    startNewCareer();
    // Raised after startNewCareer, whose reset could otherwise undo it; a counter of 1 or more
    // keeps the start-up from playing the prologue again.
    ++engine->career.firstRunCounter;
    engine->saveRMSGameData();
    startRace(0, false);
  } else {
    stateTransitionIn();
  }
}
