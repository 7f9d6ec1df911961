// Loading a car model for the race with a warm resource cache, as the race
// loader does for each of about ten cars: the game launched headless on the
// generated bundle (its frame thread painting meanwhile), every sport car
// loaded once, then models loaded in turn on the benchmark's thread.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TarvoApp.h"
#include "iphone/common/track/CarModel.h"

midp::MIDlet* implementation_getMIDlet() { return new TarvoApp(); }

namespace {

constexpr int kCars = 20;

void BM_LoadInGameCarWarm(benchmark::State& state) {
  bench::HeadlessGame game(DEMO_BUNDLE_PATH);
  if (!game.launch(state)) return;
  auto* model = new CarModel();
  model->_incRef();
  // Warm: every car's files in the cache once.
  for (int car = 0; car < kCars; ++car) model->loadInGameCar(car);
  if (!model->isLoaded()) state.SkipWithError("the demo cars do not load");
  int car = 0;
  for (auto _ : state) {
    model->loadInGameCar(car);
    car = (car + 1) % kCars;
  }
  model->releaseCar();
  midp::DECREF(model);
  game.finish();
}
BENCHMARK(BM_LoadInGameCarWarm)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
