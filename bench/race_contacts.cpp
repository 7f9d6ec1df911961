// The race's simulation frame with traffic and police on the demo circuit:
// the traffic spawners, every track object's update at 33 ms, the track
// order, then the contact pass (detection, response and separation of the
// pairs). A race scene of its own (not loaded: no 3D world, no HUD) holds
// the player, seven racers and four cops; civilians come and go through
// the spawners. Reports the mean and the 99th percentile of the frame, the
// contact pass's mean and its share of the frame, and the pairs per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>

#include "BenchGame.h"
#include "DemoTracks.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TarvoApp.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/race/StandInField.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"

midp::MIDlet* implementation_getMIDlet() { return new TarvoApp(); }

namespace {

constexpr int kDt = 33;
constexpr int kFrames = 3000;
constexpr int ONE = 1 << 16;

// Objects are made in their pool slot with that slot's car model (loaded
// once, before the timing): the loaded race's model pools are not here.
class BenchRace : public SceneGame {
 public:
  BenchRace(AppEngine* e) : SceneGame(e, e->animationManager3D), models(POOL_SIZE) {
    for (int i = 0; i < POOL_SIZE; ++i) {
      models[i] = new CarModel();
      models[i]->_incRef();
      models[i]->loadInGameCar(0);
    }
  }
  ~BenchRace() override {
    for (int i = 0; i < trackObjects.length; ++i) trackObjects[i]->destroy();
    for (int i = 0; i < POOL_SIZE; ++i) midp::DECREF(models[i]);
  }
  TrackObject* createObject(int type, int, int distance, int lateral) override {
    for (int i = 0; i < trackObjects.length; ++i) {
      TrackObject* o = trackObjects[i];
      if (o->isInitialised()) continue;
      if (!o->init(type)) return nullptr;
      if (o->getFlags(TrackObject::FLAG_CAR)) {
        o->setCarModel(models[i]);
        standin::giveGears(o, type == TrackObject::TYPE_PLAYER ? 12 << 16 : 4 << 16);
      }
      o->setLocation(distance, lateral);
      o->setVisible(true);
      o->updateWorldPos();
      o->resetPrevWorldPosF();
      return o;
    }
    return nullptr;
  }
  void destroyTrackObjectAssets(TrackObject* o) override { o->setCarModel(nullptr); }
  midp::array<CarModel*> models;
};

void sortTrackOrder(SceneGame* s) {
  TrackObject** first = &s->trackOrder[0];
  for (int i = 0; i < s->trackObjects.length; ++i) first[i] = s->trackObjects[i];
  std::stable_sort(first, first + s->trackObjects.length,
                   [](TrackObject* a, TrackObject* b) { return a->getSplineDistance() < b->getSplineDistance(); });
}

void BM_RaceContacts(benchmark::State& state) {
  bench::HeadlessGame game(DEMO_BUNDLE_PATH);
  AppEngine* engine = game.launch(state);
  if (!engine) return;
  engine->rmsSetActiveCarIndex(0);
  engine->setCarNowRacingParameters();
  auto* race = new BenchRace(engine);
  race->_incRef();
  for (const demodata::TrackNode& n : demodata::demoCircuit().nodes)
    race->spline->addNode(n.x, n.y, n.z, n.cornerRating, n.flags, n.lightingFlags, n.section);
  race->spline->buildSpline(true);
  race->eventType = 3;
  race->trafficDensity = ONE / 2;

  TrackObject* player = race->createObject(TrackObject::TYPE_PLAYER, -1, 40 << 16, 0);
  race->playerCar = player;
  player->playerCar = player;
  player->setAccelerating(true);
  player->setSpeedF(4 << 16);
  for (int i = 0; i < 7; ++i)
    race->createObject(TrackObject::TYPE_RACER, -1, (30 + 3 * i) << 16, (i % 3 - 1) * toFixed16(0.7));
  for (int i = 0; i < 4; ++i)
    race->createObject(TrackObject::TYPE_COP, -1, (46 + 4 * i) << 16, i % 2 ? toFixed16(0.7) : -toFixed16(0.7));

  bench::FrameTimes frames(kFrames), contacts(kFrames);
  long long pairs = 0, objects = 0;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      const bench::Stopwatch frame;
      race->updateTrafficSpawners(kDt);
      for (int i = 0; i < race->trackObjects.length; ++i) {
        TrackObject* o = race->trackObjects[i];
        if (!o->isInitialised()) continue;
        o->update(kDt);
        o->setColliding(false);
        ++objects;
      }
      sortTrackOrder(race);
      const bench::Stopwatch contact;
      race->updateCollisionsAndProximity();
      race->resolveCollisionPairs();
      pairs += race->collisionPairCount;
      std::swap(race->collisionPairsA, race->collisionPairsB);
      for (int r = 0; r < SceneGame::MAX_COLLISION_PAIRS && race->collisionPairsA[r][0] >= 0; ++r)
        race->collisionPairsA[r][0] = race->collisionPairsA[r][1] = -1;
      contacts.add(contact.us());
      frames.add(frame.us());
    }
  }
  const double n = static_cast<double>(frames.size());
  const double sum = frames.sum(), contactSum = contacts.sum();
  state.counters["mean_us"] = frames.mean();
  state.counters["p99_us"] = frames.percentile(99);
  state.counters["contacts_mean_us"] = contacts.mean();
  state.counters["contacts_share_pct"] = sum > 0 ? 100.0 * contactSum / sum : 0.0;
  state.counters["objects_per_frame"] = static_cast<double>(objects) / n;
  state.counters["pairs_per_frame"] = static_cast<double>(pairs) / n;
  midp::DECREF(race);
  game.finish();
}
BENCHMARK(BM_RaceContacts)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
