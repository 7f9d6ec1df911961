/*
 * Checks Transform's in-place matrix arithmetic by comparing elements, stored row by row, or by
 * applying the matrix to a vector. The post operations multiply on the right, so the step added
 * last acts on the vector first. Degenerate input such as a zero axis or a zero quaternion must
 * act as no rotation.
 */
#include <gtest/gtest.h>

#include "Matrices.h"

using namespace m3g;

TEST(Transform, Products) {
  Transform a = fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  Transform b = fromRows({2, 0, 0, 1, 0, 3, 0, 0, 0, 0, 4, 0, 1, 0, 0, 1});
  Transform full(&a);
  // Element 0 is row 0 of a times column 0 of b: 1*2 + 4*1 = 6.
  full.postMultiply(&b);
  const float expectFull[16] = {6, 6, 12, 5, 18, 18, 28, 13, 30, 30, 44, 21, 42, 42, 60, 29};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(full.elements()[i], expectFull[i]) << i;

  // The affine product ignores both row 3s and adds the old translation.
  Transform affine(&a);
  // Here element 0 is 1*2 = 2, without the 4*1 term, while element 3 is 1*1 + 4 = 5. Row 3 keeps
  // 13 to 16.
  affine.postMultiply_34(&b);
  const float expectAffine[16] = {2, 6, 12, 5, 10, 18, 28, 13, 18, 30, 44, 21, 13, 14, 15, 16};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(affine.elements()[i], expectAffine[i]) << i;

  // Multiplying by itself uses the old values throughout.
  Transform square(&a);
  // Source and destination are one object. Storing element 0 (90) straight away would spoil
  // element 1, which still needs the old 1 to reach 100.
  square.postMultiply(&square);
  Transform reference(&a);
  Transform copyOfA(&a);
  reference.postMultiply(&copyOfA);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(square.elements()[i], reference.elements()[i]) << i;
}

TEST(Transform, TranslateScaleRotate) {
  Transform t;
  t.postTranslate(1, 2, 3);
  t.postScale(2, 3, 4);
  // The scale acts first: (1, 1, 1) becomes (2, 3, 4), then moves to (3, 5, 7).
  expectNear(apply(t, {1, 1, 1, 1}), {3, 5, 7, 1});

  // postTranslate takes the matrix as affine: row 3 stays.
  Transform p = fromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 0});
  p.postTranslate(1, 1, 1);
  EXPECT_EQ(p.at(3, 0), 0);
  EXPECT_EQ(p.at(3, 2), -1);
  // A full 4x4 product would put -1 here, from row 3 times the translation column.
  EXPECT_EQ(p.at(3, 3), 0);
  EXPECT_EQ(p.at(0, 3), 1);

  struct Case {
    float angle, ax, ay, az;
    Vec4 in, out;
  } cases[] = {
      {90, 0, 0, 1, {1, 0, 0, 1}, {0, 1, 0, 1}},
      {90, 0, 0, 5, {1, 0, 0, 1}, {0, 1, 0, 1}},  // the axis is normalised
      {180, 0, 1, 0, {1, 0, 0, 0}, {-1, 0, 0, 0}},
      {-90, 1, 0, 0, {0, 1, 0, 1}, {0, 0, -1, 1}},
      {0, 1, 0, 0, {0, 1, 0, 1}, {0, 1, 0, 1}},
      {90, 0, 0, 0, {1, 2, 3, 1}, {1, 2, 3, 1}},  // a zero axis is no rotation
      {0, 0, 0, 0, {1, 2, 3, 1}, {1, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    Transform r;
    r.postRotate(c.angle, c.ax, c.ay, c.az);
    expectNear(apply(r, c.in), c.out, 1e-3f);
    // NaN is the one float value that differs from itself, so this fails if normalising a zero
    // axis divided by zero.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(r.elements()[i] == r.elements()[i]) << "no NaN";
  }

  Transform q;
  q.postRotateQuat(0, 0, 0, 0);  // a zero quaternion is no rotation
  for (int i = 0; i < 16; ++i) EXPECT_EQ(q.elements()[i], Transform::s_identity[i]);
  // This relies on q still being the identity. Both parts become about 0.7071, a quarter turn
  // about z.
  q.postRotateQuat(0, 0, 3, 3);  // normalised first
  expectNear(apply(q, {1, 0, 0, 1}), {0, 1, 0, 1}, 1e-3f);
}

TEST(Transform, FixedPointForms) {
  Transform a, b;
  a.postTranslatex(65536, -98304, 32768);
  b.postTranslate(1.0f, -1.5f, 0.5f);
  a.postScalex(131072, 65536, 16384);
  b.postScale(2.0f, 1.0f, 0.25f);
  a.postRotatex(90 << 16, 0, 0, 65536);
  b.postRotate(90.0f, 0.0f, 0.0f, 1.0f);
  // Exact equality works because the 16.16 inputs convert without loss, such as -98304 / 65536 =
  // -1.5.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a.elements()[i], b.elements()[i]) << i;
}

TEST(Transform, Invert) {
  Transform t;
  t.postTranslate(3, -2, 5);
  t.postRotate(30, 1, 2, 3);
  t.postScale(2, 0.5f, 4);
  Transform inv(&t);
  inv.invert();
  inv.postMultiply(&t);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(inv.elements()[i], Transform::s_identity[i], 1e-4f) << i;

  // Row 3 is forced to 0 0 0 1 even for a projection.
  Transform p = fromRows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, -2, 0, 0, -1, 0});
  p.invert();
  EXPECT_EQ(p.at(3, 2), 0);
  EXPECT_EQ(p.at(3, 3), 1);
  EXPECT_EQ(p.at(0, 0), 0.5f);
  // The affine inverse gives -(-1 * -2) = -2; a true 4x4 inverse would give -1 here and -0.5 at
  // (3, 2).
  EXPECT_EQ(p.at(2, 3), -2);
}

TEST(Transform, SetGetAndVectors) {
  Transform t = fromRows({1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1});
  Transform u;
  // The cast selects the overload, since a bare nullptr could match more than one pointer type.
  u.set(static_cast<const Transform*>(nullptr));  // unchanged
  EXPECT_EQ(u.at(0, 3), 0);
  u.set(&t);
  float out[16];
  u.get(out);
  EXPECT_EQ(out[3], 10);
  EXPECT_EQ(out[11], 30);
  midp::array<float> m(16);
  m[5] = 7;
  u.set(m);
  EXPECT_EQ(u.at(1, 1), 7);
  u.setIdentity();
  EXPECT_EQ(u.at(1, 1), 1);

  midp::array<float> v(10);  // two vectors and a partial one
  // Sets w of both vectors; with the rest zero, each picks up the translation (10, 20, 30).
  v[3] = v[7] = 1;
  v[8] = 5;
  t.transform(v);
  EXPECT_EQ(v[0], 10);
  EXPECT_EQ(v[6], 30);
  EXPECT_EQ(v[8], 5) << "a partial vector is left alone";
}

TEST(Transform, AngleAxisToQuat) {
  struct Case {
    int angle, ax, ay, az;
    int x, y, z, w;
  } cases[] = {
      {0, 65536, 0, 0, 0, 0, 0, 65536},          {0, 0, 0, 0, 0, 0, 0, 65536},
      {30 << 16, 0, 0, 0, 0, 0, 0, 65536},       {90 << 16, 0, 0, 65536, 0, 0, 46341, 46341},
      {180 << 16, 0, 131072, 0, 0, 65536, 0, 0},
  };
  for (const Case& c : cases) {
    int q[4];
    // The result is x, y, z, w in 16.16. For 90 degrees the half angle is 45, and 0.70711 * 65536
    // is about 46341.
    Transform::angleAxisToQuatx(c.angle, c.ax, c.ay, c.az, q);
    EXPECT_NEAR(q[0], c.x, 1) << c.angle;
    EXPECT_NEAR(q[1], c.y, 1) << c.angle;
    EXPECT_NEAR(q[2], c.z, 1) << c.angle;
    EXPECT_NEAR(q[3], c.w, 1) << c.angle;
  }
  float f[4];
  Transform::angleAxisToQuat(45, 0, 0, 0, f);  // a zero axis is the identity
  EXPECT_EQ(f[0], 0);
  EXPECT_EQ(f[3], 1);
  Transform::angleAxisToQuat(180, 2, 0, 0, f);
  EXPECT_NEAR(f[0], 1, 1e-3f);
  EXPECT_NEAR(f[3], 0, 1e-3f);
}
