/*
 * Checks keyframe animation from the bottom up: sequences sampled at a time, controllers that turn
 * world time into sequence time, tracks that join the two and apply the weight, and animate(),
 * which carries the samples into a tree of groups. A sequence remembers the keyframes its last
 * sampling found and a track keeps one sample buffer, so several tests depend on the order of
 * their calls. Expected values are worked out by hand from the key times, and sentinel values show
 * when nothing was written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Held.h"
#include "iphone/microedition/Number.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Group.h"

using namespace m3g;

namespace {

using Values = std::vector<float>;

// The value needs at least as many elements as the sequence has components, because makeSequence
// reads that many without checking.
struct Key {
  int time;
  Values value;
};

// Builds a sequence whose valid range covers all the keys unless told otherwise. A negative last
// stands for the final key, so only first can be used to pass a negative bound through to
// setValidRange.
KeyframeSequence* makeSequence(int interpolation, int repeat, int duration, int components,
                               const std::vector<Key>& keys, int first = 0, int last = -1) {
  auto* s = new KeyframeSequence();
  s->setInterpolation(interpolation);
  s->m_repeatMode = repeat;
  s->setDuration(duration);
  s->setKeyframeSize(static_cast<int>(keys.size()), components);
  s->setValidRange(first, last < 0 ? static_cast<int>(keys.size()) - 1 : last);
  // One array is refilled for each key, which works because setKeyframe copies the values out. It
  // has at least one element even when components is 0.
  midp::array<float> v(components > 0 ? components : 1);
  for (size_t k = 0; k < keys.size(); ++k) {
    for (int c = 0; c < components; ++c) v[c] = keys[k].value[c];
    s->setKeyframe(static_cast<int>(k), keys[k].time, v);
  }
  return s;
}

// A null controller is accepted and gives a track that produces no samples. The new track is meant
// to go straight to addAnimationTrack, whose object then keeps it.
AnimationTrack* makeTrack(KeyframeSequence* seq, AnimationController* ctrl, int property) {
  auto* t = new AnimationTrack();
  t->setKeyframeSequence(seq);
  t->setController(ctrl);
  t->setProperty(property);
  return t;
}

constexpr int LIN = KeyframeSequence::LINEAR, SLERP = KeyframeSequence::SLERP, SPLINE = KeyframeSequence::SPLINE,
              SQUAD = KeyframeSequence::SQUAD, STEP = KeyframeSequence::STEP;
constexpr int CONST = KeyframeSequence::CONSTANT, LOOP = KeyframeSequence::LOOP;

}  // namespace

// Each row samples a newly built sequence once, so no keyframes found by an earlier row can affect
// it.
TEST(KeyframeSequence, Sampling) {
  const std::vector<Key> ramp = {{0, {0}}, {1000, {10}}};
  // Across the loop's seam the keys are 200 apart, from 900 to 100 of the next round. Time 950 is
  // a quarter of the way from 8 to 0, giving 6, and time 50 is three quarters, giving 2. Time -50
  // is not moved into 0 to 1000 but falls in the same gap one round earlier, again a quarter of
  // the way, giving 6.
  const std::vector<Key> loopKeys = {{100, {0}}, {900, {8}}};
  const std::vector<Key> steps = {{0, {1}}, {100, {2}}, {200, {3}}};
  const std::vector<Key> lateSteps = {{50, {1}}, {100, {2}}, {200, {3}}};
  // The two quaternions are negatives of each other and mean the same rotation. The sampler flips
  // one of them, so halfway is still (0, 0, 0, 1); a blend without the flip would give zero.
  const std::vector<Key> turn = {{0, {0, 0, 0, 1}}, {1000, {0, 0, 0, -1}}};
  // Halfway gives 0.5 and 0.5, not the 0.707 of a true spherical blend, so the samples are not
  // unit quaternions.
  const std::vector<Key> quarter = {{0, {0, 0, 0, 1}}, {1000, {1, 0, 0, 0}}};
  // With the range 1 to 9 clamped to keys 1 and 2, time 0 lies before the first valid key and
  // gives 10. With -3 to 0 only key 0 is left, so time 1500 gives 0.
  const std::vector<Key> three = {{0, {0}}, {1000, {10}}, {2000, {20}}};
  const std::vector<Key> vec3 = {{0, {0, 10, -2}}, {100, {4, 20, 2}}};
  struct Case {
    const char* what;
    int interpolation, repeat, duration, components;
    const std::vector<Key>* keys;
    int first, last;
    float t;
    Values expected;  // empty: writes nothing
  } cases[] = {
      {"constant before the first key", LIN, CONST, 1000, 1, &ramp, 0, -1, -5, {0}},
      {"constant between keys", LIN, CONST, 1000, 1, &ramp, 0, -1, 250, {2.5f}},
      {"constant at the last key", LIN, CONST, 1000, 1, &ramp, 0, -1, 1000, {10}},
      {"constant after the last key", LIN, CONST, 1000, 1, &ramp, 0, -1, 5000, {10}},
      {"spline samples linearly", SPLINE, CONST, 1000, 1, &ramp, 0, -1, 250, {2.5f}},
      {"three components", LIN, CONST, 100, 3, &vec3, 0, -1, 25, {1, 12.5f, -1}},
      {"loop reduces the time", LIN, LOOP, 1000, 1, &loopKeys, 0, -1, 1500, {4}},
      {"loop after the last key wraps to the first", LIN, LOOP, 1000, 1, &loopKeys, 0, -1, 950, {6}},
      {"loop before the first key comes from the last", LIN, LOOP, 1000, 1, &loopKeys, 0, -1, 50, {2}},
      {"a negative time stays negative", LIN, LOOP, 1000, 1, &loopKeys, 0, -1, -50, {6}},
      {"loop with duration 0 keeps the time", LIN, LOOP, 0, 1, &ramp, 0, -1, 250, {2.5f}},
      {"step between keys", STEP, CONST, 300, 1, &steps, 0, -1, 150, {2}},
      {"step at the last key", STEP, CONST, 300, 1, &steps, 0, -1, 200, {3}},
      {"step before the first, constant", STEP, CONST, 300, 1, &steps, 0, -1, -10, {1}},
      {"step after the last", STEP, CONST, 300, 1, &steps, 0, -1, 999, {3}},
      {"step before the first, loop", STEP, LOOP, 300, 1, &lateSteps, 0, -1, 10, {3}},
      {"step loop reduced", STEP, LOOP, 300, 1, &lateSteps, 0, -1, 360, {1}},
      {"slerp takes the shorter arc", SLERP, CONST, 1000, 4, &turn, 0, -1, 500, {0, 0, 0, 1}},
      {"slerp is a plain blend", SLERP, CONST, 1000, 4, &quarter, 0, -1, 500, {0.5f, 0, 0, 0.5f}},
      {"squad blends like slerp", SQUAD, CONST, 1000, 4, &quarter, 0, -1, 250, {0.25f, 0, 0, 0.75f}},
      {"valid range past the keys is clamped", LIN, CONST, 2000, 1, &three, 1, 9, 0, {10}},
      {"valid range before the keys is clamped", LIN, CONST, 2000, 1, &three, -3, 0, 1500, {0}},
      {"valid range inside the keys", LIN, CONST, 2000, 1, &three, 0, 1, 1500, {10}},
      {"an empty valid range starts from the zeroed bracket", LIN, CONST, 2000, 1, &three, 2, 1, 500, {0}},
      {"linear cannot blend 5 components", LIN, CONST, 1000, 5, &turn, 0, -1, 500, {}},
      {"slerp needs 4 components", SLERP, CONST, 1000, 1, &ramp, 0, -1, 500, {}},
      {"unknown interpolation", 999, CONST, 1000, 1, &ramp, 0, -1, 500, {}},
  };
  for (const Case& c : cases) {
    std::vector<Key> keys = *c.keys;
    // Some rows ask for more components than their shared keys have, such as 5 from the four of
    // turn. Padding the copy with zeros keeps makeSequence inside the values.
    for (Key& k : keys) k.value.resize(static_cast<size_t>(c.components), 0.0f);
    Held<KeyframeSequence> s(makeSequence(c.interpolation, c.repeat, c.duration, c.components, keys, c.first, c.last));
    midp::array<float> out(8);
    // The sentinel shows whether a refused sampling left the output alone. Eight elements are more
    // than any row's components, so the output's length is never the reason for a refusal.
    for (int i = 0; i < 8; ++i) out[i] = -99;
    bool wrote = s->getSampleValue(c.t, out);
    EXPECT_EQ(wrote, !c.expected.empty()) << c.what;
    for (size_t k = 0; k < c.expected.size(); ++k)
      EXPECT_NEAR(out[static_cast<int>(k)], c.expected[k], 1e-5f) << c.what;
    if (c.expected.empty()) {
      EXPECT_EQ(out[0], -99) << c.what;
    }
  }
}

// An empty valid range finds no keyframes: sampling goes on with the ones
// the last sampling found, blended by their times.
TEST(KeyframeSequence, EmptyValidRangeKeepsTheLastKeyframes) {
  const std::vector<Key> three = {{0, {0}}, {1000, {10}}, {2000, {20}}};
  midp::array<float> out(1);
  Held<KeyframeSequence> lin(makeSequence(LIN, CONST, 2000, 1, three));
  // This sampling is needed for its side effect: it leaves keys 0 and 1 as the current bracket,
  // which the samplings under the empty range then use.
  ASSERT_TRUE(lin->getSampleValue(500, out));
  EXPECT_FLOAT_EQ(out[0], 5.0f);
  lin->setValidRange(2, 1);
  ASSERT_TRUE(lin->getSampleValue(750, out));
  EXPECT_FLOAT_EQ(out[0], 7.5f);
  // Time 1800 lies beyond the bracket of 0 to 1000, so the blend runs on past its end: 1.8 times
  // 10 is 18.
  ASSERT_TRUE(lin->getSampleValue(1800, out));
  EXPECT_FLOAT_EQ(out[0], 18.0f) << "the bracket's blend, not the range's clamp";

  Held<KeyframeSequence> step(makeSequence(STEP, CONST, 2000, 1, three));
  // Leaves key 1 as the current one. Time 100 would belong to key 0, yet the empty range below
  // keeps key 1 and its value 10.
  ASSERT_TRUE(step->getSampleValue(1500, out));
  EXPECT_FLOAT_EQ(out[0], 10.0f);
  step->setValidRange(2, 1);
  ASSERT_TRUE(step->getSampleValue(100, out));
  EXPECT_FLOAT_EQ(out[0], 10.0f);

  // Keyframes that are gone are not used.
  for (KeyframeSequence* s : {lin.get(), step.get()}) {
    ASSERT_TRUE(s->getSampleValue(1800, out));
    // Cuts the sequence to one key while the last sampling still points at later ones. The empty
    // range stops a new search, so only a check against the new size can keep the old positions
    // from being read.
    s->setKeyframeSize(1, 1);
    s->setValidRange(1, 0);
    out[0] = -99;
    EXPECT_FALSE(s->getSampleValue(1800, out));
    EXPECT_EQ(out[0], -99);
  }
}

TEST(KeyframeSequence, SizesAndShortOutput) {
  Held<KeyframeSequence> s(makeSequence(LIN, CONST, 100, 3, {{0, {1, 2, 3}}}));
  // Two elements for three components: the sampling is refused as a whole, not cut short.
  midp::array<float> shortOut(2);
  EXPECT_FALSE(s->getSampleValue(0, shortOut));
  Held<KeyframeSequence> empty(new KeyframeSequence());
  empty->setInterpolation(STEP);
  midp::array<float> out(4);
  EXPECT_FALSE(empty->getSampleValue(0, out)) << "no keyframes";
  empty->setKeyframeSize(-2, 3);
  EXPECT_EQ(empty->getKeyframeCount(), 0);
  // The product is 2 to the power 32, which becomes 0 in 32-bit arithmetic, so a size check made
  // after multiplying would miss it.
  empty->setKeyframeSize(0x10000, 0x10000);  // too large to hold
  EXPECT_EQ(empty->getKeyframeCount(), 0);
  // Keyframe writes outside the keyframes, or from short values, are ignored.
  s->setKeyframe(1, 5, out);
  // The array is long enough for a key here, so the index alone causes the refusal. The next call
  // has a good index but too few values. Had it been taken, key 0 would have time 5 instead of 0.
  s->setKeyframe(-1, 5, out);
  s->setKeyframe(0, 5, shortOut);
  EXPECT_EQ(s->getKeyframe(0, nullptr), 0);
}

// The position is the reference position plus speed times the world time since the reference. At
// speed 2 from world time 1000, time 1500 gives 1000. Changing the speed at 1500 makes that point
// the new reference, so the position does not jump: 2000 gives 1000 + 500. Speed 0 then holds it
// at 1500.
TEST(AnimationController, SpeedRebasesThePosition) {
  Held<AnimationController> c(new AnimationController());
  EXPECT_EQ(c->getPosition(1234), 1234.0f);
  c->setSpeed(2, 0);
  c->setPosition(0, 1000);
  EXPECT_EQ(c->getPosition(1500), 1000.0f);
  c->setSpeed(1, 1500);
  EXPECT_EQ(c->getPosition(2000), 1500.0f);
  EXPECT_EQ(c->getRefWorldTime(), 1500);
  c->setSpeed(0, 2000);
  EXPECT_EQ(c->getPosition(99999), 1500.0f);
  c->setActiveInterval(10, 20);  // stored only
  EXPECT_EQ(c->getPosition(5), 1500.0f);
  // The world-time difference wraps like a 32-bit int.
  c->setSpeed(1, 0);
  // The largest int minus the smallest wraps to -1, and at speed 1 that is the position.
  c->setPosition(0, midp::Integer::MIN_VALUE);
  EXPECT_EQ(c->getPosition(midp::Integer::MAX_VALUE), -1.0f);
}

TEST(AnimationTrack, WeightAndSamples) {
  Held<KeyframeSequence> seq(makeSequence(LIN, CONST, 1000, 3, {{0, {0, 0, 0}}, {1000, {10, 20, 30}}}));
  Held<AnimationController> ctrl(new AnimationController());
  // Halves the samples: the middle of the ramp is (5, 10, 15), so the track gives (2.5, 5, 7.5).
  ctrl->m_weight = 0.5f;
  Held<AnimationTrack> t(new AnimationTrack());
  t->setKeyframeSequence(seq);
  EXPECT_EQ(t->getSampleValue(500).length, 0) << "no controller";
  t->setController(ctrl);
  midp::array<float> v = t->getSampleValue(500);
  ASSERT_EQ(v.length, 3);
  EXPECT_EQ(v[0], 2.5f);
  EXPECT_EQ(v[2], 7.5f);
  // The returned array is the track's own buffer, so the next sampling changes what v shows.
  EXPECT_EQ(v.elements(), t->getSample().elements()) << "shares the buffer";

  // A sequence that can sample nothing leaves the buffer as it was: the
  // weight is not applied to it a second time.
  seq->setInterpolation(999);
  // Weighting the old contents again would give 1.25.
  v = t->getSampleValue(500);
  EXPECT_EQ(v[0], 2.5f);
  EXPECT_FALSE(t->updateSample(500));
  EXPECT_EQ(t->getSample()[0], 2.5f);

  // A sequence resized after it was set gets a buffer of its new size.
  seq->setInterpolation(LIN);
  seq->setKeyframeSize(1, 4);
  seq->setValidRange(0, 0);
  EXPECT_TRUE(t->updateSample(0));
  EXPECT_EQ(t->getSample().length, 4);
}

namespace {

// Records the order in which objects receive their samples.
class LoggingGroup : public Group {
 public:
  // The log is borrowed and must outlive the group. The test declares it before the groups, so it
  // is destroyed after them.
  explicit LoggingGroup(std::vector<int>* log) : m_log(log) {}
  void updateAnimationProperty(int property, const midp::array<float>& value) override {
    m_log->push_back(m_userID);
    // The base class still has to run, or the alpha factors checked at the end would not change.
    Group::updateAnimationProperty(property, value);
  }

 private:
  std::vector<int>* m_log;
};

}  // namespace

TEST(Animate, WalksReferencesBeforeOwnTracks) {
  std::vector<int> log;
  Held<AnimationController> ctrl(new AnimationController());
  Held<KeyframeSequence> seq(makeSequence(LIN, CONST, 1000, 1, {{0, {0.25f}}, {1000, {0.75f}}}));
  Held<LoggingGroup> root(new LoggingGroup(&log));
  root->m_userID = 1;
  auto* child = new LoggingGroup(&log);
  child->m_userID = 2;
  auto* grandchild = new LoggingGroup(&log);
  grandchild->m_userID = 3;
  root->addChild(child);
  child->addChild(grandchild);
  // The groups share one sequence and controller but get a track each, so each has its own sample
  // buffer.
  for (LoggingGroup* g : {root.get(), child, grandchild})
    g->addAnimationTrack(makeTrack(seq, ctrl, AnimationProperty::ALPHA));
  root->addAnimationTrack(makeTrack(seq, nullptr, AnimationProperty::ALPHA));  // skipped

  // The result is the largest int even in the middle of a ramp, so a caller cannot learn from it
  // when the next change is due.
  EXPECT_EQ(root->animate(500), midp::Integer::MAX_VALUE);
  EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
  // Halfway between 0.25 and 0.75 is 0.5, or 32768 in 16.16. The root has it too, so its track
  // without a controller did not disturb the value.
  EXPECT_EQ(grandchild->getAlphaFactorx(), 32768);
  EXPECT_EQ(root->getAlphaFactorx(), 32768);
}

TEST(Animate, LaterTrackWinsAndNothingNewIsNotReapplied) {
  Held<AnimationController> ctrl(new AnimationController());
  // A single STEP key gives one constant value, which makes it plain which track an applied
  // translation came from.
  Held<KeyframeSequence> a(makeSequence(STEP, CONST, 0, 3, {{0, {1, 1, 1}}}));
  Held<KeyframeSequence> b(makeSequence(STEP, CONST, 0, 3, {{0, {2, 2, 2}}}));
  Held<Group> n(new Group());
  n->addAnimationTrack(makeTrack(a, ctrl, AnimationProperty::TRANSLATION));
  n->addAnimationTrack(makeTrack(b, ctrl, AnimationProperty::TRANSLATION));
  n->animate(0);
  EXPECT_EQ(n->getTranslation()[0], 2.0f);

  // With the later sequence unable to sample, the earlier one's value stays.
  b->setInterpolation(999);
  // The 5 is a marker no track produces. After the next animate, 1 shows that the first track was
  // applied and that the 2 left in the second track's buffer was not; 5 further down shows that
  // nothing was.
  n->setTranslation(5, 5, 5);
  n->animate(0);
  EXPECT_EQ(n->getTranslation()[0], 1.0f);
  a->setInterpolation(999);
  n->setTranslation(5, 5, 5);
  n->animate(0);
  EXPECT_EQ(n->getTranslation()[0], 5.0f) << "no track wrote: nothing applied";
}

TEST(Animate, ZeroWeightOrientationKeepsThePose) {
  Held<AnimationController> ctrl(new AnimationController());
  // A zero weight turns the sampled quaternion into four zeros, which have no direction to
  // normalise, so the node must keep its old orientation. The key itself would turn 90 degrees
  // about z, unlike the starting pose about x, so applying it would show.
  ctrl->m_weight = 0;
  Held<KeyframeSequence> q(makeSequence(SLERP, CONST, 0, 4, {{0, {0, 0, 1, 1}}}));
  Held<Group> n(new Group());
  n->setOrientation(90, 1, 0, 0);
  int before[4];
  for (int i = 0; i < 4; ++i) before[i] = n->getOrientationx()[i];
  n->addAnimationTrack(makeTrack(q, ctrl, AnimationProperty::ORIENTATION));
  n->animate(0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(n->getOrientationx()[i], before[i]);
}

TEST(Animate, HandBuiltGroupOverTime) {
  Held<AnimationController> ctrl(new AnimationController());
  ctrl->setPosition(0, 100);  // sequence time = world time - 100
  const float h = std::sqrt(0.5f);
  Held<KeyframeSequence> move(makeSequence(LIN, CONST, 1000, 3, {{0, {0, 0, 0}}, {1000, {10, 0, 0}}}));
  // The last key is a quarter turn about z: both its z and w are the sine and cosine of 45
  // degrees, half the angle.
  Held<KeyframeSequence> turn(makeSequence(SLERP, CONST, 1000, 4, {{0, {0, 0, 0, 1}}, {1000, {0, 0, h, h}}}));
  Held<Group> root(new Group());
  auto* n = new Group();
  root->addChild(n);
  n->addAnimationTrack(makeTrack(move, ctrl, AnimationProperty::TRANSLATION));
  n->addAnimationTrack(makeTrack(turn, ctrl, AnimationProperty::ORIENTATION));

  struct Case {
    int worldTime;
    float s;  // expected blend position
  } cases[] = {{0, 0}, {100, 0}, {350, 0.25f}, {600, 0.5f}, {1100, 1}, {5000, 1}, {600, 0.5f}};
  for (const Case& c : cases) {
    root->animate(c.worldTime);
    // The blended quaternion (0, 0, s h, 1 - s + s h), normalised, turns
    // about z by twice the angle of its direction.
    float angle = 2.0f * std::atan2(c.s * h, 1.0f - c.s + c.s * h);
    Transform t;
    ASSERT_TRUE(n->getTransformTo(root, &t));
    // The point one unit along x is turned to (cos, sin) first and then moved by 10 s, so one
    // point checks both tracks.
    float v[4] = {1, 0, 0, 1};
    t.transform(v, 4);
    EXPECT_NEAR(v[0], 10 * c.s + std::cos(angle), 2e-3f) << c.worldTime;
    EXPECT_NEAR(v[1], std::sin(angle), 2e-3f) << c.worldTime;
    EXPECT_NEAR(v[2], 0, 1e-4f) << c.worldTime;
  }

  // A duplicate shares the tracks but animates its own properties.
  Held<Group> copy(static_cast<Group*>(n->duplicate()));
  EXPECT_EQ(copy->getAnimationTrack(0), n->getAnimationTrack(0));
  // World time 100 is sequence time 0, so the copy moves to x = 0 while the original keeps the 5
  // of its last animate.
  copy->animate(100);
  EXPECT_EQ(copy->getTranslation()[0], 0.0f);
  EXPECT_EQ(n->getTranslation()[0], 5.0f);
}
