// Objects built in code, written by M3GWriter and read back by Loader.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Held.h"
#include "M3GFiles.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/World.h"

using namespace m3g;

namespace {

void expectSameObject3D(const Object3D* a, const Object3D* b);

void expectSameSequence(const KeyframeSequence* a, const KeyframeSequence* b) {
  ASSERT_NE(b, nullptr);
  expectSameObject3D(a, b);
  EXPECT_EQ(a->getInterpolationType(), b->getInterpolationType());
  EXPECT_EQ(a->m_repeatMode, b->m_repeatMode);
  EXPECT_EQ(a->getDuration(), b->getDuration());
  EXPECT_EQ(a->getValidRangeFirst(), b->getValidRangeFirst());
  EXPECT_EQ(a->getValidRangeLast(), b->getValidRangeLast());
  ASSERT_EQ(a->getComponentCount(), b->getComponentCount());
  ASSERT_EQ(a->getKeyframeCount(), b->getKeyframeCount());
  int n = a->getComponentCount();
  std::vector<float> va(n + 1), vb(n + 1);
  for (int k = 0; k < a->getKeyframeCount(); ++k) {
    EXPECT_EQ(a->getKeyframe(k, va.data()), b->getKeyframe(k, vb.data())) << "keyframe " << k;
    for (int c = 0; c < n; ++c) EXPECT_EQ(va[c], vb[c]) << "keyframe " << k << " component " << c;
  }
}

void expectSameController(const AnimationController* a, const AnimationController* b) {
  ASSERT_NE(b, nullptr);
  expectSameObject3D(a, b);
  EXPECT_EQ(a->getSpeed(), b->getSpeed());
  EXPECT_EQ(a->getWeight(), b->getWeight());
  EXPECT_EQ(a->getActiveIntervalStart(), b->getActiveIntervalStart());
  EXPECT_EQ(a->getActiveIntervalEnd(), b->getActiveIntervalEnd());
  EXPECT_EQ(a->getRefSequenceTime(), b->getRefSequenceTime());
  EXPECT_EQ(a->getRefWorldTime(), b->getRefWorldTime());
}

void expectSameTrack(const AnimationTrack* a, const AnimationTrack* b) {
  ASSERT_NE(b, nullptr);
  expectSameObject3D(a, b);
  EXPECT_EQ(a->getProperty(), b->getProperty());
  ASSERT_EQ(a->getKeyframeSequence() != nullptr, b->getKeyframeSequence() != nullptr);
  if (a->getKeyframeSequence()) expectSameSequence(a->getKeyframeSequence(), b->getKeyframeSequence());
  ASSERT_EQ(a->getController() != nullptr, b->getController() != nullptr);
  if (a->getController()) expectSameController(a->getController(), b->getController());
}

void expectSameObject3D(const Object3D* a, const Object3D* b) {
  EXPECT_EQ(a->m_userID, b->m_userID);
  ASSERT_EQ(a->getAnimationTrackCount(), b->getAnimationTrackCount());
  for (int i = 0; i < a->getAnimationTrackCount(); ++i)
    expectSameTrack(a->getAnimationTrack(i), b->getAnimationTrack(i));
}

void expectSameTransformable(const Transformable* a, const Transformable* b) {
  expectSameObject3D(a, b);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a->getTranslation()[i], b->getTranslation()[i]);
    EXPECT_EQ(a->getScale()[i], b->getScale()[i]);
  }
  // The file holds degrees about an axis; the writer picks them so that the
  // same 16.16 quaternion comes back.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a->getOrientationx()[i], b->getOrientationx()[i]) << i;
  ASSERT_EQ(a->getTransform() != nullptr, b->getTransform() != nullptr);
  for (int i = 0; a->getTransform() && i < 16; ++i)
    EXPECT_EQ(a->getTransform()->elements()[i], b->getTransform()->elements()[i]);
}

void expectSameNodePart(const Node* a, const Node* b) {
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(a->getM3GUniqueClassID(), b->getM3GUniqueClassID());
  expectSameTransformable(a, b);
  EXPECT_EQ(a->isRenderingEnabled(), b->isRenderingEnabled());
  EXPECT_EQ(a->getAlphaFactorx(), b->getAlphaFactorx());
  EXPECT_EQ(a->getScope(), b->getScope());
}

void expectSameCamera(const Camera* a, const Camera* b) {
  expectSameNodePart(a, b);
  ASSERT_EQ(a->getProjectionType(), b->getProjectionType());
  Transform pa, pb;
  a->getProjection(&pa);
  b->getProjection(&pb);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pa.elements()[i], pb.elements()[i]);
}

void expectSameGroup(const Group* a, const Group* b);

void expectSameNode(const Node* a, const Node* b) {
  expectSameNodePart(a, b);
  switch (a->getM3GUniqueClassID()) {
    case ClassID::CAMERA:
      expectSameCamera(static_cast<const Camera*>(a), static_cast<const Camera*>(b));
      break;
    case ClassID::GROUP:
    case ClassID::WORLD:
      expectSameGroup(static_cast<const Group*>(a), static_cast<const Group*>(b));
      break;
    default:
      break;
  }
}

void expectSameGroup(const Group* a, const Group* b) {
  ASSERT_EQ(a->getChildCount(), b->getChildCount());
  for (int i = 0; i < a->getChildCount(); ++i) {
    expectSameNode(a->getChild(i), b->getChild(i));
    EXPECT_EQ(b->getChild(i)->getParent(), b);
  }
  if (a->getM3GUniqueClassID() != ClassID::WORLD) return;
  auto* wa = static_cast<const World*>(a);
  auto* wb = static_cast<const World*>(b);
  ASSERT_EQ(wa->getActiveCamera() != nullptr, wb->getActiveCamera() != nullptr);
  // The active camera is the very child the world holds.
  for (int i = 0; i < a->getChildCount(); ++i) {
    if (a->getChild(i) == wa->getActiveCamera()) {
      EXPECT_EQ(b->getChild(i), wb->getActiveCamera());
    }
  }
  EXPECT_EQ(wb->getBackground(), nullptr);
}

KeyframeSequence* sequence(int interpolation, int components, int keys) {
  auto* s = new KeyframeSequence();
  s->m_userID = 19;
  s->setInterpolation(interpolation);
  s->m_repeatMode = KeyframeSequence::LOOP;
  s->setDuration(1000 * keys);
  s->setKeyframeSize(keys, components);
  s->setValidRange(0, keys - 1);
  midp::array<float> v(components);
  for (int k = 0; k < keys; ++k) {
    for (int c = 0; c < components; ++c) v[c] = 0.25f * static_cast<float>(k * 7 + c) - 1.0f;
    s->setKeyframe(k, 1000 * k + 1, v);
  }
  return s;
}

AnimationController* controller() {
  auto* c = new AnimationController();
  c->m_userID = 1;
  c->setActiveInterval(100, 5000);
  c->setPosition(250.0f, 40);
  c->setSpeed(1.5f, 40);
  c->m_weight = 0.75f;
  return c;
}

AnimationTrack* track(int property, int components) {
  auto* t = new AnimationTrack();
  t->m_userID = 2;
  t->setKeyframeSequence(sequence(KeyframeSequence::LINEAR, components, 3));
  t->setController(controller());
  t->setProperty(property);
  return t;
}

void transformed(Transformable* t) {
  t->setTranslation(1.5f, -2.0f, 30.25f);
  t->setScale(2.0f, 0.5f, 1.0f);
  t->setOrientation(30.0f, 0.0f, 1.0f, 0.0f);
}

Camera* camera(int projection) {
  auto* c = new Camera();
  c->m_userID = 5;
  c->setTranslation(0.0f, 2.0f, 10.0f);
  c->setOrientation(-15.0f, 1.0f, 0.0f, 0.0f);
  if (projection == Camera::PERSPECTIVE) c->setPerspective(60.0f, 1.5f, 0.1f, 100.0f);
  if (projection == Camera::PARALLEL) c->setParallel(8.0f, 1.5f, -1.0f, 1.0f);
  if (projection == Camera::GENERIC) {
    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i) * 0.5f - 3.0f;
    Transform t;
    t.set(m);
    c->setGeneric(&t);
  }
  return c;
}

Group* group() {
  auto* g = new Group();
  g->m_userID = 9;
  transformed(g);
  float m[16] = {1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6, 0, 0, 0, 1};
  Transform t;
  t.set(m);
  g->setTransform(&t);
  g->setScope(0x0F0F);
  g->setAlphaFactor(128 / 255.0f);
  g->setRenderingEnable(false);
  auto* inner = new Group();
  inner->setOrientation(200.0f, 1.0f, 1.0f, -1.0f);
  inner->addAnimationTrack(track(AnimationProperty::TRANSLATION, 3));
  inner->addChild(camera(Camera::PERSPECTIVE));
  g->addChild(inner);
  g->addChild(new Group());
  return g;
}

World* world() {
  auto* w = new World();
  w->m_userID = 22;
  Camera* c = camera(Camera::PERSPECTIVE);
  w->addChild(group());
  w->addChild(c);
  w->setActiveCamera(c);
  w->addAnimationTrack(track(AnimationProperty::ALPHA, 1));
  return w;
}

struct Row {
  const char* name;
  std::function<Object3D*()> make;
  std::function<void(const Object3D*, const Object3D*)> same;
};

template <class T>
std::function<void(const Object3D*, const Object3D*)> as(void (*f)(const T*, const T*)) {
  return [f](const Object3D* a, const Object3D* b) {
    ASSERT_EQ(b->getM3GUniqueClassID(), a->getM3GUniqueClassID());
    f(static_cast<const T*>(a), static_cast<const T*>(b));
  };
}

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"AnimationController", [] { return controller(); }, as(expectSameController)},
      {"AnimationTrack", [] { return track(AnimationProperty::ORIENTATION, 4); }, as(expectSameTrack)},
      {"KeyframeSequence", [] { return sequence(KeyframeSequence::STEP, 2, 4); }, as(expectSameSequence)},
      {"PerspectiveCamera", [] { return camera(Camera::PERSPECTIVE); }, as(expectSameNode)},
      {"ParallelCamera", [] { return camera(Camera::PARALLEL); }, as(expectSameNode)},
      {"GenericCamera", [] { return camera(Camera::GENERIC); }, as(expectSameNode)},
      {"Group", [] { return group(); }, as(expectSameNode)},
      {"World", [] { return world(); }, as(expectSameNode)},
  };
  return table;
}

}  // namespace

class RoundTrip : public ::testing::TestWithParam<std::tuple<size_t, int>> {};

TEST_P(RoundTrip, WriterToLoader) {
  const Row& row = rows()[std::get<0>(GetParam())];
  Held<Object3D> original(row.make());
  Loaded loaded(M3GWriter::write({original.get()}, std::get<1>(GetParam())));
  ASSERT_EQ(loaded.size(), 1);
  row.same(original, loaded[0]);
}

INSTANTIATE_TEST_SUITE_P(Types, RoundTrip,
                         ::testing::Combine(::testing::Range<size_t>(0, rows().size()),
                                            ::testing::Values(M3GWriter::STORED, M3GWriter::ZLIB)),
                         [](const ::testing::TestParamInfo<RoundTrip::ParamType>& info) {
                           return std::string(rows()[std::get<0>(info.param)].name) +
                                  (std::get<1>(info.param) == M3GWriter::ZLIB ? "Zlib" : "Stored");
                         });
