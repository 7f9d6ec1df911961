// The field of one start: the player and the event's opponents on the
// starting grid, the camera shots of the event type and the traffic
// spawners' first budgets.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"

namespace {

// 1.0 in 16.16 fixed point, the format of the distances and laterals below.
constexpr int ONE = 0x10000;
constexpr int kLanSector = 4;
constexpr int kOpenTrack = 0x2;
constexpr int kHighwayLateral = 58982;  // 0.9

}  // namespace

// Turns a grid slot into a place on the track, four cars to a row. Slot 0 is in column 1, one unit
// behind the start at lateral 19661 (0.3); slot 3 is in column 0 of that row at 0.9; slot 4 is
// back in column 1, two units behind.
void SceneGame::gridSlot(int slot, int* distance, int* lateral) const {
  const int row = slot / 4;
  const int column = (slot + 1) % 4;
  // One unit per row behind the start, on closed and open tracks alike.
  *distance = raceStartDistance - (row + 1) * ONE;
  *lateral = 58982 - 39321 * column;
}

// Rebuilds the field for a start: it empties the object pool, reads the event's settings, then
// creates the player, the opponents and the first traffic timers. Without an event the player
// still gets a car, but there are no opponents and no timers are set.
void SceneGame::createTrackObjects() {
  for (int i = 0; i < trackObjects.length; ++i)
    if (trackObjects[i] && trackObjects[i]->isInitialised()) trackObjects[i]->destroy();
  // The old car was destroyed with the pool, so the pointer must not be kept.
  playerCar = nullptr;

  const Event* event = engine->getCurrentEvent();
  eventTrafficDensity = event ? event->raceSetting1 : 0;
  maxCivilians = event ? event->raceSetting2 : 0;
  trafficMask = event ? event->raceSetting3 : 0;

  switch (eventType) {
    case 3:
    case 5:
      introCameraAnim = 27, winCameraAnim = 33, loseCameraAnim = 31;
      break;
    case 4:
    case 8:
      introCameraAnim = 14, winCameraAnim = 23, loseCameraAnim = 25;
      break;
    case 6:
      introCameraAnim = 27, winCameraAnim = 33, loseCameraAnim = 25;
      // Replaces the mask just read from the event.
      trafficMask = 3;
      break;
    case 7:
      introCameraAnim = 36, winCameraAnim = 23, loseCameraAnim = 25;
      break;
    case 9:
      introCameraAnim = 40, winCameraAnim = 23, loseCameraAnim = 25;
      break;
    default:
      introCameraAnim = 26, winCameraAnim = 23, loseCameraAnim = 25;
      break;
  }

  // A LAN race needs a LAN slot; without one the LAN sector is raced as a
  // normal race.
  const int lanSlot = nw_id.load();
  const bool lan = engine->getCurrentRaceSectorIndex() == kLanSector && lanSlot >= 0 && lanSlot < lan::kSlots;
  const bool open = (trackFlags & kOpenTrack) != 0;

  int distance = 0, lateral = 0;
  gridSlot(lan ? lanSlot : 0, &distance, &lateral);
  playerCar = createObject(TrackObject::TYPE_PLAYER, -1, distance, lateral);
  // On open tracks and in event type 8 the player starts with one lap already counted; opponents
  // get this on open tracks only.
  if (playerCar && (open || eventType == 8)) playerCar->incNumLapsCompleted();

  lanOpponentCars = midp::array<TrackObject*>();
  const int n = event ? event->opponentCars.length : 0;
  if (n > 0 && eventType != 9) {
    midp::array<int> difficulty(n), car(n);
    const int minimum = event->opponentSpreadStart, maximum = event->opponentSpreadEnd;
    // A single opponent takes the upper difficulty; the spread below divides by n - 1, which would
    // be 0 here.
    if (n == 1) {
      difficulty[0] = maximum;
      car[0] = event->opponentCars[0];
    } else {
      midp::array<bool> taken(n);
      for (int i = 0; i < n; ++i) taken[i] = false;
      const int bonus = engine->isGameFinished() ? CAREER_BONUS : 0;
      // Spreads the difficulties evenly over the opponents: 20 to 50 with four cars gives a step
      // of 10 and so 20, 30, 40 and 50, plus the bonus.
      const int step = MathExt::Fdiv(maximum - minimum, (n - 1) * ONE);
      for (int k = 0; k < n; ++k) {
        const int r = engine->rand(0, n - 1);
        int slot = k;
        if (!lan) {
          slot = r;
          while (taken[slot]) slot = (slot + 1) % n;
        }
        taken[slot] = true;
        difficulty[slot] = bonus + minimum + k * step;
        car[slot] = event->opponentCars[k];
      }
    }

    if (lan) lanOpponentCars = midp::array<TrackObject*>(lan::kSlots);
    for (int i = 0; i < n; ++i) {
      // A car outside the car table races as nobody.
      if (car[i] < 0 || car[i] >= engine->getNumCars()) continue;
      int type = TrackObject::TYPE_RACER;
      // The player holds grid slot 0, so opponents start from slot 1.
      int slot = i + 1;
      if (lan) {
        type = TrackObject::TYPE_REMOTE_RACER;
        // Leaves out the player's own LAN slot: for lanSlot 2, opponents 0 and 1 keep their
        // numbers and opponent 2 takes slot 3.
        slot = i < lanSlot ? i : i + 1;
        if (slot >= lan::kSlots) continue;
      }
      gridSlot(slot, &distance, &lateral);
      if (!lan && eventType == 7) lateral = kHighwayLateral;
      if (!lan && eventType == 4) distance -= CHASE_START_BACK;
      TrackObject* o = createObject(type, car[i], distance, lateral);
      if (!o) continue;
      // Indexed by LAN slot, not by opponent number, so the player's own entry is never filled
      // here.
      if (lan) lanOpponentCars[slot] = o;
      o->setDifficulty(difficulty[i]);
      CarModel* model = o->getCarModel();
      // The signed cast makes a stored byte of 255 read as -1, which like a missing entry means no
      // spoiler is loaded.
      const int spoiler = i < event->opponentSpoiler.length ? static_cast<signed char>(event->opponentSpoiler[i]) : -1;
      if (spoiler >= 0 && model) model->loadSpoiler(spoiler);
      if (open) o->incNumLapsCompleted();
      // Applied after the event's own spoiler, so the look received from the other player is the
      // one that stays.
      if (lan && model) {
        model->setCarColor(nw_colors[slot].load());
        model->loadWheels(nw_wheels[slot].load());
        model->loadSpoiler(nw_spoilers[slot].load());
        model->setVinyls(nw_vinyls[slot].load());
        model->setVisibilityBodykit(nw_bodykits[slot].load() != 0);
        model->setChassisYF(32768);
      }
    }
    // Created only while empty, with room for the opponents and the player; later starts keep the
    // existing array.
    if (raceOrderCars.length == 0) {
      raceOrderCars = midp::array<TrackObject*>(n + 1);
      for (int i = 0; i < raceOrderCars.length; ++i) raceOrderCars[i] = nullptr;
    }
  }

  if (spline && spline->getNodeCount() > 0) {
    raceStartSection = spline->getSectionAtNode(spline->getNodeAtDistance(raceStartDistance));
    raceEndSection = spline->getSectionAtNode(spline->getNodeAtDistance(raceEndDistance));
  }

  // Without a positive density the spawn timers are left as they are, and the division below never
  // sees 0.
  if (eventTrafficDensity <= 0) {
    trafficMask = 3;
  } else {
    // The reciprocal shortens the waits as the density grows: a density of 2.0 gives 0.5, so a
    // drawn 4000 ms becomes 2000.
    trafficDensity = MathExt::Fdiv(ONE, eventTrafficDensity);
    for (int k = 0; k < 3; ++k) {
      laneSpawnTimers[k] = MathExt::Fmul(engine->rand(1500, 10000), trafficDensity);
      // The drawn distances run from 12.0 to 81.25 units in 16.16 before scaling.
      laneSpawnDistances[k] = MathExt::Fmul(engine->rand(786432, 5324800), trafficDensity);
    }
    for (int& timer : crossingSpawnTimers) timer = MathExt::Fmul(engine->rand(500, 7000), trafficDensity);
  }
  takedowns = 0;
}
