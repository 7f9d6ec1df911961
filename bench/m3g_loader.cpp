// Loading a written .m3g file of several MB (meshes, images, keyframes)
// from memory; throughput in bytes of file per second.
#include <benchmark/benchmark.h>

#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Loader.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/World.h"

using namespace m3g;

namespace {

// A grid mesh of n x n vertices: float positions, byte normals and colours,
// short texture coordinates; one strip per row; a 256x256 RGBA texture.
Mesh* gridMesh(int n, int seed) {
  int vertices = n * n;
  std::vector<float> p(3 * vertices);
  std::vector<signed char> normals(3 * vertices), colors(4 * vertices);
  std::vector<short> coords(2 * vertices);
  for (int i = 0; i < vertices; ++i) {
    p[3 * i] = static_cast<float>(i % n);
    // Heights cycle through 13 steps from 0 to 1.2, and the seed shifts the cycle so that the
    // meshes of one scene differ.
    p[3 * i + 1] = static_cast<float>((i * 7 + seed) % 13) * 0.1f;
    p[3 * i + 2] = static_cast<float>(i / n);
    // The vector starts zeroed, so setting y alone gives the normal (0, 127, 0), straight up at
    // the largest signed byte value.
    normals[3 * i + 1] = 127;
    for (int c = 0; c < 4; ++c) colors[4 * i + c] = static_cast<signed char>(i * (c + 3) + seed);
    // Coordinates are stored as hundredths and scaled back by the 1/100 passed to setTexCoords. At
    // n = 64 the largest is 6300; a short holds grids up to n = 328.
    coords[2 * i] = static_cast<short>(i % n * 100);
    coords[2 * i + 1] = static_cast<short>(i / n * 100);
  }
  auto* positions = new VertexArray(vertices, 3, VertexArray::FLOAT);
  positions->set(0, vertices, p.data());
  auto* normalArray = new VertexArray(vertices, 3, VertexArray::BYTE);
  normalArray->set(0, vertices, normals.data());
  auto* colorArray = new VertexArray(vertices, 4, VertexArray::BYTE);
  colorArray->set(0, vertices, colors.data());
  auto* coordArray = new VertexArray(vertices, 2, VertexArray::SHORT);
  coordArray->set(0, vertices, coords.data());
  auto* vb = new VertexBuffer();
  vb->setPositions(positions, 1.0f, nullptr);
  vb->setNormals(normalArray);
  vb->setColors(colorArray);
  vb->setTexCoords(0, coordArray, 1.0f / 100.0f, nullptr);

  // For n = 64 this is 63 strips of 128 indices, 8064 in all.
  midp::array<int> indices(2 * n * (n - 1)), lengths(n - 1);
  for (int row = 0; row < n - 1; ++row) {
    for (int x = 0; x < n; ++x) {
      indices[2 * (row * n + x)] = row * n + x;
      indices[2 * (row * n + x) + 1] = (row + 1) * n + x;
    }
    lengths[row] = 2 * n;
  }
  auto* image = new Image2D();
  image->set(Image2D::RGBA, 256, 256);
  std::vector<unsigned char> pixels(256 * 256 * 4);
  // The low byte of i * 31 repeats every 256 bytes. The XOR with i >> 9 changes every 512 bytes,
  // half of a 1024-byte row, so neighbouring rows differ.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 31 + seed) ^ (i >> 9));
  image->commit(pixels.data());
  auto* appearance = new Appearance();
  appearance->setTexture(0, new Texture2D(image));
  return new Mesh(vb, new TriangleStripArray(indices, lengths), appearance);
}

// Builds an orientation track of quaternion keys spaced 10 time units apart. The caller passes the
// same controller for every mesh, so the written scene has many tracks that share one object.
AnimationTrack* track(int keyframes, AnimationController* controller) {
  auto* s = new KeyframeSequence();
  s->setInterpolation(KeyframeSequence::SLERP);
  // The duration runs one interval past the last key: 500 keys end at time 4990 and the sequence
  // at 5000.
  s->setDuration(keyframes * 10);
  s->setKeyframeSize(keyframes, 4);
  // The range is inclusive, so the last valid index is keyframes - 1.
  s->setValidRange(0, keyframes - 1);
  midp::array<float> q(4);
  for (int k = 0; k < keyframes; ++k) {
    q[0] = 0.0f;
    // With x and z at zero each key turns about the y axis, and the amount cycles every seven
    // keys.
    q[1] = static_cast<float>(k % 7) * 0.1f;
    q[2] = 0.0f;
    q[3] = 1.0f;
    s->setKeyframe(k, k * 10, q);
  }
  auto* t = new AnimationTrack();
  t->setKeyframeSequence(s);
  t->setController(controller);
  t->setProperty(AnimationProperty::ORIENTATION);
  return t;
}

// Builds a world of one camera and 12 animated meshes of 4096 vertices, each with its own texture,
// and returns it as file bytes. The graph exists just long enough to be written.
midp::array<signed char> sceneFile(int compression) {
  auto* world = new World();
  world->_incRef();
  auto* controller = new AnimationController();
  auto* camera = new Camera();
  camera->setPerspective(60.0f, 1.5f, 1.0f, 1000.0f);
  world->addChild(camera);
  world->setActiveCamera(camera);
  for (int i = 0; i < 12; ++i) {
    Mesh* m = gridMesh(64, i);
    m->addAnimationTrack(track(500, controller));
    world->addChild(m);
  }
  midp::array<signed char> file = M3GWriter::write({world}, compression);
  // The children were handed to the world without references of their own here, so this releases
  // the graph before any timing starts.
  midp::DECREF(world);
  return file;
}

// The file is made once, outside the loop; each iteration parses the same bytes through a new
// stream.
void load(benchmark::State& state, int compression) {
  midp::array<signed char> file = sceneFile(compression);
  for (auto _ : state) {
    midp::array<Object3D*> roots = Loader::load(new midp::ByteArrayInputStream(file));
    benchmark::DoNotOptimize(roots.length);
    // Without this every iteration would leave its loaded scene in memory. It runs inside the
    // timed loop, so the figure includes tearing the scene down.
    for (int i = 0; i < roots.length; ++i) midp::DECREF(roots[i]);
  }
  // These are bytes of the written file, so the ZLIB rate counts compressed bytes and can't be set
  // directly against the STORED one; compare the times instead.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.length);
  state.counters["file_MB"] = file.length / 1e6;
}

}  // namespace

BENCHMARK_CAPTURE(load, stored, M3GWriter::STORED)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, zlib, M3GWriter::ZLIB)->Unit(benchmark::kMillisecond);
