// One frame of a textured world of about 50,000 triangles at 480x320 on the
// headless GL context, through the whole paint path: 100 committed meshes of
// 512 triangles under a perspective camera, four mipmapped textures.
#include <benchmark/benchmark.h>

#include <vector>

#include "HeadlessPaint.h"
#include "iphone/microedition/Canvas.h"
#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/World.h"

namespace {

using namespace m3g;

// Builds one static world of bumpy tiles under a fixed camera and paints it repeatedly to time
// drawing. Both benchmarks go through frame(), which fetches the one shared Setup, built on the
// first call, and hands its view and scene to benchsupport::paintFrames; just the present flag
// differs. Setup fills in the world before it shows the scene, because paint() renders whatever
// world the scene holds.
constexpr int kGrid = 16;    // quads a side of each mesh: 512 triangles
constexpr int kMeshes = 10;  // meshes a side of the world

Mesh* tile(Appearance* appearance, float x0, float y0, float size) {
  const int n = kGrid + 1;
  std::vector<float> positions, coords;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      float u = static_cast<float>(i) / kGrid, v = static_cast<float>(j) / kGrid;
      // Heights alternate between 0 and 0.3 like a chessboard. Because kGrid is even, column 16 of
      // one tile has the same parity as column 0 of the next, so the seams meet; an odd kGrid
      // would open gaps.
      positions.insert(positions.end(), {x0 + u * size, y0 + v * size, 0.3f * ((i + j) % 2)});
      coords.insert(coords.end(), {u, v});
    }
  }
  auto* p = new VertexArray(n * n, 3, VertexArray::FLOAT);
  p->set(0, n * n, positions.data());
  auto* t = new VertexArray(n * n, 2, VertexArray::FLOAT);
  t->set(0, n * n, coords.data());
  auto* vb = new VertexBuffer();
  vb->setPositions(p, 1.0f, nullptr);
  vb->setTexCoords(0, t, 1.0f, nullptr);
  midp::array<int> indices(kGrid * kGrid * 6);
  int k = 0;
  for (int j = 0; j < kGrid; ++j) {
    for (int i = 0; i < kGrid; ++i) {
      // Corners of one quad in the row-major vertex list. With n = 17, i = 2 and j = 1 give 19,
      // 20, 36, 37, hence triangles 19-20-36 and 36-20-37, both counter-clockwise seen from the
      // camera's side.
      int a = j * n + i, b = a + 1, c = a + n, d = c + 1;
      for (int index : {a, b, c, c, b, d}) indices[k++] = index;
    }
  }
  auto* mesh = new Mesh(vb, new IndexBuffer(IndexBuffer::TRIANGLES, kGrid * kGrid * 2, indices), appearance);
  mesh->commit();
  return mesh;
}

struct Scene : midp::Canvas {
  World* world = nullptr;
  void paint(midp::Graphics* g) override {
    Graphics3D* g3d = Graphics3D::getInstance();
    g3d->bindTarget(g);
    g3d->setViewport(0, 0, 320, 480);
    g3d->render(world);
    g3d->releaseTarget();
  }
};

struct Setup {
  benchsupport::HeadlessView view;
  Scene* scene = nullptr;
  bool ok = false;
  int triangles = 0;
  Setup() {
    // On failure ok stays false and scene null, and frame() passes both on.
    if (!view.open()) return;
    scene = new Scene();
    scene->_incRef();
    scene->world = new World();
    scene->world->_incRef();

    std::vector<Appearance*> looks;
    for (int i = 0; i < 4; ++i) {
      const int size = 256;
      std::vector<unsigned char> rgb(static_cast<size_t>(size) * size * 3);
      // The factor i + 3 gives each texture its own pattern. For i = 1, p = 600 the value is 2400
      // ^ 1 = 2401, stored as its low byte, 97.
      for (size_t p = 0; p < rgb.size(); ++p) rgb[p] = static_cast<unsigned char>((p * (i + 3)) ^ (p >> 9));
      auto* image = new Image2D();
      image->set(Image2D::RGB, size, size);
      image->commit(rgb.data());
      auto* texture = new Texture2D(image);
      texture->setFiltering(Texture2D::FILTER_LINEAR, Texture2D::FILTER_LINEAR);
      texture->setBlending(Texture2D::FUNC_MODULATE);
      auto* a = new Appearance();
      a->setTexture(0, texture);
      // Setup's own reference, held while the tiles are being built and dropped after the loop.
      a->_incRef();
      looks.push_back(a);
    }
    const float size = 2.0f;
    for (int y = 0; y < kMeshes; ++y) {
      for (int x = 0; x < kMeshes; ++x) {
        // Centres the world on the origin: x0 runs from -10 to 8, and the last tile ends at 10.
        float x0 = (x - kMeshes / 2) * size, y0 = (y - kMeshes / 2) * size;
        // Tiles that share an edge get different textures, as x + y differs by one: x = 3, y = 2
        // takes looks[1].
        scene->world->addChild(tile(looks[(x + y) % looks.size()], x0, y0, size));
        triangles += kGrid * kGrid * 2;
      }
    }
    for (auto* a : looks) midp::DECREF(a);

    // The camera looks at the world's middle from 18 units away: the tiles
    // fill the view (some lie beyond its sides).
    auto* camera = new Camera();
    // The aspect ratio must match the 320 by 480 viewport set in paint(), or the picture is
    // stretched.
    camera->setPerspective(60.0f, 320.0f / 480.0f, 1.0f, 100.0f);
    camera->setTranslation(0.0f, 0.0f, 18.0f);
    scene->world->addChild(camera);
    scene->world->setActiveCamera(camera);
    scene->world->setBackground(new Background());

    view.show(scene);
    ok = true;
  }
};

Setup& setup() {
  // Never deleted, so the view and scene serve both benchmarks until the process ends.
  static Setup* s = new Setup();
  return *s;
}

void frame(benchmark::State& state, bool present) {
  Setup& s = setup();
  benchsupport::paintFrames(state, s.view, s.ok, s.scene, present);
  if (s.ok) state.counters["triangles"] = s.triangles;
}

// Drawing only, finished with glFinish.
void BM_World3D(benchmark::State& state) { frame(state, false); }
// Drawing and the headless present (read back, turn to landscape).
void BM_World3DPresented(benchmark::State& state) { frame(state, true); }

BENCHMARK(BM_World3D)->Apply(benchsupport::frameTiming);
BENCHMARK(BM_World3DPresented)->Apply(benchsupport::frameTiming);

}  // namespace
