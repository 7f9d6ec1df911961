// Compiling and sorting the render queue of a scene of 1,000 submeshes in
// nested groups, drawn through a renderer that does nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/World.h"

namespace {

using namespace m3g;

// Measures the scene-graph side of drawing by swapping the real renderer for one that merely
// counts draws. NullGraphics3D supplies that renderer, Target gives it something to bind to, and
// Scene builds the fixed world of meshes spread over groups. The benchmark then renders the same
// world repeatedly and reads the count back from the renderer.
class NullRenderer : public Renderer {
 public:
  int draws = 0;
  void setProjectionAndViewTransform(const Transform*, const Transform*) override {}
  void pushModelTransform(const Transform*) override {}
  void popModelTransform() override {}
  void setViewport(int, int, int, int) override {}
  void clear(const Background*) override {}
  void bind(int, int) override {}
  void release() override {}
  void render(const VertexBuffer*, const IndexBuffer*, const AppearanceBase*, float) override { ++draws; }
  // Not counted, so draws covers only the overload above, which takes a single vertex buffer.
  void render(const VertexBuffer*, const VertexArray*, const VertexArray*, const midp::array<Transform*>&,
              const IndexBuffer*, const AppearanceBase*, float) override {}
};

class NullGraphics3D : public Graphics3D {
 protected:
  // The benchmark casts getRenderer() to NullRenderer, which holds only while this returns that
  // type.
  Renderer* createRenderer(midp::Object*) override { return new NullRenderer(); }
};

class Target : public midp::Object {
 public:
  midp::Class* getClass() const override { return nullptr; }
};

struct Scene {
  NullGraphics3D* g3d = new NullGraphics3D();
  Target* target = new Target();
  World* world = new World();

  Scene() {
    g3d->_incRef();
    target->_incRef();
    world->_incRef();
    g3d->bindTarget(target);
    std::vector<Texture2D*> textures;
    for (int i = 0; i < 8; ++i) textures.push_back(new Texture2D());
    std::vector<Appearance*> appearances;
    const int blendings[] = {CompositingMode::REPLACE, CompositingMode::ALPHA, CompositingMode::ALPHA_ADD};
    for (int i = 0; i < 40; ++i) {
      auto* a = new Appearance();
      // Layer and blending both follow i % 3, so they are tied: REPLACE at layer -1, ALPHA at 0,
      // ALPHA_ADD at 1. Textures cycle by 8, so the combinations repeat after 24 appearances.
      a->setLayer(i % 3 - 1);
      auto* cm = new CompositingMode();
      cm->setBlending(blendings[i % 3]);
      a->setCompositingMode(cm);
      a->setTexture(0, textures[i % textures.size()]);
      a->_incRef();
      appearances.push_back(a);
    }
    std::vector<VertexBuffer*> buffers;
    for (int i = 0; i < 50; ++i) {
      auto* vb = new VertexBuffer();
      vb->setPositions(new VertexArray(4, 3, VertexArray::SHORT), 1.0f, nullptr);
      vb->_incRef();
      buffers.push_back(vb);
    }
    // One strip of four vertices, two triangles, matching the four positions in each buffer. All
    // meshes use these lengths.
    midp::array<int> lengths(1);
    lengths[0] = 4;
    std::vector<Group*> groups;
    for (int g = 0; g < 50; ++g) {
      auto* group = new Group();
      group->setTranslation(static_cast<float>(g), 0.0f, 0.0f);
      world->addChild(group);
      groups.push_back(group);
    }
    for (int i = 0; i < 1000; ++i) {
      // The unsigned product wraps, which scatters the picks yet gives the same scene on every
      // run. Separate bits choose buffer and appearance: for i = 1, r >> 8 is 10368889, giving
      // buffer 39, and r >> 16 is 40503, giving appearance 23.
      unsigned int r = static_cast<unsigned int>(i) * 2654435761u;
      auto* m = new Mesh(buffers[(r >> 8) % buffers.size()], new TriangleStripArray(0, lengths),
                         appearances[(r >> 16) % appearances.size()]);
      m->commit();
      m->setTranslation(0.0f, static_cast<float>(i), 0.0f);
      // Consecutive meshes go to different groups, 20 to each.
      groups[i % groups.size()]->addChild(m);
    }
    // The setup references are dropped once the meshes hold what they use.
    for (auto* a : appearances) midp::DECREF(a);
    for (auto* vb : buffers) midp::DECREF(vb);
  }
};

void BM_CompileAndSortQueue(benchmark::State& state) {
  // Built on the first call and kept for the life of the process, so later calls and repetitions
  // skip the setup.
  static Scene* scene = new Scene();
  auto* renderer = static_cast<NullRenderer*>(scene->g3d->getRenderer());
  // The renderer outlives each call, so its count must restart to match this call's iterations.
  renderer->draws = 0;
  for (auto _ : state) {
    scene->g3d->render(scene->world, nullptr);
    benchmark::DoNotOptimize(renderer->draws);
  }
  // Total draws over iterations gives the draws per rendered frame.
  state.counters["submeshes"] = static_cast<double>(renderer->draws) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_CompileAndSortQueue)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
