// The overlay with the music and sound-effect sliders that the options and
// pause menus of both scenes show, and the two interface clicks.
#include <cmath>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/Scene.h"
#include "iphone/generic/AnimPlayerQuad.h"

namespace {

// Null when the player table is too short to hold the slide animation; the callers take null as no
// slide running.
AnimPlayerQuad* slidePlayer(QuadEffectManager& quads) {
  if (Scene::VOLUME_SLIDE_ANIM >= quads.players.length) return nullptr;
  return quads.players[Scene::VOLUME_SLIDE_ANIM];
}

void restartSound(AppEngine* engine, int sound) {
  if (!engine->mediaManager) return;
  engine->mediaManager->stopMedia(AppEngine::INTERFACE_SOUND_GROUP, sound);
  engine->mediaManager->playMedia(AppEngine::INTERFACE_SOUND_GROUP, sound, 100);
}

}  // namespace

void Scene::initVolumesState() {
  // Drops a hold left from an earlier opening, which would make processPointerVolumes refuse every
  // new press.
  volumePointer = -1;
  engine->quadEffectManager.setGroupVisible(VOLUME_GROUP, true);
  engine->quadEffectManager.playAnim(VOLUME_SLIDE_ANIM, 2);
  engine->initTitle(VOLUME_TITLE_TEXT, VOLUME_SUBTITLE_TEXT);
}

void Scene::clearVolumesState() {
  engine->quadEffectManager.playAnimReverse(VOLUME_SLIDE_ANIM, 0);
  engine->clearTitle();
}

void Scene::processPointerVolumes(int type, int x, int y, int pointer) {
  switch (type) {
    case AppEngine::POINTER_PRESSED:
      // One pointer holds one slider at a time, and further presses are ignored until it is
      // released. Both edges of the band count, and x is not tested, since volumeAt clamps it. A
      // press at (273, 270) takes the sound slider, as 270 is past 262, and sets it to one half.
      if (volumePointer != -1 || y < VOLUME_TOP || y > VOLUME_BOTTOM) return;
      volumeSliderX = x;
      volumePointer = pointer;
      volumeSlider = y >= VOLUME_SOUND_FROM;
      return;
    case AppEngine::POINTER_DRAGGED:
      if (pointer == volumePointer) volumeSliderX = x;
      return;
    case AppEngine::POINTER_RELEASED:
      if (pointer != volumePointer) return;
      volumePointer = -1;
      // Only the sound slider plays a sample when let go; the music slider plays nothing.
      if (volumeSlider) restartSound(engine, SOUND_SAMPLE);
      return;
    default:
      return;
  }
}

// Clamped at both ends: x 203 gives 0, 273 gives 70 / 140 = 0.5, and anything from 343 on gives 1.
float Scene::volumeAt(int x) {
  const float v = static_cast<float>(x - VOLUME_TRACK_LEFT) / static_cast<float>(VOLUME_TRACK_LENGTH);
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The cast drops part steps: 0.5 gives 10 steps, 70 pixels, while 0.99 gives 19.8, so 19 steps and
// 133 pixels. The full 140 needs a volume of 1.
int Scene::volumeBarWidth(float volume) {
  return static_cast<int>(volume * static_cast<float>(VOLUME_STEPS)) * VOLUME_STEP_WIDTH;
}

void Scene::updateVolumes(int dt) {
  engine->updateTitle(dt);
  QuadEffectManager& quads = engine->quadEffectManager;
  // Playing is tested again after updateAnim, since that call can end the slide. Keyframe 0 then
  // tells a finished slide out from a finished slide in.
  if (AnimPlayerQuad* slide = slidePlayer(quads); slide && slide->playing) {
    quads.updateAnim(VOLUME_SLIDE_ANIM, dt);
    // Slid out: the overlay goes once the title bar has gone too.
    if (!slide->playing && slide->getCurrentKeyframe() == 0 && !quads.getGroupVisible(VOLUME_TITLE_GROUP))
      quads.setGroupVisible(VOLUME_GROUP, false);
  }
  // The level follows a slider only while it is held, once per update, so of several drags between
  // two updates the last one counts.
  if (volumePointer == -1) return;
  const float v = volumeAt(volumeSliderX);
  if (volumeSlider)
    engine->setSoundVolume(v);
  else
    engine->setMusicVolume(v);
}

bool Scene::volumeLabelsShown() const {
  AnimPlayerQuad* slide = slidePlayer(engine->quadEffectManager);
  return !slide || !slide->playing;
}

void Scene::renderVolumes(midp::Graphics* g) {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.render(g);
  engine->renderTitle(g);
  // The clip starts 70 pixels, half the 140-pixel track, left of the music bar's position, and
  // both bars use this edge.
  const int left = quads.getMeshX(MUSIC_BAR_MESH) - 70;
  const int musicRow = quads.getMeshY(MUSIC_ROW_MESH);
  const int soundRow = quads.getMeshY(SOUND_ROW_MESH);
  const struct {
    int width, row, mesh;
  } bars[2] = {{volumeBarWidth(engine->soundVolume), soundRow, SOUND_BAR_MESH},
               {volumeBarWidth(engine->musicVolume), musicRow, MUSIC_BAR_MESH}};
  for (const auto& bar : bars) {
    if (bar.width <= 0) continue;
    // The bar mesh is not resized: the clip cuts it to the volume's width, over 27 rows centred on
    // the row's y. It is shown for this pass alone, so that it does not appear uncut in the next
    // frame's first render.
    g->setClip(left, bar.row - 13, bar.width, 27);
    quads.setMeshVisible(bar.mesh, true);
    quads.render(g, VOLUME_BAR_SCOPE);
    quads.setMeshVisible(bar.mesh, false);
  }
  // Back to the whole screen, or the labels would be cut to the last bar's clip.
  g->setClip(0, 0, engine->getWidth(), engine->getHeight());
  if (volumeLabelsShown()) {
    engine->drawString(g, SOUND_LABEL_TEXT, VOLUME_LABEL_FONT, VOLUME_LABEL_X, soundRow, VOLUME_LABEL_ANCHOR);
    engine->drawString(g, MUSIC_LABEL_TEXT, VOLUME_LABEL_FONT, VOLUME_LABEL_X, musicRow, VOLUME_LABEL_ANCHOR);
  }
}

void Scene::playSoundSelect() { restartSound(engine, SOUND_SELECT); }

void Scene::playSoundNavigate() { restartSound(engine, SOUND_NAVIGATE); }
