// The two soft keys, the title bar and the two text tickers.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/zel_sdk/SDKUtils.h"

// The four tables are indexed by softKeyIndex, so a new command needs an entry in each of them.
// Command 4, for example, has index 2: slide 99, press 100, mesh 318 and sound 5. Press animation
// 98 serves both index 1 and index 4.
const int AppEngine::SOFT_KEY_SLIDE_ANIMS[SOFT_KEY_COMMANDS] = {95, 97, 99, 101, 103};
const int AppEngine::SOFT_KEY_PRESS_ANIMS[SOFT_KEY_COMMANDS] = {96, 98, 100, 102, 98};
const int AppEngine::SOFT_KEY_MESHES[SOFT_KEY_COMMANDS] = {310, 314, 318, 322, 326};
const int AppEngine::SOFT_KEY_SOUNDS[SOFT_KEY_COMMANDS] = {5, 4, 5, 4, 4};

namespace {

constexpr int kTitleAnchor = 68;  // right, baseline

}  // namespace

// ---- Overlay and sound helpers shared by the widgets ----

AnimPlayerQuad* AppEngine::quadAnim(int anim) {
  if (anim < 0 || anim >= quadEffectManager.players.length) return nullptr;
  return quadEffectManager.players[anim];
}

bool AppEngine::isQuadAnimPlaying(int anim) {
  AnimPlayerQuad* p = quadAnim(anim);
  return p && p->playing;
}

int AppEngine::quadAnimKeyframe(int anim) {
  AnimPlayerQuad* p = quadAnim(anim);
  return p ? p->getCurrentKeyframe() : 0;
}

void AppEngine::restartInterfaceSound(int sound) {
  if (!mediaManager) return;
  mediaManager->stopMedia(INTERFACE_SOUND_GROUP, sound);
  mediaManager->playMedia(INTERFACE_SOUND_GROUP, sound, 100);
}

void AppEngine::playInterfaceSound(int sound) {
  if (mediaManager) mediaManager->playMedia(INTERFACE_SOUND_GROUP, sound, 100);
}

// ---- Soft keys ----

int AppEngine::softKeyIndex(int command) {
  // Commands are single bits. Command 0, an empty key, gives -1 like any other value, so a caller
  // must test the index before using it on the tables.
  switch (command) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    case 16: return 4;
    default: return -1;
  }
}

namespace {

void slideKey(AppEngine* e, int command, int keyframe) {
  const int i = AppEngine::softKeyIndex(command);
  if (i >= 0) e->quadEffectManager.playAnimTo(AppEngine::SOFT_KEY_SLIDE_ANIMS[i], keyframe);
}

}  // namespace

void AppEngine::setSoftKeys(int first, int second) {
  softKeyRequested1 = first;
  softKeyRequested2 = second;
  setRealSoftKeys();
}

void AppEngine::unsetSMSKeys() {
  smsSoftKeys = false;
  setRealSoftKeys();
}

void AppEngine::setSMSKeys() {
  smsSoftKeys = true;
  setRealSoftKeys();
}

// Works out the shown pair from the requests and the SMS flag. SMS mode shows no first key and
// command 2 as the second, and leaves the requests alone, so unsetSMSKeys brings them back. The
// slides of a key in mid-press are left to updateSoftKeys.
void AppEngine::setRealSoftKeys() {
  const int want1 = smsSoftKeys ? 0 : softKeyRequested1;
  const int want2 = smsSoftKeys ? 2 : softKeyRequested2;
  // These slides need the old commands, so they come before the shown fields are overwritten.
  // Keyframe 0 is out and 1 is in.
  if (!softKeyPressed1) slideKey(this, softKeyShown1, 0);
  if (!softKeyPressed2) slideKey(this, softKeyShown2, 0);
  softKeyShown1 = want1;
  softKeyShown2 = want2;
  // An unchanged key goes out and straight back in: it stays shown.
  if (!softKeyPressed1) slideKey(this, softKeyShown1, 1);
  if (!softKeyPressed2) slideKey(this, softKeyShown2, 1);
}

void AppEngine::updateSoftKeys(int dt) {
  struct Key {
    int* pressed;
    int shown;
  } keys[2] = {{&softKeyPressed1, softKeyShown1}, {&softKeyPressed2, softKeyShown2}};
  for (Key& k : keys) {
    if (!*k.pressed) continue;
    // The index needs no test for -1 here: getSoftKeyCommandIDAt records a press after checking
    // it.
    const int anim = SOFT_KEY_PRESS_ANIMS[softKeyIndex(*k.pressed)];
    quadEffectManager.updateAnim(anim, dt);
    if (isQuadAnimPlaying(anim)) continue;
    // The scene changed this key during the press: the swap happens now.
    if (k.shown != *k.pressed) {
      // setRealSoftKeys skipped both slides while the key was down. If 4 was pressed and 1 is now
      // shown, animation 99 goes out and 95 comes in.
      slideKey(this, *k.pressed, 0);
      slideKey(this, k.shown, 1);
    }
    *k.pressed = 0;
  }
}

bool AppEngine::isSoftKeysAnimating() {
  for (int anim : SOFT_KEY_SLIDE_ANIMS)
    if (isQuadAnimPlaying(anim)) return true;
  return false;
}

// More than a hit test: a hit also starts the press animation and sound and records the press, so
// call it once per tap. It returns 0 for a miss, and for every tap while a slide is running.
int AppEngine::getSoftKeyCommandIDAt(int x, int y) {
  if (isSoftKeysAnimating()) return 0;
  int* pressed[2] = {&softKeyPressed1, &softKeyPressed2};
  const int shown[2] = {softKeyShown1, softKeyShown2};
  for (int key = 0; key < 2; ++key) {
    const int i = softKeyIndex(shown[key]);
    if (i < 0 || !quadEffectManager.isPointWithinMesh(SOFT_KEY_MESHES[i], x, y, 0, 0)) continue;
    const int anim = SOFT_KEY_PRESS_ANIMS[i];
    // Commands 2 and 16 share animation 98, so a press of one also blocks the other until it ends.
    if (isQuadAnimPlaying(anim)) return 0;
    quadEffectManager.playAnim(anim, AnimPlayerQuad::RESTART);
    restartInterfaceSound(SOFT_KEY_SOUNDS[i]);
    *pressed[key] = shown[key];
    return shown[key];
  }
  return 0;
}

// ---- Title bar ----

void AppEngine::initTitle(int title, int subtitle) {
  titleText = title;
  subtitleText = subtitle;
  quadEffectManager.setGroupVisible(TITLE_GROUP, true);
  // Text 2 counts as no text, and exactly one of the three layouts is on: title 2 gives the empty
  // one, title 5 with subtitle 2 the single line, title 5 with subtitle 7 the two lines.
  quadEffectManager.setGroupVisible(TITLE_EMPTY_GROUP, title == 2);
  quadEffectManager.setGroupVisible(TITLE_ONLY_GROUP, title != 2 && subtitle == 2);
  quadEffectManager.setMeshVisible(TITLE_TWO_LINE_MESH, title != 2 && subtitle != 2);
  // A slide already running goes on.
  quadEffectManager.playAnim(TITLE_SLIDE_ANIM, 0);
}

// Only starts the way back. The group stays visible until updateTitle finds the slide at rest on
// keyframe 0.
void AppEngine::clearTitle() { quadEffectManager.playAnimReverse(TITLE_SLIDE_ANIM, 0); }

void AppEngine::updateTitle(int dt) {
  auto hideAtRest = [this] {
    if (!isQuadAnimPlaying(TITLE_SLIDE_ANIM) && quadAnimKeyframe(TITLE_SLIDE_ANIM) == 0)
      quadEffectManager.setGroupVisible(TITLE_GROUP, false);
  };
  // The first call hides a bar that is already at rest, the second one whose slide ends in this
  // very update.
  hideAtRest();
  if (isQuadAnimPlaying(TITLE_SLIDE_ANIM)) quadEffectManager.updateAnim(TITLE_SLIDE_ANIM, dt);
  hideAtRest();
}

void AppEngine::renderTitle(midp::Graphics* g) {
  QuadEffectManager& q = quadEffectManager;
  if (!q.getGroupVisible(TITLE_GROUP)) return;
  if (q.getGroupVisible(TITLE_ONLY_GROUP)) {
    drawString(g, titleText, TITLE_FONT, q.getMeshRight(TITLE_ANCHOR_MESH) - 6, q.getMeshBottom(TITLE_ANCHOR_MESH) + 10,
               kTitleAnchor);
  } else if (q.getMeshVisible(TITLE_TWO_LINE_MESH)) {
    const int x = q.getMeshRight(TITLE_TWO_LINE_MESH) - 6, y = q.getMeshY(TITLE_TWO_LINE_MESH);
    drawString(g, titleText, TITLE_FONT, x, y + 18, kTitleAnchor);
    drawString(g, subtitleText, SUBTITLE_FONT, x, y - 5, kTitleAnchor);
  }
}

// ---- Tickers ----

void AppEngine::updateScrollers(long long dt) {
  for (int i = 0; i < TICKERS; ++i) {
    if (tickerTextId[i] == -1 && !tickerText[i].getString()) continue;
    tickerElapsed[i] += dt;
    if (tickerElapsed[i] <= TICKER_DELAY_MS) continue;
    // After the delay the text moves 20 units in 1024 ms. With a lap of 200, the offset reaches
    // 200 after 10240 ms; it then returns to 0 and the same 10240 ms leave the elapsed time, so
    // later laps do not wait for the delay again.
    long long offset = (tickerElapsed[i] - TICKER_DELAY_MS) * 20 / 1024;
    const long long lap = static_cast<long long>(tickerWidth[i]) + TICKER_GAP;
    if (lap > 0 && offset >= lap) {
      offset -= lap;
      tickerElapsed[i] -= lap * 1024 / 20;
    }
    tickerOffset[i] = static_cast<int>(offset);
  }
}
