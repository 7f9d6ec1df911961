// The race's camera shots: a clip on the camera rig (and mostly on the
// player's car rig), its fades and anchoring, and what each shot does at
// its start and its end.
#include <algorithm>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/generic/SignalFilter.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Node.h"

namespace {

constexpr int kCarFlag = 0x1;
constexpr int kAnchorFlag = 0x4;
// The white, black and anchor bits belong to one window's flags, so a window can fade and be
// anchored at once. kCarFlag shares the value 1 with the white fade but is tested on a
// TrackObject.
constexpr int kWhiteFadeFlag = 0x1;
constexpr int kBlackFadeFlag = 0x2;
constexpr int kPoliceCar = 11;
constexpr int kPlacedYawDirection = 4;

// What a shot does on its start: the player car's rig clip and its mode
// (clip -1 none), the canned crash (-1 none), whether the other cars go.
struct ShotStart {
  int rigClip, rigMode, crash;
  bool clearCars;
};

// Clips 17 and 19 drive the player's car by a canned crash instead of a rig clip. A clip outside
// the table moves only the camera rig.
ShotStart shotStart(int clip) {
  switch (clip) {
    case 14: return {15, 128, -1, false};
    case 17: return {-1, 0, 16, false};
    case 19: return {-1, 0, 17, false};
    case 23: return {22, 128, -1, true};
    case 25: return {24, 128, -1, true};
    case 27: return {28, 128, -1, false};
    case 31: return {30, 77, -1, true};
    case 33: return {32, 77, -1, true};
    default: return {-1, 0, -1, false};
  }
}

// How a shot ends once its clip has run out.
enum class ShotEnd { Over, Blend, HoldOver, HoldQuiet };

// Writes *blend only when it returns Blend, so the caller has to initialise it.
ShotEnd shotEnd(int clip, int* blend) {
  switch (clip) {
    case 14: case 26: case 27: case 29: case 36:
      *blend = 250;
      return ShotEnd::Blend;
    case 17:
      *blend = 750;
      return ShotEnd::Blend;
    case 23: case 25: case 33:
      return ShotEnd::HoldOver;
    case 31:
      return ShotEnd::HoldQuiet;
    default:
      return ShotEnd::Over;
  }
}

}  // namespace

// Starts a shot from its table row and resets what the previous shot left: anchor, blend timer,
// hold flag, chopper and rain. The rest of the shot is run by updateCameraAnim.
void SceneGame::startCameraAnim(int clip) {
  const ShotStart what = shotStart(clip);
  if (playerCar) {
    if (what.rigClip >= 0) playerCar->startAnimRig(what.rigClip, what.rigMode);
    if (what.crash >= 0) playerCar->startDramaticCrash(what.crash);
  }
  if (what.clearCars) {
    for (int i = 0; i < trackObjects.length; ++i) {
      TrackObject* o = trackObjects[i];
      if (o && o != playerCar && o->isInitialised() && o->getFlags(kCarFlag)) o->destroy();
    }
  }
  // Has to follow the clearing loop. Clip 31 also clears the cars, and a police car placed earlier
  // would be destroyed with the others if it carries the car flag.
  if (clip == 31 && !wrecked) setupWantedFailureCars();

  if (clip == 40) {
    chopperAnim.startAnim(CHOPPER_CLIP, true, false);
    if (chopperNode) chopperNode->setRenderingEnable(true);
    chopperAnimating = 1;
    if (chopperFilter) chopperFilter->setTargetValue(100.0f);
    rainAnim.startAnim(RAIN_CLIP, true, false);
    if (rainNode) rainNode->setRenderingEnable(true);
  } else {
    // A shot other than 40 stops and hides the chopper and the rain, so cutting away from clip 40
    // halfway leaves neither of them running.
    chopperAnim.setAnimating(false);
    if (chopperNode) chopperNode->setRenderingEnable(false);
    chopperAnimating = 0;
    if (chopperFilter) chopperFilter->setTargetValue(0.0f);
    rainAnim.setAnimating(false);
    if (rainNode) rainNode->setRenderingEnable(false);
  }

  cameraAnimClip = clip;
  cameraAnimActive = true;
  cameraAnimHold = false;
  // -1 means no anchor yet: the first anchored update takes the player's distance. The blend
  // timer's -1 makes an idle camera rig end the shot at once.
  cameraAnchorDistance = -1;
  cameraBlendTimer = -1;
  // A shot without its clip or without a whole rig ends on its first
  // update and leaves the chase camera.
  const bool playable = cameraRig && cameraRigEye && cameraRigTarget && clip >= 0 && clip < clips.getClipCount();
  // Stopping the rig first matters when the new clip can't be played: otherwise the previous clip
  // would go on running under the new clip number.
  cameraRigAnim.setAnimating(false);
  if (playable) cameraRigAnim.startAnim(clip, true, false);
}

void SceneGame::updateCameraAnim(int dt) {
  // While the player's car is crashing, its rig, its position and the track visibility are left
  // alone here.
  if (playerCar && !playerCar->isCrashing()) {
    playerCar->updateAnimRig(dt);
    updatePlayerCarRotationAndPosition(dt);
    updateTrackVisibility();
  }
  if (chopperAnimating) {
    chopperAnim.updateAnim(dt);
    if (!chopperAnim.isAnimating()) {
      if (chopperFilter) chopperFilter->setTargetValue(0.0f);
      chopperAnimating = 0;
    }
  }
  // The rain node follows its clip. On the update in which the clip runs out the node is still
  // shown, and the next update hides it.
  if (rainAnim.isAnimating()) {
    rainAnim.updateAnim(dt);
    if (rainNode) rainNode->setRenderingEnable(true);
  } else if (rainNode) {
    rainNode->setRenderingEnable(false);
  }

  // The shot is marked inactive before endState runs, and the main state is not ended by a shot.
  const auto over = [this] {
    cameraAnimActive = false;
    if (raceState != MAIN_STATE) endState();
    chopperShown = false;
  };
  // An idle rig means the shot is blending out or never started. With a blend of 250 and a dt of
  // 16 the timer stands at 10 after 15 updates and ends the shot on the 16th. A timer of -1 ends
  // it on the first.
  if (!cameraRigAnim.isAnimating()) {
    cameraBlendTimer -= dt;
    if (cameraBlendTimer <= 0) {
      cameraBlendTimer = -1;
      over();
    }
    return;
  }
  cameraRigAnim.updateAnim(dt);
  // The clip's end is seen only here, on the update that stops the rig. Later updates take the
  // idle branch above, so the end action is not repeated.
  if (!cameraRigAnim.isAnimating()) {
    int blend = 0;
    switch (shotEnd(cameraAnimClip, &blend)) {
      case ShotEnd::Blend:
        // The duration keeps the full length while the timer counts down.
        cameraBlendTimer = cameraBlendDuration = blend;
        break;
      case ShotEnd::HoldOver:
        // The hold flag is already set when over() runs endState.
        cameraAnimHold = true;
        over();
        break;
      // Unlike HoldOver this doesn't call endState and leaves chopperShown as it is.
      case ShotEnd::HoldQuiet:
        cameraAnimHold = true;
        cameraAnimActive = false;
        break;
      case ShotEnd::Over:
        over();
        break;
    }
    return;
  }
  // Windows of flag 4 anchor the shot to a point travelling along the track.
  const int flags = cameraRigAnim.getWindowFlags();
  // The sign test is needed because a negative value has high bits set: -1 & 4 is 4 and would pass
  // as an anchor.
  if (flags > 0 && (flags & kAnchorFlag)) {
    if (cameraAnchorDistance == -1) {
      cameraAnchorDistance = playerCar ? playerCar->getSplineDistance() : 0;
    } else {
      // dt << 6 turns the time step into 16.16: a dt of 16 gives 1024, about 0.0156. The result is
      // normalised so that it stays on the track after passing its end.
      cameraAnchorDistance += MathExt::Fmul(TrackObject::FROM_SLOW_SPEED, dt << 6);
      if (spline) cameraAnchorDistance = spline->normaliseDistance(cameraAnchorDistance);
    }
  } else {
    // Outside an anchor window the distance is dropped, so the next such window starts from where
    // the player is then.
    cameraAnchorDistance = -1;
  }
}

// Draws the current window's fade over the whole display. Without a window, a valid clip or a fade
// bit it draws nothing.
void SceneGame::renderCameraAnim(midp::Graphics* g) {
  const int w = cameraRigAnim.getWindowIndex();
  const int clip = cameraRigAnim.clip;
  if (w < 0 || clip < 0 || clip >= clips.getClipCount()) return;
  const int flags = clips.windowFlags[clip][w];
  if (!(flags & (kWhiteFadeFlag | kBlackFadeFlag))) return;
  const int frame = cameraRigAnim.animTime / cameraRigAnim.frameTime;
  const int start = clips.windowStarts[clip][w], end = clips.windowEnds[clip][w];
  const int level = cameraFadeLevel(frame, start, end, flags);
  const int rgb = (level << 16) | (level << 8) | level;
  // Added white starts at full white and fades to the plain picture. The multiplied grey starts at
  // 255, which leaves the picture unchanged, and falls to black. White wins if both bits are set.
  if (flags & kWhiteFadeFlag)
    engine->renderFade(g, m3g::CompositingMode::ALPHA_ADD, static_cast<int>(0xFF000000u) | rgb, 0, 0, displayWidth,
                       displayHeight);
  else
    engine->renderFade(g, m3g::CompositingMode::MODULATE, rgb, 0, 0, displayWidth, displayHeight);
}

void SceneGame::startDramaticCrash() {
  resetEffectsForCrash();
  // One draw picks both sound and shot, so they stay matched: below 50 it is sound 119 with clip
  // 17, otherwise 118 with clip 19.
  const int r = engine->randPercent();
  MediaManager* media = engine->mediaManager;
  if (media) {
    media->playMedia(4, r < 50 ? 119 : 118, 100);
    // The other groups are turned down so that the crash sound in group 4 stands out.
    for (int g = 0; g < 12; ++g)
      if (g != 4) media->setGroupVolume(g, 0.7f);
  }
  startCameraAnim(r < 50 ? 17 : 19);
}

void SceneGame::setupWantedFailureCars() {
  if (!playerCar) return;
  playerCar->setLateralPosF(0);
  const int d = playerCar->getSplineDistance();
  struct Place {
    int ahead, lateral, yaw;
  };
  // In 16.16 the cars stand 5.2 and 5.0 ahead of the player, 0.35 to either side of the centre
  // line, with yaws of about -0.785 and 1.571.
  static constexpr Place kPlaces[2] = {{340786, -22937, -51472}, {327679, 22937, 102944}};
  for (const Place& p : kPlaces) {
    const int at = spline ? spline->normaliseDistance(d + p.ahead) : d + p.ahead;
    TrackObject* car = createObject(kPoliceCar, -1, at, p.lateral);
    // A car that can't be created is left out and the other is still placed.
    if (!car) continue;
    car->setDirection(kPlacedYawDirection);
    car->setObjectYaw(p.yaw);
    if (car->getCarModel()) car->getCarModel()->setVisibilityHealthbar(false);
    car->updateWorldPos();
    car->updateNodes();
    car->setVisible(true);
    car->updateTrackLighting();
  }
}

// The level falls linearly from 255 to 0. For frames 10 to 20 a white fade at frame 15 gives 255 -
// 127 = 128. A black fade has a span of 7, reaches 0 at frame 17 and holds it to the window's end.
int SceneGame::cameraFadeLevel(int frame, int start, int end, int flags) {
  int span = end - start;
  if (flags & kBlackFadeFlag) span -= 3;
  // A window too short for its fade shows its end level.
  if (span <= 0) return 0;
  return std::clamp(255 - (frame - start) * 255 / span, 0, 255);
}
