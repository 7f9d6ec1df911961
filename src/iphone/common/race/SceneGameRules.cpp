// Race order, laps and lap times, and each event type's win or loss.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"

namespace {

using M = MathExt;

// A race-order entry still in the race: its slot may have been reused by
// a non-racer since the racer was knocked out.
bool live(const TrackObject* o) { return o && o->isInitialised() && o->isRacer(); }

}  // namespace

// ---- Orders ----

void SceneGame::initTrackObjectOrderArrays() {
  // Both orders start as the pool in reverse. With racers in slots 0, 1 and 2 the race order
  // begins as 2, 1, 0, so slot 0 stands last, which is the leader's place in sortCarsRaceOrder.
  const int n = trackObjects.length;
  if (trackOrder.length != n) trackOrder = midp::array<TrackObject*>(n);
  int next = 0;
  for (int i = 0; i < n; ++i) {
    TrackObject* o = trackObjects[n - 1 - i];
    trackOrder[i] = o;
    if (raceOrderCars.length > 0 && o && o->isInitialised() && o->isRacer() && next < raceOrderCars.length)
      raceOrderCars[next++] = o;
  }
  // Entries without a racer must be null, because the sort and the knock-out search test each one
  // with live().
  for (; next < raceOrderCars.length; ++next) raceOrderCars[next] = nullptr;
}

// Bubble sort into rising spline distance, in place. The strict comparison leaves cars at equal
// distance as they were, and a pass without a swap ends the work early, which suits an order that
// changes little between calls.
void SceneGame::sortCarsTrackOrder() {
  for (int end = trackOrder.length - 1; end > 0; --end) {
    bool swapped = false;
    for (int i = 0; i < end; ++i) {
      TrackObject* a = trackOrder[i];
      TrackObject* b = trackOrder[i + 1];
      if (a && b && a->getSplineDistance() > b->getSplineDistance()) {
        trackOrder[i] = b;
        trackOrder[i + 1] = a;
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

void SceneGame::sortCarsRaceOrder() {
  const bool lapped = (trackFlags & 0x1) != 0;
  // True when entry a must come after entry b (a is ahead).
  const auto ahead = [lapped](const TrackObject* a, const TrackObject* b) {
    // Entries out of the race sink to the front. With 6 entries and 2 of them out, the live ones
    // fill indexes 2 to 5 and get positions 3 to 0, without gaps.
    if (!live(a)) return false;
    if (!live(b)) return true;
    if (lapped) {
      // Laps outrank distance: a car with 2 laps at distance 10 is ahead of one with 1 lap at
      // distance 900.
      if (a->getNumLapsCompleted() != b->getNumLapsCompleted())
        return a->getNumLapsCompleted() > b->getNumLapsCompleted();
    }
    return a->getSplineDistance() > b->getSplineDistance();
  };
  const int n = raceOrderCars.length;
  for (int end = n - 1; end > 0; --end) {
    bool swapped = false;
    for (int i = 0; i < end; ++i) {
      TrackObject* a = raceOrderCars[i];
      TrackObject* b = raceOrderCars[i + 1];
      if (ahead(a, b)) {
        raceOrderCars[i] = b;
        raceOrderCars[i + 1] = a;
        swapped = true;
      }
    }
    if (!swapped) break;
  }
  // Positions: the leader (last) has 0. An entry out of the race is not
  // written: its slot may be someone else's now. The HUD is rebuilt from
  // its requests every frame, so a changed position needs no mark here.
  for (int i = 0; i < n; ++i)
    if (live(raceOrderCars[i])) raceOrderCars[i]->setRacePos(n - 1 - i);
}

// ---- Laps ----

void SceneGame::updateLaps(TrackObject* car, int distanceBefore, int distanceAfter) {
  if (!car) return;
  const bool lapped = (trackFlags & 0x1) != 0;
  const bool pointToPoint = (trackFlags & 0x2) != 0;
  // On a lapped track the distance starts again at the line, so a drop, say from 990 to 5, is a
  // finished lap. A point-to-point track has no such drop and ends at the spline's full length.
  // Finished cars are passed over, so their lap count stands.
  if (raceLaps > 0 && car->isRacer() && !car->hasFinishedRace()) {
    const int length = spline ? spline->getMaxDistance() : 0;
    if ((lapped && distanceAfter < distanceBefore) || (pointToPoint && distanceAfter >= length))
      trackObjectFinishedLap(car);
  }
  // Stands outside the racer test, so it also reaches cars that are not racing or have finished.
  if (distanceAfter < distanceBefore || pointToPoint) car->crossedLine();
}

void SceneGame::trackObjectFinishedLap(TrackObject* car) {
  // Counted first, since all the tests below use the new number. A count of 0 means the car has
  // just crossed the start line and has no full lap behind it.
  car->incNumLapsCompleted();
  const int laps = car->getNumLapsCompleted();
  const bool player = car == playerCar;
  if (player && laps > 0) resolveStylePointsOnFinishedLap();

  if (eventType == 2 && laps > 0) {
    const int n = raceOrderCars.length;
    // The car just ahead of the last one triggers the knock-out. With 6 entries, position 4
    // finishing lap 1 removes position 5, and position 3 finishing lap 2 removes position 4.
    const int k = n - laps;
    if (car->getRacePos() == k - 1 && k < n) {
      // The last-placed racer still in the race: index laps - 1 while every
      // earlier knock-out sits before it.
      TrackObject* out = nullptr;
      for (int i = 0; i < n && !out; ++i)
        if (live(raceOrderCars[i])) out = raceOrderCars[i];
      if (out && out == playerCar) {
        raceOutcome = OUTCOME_LOST;
        endState();
      } else if (out && out != car) {
        // The car that crossed the line is never the one destroyed, because its times are still
        // updated below.
        out->destroy();
        if (racerCount > 1) addMessage(KNOCKOUT_MESSAGE_TEXT, 0, racerCount);
      }
    }
  }

  // In types 0 and 2 the time before the first crossing is not added yet. It is not reset at count
  // 0 either, so it is part of lap 1: 3000 before the line and 40000 after it add 43000 once,
  // where adding at both crossings would give 46000.
  if (!(laps == 0 && (eventType == 0 || eventType == 2)))
    car->setCumulativeLapTimes(car->getCumulativeLapTimes() + car->getCurrentLapTime());
  if (laps >= raceLaps) car->setFinishedRace();

  if (player && laps > 0) {
    // -1 stands for no lap timed so far, so the first full lap is taken whatever its time.
    if (bestLapTime == -1 || car->getCurrentLapTime() < bestLapTime) bestLapTime = car->getCurrentLapTime();
    if (car->hasFinishedRace()) {
      const Event* event = engine->getCurrentEvent();
      switch (eventType) {
        case 0:
        case 1:
          raceOutcome = car->getRacePos() == 0 ? OUTCOME_WON : OUTCOME_LOST;
          break;
        case 2:
          // Reaching the final lap is enough to win, because a loss in this type is decided by the
          // knock-out above.
          raceOutcome = OUTCOME_WON;
          break;
        case 5:
          raceOutcome = car->hasZeroHealth() ? OUTCOME_LOST : OUTCOME_WON;
          endState();
          break;
        case 6:
          // Equalling the target wins, here and in type 8. Without an event, this type is won and
          // type 8 is lost.
          raceOutcome = event && bountyScore < event->target ? OUTCOME_LOST : OUTCOME_WON;
          endState();
          break;
        case 8:
          if (isDrifting()) endDriftMiniGame();
          raceOutcome = event && driftStylePoints() >= event->target ? OUTCOME_WON : OUTCOME_LOST;
          break;
        default:
          break;
      }
    }
  }
  // Reset last, because the cumulative and best lap times above still read it.
  if (laps > 0) car->setCurrentLapTime(0);
}

// ---- Event rules ----

bool SceneGame::updateEventRules(int dt) {
  // Returns true when a rule has ended the event in this call. The rules run in order and the
  // first to end it returns, so later ones cannot overwrite its outcome.
  TrackObject* p = playerCar;
  if (!p) return false;
  const Event* event = engine->getCurrentEvent();
  const int required = event ? event->countValue : 0;
  const bool racing = raceState == MAIN_STATE;

  if (eventType == 3 && copsAlive <= 1 && copDied && takedowns + copsSinceTakedown < required) {
    // Starting from 0 ignores pursuers behind the player, whose distance is negative. The new cop
    // is placed beyond the furthest one ahead by about 19.8 to 35.1 in 16.16 units, and about 0.69
    // to 1.37 to either side.
    int furthest = 0;
    for (int i = 0; i < pursuers.length; ++i)
      if (pursuers[i] && pursuers[i]->getDistanceFromPlayerF() > furthest) furthest = pursuers[i]->getDistanceFromPlayerF();
    const int distance = p->getSplineDistance() + furthest + engine->rand(1300000, 2300000);
    int lateral = engine->rand(44892, 89784);
    if (!(engine->randPercent() <= 50)) lateral = -lateral;
    TrackObject* cop = createObject(TrackObject::TYPE_COP, -1, distance, lateral);
    if (cop && cop->getCarModel()) {
      cop->getCarModel()->addHealthbar(healthbarTemplate);
      cop->getCarModel()->setVisibilityHealthbar(false);
    }
    // Cleared even if no object could be created, so a death leads to one attempt at most.
    copDied = 0;
  }

  if ((eventType == 3 || eventType == 5) && racing) {
    updateBustedTimer(dt);
    if (bustedTimer > 9000 && finishCountdown == -1) {
      raceOutcome = OUTCOME_LOST;
      endState();
      return true;
    }
  }

  if ((eventType == 3 || eventType == 4) && racing && !p->isCrashing() && !p->isSpinningOut()) {
    // The clock stands still while the player crashes or spins out, and also once the finish
    // countdown is running.
    if (finishCountdown == -1) eventTimeLimit -= dt;
    if (eventTimeLimit <= 0) {
      eventTimeLimit = 0;
      const int needed = eventType == 4 ? numFlag4Placements : required;
      // Running out of time loses only if takedowns are short; otherwise the clock stays at 0 and
      // the event goes on. Type 4 measures against numFlag4Placements instead of the event's
      // count.
      if (takedowns < needed) {
        raceOutcome = OUTCOME_LOST;
        endState();
        return true;
      }
    }
  }

  if (eventType == 5 && event) {
    const int limit = event->hotCarHealthLimit;
    // The warning compares the health lost with the health that may be lost: at a limit of 40 and
    // health of 55 that is 45 of 60, a share of 0.75. The test on the limit also keeps the divisor
    // above 0.
    const int health = p->getHealthPercentageF();
    // A limit of 100.0 or more leaves no room to warn in.
    if (limit < (100 << 16) && M::Fdiv((100 << 16) - health, (100 << 16) - limit) > HOT_CAR_WARNING_SHARE)
      engine->quadEffectManager.updateAnim(HOT_CAR_WARNING_ANIM, dt);
    if (health < limit) {
      p->unsetFlags(TrackObject::FLAG_CRASHING);
      raceOutcome = OUTCOME_LOST;
      // Must be set for this loss, since eventOver reads it to tell a wreck from the other type 5
      // losses.
      wrecked = true;
      endState();
      return true;
    }
  }

  if (eventType == 7 && trackObjects.length > 1 && trackObjects[1] && trackObjects[1]->isInitialised()) {
    // The rival is whatever pool slot 1 holds. A positive lead beyond the limit wins, a negative
    // one loses, and anything between lets the race go on.
    const float lead = static_cast<float>(trackObjects[1]->distanceToPlayer()) / 65536.0f * M_TO_YD;
    if (lead > HIGHWAY_LEAD_YD || lead < -HIGHWAY_LEAD_YD) {
      raceOutcome = lead > 0.0f ? OUTCOME_WON : OUTCOME_LOST;
      endState();
      return true;
    }
  }
  return false;
}

int SceneGame::addBountyScore(int objectType) {
  const int speed = playerCar ? playerCar->getSpeedF() : 0;
  // The share grows with speed up to 7.0: an object costing 1000 gives 500 points at 3.5 and the
  // full 1000 from 7.0 upwards. Without a player car the points are 0, but the hit still counts.
  int share = M::Fdiv(speed, 7 << 16);
  if (share > TrackObject::ONE) share = TrackObject::ONE;
  const int points = M::Fmul(share, engine->getObjectCost(objectType));
  ++bountyHits;
  bountyScore += points;
  if (bountyPopupTimer < 1) {
    bountyPopupAmount = points;
    bountyPopupTimer = 1000;
  } else {
    // Hits during a running popup are summed into it without restarting its timer: 500 and then
    // 200 show as 700.
    bountyPopupAmount += points;
  }
  return points;
}
