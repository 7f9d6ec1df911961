/*
 * Checks the nodes of a scene: how they keep alpha, visibility and scope, own children, duplicate,
 * project and map points from one node's space to another's. A group holds a counted reference to
 * each child, while a child's pointer to its parent is not counted, so the lifetime of a tree runs
 * from the top down. Transform queries walk between a node and its ancestor with one static
 * scratch list that all threads share; it has to be empty and unlocked again after each query,
 * whether that succeeded or not.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Held.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/World.h"

using namespace m3g;

namespace {

// Sends one point through the transform and expects w to stay 1, which holds for the moves, turns
// and scalings used here. The point is the origin unless given.
void expectPoint(const Transform& t, float x, float y, float z, float px = 0, float py = 0, float pz = 0) {
  float v[4] = {px, py, pz, 1};
  t.transform(v, 4);
  EXPECT_NEAR(v[0], x, 1e-3f);
  EXPECT_NEAR(v[1], y, 1e-3f);
  EXPECT_NEAR(v[2], z, 1e-3f);
  EXPECT_NEAR(v[3], 1, 1e-5f);
}

// A transform that is easy to recognise: it takes the origin to (7, 7, 7). Left in an output, it
// shows that the call wrote nothing; gone, that the whole matrix was overwritten.
Transform marked() {
  Transform t;
  t.postTranslate(7, 7, 7);
  return t;
}

}  // namespace

TEST(Node, DefaultsAndAlpha) {
  Held<Group> n(new Group());
  EXPECT_EQ(n->getParent(), nullptr);
  EXPECT_TRUE(n->isRenderingEnabled());
  // Alpha is kept in 16.16 fixed point, where 65536 stands for 1.0.
  EXPECT_EQ(n->getAlphaFactorx(), 65536);
  EXPECT_EQ(n->getScope(), -1);

  // The stored values fit adding a half and then cutting toward zero: 0.99999 x 65536 + 0.5 =
  // 65535.8 gives 65535, and -32768 + 0.5 = -32767.5 gives -32767. Nothing is clamped, so 2.0 is
  // stored as 131072.
  struct Case {
    float in;
    int stored;
  } cases[] = {{0.5f, 32768}, {1.0f, 65536}, {0.99999f, 65535}, {-0.5f, -32767}, {0.0f, 0}, {2.0f, 131072}};
  for (const Case& c : cases) {
    n->setAlphaFactor(c.in);
    EXPECT_EQ(n->getAlphaFactorx(), c.stored) << c.in;
  }
  n->setAlphaFactor(0.5f);
  EXPECT_EQ(n->getAlphaFactor(), 0.5f);
  // The fixed-point setter stores the number as it is, even a negative one.
  n->setAlphaFactorx(-7);
  EXPECT_EQ(n->getAlphaFactorx(), -7);
}

TEST(Node, AnimationProperties) {
  Held<Group> n(new Group());
  // A float sample turns rendering on only above 0.5; exactly 0.5 leaves it off.
  struct FloatCase {
    float v;
    bool enabled;
  } visibility[] = {{0.5f, false}, {0.50001f, true}, {-1.0f, false}, {1.0f, true}};
  midp::array<float> f(1);
  for (const FloatCase& c : visibility) {
    f[0] = c.v;
    n->updateAnimationProperty(AnimationProperty::VISIBILITY, f);
    EXPECT_EQ(n->isRenderingEnabled(), c.enabled) << c.v;
  }
  // In fixed point a half is 32768, and here the half itself turns rendering on, unlike the float
  // samples above.
  struct IntCase {
    int v;
    bool enabled;
  } fixedVisibility[] = {{32768, true}, {32767, false}, {65536, true}, {0, false}};
  midp::array<int> x(1);
  for (const IntCase& c : fixedVisibility) {
    x[0] = c.v;
    n->updateAnimationProperty(AnimationProperty::VISIBILITY, x);
    EXPECT_EQ(n->isRenderingEnabled(), c.enabled) << c.v;
  }
  f[0] = 0.25f;
  n->updateAnimationProperty(AnimationProperty::ALPHA, f);
  // A float alpha is converted, 0.25 x 65536 = 16384, while the fixed-point sample below is stored
  // unchanged.
  EXPECT_EQ(n->getAlphaFactorx(), 16384);
  x[0] = 1234;
  n->updateAnimationProperty(AnimationProperty::ALPHA, x);
  EXPECT_EQ(n->getAlphaFactorx(), 1234);
  // Other properties and empty samples change nothing.
  n->updateAnimationProperty(999, x);
  n->updateAnimationProperty(AnimationProperty::ALPHA, midp::array<int>());
  EXPECT_EQ(n->getAlphaFactorx(), 1234);
}

TEST(Group, Children) {
  Held<Group> g(new Group());
  EXPECT_EQ(g->getChildCount(), 0);
  EXPECT_EQ(g->getChild(0), nullptr);
  // Null is ignored in both directions, so it takes up no place in the list.
  g->addChild(nullptr);
  g->removeChild(nullptr);
  EXPECT_EQ(g->getChildCount(), 0);

  Node* kids[11];
  for (int i = 0; i < 11; ++i) g->addChild(kids[i] = new Group());
  ASSERT_EQ(g->getChildCount(), 11);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(g->getChild(i), kids[i]);
    EXPECT_EQ(kids[i]->getParent(), g.get());
    // The group's reference is the only one, so removing a child that nobody else holds would
    // delete it.
    EXPECT_EQ(kids[i]->getRefCount(), 1);
  }
  EXPECT_EQ(g->getChild(11), nullptr);
  EXPECT_EQ(g->getChild(-1), nullptr);

  // Removing a node that is not a child clears its parent all the same.
  Held<Group> other(new Group());
  Held<Group> stranger(new Group());
  other->addChild(stranger);
  g->removeChild(stranger);
  EXPECT_EQ(stranger->getParent(), nullptr);
  // The child list of `other` is not touched by the call on `g`: it still counts the node and
  // holds its reference, although the node no longer names a parent.
  EXPECT_EQ(other->getChildCount(), 1);

  // The hold has to come before the removal, which gives up the group's reference, the only other
  // one.
  Held<Node> kept(kids[3]);
  g->removeChild(kept);
  EXPECT_EQ(kept->getParent(), nullptr);
  EXPECT_EQ(kept->getRefCount(), 1);
  ASSERT_EQ(g->getChildCount(), 10);
  // The later children move down one place, so the indices stay without gaps and an index kept
  // from before now means the next child.
  EXPECT_EQ(g->getChild(3), kids[4]);
}

TEST(Group, DestructorOrphansChildren) {
  Held<Group> a(new Group()), b(new Group());
  {
    Held<Group> g(new Group());
    g->addChild(a);
    g->addChild(b);
    g->addChild(new Group());  // held by the group alone: deleted with it
  }
  // Children that are held elsewhere outlive the group. Their parent pointer has to be cleared, or
  // it would point at a deleted object.
  EXPECT_EQ(a->getParent(), nullptr);
  EXPECT_EQ(b->getParent(), nullptr);
  EXPECT_EQ(a->getRefCount(), 1);
}

TEST(World, CameraAndBackground) {
  Held<Camera> c1(new Camera()), c2(new Camera());
  Held<Background> bg(new Background());
  {
    Held<World> w(new World());
    EXPECT_EQ(w->getActiveCamera(), nullptr);
    EXPECT_EQ(w->getBackground(), nullptr);
    w->setActiveCamera(c1);
    w->setActiveCamera(c1);  // the one held already
    // One reference is ours and one is the world's. Setting the same camera again must not count
    // it twice.
    EXPECT_EQ(c1->getRefCount(), 2);
    w->setActiveCamera(c2);
    // Replacing the camera releases the old one.
    EXPECT_EQ(c1->getRefCount(), 1);
    w->setBackground(bg);
    EXPECT_EQ(w->getActiveCamera(), c2.get());
    EXPECT_EQ(w->getBackground(), bg.get());
    EXPECT_EQ(bg->getRefCount(), 2);
  }
  // The world gave back both references when it was deleted at the end of the braces.
  EXPECT_EQ(c2->getRefCount(), 1);
  EXPECT_EQ(bg->getRefCount(), 1);
  EXPECT_TRUE(bg->isColorClearEnabled());
  EXPECT_TRUE(bg->isDepthClearEnabled());
  EXPECT_EQ(bg->getColor(), 0);
}

// Builds a world with ID 1 over a group with ID 2 over a group with ID 3, plus a camera, and
// compares the duplicate level by level. Each copied node has to be a new object whose parent is
// the copy above it, not the source.
TEST(Group, DuplicateIsDeep) {
  Held<World> w(new World());
  w->m_userID = 1;
  auto* a = new Group();
  a->m_userID = 2;
  a->setTranslation(1, 2, 3);
  a->setAlphaFactor(0.25f);
  a->setRenderingEnable(false);
  a->setScope(6);
  auto* a1 = new Group();
  a1->m_userID = 3;
  a->addChild(a1);
  auto* cam = new Camera();
  w->addChild(a);
  w->addChild(cam);
  // The camera is both a child and the active camera, so the world refers to it in two ways.
  w->setActiveCamera(cam);
  w->setBackground(new Background());

  Held<Object3D> copy(w->duplicate());
  Group* g = m3g_cast<Group>(copy.get());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->getM3GUniqueClassID(), ClassID::GROUP) << "a world duplicates into a plain group";
  EXPECT_EQ(g->m_userID, 1);
  ASSERT_EQ(g->getChildCount(), 1) << "the camera cannot be duplicated and is left out";
  Group* ca = m3g_cast<Group>(g->getChild(0));
  ASSERT_NE(ca, nullptr);
  EXPECT_NE(ca, a);
  EXPECT_EQ(ca->getParent(), g);
  EXPECT_EQ(ca->m_userID, 2);
  EXPECT_EQ(ca->getTranslation()[2], 3.0f);
  // 0.25 in fixed point is 0.25 x 65536 = 16384.
  EXPECT_EQ(ca->getAlphaFactorx(), 16384);
  EXPECT_FALSE(ca->isRenderingEnabled());
  EXPECT_EQ(ca->getScope(), 6);
  ASSERT_EQ(ca->getChildCount(), 1);
  EXPECT_NE(ca->getChild(0), a1);
  EXPECT_EQ(ca->getChild(0)->m_userID, 3);
  EXPECT_EQ(ca->getChild(0)->getParent(), ca);
  EXPECT_EQ(a1->getParent(), a) << "the source is untouched";
}

TEST(Camera, Projections) {
  Held<Camera> c(new Camera());
  Transform p = marked();
  EXPECT_EQ(c->getProjection(&p), Camera::GENERIC);
  // A new camera is generic with the identity as its matrix, and all 16 elements of the marked
  // output are overwritten.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p.elements()[i], Transform::s_identity[i]);

  // For a perspective, a is the vertical angle in degrees, b the width over the height, and n and
  // f the near and far planes. Then m11 = 1 / tan(a / 2), m00 = m11 / b, m22 = -(f + n) / (f - n)
  // and m23 = -2fn / (f - n). With n = 1 and f = 10 the last two are -11/9 and -20/9.
  struct Case {
    int type;
    float a, b, n, f;
    // For a parallel projection a is the height of the view: 2 gives m11 = 2 / 2 = 1 and, at a
    // ratio of 1.5, m00 = 2 / 3. Depth 0 to 10 gives m22 = -2 / 10 and m23 = -10 / 10.
    float m00, m11, m22, m23, m32, m33;
  } cases[] = {
      // The series stands in for tan(45 degrees): t is about 0.99917, not 1.
      {Camera::PERSPECTIVE, 90, 1, 1, 10, 1.00083f, 1.00083f, -11.0f / 9, -20.0f / 9, -1, 0},
      {Camera::PERSPECTIVE, 60, 2, 0.5f, 100, 0.866f, 1.732f, -100.5f / 99.5f, -100.0f / 99.5f, -1, 0},
      {Camera::PARALLEL, 2, 1.5f, 0, 10, 2.0f / 3, 1, -0.2f, -1, 0, 1},
  };
  for (const Case& k : cases) {
    if (k.type == Camera::PERSPECTIVE)
      c->setPerspective(k.a, k.b, k.n, k.f);
    else
      c->setParallel(k.a, k.b, k.n, k.f);
    EXPECT_EQ(c->getProjection(&p), k.type);
    // The two entries that depend on the tangent get a wider tolerance than the depth entries,
    // which come from plain arithmetic.
    EXPECT_NEAR(p.at(0, 0), k.m00, 2e-3f) << k.a;
    EXPECT_NEAR(p.at(1, 1), k.m11, 2e-3f) << k.a;
    EXPECT_NEAR(p.at(2, 2), k.m22, 1e-5f) << k.a;
    EXPECT_NEAR(p.at(2, 3), k.m23, 1e-5f) << k.a;
    EXPECT_EQ(p.at(3, 2), k.m32) << k.a;
    EXPECT_EQ(p.at(3, 3), k.m33) << k.a;
    EXPECT_EQ(p.at(0, 1), 0);
    EXPECT_EQ(p.at(0, 3), 0);
    EXPECT_EQ(p.at(1, 3), 0);
  }
  c->setPerspective(90, 1, 1, 10);
  c->getProjection(&p);
  // The band from 1.0008 to 1.0009 admits 1 / 0.99917 = 1.00083 and shuts out the exact 1, so a
  // more accurate tangent would fail here.
  EXPECT_GT(p.at(1, 1), 1.0008f);  // not the exact tangent
  EXPECT_LT(p.at(1, 1), 1.0009f);

  Transform q;
  // The same projection in 16.16 fixed point: 90 degrees, ratio 1, planes 1 and 10. The matrix has
  // to match the float version exactly.
  c->setPerspectivex(90 << 16, 65536, 65536, 10 << 16);
  c->getProjection(&q);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(q.elements()[i], p.elements()[i]);

  Transform g = marked();
  c->setGeneric(&g);
  g.setIdentity();  // copied, not held
  // With a null output the call only reports the type.
  EXPECT_EQ(c->getProjection(nullptr), Camera::GENERIC);
  c->getProjection(&q);
  EXPECT_EQ(q.at(0, 3), 7);

  EXPECT_EQ(c->duplicate(), nullptr);
  Held<Camera> direct(new Camera());
  // duplicate() gives null for a camera, but duplicateTo() still copies the projection into a
  // camera that exists already.
  c->duplicateTo(direct);
  Transform d;
  EXPECT_EQ(direct->getProjection(&d), Camera::GENERIC);
  EXPECT_EQ(d.at(0, 3), 7);
}

TEST(Node, TransformToRelatedNodes) {
  Held<Group> root(new Group());
  root->setTranslation(100, 0, 0);  // the far end's composite never counts
  auto* a = new Group();
  a->setTranslation(0, 2, 0);
  a->setOrientation(90, 0, 0, 1);
  auto* b = new Group();
  b->setTranslation(1, 0, 0);
  auto* c = new Group();
  c->setScale(2, 2, 2);
  auto* sibling = new Group();
  sibling->setTranslation(5, 0, 0);
  root->addChild(a);
  a->addChild(b);
  b->addChild(c);
  root->addChild(sibling);
  Held<Group> stranger(new Group());

  // Traced from c to root, (1, 0, 0) is doubled to (2, 0, 0), moved by b to (3, 0, 0), turned by a
  // to (0, 3, 0) and moved to (0, 5, 0). From root to c the origin takes the inverse steps: (0,
  // -2, 0), (-2, 0, 0), (-3, 0, 0), then halved to -1.5. Related means that one node is the other
  // or lies above it; siblings under one root do not count.
  struct Case {
    const Node* from;
    const Node* to;
    bool related;
    float px, x, y, z;  // (px, 0, 0) maps to (x, y, z)
  } cases[] = {
      {b, a, true, 0, 1, 0, 0},         {a, b, true, 0, -1, 0, 0},
      {c, root, true, 1, 0, 5, 0},  // K(a) x K(b) x K(c)
      {root, c, true, 0, -1.5f, 0, 0},  {sibling, root, true, 0, 5, 0, 0},
      {c, c, true, 3, 3, 0, 0},         {root, root, true, 1, 1, 0, 0},
      {sibling, a, false, 0, 0, 0, 0},  {c, sibling, false, 0, 0, 0, 0},
      {stranger, c, false, 0, 0, 0, 0}, {c, nullptr, false, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    Transform out = marked();
    EXPECT_EQ(k.from->getTransformTo(k.to, &out), k.related);
    if (k.related)
      expectPoint(out, k.x, k.y, k.z, k.px);
    else
      expectPoint(out, 7, 7, 7);  // unchanged
  }
  // The failed queries have to empty the scratch list as well, and the counts below show that no
  // reference from the walks was left behind.
  EXPECT_EQ(Node::s_nodeList->size(), 0);
  EXPECT_EQ(root->getRefCount(), 1);
  EXPECT_EQ(c->getRefCount(), 1);
}

TEST(Node, TransformToKeepsAnUnheldRootAlive) {
  // Nobody holds this root (count 0): a failed query must not delete it.
  auto* root = new Group();
  auto* child = new Group();
  root->addChild(child);
  Held<Group> stranger(new Group());
  Transform out;
  EXPECT_FALSE(child->getTransformTo(stranger, &out));
  EXPECT_EQ(root->getRefCount(), 0);
  EXPECT_EQ(root->getChild(0), child);
  EXPECT_TRUE(child->getTransformTo(root, &out));
  // With no holder, the root has to be deleted by hand. That also deletes the child, which only
  // the root holds.
  delete root;
}

TEST(Node, ScratchListGrowsAndNeverShrinks) {
  Held<Group> root(new Group());
  Group* leaf = root;
  // Twelve groups in a chain, each moved by one unit, so the full walk adds up to 12.
  for (int i = 0; i < 12; ++i) {
    auto* g = new Group();
    g->setTranslation(1, 0, 0);
    leaf->addChild(g);
    leaf = g;
  }
  Transform out;
  ASSERT_TRUE(leaf->getTransformTo(root, &out));
  expectPoint(out, 12, 0, 0);
  EXPECT_EQ(Node::s_nodeList->size(), 0);
  // The list is static, so queries in other tests may have enlarged it already. That is why this
  // is a lower bound and not an exact size.
  EXPECT_GE(Node::s_nodeList->m_capacity, 20);
  int capacity = Node::s_nodeList->m_capacity;
  ASSERT_TRUE(root->getTransformTo(leaf, &out));
  expectPoint(out, -12, 0, 0);
  // The way down over the same chain fits in the room that is already there, so the capacity must
  // not change.
  EXPECT_EQ(Node::s_nodeList->m_capacity, capacity);
}

// Two threads share the scratch list; under ThreadSanitizer this shows the
// flag orders every use of it.
TEST(Node, TransformToFromTwoThreads) {
  Held<Group> root(new Group());
  Group* chainA = root;
  Group* chainB = root;
  // Two separate chains below one root, six units along x and six along y. A walk that picked up
  // nodes of the other thread would give a wrong point.
  for (int i = 0; i < 6; ++i) {
    auto* ga = new Group();
    ga->setTranslation(1, 0, 0);
    chainA->addChild(ga);
    chainA = ga;
    auto* gb = new Group();
    gb->setTranslation(0, 1, 0);
    chainB->addChild(gb);
    chainB = gb;
  }
  // Composites are rebuilt inside the guarded walk, so stale ones are fine.
  int failures[2] = {0, 0};
  // Each thread writes only its own element of `failures`, and the totals are read after both
  // joins, so the counters need no lock.
  auto run = [&](int which, const Node* leaf, float x, float y) {
    for (int i = 0; i < 300; ++i) {
      Transform out;
      // Even rounds go up and odd rounds go down, so both directions meet the other thread's
      // walks. Going down gives the same distance negated.
      bool up = i % 2 == 0;
      bool ok = up ? leaf->getTransformTo(root, &out) : root->getTransformTo(leaf, &out);
      float v[4] = {0, 0, 0, 1};
      out.transform(v, 4);
      float sign = up ? 1.0f : -1.0f;
      // Exact comparison works because sums of whole units are exact in a float, and -0 compares
      // equal to 0.
      if (!ok || v[0] != sign * x || v[1] != sign * y) ++failures[which];
    }
  };
  std::thread t1(run, 0, chainA, 6.0f, 0.0f);
  std::thread t2(run, 1, chainB, 0.0f, 6.0f);
  t1.join();
  t2.join();
  EXPECT_EQ(failures[0], 0);
  EXPECT_EQ(failures[1], 0);
  // A flag left set would keep the next query from getting the list.
  EXPECT_FALSE(Node::s_nodeListLocked.load());
}

TEST(Node, CastByClassId) {
  Held<Group> group(new Group());
  Held<World> world(new World());
  Held<Camera> camera(new Camera());
  Held<Background> background(new Background());
  Held<Image2D> image(new Image2D());
  // The table holds plain Object3D pointers, so the cast has to tell nodes from other objects at
  // run time. Groups, worlds and cameras are nodes, backgrounds and images are not, and null gives
  // null.
  struct Case {
    Object3D* o;
    bool node;
  } cases[] = {{group, true}, {world, true}, {camera, true}, {background, false}, {image, false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.o ? c.o->getM3GUniqueClassID() : -1);
    // The static cast is evaluated only for the entries that are marked as nodes.
    EXPECT_EQ(m3g_cast<Node>(c.o), c.node ? static_cast<Node*>(c.o) : nullptr);
  }
}
