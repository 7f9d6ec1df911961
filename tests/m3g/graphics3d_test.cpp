/*
 * Drives Graphics3D with a renderer that records its calls, and checks which submeshes are drawn,
 * in what order and with what transform and alpha, as well as camera state, target binding and the
 * hash table. The expected draw order is a depth-first walk of the scene, stably sorted by
 * RenderNode's operator<. Fixture supplies a bound target, without which nothing is drawn, and its
 * draw() clears the log before rendering so that a test sees that render alone.
 */
#include "iphone/microedition/m3g/Graphics3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Held.h"
#include "RecordingRenderer.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Fog.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/World.h"

using namespace m3g;

namespace {

// An object with nothing but identity and a reference count, used as a drawing target and as a
// hash table key.
class Target : public midp::Object {
 public:
  midp::Class* getClass() const override { return nullptr; }
};

VertexBuffer* triangleBuffer() {
  auto* vb = new VertexBuffer();
  // Four vertices rather than three: the default strip uses 0 to 2, and a strip of three starting
  // at 2 reaches index 4, one past the end.
  vb->setPositions(new VertexArray(4, 3, VertexArray::SHORT), 1.0f, nullptr);
  return vb;
}

// One strip of consecutive indices, from first to first + length - 1.
IndexBuffer* strip(int first = 0, int length = 3) {
  midp::array<int> lengths(1);
  lengths[0] = length;
  return new TriangleStripArray(first, lengths);
}

// Two new objects of a kind, the one made first first.
template <class T>
std::pair<T*, T*> ordered(T* a, T* b) {
  // The sort is expected to put the lower serial number first, so the pair is named by serial and
  // the tests do not depend on addresses.
  if (b->getSerial() < a->getSerial()) std::swap(a, b);
  return {a, b};
}

Appearance* appearance(int layer = 0, int blending = -1, Texture2D* texture = nullptr) {
  auto* a = new Appearance();
  a->setLayer(layer);
  // A negative blending leaves the appearance without a compositing mode, a case that has to sort
  // as REPLACE.
  if (blending >= 0) {
    auto* cm = new CompositingMode();
    cm->setBlending(blending);
    a->setCompositingMode(cm);
  }
  a->setTexture(0, texture);
  return a;
}

// A graphics context bound to a target of its own, with a world whose
// meshes share one vertex buffer and one strip unless told otherwise.
struct Fixture {
  // Members are initialised in this order, so the graphics object and the target both exist when
  // the constructor body binds them.
  Held<RecordingGraphics3D> g3d{new RecordingGraphics3D()};
  Held<Target> target{new Target()};
  Held<World> world{new World()};
  Held<VertexBuffer> vertices{triangleBuffer()};
  Held<IndexBuffer> indices{strip()};

  Fixture() { g3d->bindTarget(target); }

  Mesh* mesh(Group* parent, Appearance* a, float x = 0.0f) {
    auto* m = new Mesh(vertices, indices, a);
    // x is a label that survives into the recorded transform as long as the groups above do not
    // transform.
    m->setTranslation(x, 0.0f, 0.0f);
    // The parent holds the mesh from here on; the returned pointer is good while the mesh stays in
    // the scene.
    parent->addChild(m);
    return m;
  }
  std::vector<RecordedCall> draw(const Node* root) {
    // Binding is recorded too, so the log is emptied to leave this render's calls alone.
    g3d->recorder()->calls.clear();
    g3d->render(root, nullptr);
    return g3d->recorder()->draws();
  }
  // The x translation of each draw's model transform: the test's label.
  std::vector<float> drawnAt(const Node* root) {
    draw(root);
    std::vector<float> xs;
    for (const Transform& t : g3d->recorder()->drawTransforms()) xs.push_back(t.at(0, 3));
    return xs;
  }
};

}  // namespace

// In the cases that test one key, the first entry wins on that key and loses on keys compared
// later, usually by having the higher buffers. A comparison that skipped the key would then give
// the opposite order.
TEST(RenderNode, SortOrder) {
  Held<Texture2D> t1(new Texture2D()), t2(new Texture2D());
  auto [texLo, texHi] = ordered<Texture2D>(t1, t2);
  Held<Fog> f1(new Fog()), f2(new Fog());
  auto [fogLo, fogHi] = ordered<Fog>(f1, f2);
  Held<CompositingMode> c1(new CompositingMode()), c2(new CompositingMode());
  auto [cmLo, cmHi] = ordered<CompositingMode>(c1, c2);
  Held<PolygonMode> p1(new PolygonMode()), p2(new PolygonMode());
  auto [pmLo, pmHi] = ordered<PolygonMode>(p1, p2);
  Held<VertexBuffer> v1(new VertexBuffer()), v2(new VertexBuffer());
  auto [vbLo, vbHi] = ordered<VertexBuffer>(v1, v2);
  Held<IndexBuffer> i1(new IndexBuffer()), i2(new IndexBuffer());
  auto [ibLo, ibHi] = ordered<IndexBuffer>(i1, i2);

  // Appearances differing in one state key each; `base` has the lower one.
  auto make = [](Texture2D* t0, Texture2D* t1, Fog* fog, CompositingMode* cm, PolygonMode* pm) {
    auto* a = new Appearance();
    a->setTexture(0, t0);
    a->setTexture(1, t1);
    a->setFog(fog);
    a->setCompositingMode(cm);
    a->setPolygonMode(pm);
    return a;
  };
  Held<Appearance> base(make(texLo, texLo, fogLo, cmLo, pmLo));
  // Another appearance with the same state objects, which shows that the comparison goes by state
  // and not by the appearance's identity.
  Held<Appearance> sameState(make(texLo, texLo, fogLo, cmLo, pmLo));
  Held<Appearance> tex0Hi(make(texHi, texLo, fogLo, cmLo, pmLo));
  Held<Appearance> tex1Hi(make(texLo, texHi, fogLo, cmLo, pmLo));
  Held<Appearance> fogHiA(make(texLo, texLo, fogHi, cmLo, pmLo));
  Held<Appearance> cmHiA(make(texLo, texLo, fogLo, cmHi, pmLo));
  Held<Appearance> pmHiA(make(texLo, texLo, fogLo, cmLo, pmHi));
  // High in every later key, so it can come first only because a missing texture 0 sorts below a
  // present one.
  Held<Appearance> untextured(make(nullptr, texHi, fogHi, cmHi, pmHi));
  // The reverse: lowest in everything but texture 0, so it comes second only if texture 0 decides
  // first.
  Held<Appearance> tex0HiTex1Lo(make(texHi, nullptr, nullptr, nullptr, nullptr));

  auto entry = [&](int layer, int blending, const Appearance* a, const VertexBuffer* vb, const IndexBuffer* ib) {
    return RenderNode{nullptr, nullptr, layer, blending, a, ib, vb};
  };
  constexpr int R = CompositingMode::REPLACE, A = CompositingMode::ALPHA, ADD = CompositingMode::ALPHA_ADD;
  struct Case {
    const char* what;
    RenderNode first, second;
    bool equivalent;
  } cases[] = {
      {"lower layer first, blended or not", entry(-1, A, tex0Hi, vbHi, ibHi), entry(0, R, base, vbLo, ibLo), false},
      {"REPLACE first even when the other's textures sort lower", entry(0, R, tex0Hi, vbHi, ibHi),
       entry(0, A, base, vbLo, ibLo), false},
      {"two blended modes leave it to the state", entry(0, ADD, base, vbHi, ibHi), entry(0, A, tex0Hi, vbLo, ibLo),
       false},
      {"texture 0", entry(0, R, base, vbHi, ibHi), entry(0, R, tex0Hi, vbLo, ibLo), false},
      {"texture 1", entry(0, R, base, vbHi, ibHi), entry(0, R, tex1Hi, vbLo, ibLo), false},
      {"fog", entry(0, R, base, vbHi, ibHi), entry(0, R, fogHiA, vbLo, ibLo), false},
      {"compositing mode", entry(0, R, base, vbHi, ibHi), entry(0, R, cmHiA, vbLo, ibLo), false},
      {"polygon mode", entry(0, R, base, vbHi, ibHi), entry(0, R, pmHiA, vbLo, ibLo), false},
      {"no texture is lowest", entry(0, R, untextured, vbHi, ibHi), entry(0, R, base, vbLo, ibLo), false},
      {"texture 0 decides before texture 1", entry(0, R, base, vbHi, ibHi), entry(0, R, tex0HiTex1Lo, vbLo, ibLo),
       false},
      {"equal state: vertex buffer", entry(0, R, base, vbLo, ibHi), entry(0, R, sameState, vbHi, ibLo), false},
      {"same appearance: index buffer", entry(0, R, base, vbLo, ibLo), entry(0, R, base, vbLo, ibHi), false},
      {"all the same", entry(0, A, base, vbLo, ibLo), entry(0, A, base, vbLo, ibLo), true},
      {"blended modes with the same state and buffers", entry(0, ADD, base, vbLo, ibLo),
       entry(0, A, sameState, vbLo, ibLo), true},
  };
  for (const Case& c : cases) {
    // Equivalent entries must be unordered both ways; that is what lets a stable sort keep two
    // blended surfaces in scene order.
    EXPECT_EQ(c.first < c.second, !c.equivalent) << c.what;
    EXPECT_FALSE(c.second < c.first) << c.what;
  }
}

// The expected order is worked out by a separate walk and std::stable_sort with the same
// operator<. So this test covers the traversal and the stability, while SortOrder covers the
// comparison itself.
TEST(Graphics3DQueue, OrderIsAStableSortOfTheSceneOrder) {
  // A seeded scene of nested groups whose meshes draw from small pools of
  // appearances and buffers; many entries compare equal.
  Fixture f;
  // The standard fixes this generator's output, and plain % is used instead of a distribution,
  // whose results can differ between libraries, so the scene is the same on every platform.
  std::mt19937 random(1234);
  std::vector<Held<Appearance>*> appearances;
  Held<Texture2D> t1(new Texture2D()), t2(new Texture2D());
  const int layers[] = {0, 0, 1, -1};
  const int blendings[] = {-1, CompositingMode::REPLACE, CompositingMode::ALPHA, CompositingMode::ALPHA_ADD};
  // The index steps through the three choices at different rates: i = 5 gives layer 0, ALPHA and
  // t2.
  for (int i = 0; i < 8; ++i)
    appearances.push_back(
        new Held<Appearance>(appearance(layers[i % 4], blendings[(i / 2) % 4], i % 3 == 0 ? t1.get() : t2.get())));
  std::vector<Held<VertexBuffer>*> vbs;
  std::vector<Held<IndexBuffer>*> ibs;
  for (int i = 0; i < 3; ++i) {
    vbs.push_back(new Held<VertexBuffer>(triangleBuffer()));
    ibs.push_back(new Held<IndexBuffer>(strip()));
  }

  // A new group is attached to one already in the list before joining it, so the scene stays a
  // tree under the world.
  std::vector<Group*> groups = {f.world.get()};
  for (int i = 0; i < 400; ++i) {
    if (random() % 10 == 0) {
      auto* g = new Group();
      groups[random() % groups.size()]->addChild(g);
      groups.push_back(g);
    }
    auto* m = new Mesh();
    m->setVertexBuffer(*vbs[random() % vbs.size()]);
    int submeshes = 1 + static_cast<int>(random() % 2);
    m->setSubmeshCount(submeshes);
    for (int s = 0; s < submeshes; ++s) {
      m->setAppearance(s, *appearances[random() % appearances.size()]);
      m->setIndexBuffer(s, *ibs[random() % ibs.size()]);
    }
    // Both submeshes of a mesh share this label, and no group is transformed, so the label reaches
    // the draw unchanged.
    m->setTranslation(static_cast<float>(i), 0.0f, 0.0f);
    groups[random() % groups.size()]->addChild(m);
  }
  // The scene order: depth first, children in order, submeshes in order.
  std::vector<std::pair<RenderNode, float>> sceneOrder;
  // A lambda cannot name itself, so it is passed to itself as self.
  auto visit = [&](auto&& self, const Node* n) -> void {
    if (const Group* g = m3g_cast<Group>(n)) {
      for (int i = 0; i < g->getChildCount(); ++i) self(self, g->getChild(i));
      return;
    }
    // The scene holds groups and meshes and no other nodes, so what is not a group can be cast
    // without a check.
    const Mesh* m = m3g_cast<Mesh>(n);
    for (int s = 0; s < m->getSubmeshCount(); ++s) {
      const Appearance* a = m->getAppearance(s);
      const CompositingMode* cm = a->getCompositingMode();
      // No transform is kept here; the x translation stored beside the entry takes its place in
      // the comparison.
      RenderNode e{m,
                   nullptr,
                   a->getLayer(),
                   cm ? cm->getBlending() : CompositingMode::REPLACE,
                   a,
                   m->getIndexBuffer(s),
                   m->getVertexBuffer()};
      sceneOrder.push_back({e, m->getTranslation()[0]});
    }
  };
  visit(visit, f.world.get());
  std::stable_sort(sceneOrder.begin(), sceneOrder.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  // The second frame shows that entries of the first do not linger and that the order repeats.
  for (int frame = 0; frame < 2; ++frame) {
    std::vector<float> xs = f.drawnAt(f.world);
    // drawnAt has just rendered, so this reads the same frame's log and xs[i] belongs to draws[i].
    std::vector<RecordedCall> draws = f.g3d->recorder()->draws();
    ASSERT_EQ(draws.size(), sceneOrder.size());
    for (size_t i = 0; i < draws.size(); ++i) {
      EXPECT_EQ(draws[i].appearance, sceneOrder[i].first.appearance) << i;
      EXPECT_EQ(draws[i].indices, sceneOrder[i].first.indexBuffer) << i;
      EXPECT_EQ(draws[i].vertices, sceneOrder[i].first.vertexBuffer) << i;
      EXPECT_EQ(xs[i], sceneOrder[i].second) << i;
    }
  }
  for (auto* p : appearances) delete p;
  for (auto* p : vbs) delete p;
  for (auto* p : ibs) delete p;
}

TEST(Graphics3DQueue, TwoSubmeshesOfOneAppearanceByIndexBuffer) {
  Fixture f;
  Held<Appearance> a(appearance());
  Held<IndexBuffer> s1(strip()), s2(strip());
  auto [lo, hi] = ordered<IndexBuffer>(s1, s2);
  auto* m = new Mesh();
  m->setVertexBuffer(f.vertices);
  m->setSubmeshCount(2);
  // The higher serial goes in submesh 0, so that scene order and sorted order differ.
  m->setIndexBuffer(0, hi);
  m->setIndexBuffer(1, lo);
  m->setAppearance(0, a);
  m->setAppearance(1, a);
  f.world->addChild(m);
  std::vector<RecordedCall> draws = f.draw(f.world);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].indices, lo);
  EXPECT_EQ(draws[1].indices, hi);
}

TEST(Graphics3DQueue, ScopeCulling) {
  struct Case {
    bool camera;
    int cameraScope;
    int meshScope;
    bool drawn;
  } cases[] = {
      {false, 0, -1, true}, {false, 0, 1, true}, {false, 0, 0, false}, {true, 2, 3, true},
      {true, 2, 4, false},  {true, 2, -1, true}, {true, 2, 0, false},  {true, -1, 0x40000000, true},
  };
  // A mesh is drawn when its scope shares a bit with the camera's: 2 and 3 share bit 1, 2 and 4
  // share none. Without a camera the camera's scope is -1, so a mesh scope of 0 alone is culled.
  for (const Case& c : cases) {
    Fixture f;
    Held<Appearance> a(appearance());
    Held<Camera> camera(new Camera());
    camera->setScope(c.cameraScope);
    f.g3d->setCamera(c.camera ? camera.get() : nullptr, nullptr);
    f.mesh(f.world, a)->setScope(c.meshScope);
    EXPECT_EQ(f.draw(f.world).size(), c.drawn ? 1u : 0u) << c.cameraScope << " " << c.meshScope;

    // The single-submesh form tests the scope the same way.
    f.g3d->recorder()->calls.clear();
    f.g3d->render(f.vertices, f.indices, a, nullptr, c.meshScope, 1.0f);
    EXPECT_EQ(f.g3d->recorder()->draws().size(), c.drawn ? 1u : 0u) << c.cameraScope << " " << c.meshScope;
  }
}

TEST(Graphics3DQueue, DisabledSubtreesAreCut) {
  Fixture f;
  Held<Appearance> a(appearance());
  auto* group = new Group();
  auto* inner = new Group();
  f.world->addChild(group);
  group->addChild(inner);
  Mesh* deep = f.mesh(inner, a, 1.0f);
  Mesh* direct = f.mesh(f.world, a, 2.0f);

  struct Case {
    const char* what;
    Node* disabled;
    std::vector<float> drawn;
  } cases[] = {
      {"nothing disabled", nullptr, {1.0f, 2.0f}}, {"a disabled group hides its subtree", group, {2.0f}},
      {"a disabled inner group", inner, {2.0f}},   {"a disabled mesh", direct, {1.0f}},
      {"the root itself", f.world.get(), {}},
  };
  for (const Case& c : cases) {
    // Each case restores its node, so the next one starts with everything enabled.
    if (c.disabled) c.disabled->setRenderingEnable(false);
    EXPECT_EQ(f.drawnAt(f.world), c.drawn) << c.what;
    if (c.disabled) c.disabled->setRenderingEnable(true);
  }
  // The mesh's own flag does not bring it back under a disabled group.
  group->setRenderingEnable(false);
  deep->setRenderingEnable(true);
  EXPECT_EQ(f.drawnAt(f.world), std::vector<float>{2.0f});
}

TEST(Graphics3DQueue, IncompleteSubmeshesAreSkipped) {
  Fixture f;
  Held<Appearance> a(appearance());
  // Submeshes without an appearance or without indices.
  auto* partial = new Mesh();
  partial->setVertexBuffer(f.vertices);
  // Submesh 0 is complete, 1 has no appearance and 2 has no indices, so this mesh should give one
  // draw.
  partial->setSubmeshCount(3);
  partial->setAppearance(0, a);
  partial->setIndexBuffer(0, f.indices);
  partial->setIndexBuffer(1, f.indices);
  partial->setAppearance(2, a);
  f.world->addChild(partial);
  // No vertex buffer; no submeshes; indices past the vertices.
  f.world->addChild(new Mesh(nullptr, f.indices, a));
  auto* empty = new Mesh();
  empty->setVertexBuffer(f.vertices);
  f.world->addChild(empty);
  // Indices 2, 3 and 4, while the buffer holds vertices 0 to 3. The mesh is committed, as is the
  // one that does draw below, so commit() is not what separates them.
  Held<IndexBuffer> tooFar(strip(2, 3));
  auto* outside = new Mesh(f.vertices, tooFar, a);
  outside->commit();
  f.world->addChild(outside);
  // A committed mesh within its vertices draws.
  auto* committed = new Mesh(f.vertices, f.indices, a);
  committed->commit();
  f.world->addChild(committed);

  std::vector<RecordedCall> draws = f.draw(f.world);
  std::set<std::pair<const VertexBuffer*, const IndexBuffer*>> drawn;
  // A set, because the draw order depends on serial numbers. The committed mesh is asked for its
  // buffers since commit() may have replaced them; the size check still demands two draws if it
  // has not.
  for (const RecordedCall& c : draws) drawn.insert({c.vertices, c.indices});
  std::set<std::pair<const VertexBuffer*, const IndexBuffer*>> expected = {
      {f.vertices, f.indices}, {committed->getVertexBuffer(), committed->getIndexBuffer(0)}};
  EXPECT_EQ(draws.size(), 2u);
  EXPECT_EQ(drawn, expected);
}

TEST(Graphics3DQueue, TransformsAndAlpha) {
  Fixture f;
  Held<Appearance> a(appearance());
  // render(node, null) on a mesh ignores the mesh's own translation.
  Held<Mesh> lone(new Mesh(f.vertices, f.indices, a));
  lone->setTranslation(5.0f, 6.0f, 7.0f);
  lone->setAlphaFactor(0.25f);
  f.draw(lone);
  ASSERT_EQ(f.g3d->recorder()->drawTransforms().size(), 1u);
  EXPECT_EQ(f.g3d->recorder()->drawTransforms()[0].at(0, 3), 0.0f);
  EXPECT_FLOAT_EQ(f.g3d->recorder()->draws()[0].alpha, 0.25f);

  // Under groups each level post-multiplies the next child's composite; the
  // ancestors' alpha factors are not multiplied in.
  auto* outer = new Group();
  outer->setScale(2.0f, 2.0f, 2.0f);
  outer->setAlphaFactor(0.5f);
  f.world->addChild(outer);
  Mesh* m = f.mesh(outer, a, 3.0f);
  m->setAlphaFactor(0.5f);
  f.world->setTranslation(100.0f, 0.0f, 0.0f);
  f.draw(f.world);
  ASSERT_EQ(f.g3d->recorder()->drawTransforms().size(), 1u);
  // The mesh's 3 is doubled by the outer scale. Alpha would be 0.25 if the outer factor were
  // multiplied in.
  Transform t = f.g3d->recorder()->drawTransforms()[0];
  EXPECT_FLOAT_EQ(t.at(0, 3), 6.0f);  // the world's own translation is not applied
  EXPECT_FLOAT_EQ(t.at(0, 0), 2.0f);
  EXPECT_FLOAT_EQ(f.g3d->recorder()->draws()[0].alpha, 0.5f);

  // A given transform stands for the root's own, then each child's follows.
  Transform given;
  given.postTranslate(0.0f, 10.0f, 0.0f);
  f.g3d->recorder()->calls.clear();
  f.g3d->render(outer, &given);
  // The given transform replaces outer's scale of 2, so x stays 3 and the diagonal is 1.
  t = f.g3d->recorder()->drawTransforms()[0];
  EXPECT_FLOAT_EQ(t.at(0, 3), 3.0f);
  EXPECT_FLOAT_EQ(t.at(1, 3), 10.0f);
  EXPECT_FLOAT_EQ(t.at(0, 0), 1.0f);
  // Each draw is framed by a push and a pop.
  const std::vector<RecordedCall>& calls = f.g3d->recorder()->calls;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].op + calls[1].op + calls[2].op, "pushrenderpop");
}

TEST(Graphics3D, WorldRender) {
  Held<Appearance> a(appearance());
  Held<Background> background(new Background());
  struct Case {
    const char* what;
    bool camera, inWorld, viewport;
    std::string ops;
  } cases[] = {
      {"no active camera", false, false, true, ""},
      {"a camera outside the world", true, false, true, ""},
      {"camera, clear, draw", true, true, true, "camera clear push render pop "},
      {"no clear before a viewport is set", true, true, false, "camera push render pop "},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.world->setBackground(background);
    f.mesh(f.world, a);
    auto* camera = new Camera();
    camera->setTranslation(0.0f, 0.0f, 5.0f);
    // Keeps the camera alive in the cases where the world does not take it.
    Held<Camera> held(camera);
    if (c.inWorld) f.world->addChild(camera);
    if (c.camera) f.world->setActiveCamera(camera);
    if (c.viewport) f.g3d->setViewport(0, 0, 320, 480);
    // Drops what binding and setup recorded, so that the camera call is at index 0 and the clear,
    // if there is one, at index 1.
    f.g3d->recorder()->calls.clear();
    // This overload takes its camera from the world; Fixture's draw() calls the node overload,
    // which works with the camera given to setCamera.
    f.g3d->render(f.world.get());
    std::string ops;
    for (const RecordedCall& call : f.g3d->recorder()->calls) ops += call.op + " ";
    EXPECT_EQ(ops, c.ops) << c.what;
    if (ops.empty()) continue;
    EXPECT_EQ(f.g3d->getCamera(nullptr), camera) << c.what;
    // The view is the inverse of the camera's place in the world.
    EXPECT_FLOAT_EQ(f.g3d->recorder()->calls[0].matrix2.at(2, 3), -5.0f) << c.what;
    if (c.viewport) {
      EXPECT_EQ(f.g3d->recorder()->calls[1].background, background.get()) << c.what;
    }
  }
}

TEST(Graphics3D, SetCameraStoresItsState) {
  Fixture f;
  Held<Camera> camera(new Camera());
  camera->setScope(6);
  // Height 2 and aspect 1 give a width of 2, hence 2 / 2 = 1 at (0, 0) of the projection.
  camera->setParallel(2.0f, 1.0f, 1.0f, 3.0f);
  Transform place;
  place.postTranslate(1.0f, 2.0f, 3.0f);
  f.g3d->setCamera(camera, &place);
  EXPECT_EQ(f.g3d->getCameraScope(), 6);
  EXPECT_FLOAT_EQ(f.g3d->getViewTransform().at(1, 3), -2.0f);
  EXPECT_FLOAT_EQ(f.g3d->getProjection().at(0, 0), 1.0f);
  Transform out;
  EXPECT_EQ(f.g3d->getCamera(&out), camera.get());
  EXPECT_FLOAT_EQ(out.at(2, 3), 3.0f);
  // One reference is the test's, the other the graphics object's; setting a null camera gives the
  // latter back.
  EXPECT_EQ(camera->getRefCount(), 2);

  f.g3d->setCamera(nullptr, nullptr);
  EXPECT_EQ(f.g3d->getCameraScope(), -1);
  // The identity also has 1 here, so it is the view and the scope that show the reset.
  EXPECT_FLOAT_EQ(f.g3d->getProjection().at(0, 0), 1.0f);
  EXPECT_FLOAT_EQ(f.g3d->getViewTransform().at(1, 3), 0.0f);
  EXPECT_EQ(camera->getRefCount(), 1);
}

TEST(Graphics3D, OneRendererPerTarget) {
  Held<RecordingGraphics3D> g3d(new RecordingGraphics3D());
  Held<Target> first(new Target()), second(new Target());

  // With nothing bound yet, a null target neither binds nor makes a renderer.
  g3d->bindTarget(nullptr);
  EXPECT_EQ(g3d->getRendererCount(), 0);
  EXPECT_EQ(g3d->getRenderer(), nullptr);

  g3d->bindTarget(first);
  RecordingRenderer* r1 = g3d->recorder();
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(first->getRefCount(), 2);
  EXPECT_EQ(g3d->getHints(), Graphics3D::DEFAULT_HINTS);
  ASSERT_EQ(r1->calls.size(), 1u);
  EXPECT_EQ(r1->calls[0].op, "bind");
  EXPECT_EQ(r1->calls[0].args[0], 320);
  EXPECT_EQ(r1->calls[0].args[1], 480);

  g3d->bindTarget(nullptr);  // keeps the first bound
  EXPECT_EQ(g3d->getTarget(), first.get());
  // Releasing gives up the reference to the target but keeps its renderer, which the next
  // bindTarget(first) finds again.
  g3d->releaseTarget();
  EXPECT_EQ(r1->calls.back().op, "release");
  EXPECT_EQ(g3d->getTarget(), nullptr);
  EXPECT_EQ(g3d->getRenderer(), nullptr);
  EXPECT_EQ(first->getRefCount(), 1);

  g3d->bindTarget(first, 7);
  EXPECT_EQ(g3d->recorder(), r1);
  EXPECT_EQ(g3d->getHints(), 7);
  g3d->bindTarget(second);  // replaces the first without a release
  EXPECT_EQ(first->getRefCount(), 1);
  EXPECT_NE(g3d->recorder(), r1);
  EXPECT_EQ(g3d->getRendererCount(), 2);
  g3d->bindTarget(first);
  EXPECT_EQ(g3d->recorder(), r1);
  EXPECT_EQ(g3d->getRendererCount(), 2);
  EXPECT_EQ(g3d->made.size(), 2u);
  g3d->releaseTarget();
}

TEST(Graphics3D, NothingBoundDrawsNothing) {
  Held<RecordingGraphics3D> g3d(new RecordingGraphics3D());
  Held<World> world(new World());
  Held<VertexBuffer> vb(triangleBuffer());
  Held<IndexBuffer> ib(strip());
  Held<Appearance> a(appearance());
  world->addChild(new Mesh(vb, ib, a));
  auto* camera = new Camera();
  world->addChild(camera);
  world->setActiveCamera(camera);

  // Without a renderer the viewport and camera are still stored, while clearing and rendering do
  // nothing.
  g3d->setViewport(1, 2, 3, 4);
  g3d->setCamera(camera, nullptr);
  g3d->clear(nullptr);
  g3d->render(world.get());
  g3d->render(world, nullptr);
  g3d->render(vb, ib, a, nullptr, -1, 1.0f);
  g3d->releaseTarget();
  EXPECT_EQ(g3d->getRendererCount(), 0);
  EXPECT_EQ(g3d->getViewportWidth(), 3);
  EXPECT_EQ(g3d->getCamera(nullptr), camera);
}

TEST(Graphics3D, Metaobjects) {
  Held<RecordingGraphics3D> g3d(new RecordingGraphics3D());
  RecordingRenderer r;
  struct Case {
    midp::Class* meta;
    const char* name;
  } cases[] = {{g3d->getClass(), "javax.microedition.m3g.Graphics3D"},
               {r.getClass(), "javax.microedition.m3g.renderer.Renderer"}};
  for (const Case& c : cases) {
    // getClass() and getName() return new objects that the caller deletes; newInstance() gives
    // null for both types.
    midp::String* name = c.meta->getName();
    EXPECT_STREQ(name->c_str(), c.name);
    EXPECT_EQ(c.meta->newInstance(), nullptr);
    delete name;
    delete c.meta;
  }
}

TEST(HashTable, BucketsGrowAndEveryKeyIsFound) {
  hash_table<midp::Object*, int> table;
  // The table is keyed by address, so this vector must not be resized once the keys are in.
  std::vector<Target> keys(40);
  // 1 bucket for the first key, 5 for the second, 13 for the fourth.
  const int buckets[] = {1, 5, 5, 13, 13, 13, 13, 29};
  // Each growth takes twice the old bucket count plus 3: 1, 5, 13, 29. It comes when the keys
  // would exceed half the buckets, rounded up: 1, 3 and 7.
  for (int i = 0; i < 40; ++i) {
    // Values start at 1, so a default 0 cannot pass for a stored value.
    table[&keys[i]] = i + 1;
    if (i < 8) {
      EXPECT_EQ(table.bucketCount(), buckets[i]) << i;
    }
  }
  EXPECT_EQ(table.size(), 40);
  for (int i = 0; i < 40; ++i) {
    ASSERT_NE(table.find(&keys[i]), nullptr);
    EXPECT_EQ(*table.find(&keys[i]), i + 1);
    // Entries keep their insertion order while the buckets grow.
    EXPECT_EQ(table.entry(i).key, &keys[i]);
  }
  Target absent;
  EXPECT_EQ(table.find(&absent), nullptr);
  // Unlike the [] operator, find() adds no entry for a key it does not know.
  EXPECT_EQ(table.size(), 40);
  // Lookup with insertion finds the existing entry.
  table[&keys[3]] = 99;
  EXPECT_EQ(*table.find(&keys[3]), 99);
  EXPECT_EQ(table.size(), 40);

  hash_table<midp::Object*, int> empty;
  EXPECT_EQ(empty.find(&absent), nullptr);
}
