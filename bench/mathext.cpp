// The fixed-point functions the driving and camera code call every frame.
#include "iphone/microedition/MathExt.h"

#include <benchmark/benchmark.h>

namespace {

// Times the square root, sine and two-argument arctangent one call at a time, deriving each next
// argument with cheap integer arithmetic so that the inputs keep varying.
void BM_Fsqrt(benchmark::State& state) {
  int v = 48;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MathExt::Fsqrt(v));
    // The mask also prevents overflow: at most 67108863 * 7 + 12345 = 469774386, well within an
    // int.
    v = (v * 7 + 12345) & 0x3FFFFFF;  // 0 to 1024.0
  }
}
BENCHMARK(BM_Fsqrt);

void BM_Fsin(benchmark::State& state) {
  int a = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MathExt::Fsin(a));
    a += 4099;
  }
}
BENCHMARK(BM_Fsin);

void BM_Fatan2(benchmark::State& state) {
  int y = 1, x = 65536;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MathExt::Fatan2(y, x));
    y = ((y * 13 + 777) & 0xFFFFF) - 0x80000;  // within +-8.0
    x = ((x * 5 + 333) & 0xFFFFF) - 0x80000;
  }
}
BENCHMARK(BM_Fatan2);

}  // namespace
