// Test helpers for matrices and points.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>

#include "iphone/microedition/m3g/Transform.h"

struct Vec4 {
  float x, y, z, w;
};

inline Vec4 apply(const m3g::Transform& t, Vec4 v) {
  float f[4] = {v.x, v.y, v.z, v.w};
  t.transform(f, 4);
  return {f[0], f[1], f[2], f[3]};
}

// Compares component by component and does not divide by w, so two homogeneous points that differ
// only by a factor count as different.
inline void expectNear(Vec4 got, Vec4 want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
  EXPECT_NEAR(got.w, want.w, tol);
}

// Only a bare pointer reaches set(), not the length, so the list must hold all sixteen elements of
// the matrix.
inline m3g::Transform fromRows(std::initializer_list<float> rows) {
  m3g::Transform t;
  t.set(std::data(rows));
  return t;
}
