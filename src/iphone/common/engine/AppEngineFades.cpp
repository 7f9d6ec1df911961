// The one fade of the game, a grey level multiplied over each finished
// frame, and the one-off overlays the scenes draw for dimming and flashes.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/m3g/CompositingMode.h"

// Keeps one grey level that runs between FADE_CLEAR, where nothing is drawn, and 0, which is
// black. A start method sets level and direction, advanceFade moves the level with time, and
// paintFade draws it and notes when the end has been shown. Overlays share the same postEffects
// object, so renderFade sets its blending and colour on every call.
void AppEngine::startFadeOut() {
  fadeLevel = FADE_CLEAR;
  fadeDirection = -1;
  fading = true;
  fadeReached = false;
}

void AppEngine::startFadeOutDim() {
  fadeLevel = FADE_DIM_START;
  fadeDirection = -1;
  fading = true;
  fadeReached = false;
}

void AppEngine::startFadeIn() {
  fadeLevel = 0;
  fadeDirection = 1;
  fading = true;
  fadeReached = false;
}

void AppEngine::stopFade() { resetFade(); }

void AppEngine::resetFade() {
  fadeLevel = FADE_CLEAR;
  fadeDirection = 1;
  fading = false;
  fadeReached = true;
}

void AppEngine::advanceFade(int dt) {
  if (!fading) return;
  // Time counts in whole units of 8: a dt of 33 gives 4 steps, and one below 8 gives none.
  fadeLevel += fadeStep * fadeDirection * (dt >> 3);
  if (fadeDirection > 0 && fadeLevel > FADE_CLEAR - 1) {
    fadeLevel = FADE_CLEAR;
    fading = false;
  } else if (fadeDirection < 0 && fadeLevel <= 0) {
    fadeLevel = 0;
    fading = false;
  }
}

void AppEngine::paintFade(midp::Graphics* g) {
  if (fadeLevel <= FADE_CLEAR - 1) renderFade(g, m3g::CompositingMode::MODULATE, fadeLevel, 0, 0, 0, 0);
  // Set after drawing, so the final level has been painted before a fade counts as reached.
  if (!fadeReached)
    fadeReached = (fadeDirection > 0 && fadeLevel > FADE_CLEAR - 1) || (fadeDirection < 0 && fadeLevel <= 0);
}

void AppEngine::renderFade(midp::Graphics* g, int blending, int colour, int, int, int, int) {
  postEffects.compositingMode->setBlending(blending);
  postEffects.setColor(colour);
  postEffects.apply(g);
}

void AppEngine::renderBackgroundDim(midp::Graphics* g, bool) {
  renderFade(g, m3g::CompositingMode::MODULATE, BACKGROUND_DIM, 0, 0, 0, 0);
}
