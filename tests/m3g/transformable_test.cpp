/*
 * Exercises Transformable through Group: setters store translation, scale, orientation and an
 * optional general matrix, and getCompositeTransform combines them. The composite is cached, so a
 * setter that changes a value must invalidate it and the next request rebuilds it. Float and 16.16
 * setters write the same state, which lets one form be set and the other read back. Animation
 * samples reach the same components through updateAnimationProperty.
 */
#include <gtest/gtest.h>

#include "Held.h"
#include "Matrices.h"
#include "iphone/microedition/m3g/Group.h"

using namespace m3g;

namespace {

// Returns a snapshot by value, so later setters do not alter it. Calling it also brings the node's
// cached composite up to date, and some tests call it just for that.
Transform composite(const Transformable& o) {
  Transform t;
  o.getCompositeTransform(&t);
  return t;
}

}  // namespace

TEST(Transformable, ComponentsCompose) {
  Held<Group> n(new Group());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(composite(*n).elements()[i], Transform::s_identity[i]);

  n->setTranslation(1, 2, 3);
  n->setScale(2, 2, 2);
  expectNear(apply(composite(*n), {1, 0, 0, 1}), {3, 2, 3, 1});

  // T x R x S x M: the general matrix first, then scale, rotation, translation.
  Held<Group> m(new Group());
  m->setTranslation(1, 0, 0);
  m->setOrientation(90, 0, 0, 1);
  m->setScale(2, 1, 1);
  Transform general;
  general.postTranslate(0, 0, 5);
  m->setTransform(&general);
  // Traced for (1, 0, 0): the general matrix gives (1, 0, 5), scale (2, 0, 5), rotation (0, 2, 5)
  // and translation (1, 2, 5).
  expectNear(apply(composite(*m), {1, 0, 0, 1}), {1, 2, 5, 1}, 1e-3f);

  // The general matrix is copied.
  general.postTranslate(0, 0, 100);
  expectNear(apply(composite(*m), {1, 0, 0, 1}), {1, 2, 5, 1}, 1e-3f);

  // Cumulative: given = given x composite.
  Transform acc;
  acc.postScale(10, 10, 10);
  m->getCompositeTransformCumulative(&acc);
  // The scale by 10 ends up on the left and enlarges the whole result, (1, 2, 5) to (10, 20, 50).
  // The reverse order would give (1, 20, 5). The tolerance is wider because errors grow tenfold
  // too.
  expectNear(apply(acc, {1, 0, 0, 1}), {10, 20, 50, 1}, 1e-2f);
}

TEST(Transformable, CompositeIsRebuiltOnlyAfterAChange) {
  Held<Group> n(new Group());
  n->setTranslation(1, 2, 3);
  // Fills the cache; the result itself is not needed.
  composite(*n);
  EXPECT_TRUE(n->isCompositeValid());
  n->setTranslation(1, 2, 3);
  // Scale 1 and the zero rotation on the next line match a new node's defaults, so neither counts
  // as a change.
  n->setScalex(65536, 65536, 65536);
  n->setOrientationx(0, 0, 0, 65536);
  EXPECT_TRUE(n->isCompositeValid()) << "equal values do not invalidate";
  // The same 1, 2, 3 in 16.16, so equality has to hold across both number forms.
  n->setTranslationx(65536, 2 << 16, 3 << 16);
  EXPECT_TRUE(n->isCompositeValid());
  n->setTranslation(1, 2, 4);
  EXPECT_FALSE(n->isCompositeValid());
  composite(*n);
  n->setTransform(nullptr);  // no matrix: only invalidates
  EXPECT_FALSE(n->isCompositeValid());
  EXPECT_EQ(n->getTransform(), nullptr);
}

TEST(Transformable, Orientation) {
  Held<Group> n(new Group());
  n->setOrientation(90, 0, 0, 1);
  // This pointer is kept and read again after later setters, so it must keep pointing at the
  // node's live quaternion rather than at a temporary copy.
  const int* q = n->getOrientationx();
  EXPECT_EQ(q[0], 0);
  EXPECT_EQ(q[1], 0);
  // About 0.7071 each, truncated by the normalisation.
  EXPECT_NEAR(q[2], 46340, 1);
  EXPECT_NEAR(q[3], 46340, 1);
  // The exact value is about 46340.95. Rounding both parts to 46341 would pass the two checks
  // above but sum to 92682.
  EXPECT_EQ(q[2] + q[3], 92680);
  expectNear(apply(composite(*n), {1, 0, 0, 0}), {0, 1, 0, 0}, 1e-3f);

  struct Case {
    bool fixed;
    int angle, ax, ay, az;  // 16.16, or whole floats for the float setter
  } identities[] = {
      {true, 0, 0, 0, 65536},
      {false, 30, 0, 0, 0},
      {true, 45 << 16, 0, 0, 0},
  };
  for (const Case& c : identities) {
    // Starts each case from a real rotation, so a setter that ignored its input would leave 46340
    // in z and fail.
    n->setOrientation(90, 0, 0, 1);
    if (c.fixed)
      n->setOrientationx(c.angle, c.ax, c.ay, c.az);
    else
      n->setOrientation(static_cast<float>(c.angle), static_cast<float>(c.ax), static_cast<float>(c.ay),
                        static_cast<float>(c.az));
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(q[2], 0);
    EXPECT_EQ(q[3], 65536);
  }
}

TEST(Transformable, FixedPointConversions) {
  Held<Group> n(new Group());
  midp::array<int> out(3);
  struct Case {
    float in;
    int out;
  } cases[] = {{-1.5f, -98304}, {0.99999f, 65535}, {2.0f, 131072}, {-0.00001f, 0}, {1e20f, 2147483647}};
  // Conversion truncates toward zero and saturates: 0.99999 * 65536 = 65535.3 becomes 65535,
  // -0.00001 gives -0.66 and becomes 0 where flooring would give -1, and 1e20 stops at the largest
  // int.
  for (const Case& c : cases) {
    n->setTranslation(c.in, 0, 0);
    n->getTranslationx(out);
    EXPECT_EQ(out[0], c.out) << c.in;
  }
  n->setTranslationx(98304, -32768, 1);
  int raw[3];
  n->getTranslationx(raw);
  EXPECT_EQ(n->getTranslation()[0], 1.5f);
  EXPECT_EQ(n->getTranslation()[1], -0.5f);
  // The smallest 16.16 step is a power of two, so a float holds it exactly.
  EXPECT_EQ(n->getTranslation()[2], 1.0f / 65536);
  EXPECT_EQ(raw[1], -32768);
  EXPECT_EQ(raw[2], 1);
  n->setScalex(3 << 16, 32768, -65536);
  EXPECT_EQ(n->getScale()[0], 3.0f);
  EXPECT_EQ(n->getScale()[1], 0.5f);
  EXPECT_EQ(n->getScale()[2], -1.0f);
}

TEST(Transformable, AnimationProperties) {
  Held<Group> n(new Group());
  midp::array<float> f(4);
  f[0] = 1, f[1] = 2, f[2] = 3;
  // Translation and scale read the first three elements, so a four-element sample is accepted.
  n->updateAnimationProperty(AnimationProperty::TRANSLATION, f);
  EXPECT_EQ(n->getTranslation()[2], 3.0f);
  n->updateAnimationProperty(AnimationProperty::SCALE, f);
  EXPECT_EQ(n->getScale()[1], 2.0f);
  f[0] = 0, f[1] = 0, f[2] = 0.5f, f[3] = 0.5f;
  n->updateAnimationProperty(AnimationProperty::ORIENTATION, f);
  EXPECT_NEAR(n->getOrientationx()[2], 46340, 1) << "normalised";
  EXPECT_EQ(n->getOrientationx()[2], n->getOrientationx()[3]);

  // A zero quaternion (a track of weight 0) keeps the previous orientation.
  f[2] = f[3] = 0;
  // Unlike postRotateQuat, where a zero quaternion means no rotation, the update is skipped here
  // and z stays near 46340.
  n->updateAnimationProperty(AnimationProperty::ORIENTATION, f);
  EXPECT_NEAR(n->getOrientationx()[2], 46340, 1);
  midp::array<int> zero(4);
  n->updateAnimationProperty(AnimationProperty::ORIENTATION, zero);
  EXPECT_NEAR(n->getOrientationx()[3], 46340, 1);

  midp::array<int> x(4);
  x[0] = 65536, x[1] = 131072, x[2] = -32768;
  n->updateAnimationProperty(AnimationProperty::TRANSLATION, x);
  EXPECT_EQ(n->getTranslation()[1], 2.0f);
  EXPECT_EQ(n->getTranslation()[2], -0.5f);
  n->updateAnimationProperty(AnimationProperty::SCALE, x);
  EXPECT_EQ(n->getScale()[0], 1.0f);
  // One unit of w is tiny but not zero, so it is normalised to a full 65536 instead of being
  // skipped.
  x[0] = 0, x[1] = 0, x[2] = 0, x[3] = 1;
  n->updateAnimationProperty(AnimationProperty::ORIENTATION, x);
  EXPECT_EQ(n->getOrientationx()[3], 65536);

  // A sample too short for its property is ignored.
  midp::array<float> shortSample(2);
  shortSample[0] = 9;
  n->updateAnimationProperty(AnimationProperty::TRANSLATION, shortSample);
  n->updateAnimationProperty(AnimationProperty::ORIENTATION, shortSample);
  // The 1.0 comes from the earlier 16.16 sample; reading the short one would have put 9 here.
  EXPECT_EQ(n->getTranslation()[0], 1.0f);
  EXPECT_EQ(n->getOrientationx()[3], 65536);
}

TEST(Transformable, DuplicateCopiesComponentsExactly) {
  Held<Group> n(new Group());
  n->setTranslation(1, 2, 3);
  n->setScale(4, 5, 6);
  n->setOrientation(37, 1, 2, 3);
  Transform general;
  general.postRotate(10, 0, 1, 0);
  n->setTransform(&general);
  Held<Group> copy(static_cast<Group*>(n->duplicate()));
  // Comparisons are exact because the stored values must be carried over as they are; converting
  // or normalising them again could shift the last bit.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(copy->getTranslation()[i], n->getTranslation()[i]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(copy->getScale()[i], n->getScale()[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(copy->getOrientationx()[i], n->getOrientationx()[i]);
  // Stops the test here on null, since the loop below dereferences the pointer.
  ASSERT_NE(copy->getTransform(), nullptr);
  EXPECT_NE(copy->getTransform(), n->getTransform()) << "a matrix of its own";
  for (int i = 0; i < 16; ++i) EXPECT_EQ(copy->getTransform()->elements()[i], general.elements()[i]);
  Transform a = composite(*n), b = composite(*copy);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a.elements()[i], b.elements()[i]);
}
