// A world nested 100,000 groups deep goes through the writer, the loader,
// animation, search, duplication, rendering and freeing without running
// out of call stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

#include "../m3g/Held.h"
#include "Scene3D.h"
#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/m3g/Loader.h"
#include "iphone/microedition/m3g/M3GWriter.h"

using namespace m3g;
using namespace render3d;

namespace {

constexpr int DEPTH = 100000;
constexpr int MIDDLE_ID = 5;
constexpr int MESH_ID = 7;

// The writer walks references by recursion (it only ever sees our own
// scenes): it runs on a thread with a call stack large enough for this one.
void onLargeStack(const std::function<void()>& work) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t{1} << 30);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// A red quad over the whole view at the bottom of the chain, each group
// moved a little so the transforms add up: 100,000 x 1e-6 = 0.1 to the right.
World* deepWorld() {
  World* world = newWorld();
  Group* parent = world;
  for (int level = 0; level < DEPTH; ++level) {
    auto* g = new Group();
    g->setTranslation(1e-6f, 0.0f, 0.0f);
    if (level == DEPTH / 2) g->m_userID = MIDDLE_ID;
    parent->addChild(g);
    parent = g;
  }
  Mesh* mesh = quad(parent, {-2.0f, -2.0f, 0.1f, 2.0f}, 0.0f, look(), 0xFFFF0000);
  mesh->m_userID = MESH_ID;
  return world;
}

int depthOf(const Node* n) {
  int depth = 0;
  for (const Node* p = n->getParent(); p; p = p->getParent()) ++depth;
  return depth;
}

TEST(DeepNesting, HundredThousandLevelsLoadRenderAreFoundAndFreed) {
  midp::array<signed char> file;
  {
    Held<World> built(deepWorld());
    onLargeStack([&] { file = M3GWriter::write({built.get()}, M3GWriter::ZLIB); });
    ASSERT_GT(file.length, 0);
    // The built tree is freed here, level after level.
  }

  midp::array<Object3D*> roots = Loader::load(new midp::ByteArrayInputStream(file));
  ASSERT_EQ(roots.length, 1);
  ASSERT_EQ(roots[0]->getM3GUniqueClassID(), ClassID::WORLD);
  Held<World> world(static_cast<World*>(roots[0]));
  midp::DECREF(roots[0]);

  Object3D* mesh = world->find(MESH_ID);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->getM3GUniqueClassID(), ClassID::MESH);
  EXPECT_EQ(depthOf(static_cast<Node*>(mesh)), DEPTH + 1);
  Object3D* middle = world->find(MIDDLE_ID);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(depthOf(static_cast<Node*>(middle)), DEPTH / 2 + 1);
  EXPECT_EQ(world->find(12345), nullptr);
  EXPECT_EQ(world->animate(0), 2147483647);

  platform::gl::Frame f = drawWorld(world);
  expectProbes(f, {{-0.5f, 0.0f, 0xFF0000}, {0.15f, 0.0f, 0xFF0000}, {0.3f, 0.0f, 0x000000}}, "deep world");

  Held<Object3D> copy(world->duplicate());
  ASSERT_NE(copy.get(), nullptr);
  Object3D* copied = copy->find(MESH_ID);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, mesh);
  EXPECT_EQ(depthOf(static_cast<Node*>(copied)), DEPTH + 1);
}

}  // namespace
