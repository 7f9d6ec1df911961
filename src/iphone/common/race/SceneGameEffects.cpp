// The race's sounds and transient effects: the sound set, the static and
// horn sound positions, the helicopter's rotors, sparks, lightning and the
// resets of the player's car and its effects.
#include <algorithm>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/generic/SignalFilter.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Node.h"

namespace {

// The group and media numbers given to the media manager. A group of -2 is never passed on:
// loading and unloading replace it with kRotorGroup.
struct SoundEntry {
  int group, media;
};

// The race's sound set in loading order; the two rotor sounds (marked by
// group -2) only in helicopter events.
constexpr SoundEntry kSounds[] = {
    {2, 34},  {2, 35},  {2, 33},  {2, 17},  {2, 18},  {3, 38},  {3, 36},  {3, 37},  {5, 39},  {5, 40},
    {5, 41},  {5, 42},  {-2, 120}, {-2, 121}, {4, 110}, {4, 111}, {4, 112}, {4, 113}, {4, 114}, {4, 115},
    {4, 116}, {4, 117}, {4, 118}, {4, 119}, {4, 127}, {4, 128}, {4, 129}, {4, 130}, {4, 131}, {4, 132},
    {4, 133}, {4, 134}, {2, 143}, {2, 144}, {2, 145}, {2, 146}, {2, 135}, {2, 139}, {10, 140}, {10, 141},
    {10, 142}, {11, 147}, {2, 137}, {2, 138}, {2, 136},
};
// These must also stand in kSounds under group 5, because loadSounds() plays them right after its
// loading loop.
constexpr int kTyreSounds[4] = {39, 40, 41, 42};
constexpr int kTyreGroup = 5;
constexpr int kHornGroup = 10;
constexpr int kRotorGroup = 2;
constexpr int kRotorMaxVolume = 70;
// Taken off the filter value for the tail rotor, so it comes in later than the main one and fades
// out earlier. A value of 20 gives main 20 and tail 0, 50 gives 50 and 20, and 100 gives 70 for
// both because of the cap.
constexpr int kTailRotorDelay = 30;
constexpr int kMessageBackdropMesh = 25;

// A velocity component from two positions dt ms apart: 2.5 times the speed
// in units per second; 0 for dt 0 or less.
float soundVelocity(int now, int before, int dt) {
  if (dt <= 0) return 0.0f;
  // The positions are 16.16 fixed point, hence the division by 65536; the 1000 turns milliseconds
  // into seconds. One unit moved in 100 ms is 10 units per second and gives 25.
  return static_cast<float>(now - before) * (TrackObject::SOUND3D_REF_DIST * 1000.0f) /
         (static_cast<float>(dt) * 65536.0f);
}

// Accepts null, so callers can pass nodes that were not loaded.
void show(m3g::Node* n, bool on) {
  if (n) n->setRenderingEnable(on);
}

}  // namespace

void SceneGame::loadSounds() {
  engine->loadSounds();
  MediaManager* media = engine->mediaManager;
  if (!media) return;
  for (const SoundEntry& s : kSounds) {
    // unloadSounds() skips entries by the same test, so chopperEnabled must not change between the
    // two calls or the rotor sounds would be left loaded or freed without having been loaded.
    if (s.group == -2 && !chopperEnabled) continue;
    media->loadMedia(s.group == -2 ? kRotorGroup : s.group, s.media, 1);
  }
  // The tyre loops run silent from the start; the tyre code sets volumes.
  for (int m : kTyreSounds) {
    media->playMedia(kTyreGroup, m, 0);
    media->setLoopCount(kTyreGroup, m, -1);
  }
  media->setVolume(media->getVolume());
}

// Walks the same table as loadSounds() with the same group replacement, so a new entry in kSounds
// is both loaded and freed without further changes.
void SceneGame::unloadSounds() {
  engine->unloadSounds();
  MediaManager* media = engine->mediaManager;
  if (!media) return;
  for (const SoundEntry& s : kSounds) {
    if (s.group == -2 && !chopperEnabled) continue;
    media->freeMedia(s.group == -2 ? kRotorGroup : s.group, s.media);
  }
}

void SceneGame::setStaticSoundPositions(float x, float y, float z, float vx, float vy, float vz) {
  MediaManager* media = engine->mediaManager;
  if (!media) return;
  // Group 10 is left out because updateHornSound() places the horn at the car that sounds it.
  static constexpr int kGroups[] = {0, 1, 2, 3, 4, 5, 11};
  for (int g : kGroups) media->setMediaPositionAndVelocity(g, -1, x, y, z, vx, vy, vz);
}

void SceneGame::updateHornSound(int dt) {
  if (!hornCar) return;
  // A car that has left the pool is forgotten; its horn plays out.
  if (!hornCar->isInitialised()) {
    hornCar = nullptr;
    return;
  }
  MediaManager* media = engine->mediaManager;
  if (!media) return;
  const float F = MathExt::FIXED_TO_FLOAT;
  const TrackObject* c = hornCar;
  // Positions are converted to float here, but soundVelocity() takes the raw fixed-point values
  // and scales them itself.
  media->setMediaPositionAndVelocity(kHornGroup, hornSoundId, c->getWorldXF() * F, c->getWorldYF() * F,
                                     c->getWorldZF() * F, soundVelocity(c->getWorldXF(), c->getPrevWorldXF(), dt),
                                     soundVelocity(c->getWorldYF(), c->getPrevWorldYF(), dt),
                                     soundVelocity(c->getWorldZF(), c->getPrevWorldZF(), dt));
}

// Compares the filter's whole-number value before and after its update to find the moment the
// rotors start or stop. Fractions are cut off, so 0.6 still counts as silent.
void SceneGame::updateAmbient(int dt) {
  if (!chopperEnabled || !chopperFilter) return;
  const int p = static_cast<int>(chopperFilter->getFilteredValue());
  chopperFilter->update(dt);
  const int c = static_cast<int>(chopperFilter->getFilteredValue());
  const int mainVolume = std::clamp(c, 0, kRotorMaxVolume);
  const int tailVolume = std::clamp(c - kTailRotorDelay, 0, kRotorMaxVolume);
  MediaManager* media = engine->mediaManager;
  if (!media) return;
  // Both loops start together even while the tail volume is still 0; later frames then only need
  // to adjust volumes.
  if (p == 0 && c != 0) {
    media->playMedia(kRotorGroup, ROTOR_MAIN_SOUND, mainVolume);
    media->playMedia(kRotorGroup, ROTOR_TAIL_SOUND, tailVolume);
    media->setLoopCount(kRotorGroup, ROTOR_MAIN_SOUND, -1);
    media->setLoopCount(kRotorGroup, ROTOR_TAIL_SOUND, -1);
  } else if (c == 0 && p != 0) {
    media->stopMedia(kRotorGroup, ROTOR_MAIN_SOUND);
    media->stopMedia(kRotorGroup, ROTOR_TAIL_SOUND);
  } else if (c != 0 && p != 0) {
    media->setMediaVolume(kRotorGroup, ROTOR_MAIN_SOUND, mainVolume);
    media->setMediaVolume(kRotorGroup, ROTOR_TAIL_SOUND, tailVolume);
  }
}

// Attaches one of the prepared spark animations to a new track object. Nothing happens during the
// cooldown, when all slots are playing or when no object can be created; these exits leave the
// cooldown unset, so the next call may try again.
void SceneGame::triggerSparks(int speed, int distance, int lateral) {
  if (sparkCooldown > 0) return;
  int slot = -1;
  // The loop stops at the first slot that has an animation and is not playing it.
  for (int i = 0; i < SPARK_SLOTS && slot < 0; ++i)
    if (sparkAnims[i] && !sparkAnims[i]->isAnimating()) slot = i;
  if (slot < 0) return;
  TrackObject* sparks = createObject(SPARK_OBJECT_TYPE, -1, 0, 0);
  if (!sparks) return;
  sparks->setLocation(distance, lateral);
  sparks->setSpeedF(speed);
  sparkAnims[slot]->startAnim(SPARK_CLIP, true, false);
  // An M3G node can have only one parent, and this one may still hang under the object that used
  // the slot before, so it is detached before addChild().
  m3g::Node* node = AppEngine::helperOrphan(sparkNodes[slot]);
  sparks->setAnimPlayer3D(sparkAnims[slot]);
  const midp::array<m3g::Node*>& nodes = sparks->getNodes();
  if (node && nodes.length > 1)
    if (auto* inner = dynamic_cast<m3g::Group*>(nodes[1])) inner->addChild(node);
  sparkCooldown = SPARK_COOLDOWN;
}

// Hides just the boost and slipstream effects and ends the boost; unlike resetEffects() it leaves
// the car's pose, messages, rain and helicopter alone.
void SceneGame::resetEffectsForCrash() {
  for (m3g::Node* n : boostNodes) show(n, false);
  for (m3g::Node* n : slipstreamNodes) show(n, false);
  if (playerCar) playerCar->setBoosting(false);
}

// Returns the effects, the player's car and the helicopter to a resting state. The car, its model
// and the helicopter node may each be missing, and their part is then skipped.
void SceneGame::resetEffects() {
  speedbreakerActive = false;
  speedbreakerRechargeDelay = -1;
  driftState = 0;
  for (int& o : shakeOffset) o = 0;
  shakeTime = 0;
  engine->quadEffectManager.setMeshVisible(kMessageBackdropMesh, false);
  clearMessageQueue();

  // The player's car straight on the track, then placed once.
  carDriftYaw = 0;
  steeringAngle = 0;
  steeringYawTarget = 0;
  wheelSteerAngle = 0;
  if (playerCar) {
    updatePlayerCarRotationAndPosition(0);
    playerCar->reset();
    playerCar->resetCornerRoll();
    playerCar->resetCollisionPitchF();
    playerCar->resetCollisionRollF();
    if (CarModel* model = playerCar->getCarModel()) {
      model->setWheelSteeringAngle(0);
      model->setCarYawx(0);
      model->setCarDriftYawx(0);
      model->setCarTransform(nullptr);
      model->setCarChassisTransform(nullptr);
      model->setVisibilityBrakes(false);
      model->setVisibilityNitro(false);
      model->setVisibilityHealthbar(false);
      model->hideSmoke();
    }
  }

  // The helicopter goes silent at once, without a fade.
  if (chopperNode) {
    chopperNode->setRenderingEnable(false);
    chopperAnimating = 0;
    // With the filter set straight to 0, updateAmbient() would not see the drop to 0 on which it
    // stops the loops, so they are stopped explicitly below.
    if (chopperFilter) chopperFilter->setSteadyState(0.0f);
    if (engine->mediaManager) {
      engine->mediaManager->stopMedia(kRotorGroup, ROTOR_MAIN_SOUND);
      engine->mediaManager->stopMedia(kRotorGroup, ROTOR_TAIL_SOUND);
    }
  }
  show(rainNode, false);
  show(startLightsNode, false);
  for (m3g::Node* n : boostNodes) show(n, false);
  for (m3g::Node* n : slipstreamNodes) show(n, false);
}

// Enters a lightning state and restarts its clock. State 3 shows a strike's first node, 4 swaps it
// for the second and 2 is the dark pause; updateLightning() then cycles 2, 3, 4, 2. State 1
// follows loading and keeps the duration already set. Without both nodes of strike 0 there is no
// lightning at all.
void SceneGame::setLightningState(int state) {
  if (!lightning[0][0] && !lightning[0][1]) return;
  lightningState = state;
  lightningElapsed = 0;
  switch (state) {
    case 3:
      lightningDuration = LIGHTNING_FLASH;
      // The choice is kept through state 4, so both nodes shown belong to the same strike.
      lightningStrike = engine->rand(0, 3);
      show(lightning[lightningStrike][0], true);
      break;
    case 4:
      lightningDuration = LIGHTNING_FLASH;
      if (lightningStrike >= 0) {
        show(lightning[lightningStrike][0], false);
        show(lightning[lightningStrike][1], true);
      }
      break;
    case 2:
      if (lightningStrike >= 0) {
        show(lightning[lightningStrike][1], false);
        // -1 means no strike is showing, and states 2 and 4 test for it before using the index.
        lightningStrike = -1;
      }
      // The pause is a fixed 500 ms in race state 3 and otherwise a random 500 to 3000 ms.
      lightningDuration = raceState == 3 ? 500 : engine->rand(500, 3000);
      break;
    default:
      break;
  }
}

void SceneGame::updateLightning(int dt) {
  if (!lightning[0][0] && !lightning[0][1]) return;
  if (lightningState == 0) {
    // Loading leaves strike 0 showing; the second call puts it out.
    if (++lightningElapsed >= 2) {
      show(lightning[0][0], false);
      show(lightning[0][1], false);
      setLightningState(1);
    }
    return;
  }
  lightningElapsed += dt;
  // At most one state change happens per call, and time beyond the duration is dropped because the
  // new state starts again from 0.
  if (lightningElapsed < lightningDuration) return;
  switch (lightningState) {
    case 1:
    case 4:
      setLightningState(2);
      break;
    case 2:
      setLightningState(3);
      break;
    case 3:
      setLightningState(4);
      break;
    default:
      break;
  }
}
