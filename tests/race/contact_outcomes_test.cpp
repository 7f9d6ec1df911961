// Whole races decided by contacts, scripted headless on the generated
// bundle: each event on its own track as the menu starts it, a controller
// taking the player's car into a chosen car's lane or out of every car's
// way, the frames run with a fixed dt and a seeded generator.
#include <algorithm>
#include <functional>

#include "iphone/common/engine/EventData.h"
#include "iphone/microedition/iphone/AccelerometerIPhone.h"
#include "support/RaceHarness.h"

using testsupport::RaceHarness;

namespace {

constexpr int ONE = 1 << 16;

// Moves the player's car toward the lane of the car `pick` chooses by up to
// 0.1 a frame (none: it drives on), in place of the steering.
void steerAt(RaceHarness& h, const std::function<TrackObject*(SceneGame*)>& pick) {
  h.controller = [pick](RaceHarness& hh) {
    SceneGame* r = hh.race();
    if (!r || !r->playerCar || r->raceState != SceneGame::MAIN_STATE) return;
    TrackObject* t = pick(r);
    if (!t) return;
    TrackObject* p = r->playerCar;
    const int step = 0x1999;
    const int gap = t->getLateralPosF() - p->getLateralPosF();
    p->setLateralPosF(p->getLateralPosF() + std::max(-step, std::min(step, gap)));
  };
}

TrackObject* firstPursuer(SceneGame* r) {
  for (int k = 0; k < r->pursuers.length; ++k)
    if (r->pursuers[k]) return r->pursuers[k];
  return nullptr;
}

// Runs the race until it leaves racing (or `limit` frames); calls `each`
// after every frame.
void race(RaceHarness& h, int limit, const std::function<void(SceneGame*)>& each = {}) {
  for (int i = 0; i < limit && h.race() && h.race()->raceState == SceneGame::MAIN_STATE; ++i) {
    h.frame();
    if (each && h.race()) each(h.race());
  }
}

// The race of the nth event of `type` (from 0) as the menu starts it: its
// laps, the car's values and its own track.
std::function<void(AppEngine*)> asTheMenuStarts(int type, int nth = 0) {
  return [type, nth](AppEngine* e) {
    int seen = 0;
    for (int s = 0; s < e->getNumSectorsInCareer() && seen <= nth; ++s)
      for (int k = 0; k < e->getEventCount(s) && seen <= nth; ++k)
        if (e->getEvent(s, k)->type == type && seen++ == nth) {
          e->setCurrentRaceSectorIndex(s);
          e->setCurrentRaceEventIndex(k);
        }
    ASSERT_GT(seen, nth) << "no event " << nth << " of type " << type;
    const Event* ev = e->getCurrentEvent();
    e->setNextRaceNumLaps(ev->laps);
    e->setCarNowRacingParameters();
    e->loadTrack(ev->track);
  };
}

// The device held level, whatever tilt earlier tests left in the filter.
void levelTilt() {
  if (midp::AccelerometerIPhone* a = midp::AccelerometerIPhone::getStaticAccelerometer())
    for (int i = 0; i < 50; ++i) a->addReading(-1.0, 0.0, 0.0);
}

// Launches the event, runs to racing and stops drawing (false: no race).
bool startRacing(RaceHarness& h, int type, int nth = 0) {
  levelTilt();
  if (!h.launch(asTheMenuStarts(type, nth)) || !h.runUntil(SceneGame::MAIN_STATE, 600)) return false;
  h.paint = false;
  return true;
}

TEST(ContactOutcomes, ACopTakeoutIsLostBustedBesideAPursuer) {
  RaceHarness h;
  ASSERT_TRUE(startRacing(h, eventdata::TYPE_COP_TAKEOUT));
  steerAt(h, firstPursuer);
  int peak = 0;
  // Held slow once a pursuit runs.
  race(h, 3000, [&](SceneGame* s) {
    peak = std::max(peak, s->bustedTimer);
    if (firstPursuer(s) && s->playerCar->getSpeedF() > 3 * ONE) s->playerCar->setSpeedF(3 * ONE);
  });
  ASSERT_NE(h.race(), nullptr);
  EXPECT_EQ(h.race()->raceOutcome, SceneGame::OUTCOME_LOST);
  EXPECT_GT(peak, SceneGame::BUSTED_LIMIT);
  EXPECT_EQ(h.race()->takedowns, 0);
}

TEST(ContactOutcomes, ACopTakeoutIsWonByTakedownsThenTheCountdown) {
  RaceHarness h;
  ASSERT_TRUE(startRacing(h, eventdata::TYPE_COP_TAKEOUT));
  steerAt(h, firstPursuer);
  int countdownAt = -1, frame = 0;
  // The cops are worn down: any damaging contact is a takedown.
  race(h, 4000, [&](SceneGame* s) {
    ++frame;
    for (int k = 0; k < s->pursuers.length; ++k)
      if (s->pursuers[k] && !s->pursuers[k]->hasZeroHealth()) s->pursuers[k]->health = ONE;
    s->bustedTimer = 0;
    if (countdownAt < 0 && s->finishCountdown >= 0) countdownAt = frame;
  });
  ASSERT_NE(h.race(), nullptr);
  const Event* ev = h.game.engine()->getCurrentEvent();
  ASSERT_NE(ev, nullptr);
  EXPECT_GE(h.race()->takedowns, ev->countValue);
  EXPECT_GE(ev->countValue, 2);
  EXPECT_EQ(h.race()->raceOutcome, SceneGame::OUTCOME_WON);
  EXPECT_GE(countdownAt, 0);
  EXPECT_GE((frame - countdownAt) * RaceHarness::DT, SceneGame::FINISH_COUNTDOWN - RaceHarness::DT);
}

}  // namespace

namespace {

TrackObject* nearestRacer(SceneGame* r) {
  TrackObject* best = nullptr;
  int bestD = 0;
  for (int i = 0; i < r->trackObjects.length; ++i) {
    TrackObject* o = r->trackObjects[i];
    if (!o->isInitialised() || !o->getFlags(TrackObject::FLAG_RACER) || o->hasZeroHealth()) continue;
    const int d = std::abs(r->playerCar->getSplineDistanceTo(o));
    if (!best || d < bestD) best = o, bestD = d;
  }
  return best;
}

TEST(ContactOutcomes, AChasedownIsWonByWreckingTheTarget) {
  RaceHarness h;
  ASSERT_TRUE(startRacing(h, eventdata::TYPE_CHASEDOWN));
  steerAt(h, nearestRacer);
  bool wreck = false;
  race(h, 4000, [&](SceneGame* s) {
    for (int i = 0; i < s->trackObjects.length; ++i) {
      TrackObject* o = s->trackObjects[i];
      if (o->isInitialised() && o->getFlags(TrackObject::FLAG_RACER) && !o->hasZeroHealth()) o->health = ONE;
      if (o->isInitialised() && o->getFlags(TrackObject::FLAG_RACER) && o->hasZeroHealth()) wreck = true;
    }
  });
  ASSERT_NE(h.race(), nullptr);
  EXPECT_TRUE(wreck);
  EXPECT_EQ(h.race()->raceOutcome, SceneGame::OUTCOME_WON);
  EXPECT_EQ(h.race()->takedowns, 0);
}

TEST(ContactOutcomes, AHotCarIsLostByDamage) {
  RaceHarness h;
  ASSERT_TRUE(startRacing(h, eventdata::TYPE_HOT_CAR));
  const Event* ev = h.game.engine()->getCurrentEvent();
  ASSERT_NE(ev, nullptr);
  // Just above the event's limit: the next hits take it below.
  h.race()->playerCar->health = ev->hotCarHealthLimit + 4 * ONE;
  // Into the nearest car, then along the wall.
  steerAt(h, [](SceneGame* r) -> TrackObject* {
    for (int i = 0; i < r->trackObjects.length; ++i) {
      TrackObject* o = r->trackObjects[i];
      if (o != r->playerCar && o->isInitialised() && std::abs(r->playerCar->getSplineDistanceTo(o)) < (8 << 16)) return o;
    }
    return nullptr;
  });
  race(h, 4000);
  ASSERT_NE(h.race(), nullptr);
  EXPECT_EQ(h.race()->raceOutcome, SceneGame::OUTCOME_LOST);
  EXPECT_TRUE(h.race()->wrecked);
  EXPECT_LT(h.race()->playerCar->getHealthPercentageF(), ev->hotCarHealthLimit);
}

}  // namespace

namespace {

bool solid(const TrackObject* o) {
  const int t = o->getObjectType();
  return o->getFlags(TrackObject::FLAG_CAR) || (t >= TrackObject::TYPE_OBSTACLE_FIRST && t <= TrackObject::TYPE_OBSTACLE_LAST);
}

// Keeps the player's car out of everything's way: of three lines it takes
// the one whose nearest car or obstacle (up to 6.0 ahead, and chasers up to
// 3.0 behind) is furthest off, moving by up to 0.1 a frame.
void steerClear(RaceHarness& h) {
  h.controller = [](RaceHarness& hh) {
    SceneGame* r = hh.race();
    if (!r || !r->playerCar || r->raceState != SceneGame::MAIN_STATE) return;
    TrackObject* p = r->playerCar;
    const int lines[3] = {-2 * ONE / 3, 0, 2 * ONE / 3};
    int best = 0, bestFree = -1;
    for (int k = 0; k < 3; ++k) {
      int free = 6 << 16;
      for (int i = 0; i < r->trackObjects.length; ++i) {
        TrackObject* o = r->trackObjects[i];
        if (o == p || !o->isInitialised() || !solid(o)) continue;
        const int d = p->getSplineDistanceTo(o);
        const int behind = o->getFlags(TrackObject::FLAG_CHASER) ? -(3 << 16) : 0;
        if (d < behind || d > free || std::abs(o->getLateralPosF() - lines[k]) > 0x6000) continue;
        free = std::abs(d);
      }
      // Ties go to the line nearest the car.
      if (free > bestFree || (free == bestFree && std::abs(lines[k] - p->getLateralPosF()) <
                                                      std::abs(lines[best] - p->getLateralPosF())))
        best = k, bestFree = free;
    }
    const int gap = lines[best] - p->getLateralPosF();
    p->setLateralPosF(p->getLateralPosF() + std::max(-0x1999, std::min(0x1999, gap)));
  };
}

TEST(ContactOutcomes, ACopTakeoutIsLostOnTime) {
  RaceHarness h;
  ASSERT_TRUE(startRacing(h, eventdata::TYPE_COP_TAKEOUT));
  const Event* ev = h.game.engine()->getCurrentEvent();
  ASSERT_NE(ev, nullptr);
  steerClear(h);
  int frames = 0, peak = 0;
  race(h, 2 * ev->timeLimit * 1000 / RaceHarness::DT, [&](SceneGame* s) {
    ++frames;
    peak = std::max(peak, s->bustedTimer);
  });
  ASSERT_NE(h.race(), nullptr);
  SceneGame* s = h.race();
  EXPECT_EQ(s->raceOutcome, SceneGame::OUTCOME_LOST);
  EXPECT_EQ(s->eventTimeLimit, 0);
  EXPECT_LT(s->takedowns, ev->countValue);
  EXPECT_LE(peak, SceneGame::BUSTED_LIMIT);
  // The clock only stops while the car crashes or spins.
  EXPECT_GE(frames * RaceHarness::DT, ev->timeLimit * 1000 - RaceHarness::DT);
}

TEST(ContactOutcomes, AChasedownIsLostOnTime) {
  RaceHarness h;
  ASSERT_TRUE(startRacing(h, eventdata::TYPE_CHASEDOWN));
  const Event* ev = h.game.engine()->getCurrentEvent();
  ASSERT_NE(ev, nullptr);
  ASSERT_GT(h.race()->numFlag4Placements, 0) << "the chasedown's track places cars";
  steerClear(h);
  int frames = 0;
  bool seen = false, wreck = false;
  race(h, 2 * ev->timeLimit * 1000 / RaceHarness::DT, [&](SceneGame* s) {
    ++frames;
    for (int i = 0; i < s->trackObjects.length; ++i) {
      TrackObject* o = s->trackObjects[i];
      if (o == s->playerCar || !o->isInitialised() || !o->getFlags(TrackObject::FLAG_RACER)) continue;
      seen = true;
      wreck = wreck || o->hasZeroHealth();
    }
  });
  ASSERT_NE(h.race(), nullptr);
  SceneGame* s = h.race();
  EXPECT_EQ(s->raceOutcome, SceneGame::OUTCOME_LOST);
  EXPECT_EQ(s->eventTimeLimit, 0);
  EXPECT_GE(frames * RaceHarness::DT, ev->timeLimit * 1000 - RaceHarness::DT);
  // The target got away whole.
  EXPECT_TRUE(seen);
  EXPECT_FALSE(wreck);
  EXPECT_EQ(s->takedowns, 0);
}

TEST(ContactOutcomes, AHotCarIsLostBusted) {
  RaceHarness h;
  ASSERT_TRUE(startRacing(h, eventdata::TYPE_HOT_CAR));
  const Event* ev = h.game.engine()->getCurrentEvent();
  ASSERT_NE(ev, nullptr);
  steerAt(h, firstPursuer);
  int peak = 0, lowest = 100 << 16;
  bool pursued = false;
  // Held slow once a pursuit runs.
  race(h, 6000, [&](SceneGame* s) {
    peak = std::max(peak, s->bustedTimer);
    lowest = std::min(lowest, s->playerCar->getHealthPercentageF());
    if (!firstPursuer(s)) return;
    pursued = true;
    if (s->playerCar->getSpeedF() > 3 * ONE) s->playerCar->setSpeedF(3 * ONE);
  });
  ASSERT_NE(h.race(), nullptr);
  SceneGame* s = h.race();
  EXPECT_TRUE(pursued);
  EXPECT_EQ(s->raceOutcome, SceneGame::OUTCOME_LOST);
  EXPECT_GT(peak, SceneGame::BUSTED_LIMIT);
  // Not by damage.
  EXPECT_FALSE(s->wrecked);
  EXPECT_GE(lowest, ev->hotCarHealthLimit);
  EXPECT_EQ(s->raceState, 10);  // the busted ending
}

// Every career bounty, won by hits: the controller steers at the nearest
// car or obstacle ahead (up to 10.0) that has a cost until the event's
// target is reached, then keeps clear to the line.
TEST(ContactOutcomes, EachBountyIsWonByHitsThenTheFinish) {
  for (int nth = 0; nth < 3; ++nth) {
    SCOPED_TRACE(nth);
    RaceHarness h;
    ASSERT_TRUE(startRacing(h, eventdata::TYPE_BOUNTY, nth));
    const Event* ev = h.game.engine()->getCurrentEvent();
    ASSERT_EQ(ev->type, eventdata::TYPE_BOUNTY);
    ASSERT_GT(ev->target, 0);
    steerClear(h);
    const auto clear = h.controller;
    h.controller = [clear](RaceHarness& hh) {
      SceneGame* r = hh.race();
      AppEngine* e = hh.game.engine();
      if (!r || !r->playerCar || r->raceState != SceneGame::MAIN_STATE) return;
      if (r->bountyScore >= e->getCurrentEvent()->target) return clear(hh);
      TrackObject* p = r->playerCar;
      TrackObject* pick = nullptr;
      int nearest = 10 << 16;
      for (int i = 0; i < r->trackObjects.length; ++i) {
        TrackObject* o = r->trackObjects[i];
        if (o == p || !o->isInitialised() || e->getObjectCost(o->getObjectType()) <= 0) continue;
        const int d = p->getSplineDistanceTo(o);
        if (d > 0 && d < nearest) pick = o, nearest = d;
      }
      if (!pick) return;
      const int gap = pick->getLateralPosF() - p->getLateralPosF();
      p->setLateralPosF(p->getLateralPosF() + std::max(-0x1999, std::min(0x1999, gap)));
    };
    int reachedAtLap = -9, points = 0, hits = 0;
    race(h, 40000, [&](SceneGame* s) {
      if (reachedAtLap == -9 && s->bountyScore >= ev->target) reachedAtLap = s->playerCar->getNumLapsCompleted();
      points = s->bountyScore, hits = s->bountyHits;
    });
    ASSERT_NE(h.race(), nullptr);
    SceneGame* s = h.race();
    EXPECT_EQ(s->raceOutcome, SceneGame::OUTCOME_WON);
    EXPECT_TRUE(s->playerCar->hasFinishedRace());
    EXPECT_GE(points, ev->target);
    // Many hits, each a share of its object's cost, before the line was
    // first crossed.
    EXPECT_GT(hits, 5);
    EXPECT_EQ(reachedAtLap, -1);
  }
}

}  // namespace
