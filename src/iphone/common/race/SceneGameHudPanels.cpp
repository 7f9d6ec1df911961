// The event types' own HUD panels: lap counter and race position, the lap
// knock-out standings, the cop takeout and chasedown counter and time, the
// hot car's progress and health, the bounty total and pop-up, the highway
// battle's gap gauges and the drift progress and score. Rebuilt every frame
// from the race's values. Frame thread.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/engine/PooledString.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"

using M = MathExt;

namespace {

// Fills the event types' panels in two steps. Setup methods show, hide, place or pose meshes
// before renderHUD draws the quads; render methods run afterwards and mostly place their text from
// the meshes' positions, so the text follows its panel. Text is built in pooled buffers, and what
// needs a buffer is left out for the frame when none is to be had. The cop panel also passes its
// state from setup to render through a mesh's visibility.
constexpr int kOne = 1 << 16;
constexpr int kHeadingMesh = 24, kBoxMesh = 25;
constexpr int kBountyGoalMesh = 41, kBountyTotalMesh = 42;
constexpr int kHealthBarMesh = 47;
constexpr int kLapKOMarkerMesh = 60;
constexpr int kTargetReachedMesh = 61, kTargetCounterMesh = 62, kTimeBoxMesh = 63;
constexpr int kDriftPanelMesh = 64;
constexpr int kBountyAnim = 25, kHotCarAnim = 26, kHighwayAnimA = 28, kHighwayAnimB = 29;
constexpr int kScopeFill = 512;
constexpr int kHighwayRange = 65336;  // as authored, not 65536
constexpr int kHighwayGap = 50 << 16;

// Poses an overlay animation at a 16.16 fraction taken as its time.
void pose(QuadEffectManager& q, int anim, int t) {
  if (anim < 0 || anim >= q.players.length || !q.players[anim]) return;
  q.players[anim]->snapToTime(t > 0 ? t : 0);
}


}  // namespace

// ---- Lap counter and race position ----

int SceneGame::hudLapNumber() const {
  // -1, which also stands for no car, shows as lap 1. In a race of 3 laps, 2 completed shows 3,
  // and 3 completed still shows 3 instead of 4.
  const int done = playerCar ? playerCar->getNumLapsCompleted() : -1;
  if (done == -1) return 1;
  return done + 1 > raceLaps ? done : done + 1;
}

void SceneGame::renderHUDLaps(midp::Graphics* g) {
  PooledString s;
  if (!s) return;
  drawHudText(g, 114, 13, 15, 154, 65);
  engine->appendInt(*s, hudLapNumber());
  drawHudText(g, *s, 13, 56, 152, 66);
  drawHudText(g, 111, 13, 63, 154, 66);
  engine->intToSDKString(raceLaps, false, *s);
  drawHudText(g, *s, 13, 70, 156, 66);
}

// Race positions are zero-based, hence the added 1. The coordinates match renderHUDLaps, since the
// two take turns in one place.
void SceneGame::renderHUDPos(midp::Graphics* g) {
  PooledString s;
  if (!s) return;
  drawHudText(g, 115, 13, 15, 154, 65);
  engine->appendInt(*s, (playerCar ? playerCar->getRacePos() : 0) + 1);
  drawHudText(g, *s, 13, 56, 152, 66);
  drawHudText(g, 111, 13, 63, 154, 66);
  engine->intToSDKString(raceOrderCars.length, false, *s);
  drawHudText(g, *s, 13, 70, 156, 66);
}

// ---- Lap knock-out ----

void SceneGame::setupHUDLapKOQuads() {
  QuadEffectManager& q = engine->quadEffectManager;
  for (int i = 0; i < LAP_KO_ROWS; ++i) {
    q.setMeshVisible(LAP_KO_MIDDLE_CAR_ICONS[i], false);
    q.setMeshVisible(LAP_KO_LOSER_CAR_ICONS[i], false);
  }
  const int playerPos = playerCar ? playerCar->getRacePos() : -1;
  int y = -1;
  // The tables hold five rows: further positions are not drawn.
  const int rows = raceOrderCars.length < LAP_KO_ROWS ? raceOrderCars.length : LAP_KO_ROWS;
  for (int i = 0; i < rows; ++i) {
    // Rows from racerCount on get the loser icon: with five cars and a racerCount of 3, rows 0 to
    // 2 show 51, 52 and 53, and rows 3 and 4 show 58 and 59.
    q.setMeshVisible(i >= racerCount ? LAP_KO_LOSER_CAR_ICONS[i] : LAP_KO_MIDDLE_CAR_ICONS[i], true);
    // The height comes from the middle icon even where the loser icon is shown. If the player has
    // no drawn row, y stays -1.
    if (i == playerPos) y = q.getMeshY(LAP_KO_MIDDLE_CAR_ICONS[i]);
  }
  q.setMeshPosition(kLapKOMarkerMesh, (q.getMeshRight(51) - 41) << 16, y << 16, 1);
}

void SceneGame::renderHUDLapKO(midp::Graphics* g) {
  QuadEffectManager& q = engine->quadEffectManager;
  PooledString s;
  if (!s) return;
  const int rows = raceOrderCars.length < LAP_KO_ROWS ? raceOrderCars.length : LAP_KO_ROWS;
  for (int i = 1; i <= rows; ++i) {
    const int mesh = LAP_KO_MIDDLE_CAR_ICONS[i - 1];
    engine->intToSDKString(i, false, *s);
    drawHudText(g, *s, 2, q.getMeshX(mesh) - 30, q.getMeshY(mesh) - 8, 1);
  }
}

// ---- Cop takeout and chasedown ----

int SceneGame::copTakeoutTarget() const {
  // Type 3 takes its goal from the event. Other types count the initialised cops at each call, so
  // the goal follows the list of track objects.
  if (eventType == 3) {
    const Event* event = engine->getCurrentEvent();
    return event ? event->countValue : 0;
  }
  int cops = 0;
  for (int i = 0; i < trackObjects.length; ++i)
    if (trackObjects[i] && trackObjects[i]->isInitialised() && trackObjects[i]->getFlags(TrackObject::FLAG_COP)) ++cops;
  return cops;
}

// Leaves exactly one of the two meshes visible. renderHUDCopTakeoutOrChasedown reads that choice
// back, so this must run before it.
void SceneGame::setupHUDCopTakeoutQuads() {
  QuadEffectManager& q = engine->quadEffectManager;
  const bool reached = takedowns == copTakeoutTarget();
  q.setMeshVisible(kTargetReachedMesh, reached);
  q.setMeshVisible(kTargetCounterMesh, !reached);
}

void SceneGame::renderHUDCopTakeoutOrChasedown(midp::Graphics* g) {
  QuadEffectManager& q = engine->quadEffectManager;
  PooledString s;
  if (!s) return;
  if (q.getMeshVisible(kTargetCounterMesh)) {
    engine->appendInt(*s, takedowns);
    engine->appendString(*s, 111);
    engine->appendInt(*s, copTakeoutTarget());
    drawHudText(g, *s, 13, q.getMeshX(kTargetCounterMesh) - 31, q.getMeshY(kTargetCounterMesh) - 8, 1);
  }
  const int t = eventTimeLimit;
  // In the last 20 seconds the time is hidden for 250 ms of every 750: 19500 / 250 is 78, a
  // multiple of 3, so it is hidden, while 19499 gives 77 and shows.
  if (t <= 20000 && (t / 250) % 3 == 0) return;
  engine->timeToSDKString(t, 1, *s);
  drawHudText(g, *s, 13, q.getMeshX(kTimeBoxMesh) - 31, q.getMeshY(kTimeBoxMesh) - 8, 1);
}

// ---- Hot car ----

void SceneGame::setupHUDHotCarQuads() {
  // Share of the stretch covered, held between 0 and 1.0: start 1000, end 5000 and a car at 2000
  // give 0.25. An empty stretch gives 0 without dividing.
  int p = 0;
  const int span = raceEndDistance - raceStartDistance;
  if (playerCar && span > 0) {
    const int along = playerCar->getSplineDistance() - raceStartDistance;
    p = M::Fdiv(along > 0 ? along : 0, span);
    if (p > kOne) p = kOne;
  }
  pose(engine->quadEffectManager, kHotCarAnim, p);
}

// The bar spans the health from full down to the event's limit. With a limit of 40 percent the
// range is 60, so 70 percent health is 30 of damage and half the bar goes. Once damage exceeds the
// range, nothing is drawn.
void SceneGame::renderHUDHotCar(midp::Graphics* g) {
  const Event* event = engine->getCurrentEvent();
  if (!playerCar || !event) return;
  QuadEffectManager& q = engine->quadEffectManager;
  const int range = 100 * kOne - event->hotCarHealthLimit;
  const int damage = 100 * kOne - playerCar->getHealthPercentageF();
  if (range <= 0 || damage > range) return;
  const int f = M::Fdiv(damage, range);
  const int w = q.getMeshWidth(kHealthBarMesh);
  int cut = static_cast<int>((static_cast<long long>(w) * f) >> 16);
  if (cut < 0) cut = 0;
  if (cut > w) cut = w;
  // The clip starts after the lost part, so the bar shrinks towards its right end. It is opened
  // again below, or later text would be cut to it.
  g->setClip(q.getMeshLeft(kHealthBarMesh) + cut, q.getMeshTop(kHealthBarMesh), w - cut,
             q.getMeshHeight(kHealthBarMesh));
  q.render(g, kScopeFill);
  g->setClip(0, 0, displayWidth, displayHeight);
}

// ---- Bounty ----

void SceneGame::renderHUDBounty(midp::Graphics* g) {
  const Event* event = engine->getCurrentEvent();
  QuadEffectManager& q = engine->quadEffectManager;
  const int goal = event ? event->target : 0;
  int p = goal > 0 ? M::Fdiv(bountyScore, goal) : 0;
  // Posed before a buffer is asked for, so the progress moves even when the text is left out.
  pose(q, kBountyAnim, p);
  PooledString s;
  if (!s) return;
  engine->moneyToSDKString(bountyScore, *s);
  drawHudText(g, *s, 1, q.getMeshX(kBountyTotalMesh), q.getMeshY(kBountyTotalMesh) + 8, 66);
  engine->copyString(*s, 373);
  engine->appendString(*s, 107);
  engine->appendString(*s, " ");
  // The amount needs its own buffer because s already holds the label. Without one, the label is
  // drawn alone.
  PooledString money;
  if (money) {
    engine->moneyToSDKString(goal, *money);
    engine->appendString(*s, *money);
  }
  drawHudText(g, *s, 1, q.getMeshX(kBountyGoalMesh) - 98, q.getMeshY(kBountyGoalMesh) - 4, 65);
}

void SceneGame::renderBountyScore(midp::Graphics* g) {
  if (bountyPopupTimer <= 0) return;
  PooledString s;
  if (!s) return;
  engine->moneyToSDKString(bountyPopupAmount, *s);
  // The amount climbs 100 pixels in the pop-up's last second: with 250 ms left it is 75 above the
  // middle.
  const int rise = M::Fmul(100, M::Fdiv(1000 - bountyPopupTimer, 1000));
  drawHudText(g, *s, 3, displayWidth / 2, displayHeight / 2 - rise, 10);
}

// ---- Highway battle ----

void SceneGame::renderHUDHighwayBattle(midp::Graphics*) {
  QuadEffectManager& q = engine->quadEffectManager;
  TrackObject* rival = trackObjects.length > 1 ? trackObjects[1] : nullptr;
  // A signed share of 50.0. No gap, or no rival, poses both animations at 32668; a gap of 25.0
  // gives 16284 and 49052, one falling as the other rises. Past 50.0, pose holds the falling one
  // at 0.
  const int f = rival ? M::Fdiv(rival->distanceToPlayer(), kHighwayGap) : 0;
  pose(q, kHighwayAnimA, (kHighwayRange - f) >> 1);
  pose(q, kHighwayAnimB, (f + kHighwayRange) >> 1);
}

// ---- Drift ----

void SceneGame::renderHUDDriftMode(midp::Graphics* g) {
  QuadEffectManager& q = engine->quadEffectManager;
  const Event* event = engine->getCurrentEvent();
  const int x = q.getMeshLeft(kDriftPanelMesh) + 6, y0 = q.getMeshTop(kDriftPanelMesh);
  PooledString s, n;
  if (!s || !n) return;
  int percent = 0;
  const int length = spline ? spline->getMaxDistance() : 0;
  // A quarter of the spline's length gives 16384 * 100 >> 16 = 25. While the lap count is negative
  // the figure stays 0.
  if (playerCar && playerCar->getNumLapsCompleted() >= 0 && length > 0)
    percent = (M::Fdiv(playerCar->getSplineDistance(), length) * 100) >> 16;
  const struct {
    int label, value;
    bool percent;
  } lines[3] = {{115, percent, true},
                {256, stylePointStats.entries[1].value, false},
                {116, event ? event->target : 0, false}};
  for (int i = 0; i < 3; ++i) {
    engine->copyString(*s, lines[i].label);
    engine->appendString(*s, 107);
    engine->appendString(*s, " ");
    if (lines[i].percent) {
      engine->appendInt(*s, lines[i].value);
      engine->appendString(*s, "%");
    } else {
      engine->intToSDKString(lines[i].value, true, *n);
      engine->appendString(*s, *n);
    }
    drawHudText(g, *s, 13, x, y0 + 17 + 16 * i, 65);
  }
}

void SceneGame::renderDriftScore(midp::Graphics* g) {
  if (eventType == 9) return;
  if (driftState == 0 || driftState == 1 || driftState == 2 || driftState == 5) return;
  QuadEffectManager& q = engine->quadEffectManager;
  const int top = q.getMeshTop(kBoxMesh);
  drawHudText(g, 123, 12, q.getMeshX(kHeadingMesh), top + 1, 66);
  PooledString s;
  if (!s) return;
  const int score = driftScore >> 16;
  // Below one whole point the string stays empty, so the heading stands over a blank box instead
  // of a 0.
  if (score > 0) engine->intToSDKString(score, true, *s);
  drawHudText(g, *s, 11, q.getMeshX(kBoxMesh), top + 25, 66);
}
