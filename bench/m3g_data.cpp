// Load-time costs of scene-graph data: building an image's mip chain and
// committing a mesh into its interleaved block and triangle lists.
#include <benchmark/benchmark.h>

#include <vector>

#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"

using namespace m3g;

namespace {

// Times two load steps, each on inputs built once before the timed loop. For images, a probe of
// the same format and size is asked how many source bytes a commit needs, and each iteration then
// sets up and commits a fresh image from that one buffer. For meshes, a single vertex buffer and
// strip set are shared, and each iteration creates, commits and releases a new mesh around them.
// Both report throughput, in source bytes or in vertices.
void BM_ImageMipChain(benchmark::State& state) {
  int format = static_cast<int>(state.range(0));
  int side = static_cast<int>(state.range(1));
  Image2D probe;
  probe.set(format, side, side);
  std::vector<unsigned char> pixels(static_cast<size_t>(probe.getCommitSourceSize()));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 13);
  for (auto _ : state) {
    Image2D img;
    img.set(format, side, side);
    img.commit(pixels.data());
    benchmark::DoNotOptimize(img.getMipMapData(0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}
BENCHMARK(BM_ImageMipChain)->Args({Image2D::RGB, 256})->Args({Image2D::RGBA, 512})->Args({Image2D::RGB565, 256});

// A grid of `side` x `side` vertices (short positions, byte colours, two
// texture units) drawn as one strip per row.
void BM_MeshCommit(benchmark::State& state) {
  int side = static_cast<int>(state.range(0));
  int vertices = side * side;
  auto* vb = new VertexBuffer();
  // The benchmark holds its own reference here and on the strips, so releasing a mesh inside the
  // loop leaves the shared data alive for the next one.
  vb->_incRef();
  vb->setPositions(new VertexArray(vertices, 3, VertexArray::SHORT), 1.0f, nullptr);
  vb->setColors(new VertexArray(vertices, 4, VertexArray::BYTE));
  vb->setTexCoords(0, new VertexArray(vertices, 2, VertexArray::SHORT), 1.0f, nullptr);
  vb->setTexCoords(1, new VertexArray(vertices, 2, VertexArray::BYTE), 1.0f, nullptr);
  // Each of the side - 1 strips joins two neighbouring rows, so it takes 2 * side indices: side 16
  // gives 15 strips and 480 indices.
  midp::array<int> indices(2 * side * (side - 1)), lengths(side - 1);
  for (int row = 0; row + 1 < side; ++row) {
    lengths[row] = 2 * side;
    for (int x = 0; x < side; ++x) {
      // Upper and lower vertices alternate. With side 16, row 0 reads 0, 16, 1, 17 and so on, and
      // row 1 starts at slot 32 with 16, 32.
      indices[2 * (row * side + x)] = row * side + x;
      indices[2 * (row * side + x) + 1] = (row + 1) * side + x;
    }
  }
  auto* strips = new TriangleStripArray(indices, lengths);
  strips->_incRef();
  for (auto _ : state) {
    Mesh* mesh = new Mesh(vb, strips, nullptr);
    mesh->_incRef();
    mesh->commit();
    benchmark::DoNotOptimize(mesh->getVertexBuffer());
    midp::DECREF(mesh);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * vertices);
  midp::DECREF(strips);
  midp::DECREF(vb);
}
BENCHMARK(BM_MeshCommit)->Arg(16)->Arg(128);

}  // namespace
