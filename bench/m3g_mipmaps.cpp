// Box-filtered mip chains: an image committed from its level-0 pixels, then
// its smallest level asked for (which needs the whole chain); and the commit
// alone, as a texture sampling level 0 only pays it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "iphone/microedition/m3g/Image2D.h"

using namespace m3g;

namespace {

// Measures mip chains built from direct pixels and from palette indices. Source data is generated
// once per run, then each iteration commits it into a new image, so no level computed earlier can
// be reused. Asking for the last level forces the chain, while the level-0 variants stop after the
// commit. Formats other than RGBA and LUMINANCE, RGB565 included, are fed three source bytes per
// pixel.
int channelsOf(int format) { return format == Image2D::RGBA ? 4 : format == Image2D::LUMINANCE ? 1 : 3; }

std::vector<unsigned char> pixels(int format, int size) {
  std::vector<unsigned char> p(static_cast<size_t>(size) * size * channelsOf(format));
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<unsigned char>((i * 31) ^ (i >> 9));
  return p;
}

void chain(benchmark::State& state, int format, bool wholeChain) {
  const int size = static_cast<int>(state.range(0));
  std::vector<unsigned char> source = pixels(format, size);
  for (auto _ : state) {
    auto* image = new Image2D();
    image->_incRef();
    image->set(format, size, size);
    image->commit(source.data());
    // Level numbers start at 0 for full size, so the last index is the smallest level.
    if (wholeChain) benchmark::DoNotOptimize(image->getMipMapData(image->getNumMipMapLevels() - 1)[0]);
    midp::DECREF(image);
  }
  // Level-0 source bytes alone are counted, whether or not the chain is built, so the rates of
  // both variants share one base.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}

// Here the source is one index byte per pixel into a palette of 256 four-byte entries, and the
// whole chain is always requested.
void paletted(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  midp::array<signed char> palette(256 * 4);
  for (int i = 0; i < palette.length; ++i) palette[i] = static_cast<signed char>(i * 7);
  std::vector<signed char> indices(static_cast<size_t>(size) * size);
  // As 13 is odd, each run of 256 pixels uses every palette entry once, and i >> 8 shifts the
  // order from one run to the next.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<signed char>(i * 13 + (i >> 8));
  for (auto _ : state) {
    auto* image = new Image2D();
    image->_incRef();
    image->set(Image2D::RGBA, size, size);
    image->commit(palette, indices.data());
    benchmark::DoNotOptimize(image->getMipMapData(image->getNumMipMapLevels() - 1)[0]);
    midp::DECREF(image);
  }
  // Counts index bytes: 65536 for side 256, a quarter of the RGBA pixels they expand to.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(indices.size()));
}

}  // namespace

BENCHMARK_CAPTURE(chain, rgba_whole_chain, Image2D::RGBA, true)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(chain, rgb_whole_chain, Image2D::RGB, true)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(chain, rgb565_whole_chain, Image2D::RGB565, true)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(chain, luminance_whole_chain, Image2D::LUMINANCE, true)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(chain, rgba_level0_only, Image2D::RGBA, false)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(paletted)->Arg(256)->Unit(benchmark::kMicrosecond);
