// Whole races decided by contacts, scripted headless on the generated
// bundle: a controller takes the player's car into a chosen car's lane, the
// frames run with a fixed dt and a seeded generator.
#include <functional>

#include "iphone/common/engine/EventData.h"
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

TEST(ContactOutcomes, ACopTakeoutIsLostBustedBesideAPursuer) {
  RaceHarness h;
  ASSERT_TRUE(h.launch([](AppEngine* e) { ASSERT_TRUE(testsupport::pickEventOfType(e, eventdata::TYPE_COP_TAKEOUT)); }));
  ASSERT_TRUE(h.runUntil(SceneGame::MAIN_STATE, 600));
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
  ASSERT_TRUE(h.launch([](AppEngine* e) { ASSERT_TRUE(testsupport::pickEventOfType(e, eventdata::TYPE_COP_TAKEOUT)); }));
  ASSERT_TRUE(h.runUntil(SceneGame::MAIN_STATE, 600));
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
  ASSERT_TRUE(h.launch([](AppEngine* e) { ASSERT_TRUE(testsupport::pickEventOfType(e, eventdata::TYPE_CHASEDOWN)); }));
  ASSERT_TRUE(h.runUntil(SceneGame::MAIN_STATE, 600));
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
  ASSERT_TRUE(h.launch([](AppEngine* e) { ASSERT_TRUE(testsupport::pickEventOfType(e, eventdata::TYPE_HOT_CAR)); }));
  ASSERT_TRUE(h.runUntil(SceneGame::MAIN_STATE, 600));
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
