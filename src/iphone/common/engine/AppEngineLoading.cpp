// The image groups of the 2D animation layer, dimmed image copies, and the
// loading screen: a black screen, the progress bar and the cycling tips.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/Image.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/zel_sdk/SDKUtils.h"

// Loads and drops 2D images by group, and drives the screen shown during loading. IMAGE_IDS holds
// pairs of image id and group bit, ended by -1, and the load and unload functions walk it two
// entries at a time. The loading screen starts with one of the init functions, which choose a
// fixed text or a cycling tip; updateLoading then alternates between showing a tip and fading to
// the next, and renderLoading draws the current state until doneLoading hides the group. Timers
// are in milliseconds, while mesh alpha is 16.16.
const long long AppEngine::IMAGE_IDS[] = {55, 1, 58, 4, 337, 2, 333, 2, 332, 2, 334, 2,
                                          335, 2, 336, 2, 338, 2, 331, 2, -1};

// Each row is a picture mesh and the text that goes with it. Neighbouring rows may share a mesh,
// as 385 and 387 do, and updateLoading relies on comparing them. It also takes a mesh of -1 as no
// picture.
const int AppEngine::LOADING_TUTES[LOADING_TIP_COUNT][2] = {
    {386, 446}, {383, 410}, {384, 415}, {379, 443}, {380, 444}, {381, 445}, {382, 445},
    {385, 418}, {385, 419}, {387, 413}, {387, 414}, {388, 411}, {389, 411}};

namespace {

constexpr int kOne = 1 << 16;

// Rounds to the nearest 16.16 value, halves away from zero: 0.5 gives 32768.
int fixedOf(float v) { return static_cast<int>(v * kOne + (v >= 0 ? 0.5f : -0.5f)); }

}  // namespace

// ---- Image groups ----

void AppEngine::loadImages(unsigned long long mask) {
  for (int i = 0; IMAGE_IDS[i] != -1; i += 2) {
    // One shared bit is enough: a mask of 3 takes the images of groups 1 and 2 and leaves out 58,
    // which is in group 4.
    if ((static_cast<unsigned long long>(IMAGE_IDS[i + 1]) & mask) == 0) continue;
    const int id = static_cast<int>(IMAGE_IDS[i]);
    // Only an id the 2D layer does not know fails; it would fail for ever.
    for (int attempt = 0; attempt < IMAGE_LOAD_ATTEMPTS; ++attempt)
      if (AnimationManager::loadImage(animationData, resourceManager, id)) break;
  }
}

void AppEngine::unloadImages(unsigned long long mask) {
  for (int i = 0; IMAGE_IDS[i] != -1; i += 2)
    if (static_cast<unsigned long long>(IMAGE_IDS[i + 1]) & mask)
      AnimationManager::unloadImage(static_cast<int>(IMAGE_IDS[i]));
}

// Drops the images of all groups but 2; with this table those are 55 and 58.
void AppEngine::unloadSceneGame() {
  for (int i = 0; IMAGE_IDS[i] != -1; i += 2)
    if (IMAGE_IDS[i + 1] != 2) AnimationManager::unloadImage(static_cast<int>(IMAGE_IDS[i]));
}

// Returns a new image, or null for a null or empty one. The factor is 16.16 and should lie between
// 0 and 65536, because a larger one can push a channel past 255, where the mask wraps it.
midp::Image* AppEngine::copyImageDimmed(midp::Image* image, int factor) {
  if (!image) return nullptr;
  const int w = image->getWidth(), h = image->getHeight();
  if (w <= 0 || h <= 0) return nullptr;
  midp::array<int> pixels(w * h);
  image->getRGB(pixels, 0, w, 0, 0, w, h);
  for (int i = 0; i < pixels.length; ++i) {
    const unsigned int p = static_cast<unsigned int>(pixels[i]);
    unsigned int out = 0;
    // All four bytes are scaled, alpha included, so the copy also becomes more transparent. With a
    // factor of 32768 a channel of 200 becomes 100.
    for (int shift = 0; shift < 32; shift += 8) {
      const int channel = static_cast<int>((p >> shift) & 0xFF);
      out |= static_cast<unsigned int>(MathExt::Fmul(channel, factor) & 0xFF) << shift;
    }
    pixels[i] = static_cast<int>(out);
  }
  return midp::Image::createRGBImage(pixels, w, h, true);
}

// ---- The loading screen ----

void AppEngine::initLoadingFixed(int textId) {
  quadEffectManager.setGroupVisible(LOADING_GROUP, true);
  loadingTextId = textId;
  // -1 switches the cycling off: updateLoading returns at once and the text stays.
  loadingTip = -1;
  wrapString(textId, LOADING_TEXT_FONT, LOADING_TEXT_WIDTH);
  for (const auto& tip : LOADING_TUTES) quadEffectManager.setMeshAlpha(tip[0], 0);
  loadingShowTimer = LOADING_SHOW_MS;
}

void AppEngine::initLoadingCycling(int tip) {
  // An index outside the table falls back to the first tip.
  if (tip < 0 || tip >= LOADING_TIP_COUNT) tip = 0;
  quadEffectManager.setGroupVisible(LOADING_GROUP, true);
  loadingTip = tip;
  loadingTextId = LOADING_TUTES[tip][1];
  wrapString(loadingTextId, LOADING_TEXT_FONT, LOADING_TEXT_WIDTH);
  // Meshes shared by two tips: the current tip's picture wins.
  for (const auto& t : LOADING_TUTES)
    if (t[0] != LOADING_TUTES[tip][0]) quadEffectManager.setMeshAlpha(t[0], 0);
  quadEffectManager.setMeshAlpha(LOADING_TUTES[tip][0], kOne);
  loadingShowTimer = LOADING_SHOW_MS;
}

void AppEngine::initLoadingCycling() { initLoadingCycling(random.nextInt(LOADING_TIP_COUNT)); }

void AppEngine::updateLoading(int dt) {
  // The timers stand still while a video plays, so a tip keeps its remaining time.
  if (isVideoPlaying() || loadingTip == -1) return;
  if (loadingShowTimer > 0) {
    loadingShowTimer -= dt;
    if (loadingShowTimer <= 0) {
      loadingShowTimer = 0;
      loadingFadeTimer = LOADING_FADE_MS;
      // The tip and its text id advance as the fade begins, but the old text stays wrapped until
      // halfway through the fade. Time beyond the end of the show phase is not carried into the
      // fade.
      loadingTip = (loadingTip + 1) % LOADING_TIP_COUNT;
      loadingTextId = LOADING_TUTES[loadingTip][1];
    }
    return;
  }
  const int before = loadingFadeTimer;
  loadingFadeTimer -= dt;
  if (loadingFadeTimer < 0) loadingFadeTimer = 0;
  // The seconds left serve directly as the old picture's alpha, which fits 0 to 1 as long as
  // LOADING_FADE_MS is at most 1000.
  const float a = loadingFadeTimer / 1000.0f;
  // Adding the count before the modulo wraps backwards: tip 0 has tip 12 before it.
  const int previous = LOADING_TUTES[(loadingTip + LOADING_TIP_COUNT - 1) % LOADING_TIP_COUNT][0];
  const int current = LOADING_TUTES[loadingTip][0];
  // When both tips use one mesh, as tips 7 and 8 do, it stays fully visible; fading it would make
  // the same picture dip and return.
  if (previous != current) {
    if (previous != -1) quadEffectManager.setMeshAlpha(previous, fixedOf(a));
    if (current != -1) quadEffectManager.setMeshAlpha(current, fixedOf(1.0f - a));
  }
  // True in the one update that crosses the half-second mark, say from 520 ms to 490 ms, so the
  // text is wrapped once per fade.
  if (before / 1000.0f > 0.5f && a <= 0.5f) wrapString(loadingTextId, LOADING_TEXT_FONT, LOADING_TEXT_WIDTH);
  if (loadingFadeTimer == 0) loadingShowTimer = LOADING_SHOW_MS;
}

void AppEngine::renderLoading(midp::Graphics* g, int percent, int) {
  if (!g) return;
  const int width = getWidth(), height = getHeight();
  AnimationManager::setColor(g, 0);
  g->fillRect(0, 0, width, height);
  if (percent < 100) {
    quadEffectManager.render(g, LOADING_BAR_SCOPE);
    const int bw = quadEffectManager.getMeshWidth(LOADING_BAR_MESH);
    const int bh = quadEffectManager.getMeshHeight(LOADING_BAR_MESH);
    const int bx = quadEffectManager.getMeshX(LOADING_BAR_MESH);
    const int by = quadEffectManager.getMeshY(LOADING_BAR_MESH);
    // The bar keeps a margin of 15 at either end, outside the part that fills.
    const int inner = bw - 30;
    const int share = MathExt::Fdiv(percent << 16, 100 << 16);
    const int filled = MathExt::Fmul(inner << 16, share) >> 16;
    g->setColor(0);
    // The full bar is already drawn, and black covers what is not yet loaded. At 25 percent with
    // an inner width of 200, filled is 50 and the cover is 150 wide. The scope drawn next has to
    // follow, or the cover would hide it.
    g->fillRect(bx - bw / 2 + 15 + filled, by - bh / 2, inner - filled, bh);
    quadEffectManager.render(g, LOADING_OVER_BAR_SCOPE);
  }
  quadEffectManager.render(g);
  const bool picture = loadingTip >= 0 && loadingTip < LOADING_TIP_COUNT && LOADING_TUTES[loadingTip][0] != -1;
  // Beside a picture the text starts just left of the middle; without one the text block is
  // centred.
  const int x = picture ? width / 2 - 10 : (width - LOADING_TEXT_WIDTH) / 2;
  const int y = height / 2 - 35;
  setFont(LOADING_TEXT_FONT);
  // Draws from wrapText rather than loadingTextId, which is why the id can change before the
  // visible text does.
  SDKUtils::drawWrappedString(wrapText, wrapLineBreaks, 1, getNumWrappedLines(), x, y, 9);
}

void AppEngine::doneLoading() { quadEffectManager.setGroupVisible(LOADING_GROUP, false); }
