// The speed aids: the nitro gauge and its boost effects, the speedbreaker's
// gauge and the slipstream behind a car ahead.
#include <cstdint>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Node.h"

namespace {

using M = MathExt;

constexpr int kBoostGroup = 3;
constexpr int kBoostStartSound = 36;
constexpr int kBoostLoopSound = 38;
constexpr int kBoostEndSound = 37;
constexpr int kSpeedbreakerGroup = 2;
constexpr int kBoostEffectClip = 9;
constexpr int kSlipstreamClip = 10;
constexpr int kSlipstreamBoostClip = 12;
constexpr int kEffectSpeed = 0x9999;   // 0.6 of top speed
constexpr int kBigFlameSpeed = 0xE666;  // 0.9
constexpr int kShakeAmplitude = 0x7AE;  // 0.03
constexpr int kShakeFadeEnd = 12 << 16;
// One step below 20.0, which is 0x140000, so the test for a gauge above it first holds at exactly
// 20.0.
constexpr int kNitroCue = 0x13FFFF;  // at most 20.0

void show(m3g::Node* n, bool on) {
  if (n) n->setRenderingEnable(on);
}

}  // namespace

void SceneGame::playerStoppedBoost() {}

// Gives the full cap to events 5 and 9 whatever the car, and otherwise to any car with a nitro
// level other than 0.
int SceneGame::nitroCap() const {
  return eventType == 5 || eventType == 9 || engine->getCarNowRacingNitroLevel() != 0 ? NITRO_CAP_FULL
                                                                                        : NITRO_CAP_HALF;
}

// Runs the nitro gauge and sounds first, then the visuals. boostStarted remembers whether the
// start has been handled, so that sounds start and stop once per boost.
void SceneGame::updateBoost(int dt) {
  TrackObject* p = playerCar;
  if (!p) return;
  MediaManager* media = engine->mediaManager;
  // Turns milliseconds into roughly 16.16 seconds: 1000 gives 64000, a little under 65536.
  const int dt6 = dt * 64;
  if (nitroReadyTimer > 0) nitroReadyTimer -= dt;
  if (boostAnim) boostAnim->updateAnim(dt);

  // The first boosting frame only starts the sounds; draining begins on the next one.
  if (p->isBoosting() && !boostStarted) {
    boostStarted = true;
    if (media) {
      media->playMedia(kBoostGroup, kBoostStartSound, 80);
      media->playMedia(kBoostGroup, kBoostLoopSound, 60);
      media->setLoopCount(kBoostGroup, kBoostLoopSound, -1);
    }
  } else if (p->isBoosting()) {
    nitroGauge -= M::Fmul(NITRO_DRAIN, dt6);
    // An empty gauge ends the boost at once, so the effects below are hidden in this same frame,
    // while the end sound follows on the next call.
    if (nitroGauge < 0) {
      nitroGauge = 0;
      p->setBoosting(false);
    }
  } else {
    if (boostStarted) {
      boostStarted = false;
      for (int& o : shakeOffset) o = 0;
      if (media) {
        media->stopMedia(kBoostGroup, kBoostStartSound);
        media->stopMedia(kBoostGroup, kBoostLoopSound);
        media->playMedia(kBoostGroup, kBoostEndSound, 80);
      }
      if (eventType == 9 && tutorialState == 10) tutorialTriggers |= 0x10;
    }
    const int before = nitroGauge;
    // Added in 64 bits, so the sum cannot overflow before it is limited to the cap.
    const int64_t next = int64_t{nitroGauge} + M::Fmul(NITRO_REFILL, dt6);
    const int cap = nitroCap();
    nitroGauge = next > cap ? cap : static_cast<int>(next);
    // Compares the gauge before and after the refill, so the cue starts only in the frame that
    // crosses the threshold.
    if (before <= kNitroCue && nitroGauge > kNitroCue) nitroReadyTimer = NITRO_READY_CUE;
  }

  // Effects.
  CarModel* model = p->getCarModel();
  m3g::Node* effect = boostNodes[0];
  m3g::Node* bigFlame = boostNodes[1];
  // Tells a running effect from one that has to be started, so the clip is not restarted every
  // frame.
  const bool effectShown = effect && effect->isRenderingEnabled();
  if (p->isBoosting()) {
    if (model) model->setVisibilityNitro(true);
    const int sf = p->getSpeedFactor();
    if (sf > kEffectSpeed) {
      if (effectShown) {
        boostEffectAnim.updateAnim(dt);
      } else {
        show(effect, true);
        boostEffectAnim.startAnim(kBoostEffectClip, true, true);
      }
      // The big flame needs more than 0.9 of top speed, the effect itself only more than 0.6.
      show(bigFlame, sf > kBigFlameSpeed);
    } else {
      show(effect, false);
      show(bigFlame, false);
      boostEffectAnim.setAnimating(false);
    }
    // The shake fades as the boost runs out. At 12288 ms or more remaining, times 64 reaches 12.0
    // and the amplitude is the full 0.03; at 6144 ms it is half that.
    const int amplitude = M::Fmul(kShakeAmplitude, M::smoothstepF(0, kShakeFadeEnd, p->getBoostTimeRemaining() * 64));
    for (int& o : shakeOffset) o = engine->rand(-amplitude, amplitude);
  } else {
    if (model) model->setVisibilityNitro(false);
    if (effectShown) {
      show(effect, false);
      show(bigFlame, false);
      boostEffectAnim.setAnimating(false);
    }
  }
  if (model && boostAnim && boostAnim->isAnimating()) model->animateNitro(boostAnim->getAnimTime());
  if (boostEffectAnim.isAnimating()) {
    const int t = boostEffectAnim.getAnimTime();
    if (effect) effect->animate(t);
    if (bigFlame) bigFlame->animate(t);
  }
}

// Drains the gauge while active, then waits, then refills. A recharge delay of 0 or more is a
// running wait, and -1 means refilling, which starts on the call after the wait ends.
void SceneGame::updateSpeedbreaker(int dt) {
  if (speedbreakerActive) {
    speedbreakerGauge -= SPEEDBREAKER_DRAIN * dt;
    if (speedbreakerGauge <= 0) {
      speedbreakerGauge = 0;
      if (engine->mediaManager) engine->mediaManager->playMedia(kSpeedbreakerGroup, SPEEDBREAKER_END_SOUND, 100);
      speedbreakerActive = false;
      speedbreakerRechargeDelay = 0;
    }
    return;
  }
  if (speedbreakerRechargeDelay >= 0) {
    speedbreakerRechargeDelay += dt;
    if (speedbreakerRechargeDelay >= SPEEDBREAKER_RECHARGE_DELAY) speedbreakerRechargeDelay = -1;
  } else {
    const int64_t next = int64_t{speedbreakerGauge} + int64_t{SPEEDBREAKER_REFILL} * dt;
    speedbreakerGauge = next > SPEEDBREAKER_GAUGE_MAX ? SPEEDBREAKER_GAUGE_MAX : static_cast<int>(next);
  }
}

// Begins the follow phase, state 1. The sound is stopped and started again at volume 0, and
// updateSlipstreaming then raises it.
void SceneGame::startSlipstreaming(TrackObject* target) {
  MediaManager* media = engine->mediaManager;
  if (media) media->stopMedia(kSpeedbreakerGroup, SLIPSTREAM_SOUND);
  slipstreamTarget = target;
  slipstreamTimer = SLIPSTREAM_FOLLOW_TIME;
  slipstreamElapsed = 0;
  slipstreamState = 1;
  if (media) media->playMedia(kSpeedbreakerGroup, SLIPSTREAM_SOUND, 0);
  show(slipstreamNodes[0], true);
  slipstreamAnims[0].startAnim(kSlipstreamClip, true, true);
}

void SceneGame::stopSlipstreaming() {
  if (engine->mediaManager) engine->mediaManager->stopMedia(kSpeedbreakerGroup, SLIPSTREAM_SOUND);
  slipstreamTarget = nullptr;
  // A timer of 0 also marks slipstreaming as off: updateSlipstreaming returns at once on it.
  slipstreamState = slipstreamTimer = slipstreamElapsed = 0;
  for (m3g::Node* n : slipstreamNodes) show(n, false);
  for (AnimPlayer3D& a : slipstreamAnims) a.setAnimating(false);
}

void SceneGame::updateSlipstreaming(int dt) {
  if (slipstreamTimer <= 0) return;
  TrackObject* p = playerCar;
  // A target that has left the pool can no longer be followed.
  if (!p || !slipstreamTarget || !slipstreamTarget->isInitialised()) {
    stopSlipstreaming();
    return;
  }
  slipstreamElapsed += dt;
  slipstreamTimer -= dt;
  // Rises with the time spent following: 1750 ms gives 50. In the boost phase the timer can exceed
  // the follow time, which makes the result negative, so it is held at 0.
  const int volume = static_cast<int>((SLIPSTREAM_FOLLOW_TIME - slipstreamTimer) * 100.0 / 3500.0);
  if (engine->mediaManager) engine->mediaManager->setMediaVolume(kSpeedbreakerGroup, SLIPSTREAM_SOUND, volume < 0 ? 0 : volume);
  if (slipstreamState == 1) {
    // As an unsigned number a negative distance becomes huge, for example -1 becomes 4294967295,
    // so the one comparison rejects targets behind the player as well as those too far ahead.
    const auto ahead = static_cast<uint32_t>(p->getSplineDistanceTo(slipstreamTarget));
    const int gap = slipstreamTarget->getLateralPosF() - p->getLateralPosF();
    if (ahead > static_cast<uint32_t>(SLIPSTREAM_MAXDIST) || (gap < 0 ? -gap : gap) > SLIPSTREAM_MAXLATDIST ||
        p->getSpeedF() < SLIPSTREAM_MIN_SPEED) {
      stopSlipstreaming();
      return;
    }
  }
  // The distance and speed checks above apply only in state 1, so once earned, the boost phase
  // runs its time even if the player passes the target.
  if (slipstreamTimer > 0) {
    if (slipstreamState == 1) {
      slipstreamAnims[0].updateAnim(dt);
    } else if (slipstreamState == 2) {
      slipstreamAnims[0].updateAnim(dt);
      slipstreamAnims[1].updateAnim(dt);
      if (!slipstreamAnims[1].isAnimating()) show(slipstreamNodes[1], false);
    }
    return;
  }
  // The timer has run out: a completed follow phase turns into the boost phase with a new timer,
  // and a completed boost phase ends slipstreaming.
  if (slipstreamState == 1) {
    slipstreamState = 2;
    slipstreamTimer = SLIPSTREAM_BOOST_TIME;
    show(slipstreamNodes[1], true);
    slipstreamAnims[1].startAnim(kSlipstreamBoostClip, true, false);
    if (eventType == 9) tutorialTriggers |= 0x8;
    registerStylePoints(8);
  } else {
    stopSlipstreaming();
  }
}
