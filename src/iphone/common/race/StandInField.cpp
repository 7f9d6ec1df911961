/*
 * Fills a scene's object pool with a whole race field and finds the contacts between its objects.
 * buildField empties the pool, puts the player in first and then the other groups, all through one
 * helper that creates an object, gives a car its gears and model, and shows it. FieldContacts::run
 * then walks the pool in pairs, drawing each near pair into two polygons that it reuses, and tells
 * both objects of a hit. Distances, sizes and speeds are 16.16 fixed point.
 */
#include "iphone/common/race/StandInField.h"

#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/MathExt.h"

namespace standin {

namespace {

using M = MathExt;
constexpr int ONE = TrackObject::ONE;

// The extents of an object without a model (a small car's box).
constexpr int DEFAULT_WIDTH = toFixed16(0.8);
constexpr int DEFAULT_LENGTH = toFixed16(1.8);
constexpr int CONTACT_RANGE = 5 << 16;

TrackObject* place(SceneGameStandIn* scene, int type, int distance, int lateral, bool models, int top) {
  TrackObject* o = scene->createObject(type, -1, distance, lateral);
  if (!o) return nullptr;
  if (o->getFlags(TrackObject::FLAG_CAR)) {
    if (top > 0) giveGears(o, top);
    if (models && o->getAppearance() >= 0) {
      auto* model = new CarModel();
      model->loadInGameCar(o->getAppearance());
      if (model->isLoaded()) {
        o->setCarModel(model);
      } else {
        // Nobody has taken a reference to this model yet; taking one and dropping it frees the
        // model.
        model->_incRef();
        midp::DECREF(model);
      }
    }
  }
  o->setVisible(true);
  o->updateWorldPos();
  o->resetPrevWorldPosF();
  return o;
}

}  // namespace

// Neighbouring gears overlap by a tenth of the top speed, so a car does not flip between two gears
// at the border. For a top of 12.0 the ranges are 0 to 3.0, 1.8 to 6.0, 4.8 to 9.0 and 7.8 to
// 12.0, with accelerations of 2.5, 2.0, 1.5 and 1.0. top * 4 must fit an int, so top stays below
// 8192.0.
void giveGears(TrackObject* o, int top) {
  constexpr int GEARS = 4;
  midp::array<int> accel(GEARS), minSpeed(GEARS), maxSpeed(GEARS);
  for (int g = 0; g < GEARS; ++g) {
    accel[g] = 0x28000 - g * 0x8000;
    minSpeed[g] = g == 0 ? 0 : top * g / GEARS - top / 10;
    maxSpeed[g] = top * (g + 1) / GEARS;
  }
  o->setNumGears(GEARS);
  o->setGearData(accel, minSpeed, maxSpeed);
}

// Returns null, with the pool already emptied, when the player cannot be placed. Any other object
// that cannot be placed is left out.
TrackObject* buildField(SceneGameStandIn* scene, int start, bool models, const FieldCounts& counts) {
  for (int i = 0; i < TrackObject::POOL_SIZE; ++i) {
    TrackObject* o = scene->object(i);
    if (o && o->isInitialised()) o->destroy();
  }
  scene->playerCar = nullptr;
  scene->civilianLimit = counts.civilians;
  AppEngine* e = AppEngine::getCanvas();
  const auto rnd = [e](int a, int b) { return e ? e->rand(a, b) : a; };

  TrackObject* player = place(scene, TrackObject::TYPE_PLAYER, start, 0, models, 12 << 16);
  if (!player) return nullptr;
  scene->playerCar = player;
  player->playerCar = player;
  player->setAccelerating(true);

  for (int i = 0; i < counts.racers; ++i) {
    // Racers stand 3.0 apart, centred on the start: 7 of them reach from -9.0 to +9.0. Number 3 is
    // level with the player but at lateral -0.7, so the two stand side by side.
    const int d = start + (i - counts.racers / 2) * (3 << 16);
    TrackObject* r = place(scene, TrackObject::TYPE_RACER, d, (i % 3 - 1) * toFixed16(0.7), models, 13 << 16);
    if (r) r->setDifficulty(ONE * i / (counts.racers > 1 ? counts.racers - 1 : 1));
  }
  for (int i = 0; i < counts.chasers; ++i) {
    const int type = i % 2 == 0 ? TrackObject::TYPE_COP : 15;
    place(scene, type, start + (6 + 4 * i) * ONE, i % 2 == 0 ? toFixed16(0.7) : -toFixed16(0.7), models, 12 << 16);
  }
  for (int i = 0; i < counts.civilians; ++i) {
    const int type = i % 4 == 3 ? TrackObject::TYPE_CIVILIAN_ONCOMING : TrackObject::TYPE_CIVILIAN;
    // Spread from 6 behind to 30 ahead, a little jitter each.
    const int d = start - (6 << 16) + i * (36 << 16) / (counts.civilians > 0 ? counts.civilians : 1) + rnd(0, ONE / 2);
    place(scene, type, d, type == TrackObject::TYPE_CIVILIAN ? toFixed16(0.7) : -toFixed16(0.7), models, 0);
  }
  for (int i = 0; i < counts.obstacles; ++i) {
    const int side = i % 2 == 0 ? 1 : -1;
    // The type number rises with i, so the obstacle count must not exceed the run of obstacle
    // types.
    place(scene, TrackObject::TYPE_OBSTACLE_FIRST + i, start + (4 + 3 * i) * ONE, side * toFixed16(1.6), false, 0);
  }
  player->setSpeedF(4 << 16);
  return player;
}

FieldContacts::FieldContacts() : a(4), b(4) {}

void FieldContacts::outline(const TrackObject* o, TrackCollisionPolygon* p) {
  int t[2] = {o->getOrientationXF(), o->getOrientationZF()};
  // An object without a direction is taken to face +z, as a zero vector cannot be normalised.
  if (t[0] == 0 && t[1] == 0) t[1] = ONE;
  M::normalise2(t);
  const int n[2] = {-t[1], t[0]};
  int w = o->getRotatedWidth();
  int l = o->getRotatedLength();
  if (w <= 0) w = DEFAULT_WIDTH;
  if (l <= 0) l = DEFAULT_LENGTH;
  const int hw = w / 2, hl = l / 2;
  const int x = o->getWorldXF(), y = o->getWorldYF(), z = o->getWorldZF();
  // Clockwise seen from above, so each edge's clockwise normal points out.
  const int signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  // Facing +z with the default 0.8 by 1.8 box, the corners come out as x, z offsets (-0.4, 0.9),
  // (0.4, 0.9), (0.4, -0.9) and (-0.4, -0.9).
  for (int i = 0; i < 4; ++i) {
    const int along = signs[i][0] * hl, across = signs[i][1] * hw;
    p->set(i, x + M::Fmul(t[0], along) + M::Fmul(n[0], across), y, z + M::Fmul(t[1], along) + M::Fmul(n[1], across));
  }
}

int FieldContacts::run(SceneGameStandIn* scene) {
  int hits = 0;
  tested = 0;
  for (int i = 0; i < TrackObject::POOL_SIZE; ++i) {
    TrackObject* p = scene->object(i);
    if (!p || !p->canCollide()) continue;
    for (int j = i + 1; j < TrackObject::POOL_SIZE; ++j) {
      TrackObject* q = scene->object(j);
      // p is asked again for each q, because a contact handled earlier in this inner loop may have
      // ended its ability to collide.
      if (!q || !q->canCollide() || !p->canCollide()) continue;
      if (std::abs(p->getSplineDistanceTo(q)) > CONTACT_RANGE) continue;
      ++tested;
      outline(p, &a);
      outline(q, &b);
      if (!TrackCollisionPolygon::testIntersection(&a, &b) &&
          !TrackCollisionPolygon::testIntersection(&b, &a))
        continue;
      ++hits;
      p->onCollision(q);
      q->onCollision(p);
      const bool qRight = q->getLateralPosF() > p->getLateralPosF();
      if (p->getFlags(TrackObject::FLAG_CAR)) p->playBumpAnim(1, qRight ? 1 : 0);
      if (q->getFlags(TrackObject::FLAG_CAR)) q->playBumpAnim(1, qRight ? 0 : 1);
    }
  }
  return hits;
}

}  // namespace standin
