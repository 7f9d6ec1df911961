// The race HUD: the request bits of each frame, the lap and position cycle,
// the rev needle, the speedometer, the nitro bar, the speedbreaker and
// busted gauges, the pursuit flash, the minimap and the markers over the
// nearest cars. Frame thread.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Node.h"

using M = MathExt;

namespace {

// Runs one frame of the race overlay in two stages joined by request bits. updateHUD turns race
// state and event type into bits, eases the rev needle and runs the timers; renderHUD then sets up
// the overlay meshes, draws them and puts gauges and text on top. renderHUD clears the bits when
// it ends, so updateHUD must run again before the next frame for its requests to show. Gauges
// change the clip of the shared Graphics and put it back before later drawing.
// updateRaceIndicators stands apart and works on the 3D car models.
constexpr int kOne = 1 << 16;
constexpr int kHudGroup = 3;
constexpr int kHotCarGroup = 10;
constexpr int kNitroCueMesh = 30;
constexpr int kNitroFrameLow = 31, kNitroFrameHigh = 32;
constexpr int kCounterBacking = 34;
constexpr int kSpeedbreakerMesh = 35, kSpeedbreakerFill = 36;
constexpr int kBustedMesh = 67;
constexpr int kRevNeedleAnim = 23;
constexpr int kScopeNitroLow = 8, kScopeNitroHigh = 16, kScopeFill = 512;
constexpr int kNitroRate = 0x10A3D;  // 1.04 px per percent
constexpr int kNitroBottom = 66, kNitroTop = 14;
constexpr int kMiniMapFullZoomSpeed = 0x78000;  // 7.5

// Pixels of the nitro bar for a gauge (16.16 percent), to the nearest:
// 50.0 fills all 52 (1.04 is 0x10A3D, a hair short).
int barHeight(int gauge) { return (M::Fmul(gauge, kNitroRate) + 0x8000) >> 16; }

bool hudState(int s) { return s == 1 || s == 5 || s == 6 || s == 7 || s == 9 || s == 10 || s == 11; }

// Saves g's clip, restores it when done.
class SavedClip {
 public:
  explicit SavedClip(midp::Graphics* g)
      : m_g(g), m_x(g->getClipX()), m_y(g->getClipY()), m_w(g->getClipWidth()), m_h(g->getClipHeight()) {}
  ~SavedClip() { m_g->setClip(m_x, m_y, m_w, m_h); }
  SavedClip(const SavedClip&) = delete;
  SavedClip& operator=(const SavedClip&) = delete;

 private:
  midp::Graphics* m_g;
  int m_x, m_y, m_w, m_h;
};

}  // namespace

// Both tables are indexed by zero-based race position. Mesh 51 heads both, so the first row looks
// the same whichever table is used.
const int SceneGame::LAP_KO_MIDDLE_CAR_ICONS[LAP_KO_ROWS] = {51, 52, 53, 54, 55};
const int SceneGame::LAP_KO_LOSER_CAR_ICONS[LAP_KO_ROWS] = {51, 56, 57, 58, 59};

// ---- Update ----

void SceneGame::updateHUD(int dt) {
  if (!hudState(raceState)) return;
  if (raceState == 5 || raceState == 6) hudRequests |= HUD_MINIMAP;
  if (pauseMenuState == 0) {
    // Wrapping by adding a cycle keeps the overshoot: 10 with a dt of 16 becomes -6, then
    // HUD_LAP_POS_CYCLE - 6. A pause menu state holds the timer still.
    hudLapPosTimer -= dt;
    if (hudLapPosTimer < 0) hudLapPosTimer += HUD_LAP_POS_CYCLE;
  }
  switch (eventType) {
    case 0:
      // The upper half of the cycle shows the position, the lower half the laps. Each branch
      // clears the other's bit because both texts use the same place.
      if (hudLapPosTimer >= HUD_LAP_POS_CYCLE / 2)
        hudRequests = (hudRequests | HUD_POSITION) & ~HUD_LAPS;
      else
        hudRequests = (hudRequests | HUD_LAPS) & ~HUD_POSITION;
      break;
    case 1:
      hudPersistentRequests = HUD_POSITION;
      hudRequests = (hudRequests | HUD_POSITION) & ~HUD_LAPS;
      break;
    case 3:
    case 6:
      hudPersistentRequests = 0;
      break;
    default:
      break;
  }

  // The rev needle eases towards the speed's place in the gear, at most
  // 2.0 a second, and shakes by up to 131 ms of its animation per unit of
  // speed.
  if (playerCar) {
    const int speed = playerCar->getSpeedF();
    const int target = revNeedleTarget();
    // dt over 1000 is seconds in 16.16, so 16 ms moves the needle about 0.032. The comparisons
    // below stop it exactly on the target.
    const int step = M::Fmul(M::Fdiv(dt, 1000), 2 * kOne);
    if (revNeedle < target)
      revNeedle = revNeedle + step > target ? target : revNeedle + step;
    else if (revNeedle > target)
      revNeedle = revNeedle - step < target ? target : revNeedle - step;
    // The shake is taken off for this pose and not stored in revNeedle, so it cannot build up
    // between frames.
    const int reach = M::Fmul(131, speed);
    const int jitter = engine->rand(0, reach > 0 ? reach : 0);
    QuadEffectManager& q = engine->quadEffectManager;
    // A negative time would pose from the animation's end.
    const int t = revNeedle - jitter;
    if (kRevNeedleAnim < q.players.length && q.players[kRevNeedleAnim])
      q.players[kRevNeedleAnim]->snapToTime(t > 0 ? t : 0);
  }

  if (raceState == MAIN_STATE) {
    updateMessageQueue(dt);
    if (bountyPopupTimer > 0) bountyPopupTimer -= dt;
  }
}

int SceneGame::revNeedleTarget() const {
  if (!playerCar) return 0;
  const int gear = playerCar->getCurrentGear();
  if (gear < 0 || gear >= gearLowerSpeeds.length || gear >= gearRevFactors.length) return 0;
  const int speed = playerCar->getSpeedF();
  const int lower = gearLowerSpeeds[gear];
  return speed > lower ? M::Fmul(speed - lower, gearRevFactors[gear]) : 0;
}

// renderHUD calls this after the quads and before the text, so bits added here affect the flash
// and the text. The flash bit follows its timer, whatever was requested before.
void SceneGame::preRenderHUD() {
  if (raceState != 3 && raceState != 4 && pauseMenuState == 0) hudRequests |= hudPersistentRequests;
  if (pursuitFlashTimer > 0)
    hudRequests |= HUD_PURSUIT_FLASH;
  else
    hudRequests &= ~HUD_PURSUIT_FLASH;
}

// ---- Render ----

void SceneGame::renderHUD(midp::Graphics* g) {
  if (!g) return;
  QuadEffectManager& q = engine->quadEffectManager;

  // The busted meter, full at 9000 ms.
  if (eventType == 3 || eventType == 5) {
    SavedClip saved(g);
    const int full = q.getMeshWidth(kBustedMesh);
    // A timer of 4500 uncovers the left half of the mesh. The clamp below handles a timer under
    // zero or past the limit.
    int w = static_cast<int>(static_cast<long long>(full) * bustedTimer / BUSTED_LIMIT);
    w = w < 0 ? 0 : (w > full ? full : w);
    g->setClip(q.getMeshLeft(kBustedMesh), 0, w, displayHeight);
    q.render(g, kScopeFill);
  }

  if (hudRequests & HUD_MINIMAP) renderMiniMap(g, 9, 9, 90, 90);

  q.setGroupVisible(kHudGroup, true);
  const int group = eventHudGroup();
  if (group >= 0) q.setGroupVisible(group, true);
  if (eventType == 3 || eventType == 5) q.setGroupVisible(kHotCarGroup, true);

  q.setMeshVisible(kCounterBacking, (hudRequests & (HUD_LAPS | HUD_POSITION)) != 0);
  // The fill goes with its frame: its scope is drawn by the busted meter's
  // pass too.
  q.setMeshVisible(kSpeedbreakerMesh, speedbreakerActive);
  q.setMeshVisible(kSpeedbreakerFill, speedbreakerActive);
  // The gauge's centre, set so that its bottom edge is 5 pixels above the panel: a panel at 280
  // and a mesh 40 high give 255.
  const int gaugeY = (tutorialPanelY >> 16) - q.getMeshHeight(kSpeedbreakerMesh) / 2 - 5;
  if (speedbreakerActive) {
    const int cx = q.getMeshX(kSpeedbreakerMesh);
    q.setMeshPosition(kSpeedbreakerMesh, cx << 16, gaugeY << 16, 18);
    q.setMeshPosition(kSpeedbreakerFill, cx << 16, gaugeY << 16, 18);
  }

  // These choose visibility and poses, so they must come before q.render; the matching text is
  // drawn by the second switch, after it.
  switch (eventType) {
    case 2:
      setupHUDLapKOQuads();
      break;
    case 3:
    case 4:
      setupHUDCopTakeoutQuads();
      break;
    case 5:
      setupHUDHotCarQuads();
      break;
    default:
      break;
  }

  q.render(g);

  if (speedbreakerActive) {
    SavedClip saved(g);
    const int w = q.getMeshWidth(kSpeedbreakerMesh), h = q.getMeshHeight(kSpeedbreakerMesh);
    // The fill area leaves out 61 pixels at the left and 44 at the right. A mesh 205 wide leaves
    // 100, and a half-full gauge shows 50 of them.
    const int span = w - 105 > 0 ? w - 105 : 0;
    int fill = M::Fmul(span << 16, M::Fdiv(speedbreakerGauge, SPEEDBREAKER_GAUGE_MAX)) >> 16;
    fill = fill < 0 ? 0 : (fill > span ? span : fill);
    const int cx = q.getMeshX(kSpeedbreakerMesh);
    g->setClip(cx - w / 2 + 61, gaugeY - h / 2 + 8, fill, h - 17 > 0 ? h - 17 : 0);
    q.render(g, kScopeFill);
  }

  renderHUDNitro(g);
  renderHUDSpeedometer(g);
  preRenderHUD();

  if (hudRequests & HUD_PURSUIT_FLASH) {
    // 500 ms left gives about 127 for red and green and 80 more for blue. The colour is built
    // unsigned because 0xFF000000 does not fit in an int.
    const int v = M::Fmul(255, M::Fdiv(pursuitFlashTimer, 1000));
    const int blue = v + 80 < 255 ? v + 80 : 255;
    const int colour = static_cast<int>(0xFF000000u | static_cast<unsigned>(v) << 16 | static_cast<unsigned>(v) << 8 |
                                        static_cast<unsigned>(blue));
    engine->renderFade(g, 65, colour, 0, 0, displayWidth, viewHeight);
  }

  switch (eventType) {
    case 2:
      renderHUDLapKO(g);
      break;
    case 3:
    case 4:
      renderHUDCopTakeoutOrChasedown(g);
      break;
    case 5:
      renderHUDHotCar(g);
      break;
    case 6:
      renderHUDBounty(g);
      break;
    case 7:
      renderHUDHighwayBattle(g);
      break;
    case 8:
      renderHUDDriftMode(g);
      break;
    default:
      break;
  }

  if (hudRequests & HUD_LAPS)
    renderHUDLaps(g);
  else if (hudRequests & HUD_POSITION)
    renderHUDPos(g);

  if (raceState == MAIN_STATE) {
    renderMessageQueue(g);
    renderBountyScore(g);
    renderDriftScore(g);
  }
  // Requests last one frame; what must stay belongs in hudPersistentRequests, which preRenderHUD
  // merges back.
  hudRequests = 0;
}

// The bar is 52 pixels tall and stands for two layers of 50 percent each. At 25 the low layer
// fills 26 pixels from the bottom, y 40 to 66. At 75 the high layer takes those 26 and the low
// layer keeps the 26 above. The full clip is set again at the end so that later text is not cut.
void SceneGame::renderHUDNitro(midp::Graphics* g) {
  QuadEffectManager& q = engine->quadEffectManager;
  const int gauge = nitroGauge;
  const int ready = nitroReadyTimer;
  // Blinks every 500 ms of the timer: 1400 leaves 400 and shows the cue, 1200 leaves 200 and hides
  // it.
  q.setMeshVisible(kNitroCueMesh, ready > 0 && ready % 500 > 250);
  q.setMeshVisible(kNitroFrameLow, gauge <= NITRO_MIN_USABLE);
  q.setMeshVisible(kNitroFrameHigh, gauge > NITRO_MIN_USABLE);
  const int half = 50 * kOne;
  if (gauge <= half) {
    const int h = barHeight(gauge > 0 ? gauge : 0);
    g->setClip(0, kNitroBottom - h, displayWidth, h);
    q.render(g, kScopeNitroLow);
  } else {
    const int h = barHeight(gauge - half);
    const int rest = kNitroBottom - kNitroTop - h;
    g->setClip(0, kNitroTop, displayWidth, rest > 0 ? rest : 0);
    q.render(g, kScopeNitroLow);
    g->setClip(0, kNitroBottom - h, displayWidth, h);
    q.render(g, kScopeNitroHigh);
  }
  g->setClip(0, 0, displayWidth, displayHeight);
}

void SceneGame::renderHUDSpeedometer(midp::Graphics* g) {
  const bool miles = engine->areUnitsMiles();
  int value = 0;
  if (raceState == MAIN_STATE && playerCar) {
    // The factor and the 3600 together give speed per hour: 7.5 shows as 196 with 477 and 121 with
    // 296. The product is 64-bit so that the 3600 cannot overflow it.
    const long long kmh = static_cast<long long>(M::Fmul(playerCar->getSpeedF(), miles ? 296 : 477)) * 3600;
    value = static_cast<int>(kmh >> 16);
  }
  SDKStringZel* s = AppEngine::getStringBuffer();
  if (!s) return;
  engine->appendInt000(*s, value);
  drawHudText(g, *s, 4, displayWidth - 77, 96, 66);
  AppEngine::releaseStringBuffer(*s);
  drawHudText(g, miles ? 469 : 470, 13, displayWidth - 77, 108, 66);
}

// Zoom rises evenly from 1.0 at rest to 4.0 at 7.5. 0x2222 is about 1/7.5, so 3.75 gives 1 + 0.5 *
// 3 = 2.5. The early return gives the exact 4.0 that the rounded factor would just miss.
int SceneGame::miniMapScale() const {
  if (raceState != MAIN_STATE || !playerCar) return kOne;
  const int speed = playerCar->getSpeedF();
  if (speed >= kMiniMapFullZoomSpeed) return 4 * kOne;
  return kOne + M::Fmul(M::Fmul(speed > 0 ? speed : 0, 0x2222), 3 * kOne);
}

void SceneGame::renderMiniMap(midp::Graphics* g, int x, int y, int w, int h) {
  if (!playerCar) return;
  miniMap.render(g, miniMapScale(), playerCar->getWorldXF(), playerCar->getWorldZF(), M::radiansToDegreesF(trackYaw),
                 x, y, w, h);
}

void SceneGame::drawHudText(midp::Graphics* g, SDKStringZel& text, int font, int x, int y, int anchor) {
  if (onHudText) onHudText(text, font, x, y, anchor);
  engine->drawString(g, text, font, x, y, anchor);
}

void SceneGame::drawHudText(midp::Graphics* g, int textId, int font, int x, int y, int anchor) {
  SDKStringZel text = engine->getString(textId);
  drawHudText(g, text, font, x, y, anchor);
}

// ---- Markers and health bars in the 3D view ----

void SceneGame::updateRaceIndicators() {
  const TrackObject* player = playerCar;
  if (!player) return;
  if (engine->areCarMarkersEnabled()) {
    if (TrackObject* ahead = nearestRacerAhead; ahead && ahead->isInitialised() && ahead->getCarModel()) {
      const int d = ahead->distanceToPlayer();
      CarModel* model = ahead->getCarModel();
      model->setVisibilityCarMarker((d < 0 ? -d : d) < 0x140000);
      model->setCarMarker(ahead->getRacePos());
    }
    if (TrackObject* behind = nearestRacerBehind; behind && behind->isInitialised() && behind->getCarModel()) {
      const int d = behind->distanceToPlayer();
      const int gap = d < 0 ? -d : d;
      CarModel* model = behind->getCarModel();
      const int pos = behind->getRacePos();
      // Under about 0.3 the car behind carries its own marker; from there to 5.0 a separate node
      // stands in for it; beyond that its own marker is off.
      if (gap < 19660) {
        model->setVisibilityCarMarker(true);
      } else if (gap < 5 * kOne) {
        model->setVisibilityCarMarker(false);
        if (pos >= 0 && pos < carMarkerNodes.length && carMarkerNodes[pos]) {
          m3g::Node* node = carMarkerNodes[pos];
          const int halfWidth = displayWidth / 2;
          // Sideways offset as a share of OFF_ROAD_LATERAL, times half the display width: half
          // that distance on a display 480 wide gives 120 pixels.
          int c = M::Fmul(M::Fdiv(behind->getLateralPosF() - player->getLateralPosF(), OFF_ROAD_LATERAL),
                          displayWidth << 15);
          const int limit = halfWidth << 16;
          c = c > limit ? limit : (c < -limit ? -limit : c);
          node->setRenderingEnable(true);
          // The sideways offset goes into y and the display height into x, so the axes are swapped
          // against the screen. The half turn about the diagonal (0.7071, 0.7071, 0) exchanges the
          // node's own x and y to match.
          node->setTranslationx((20 << 16) - (displayHeight << 16), -((halfWidth << 16) + c), 0);
          node->setOrientationx(180 << 16, 46341, 46341, 0);
        }
      } else {
        model->setVisibilityCarMarker(false);
      }
      model->setCarMarker(pos);
    }
  }
  if (playerCarModel) playerCarModel->setVisibilityHealthbar(eventType == 5);
  const Event* event = engine->getCurrentEvent();
  // An event of type 3 leaves the targets' bars as they are. Otherwise each bar is set both on and
  // off here, so it goes out once the car is too far away or has no health left.
  if (!event || event->type != 3) {
    for (TrackObject* target : {nearestTargetAhead, nearestTargetBehind}) {
      if (!target || !target->isInitialised() || !target->getCarModel()) continue;
      const int d = target->distanceToPlayer();
      const bool show = !zoomFocusActive && (d < 0 ? -d : d) < MAX_VISIBLE_HEALTH_DISTANCE &&
                        eventType != 5 && target->getHealthPercentageF() > 0;
      target->getCarModel()->setVisibilityHealthbar(show);
    }
  }
}
