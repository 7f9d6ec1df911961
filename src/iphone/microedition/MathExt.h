// 16.16 fixed-point arithmetic: products, quotients, roots, trigonometry,
// angle wrapping, vectors, interpolation steps and line classification.
// Every result is exact and deterministic; wrap-arounds are 32-bit.
#pragma once

#include "iphone/microedition/array.h"

class MathExt {
 public:
  MathExt() = delete;

  static constexpr signed char CLASSIFY_POSITIVE_SIDE = 1;
  static constexpr signed char CLASSIFY_INTERSECTION = 0;
  static constexpr float FIXED_TO_FLOAT = 1.0f / 65536.0f;

  // 16.16 square roots of the raw values 0..47.
  static const int Fsqrt_smallest_precalced[48];
  // Arc cosines of 65535 down to 65531 (index 65535 - v).
  static const int Facos_pos_percalc[5];
  // Arc cosines of -65535 up to -65531 (index v + 65535).
  static const int Facos_neg_percalc[5];

  static int sign(int v);
  // (a * b) >> 16 in 64 bits, rounding toward minus infinity; low 32 bits.
  static int Fmul(int a, int b);
  // (a << 16) / b in 64 bits, truncated; b = 0 saturates to the dividend's sign.
  static int Fdiv(int a, int b);

  static int floatToFixed16(float f);
  static float fixed16ToFloat(int v);
  static float radiansToDegrees(float r);
  static int degreesToRadiansF(int d);
  static int radiansToDegreesF(int r);
  // out = (-dir[1], dir[0]).
  static void getLineNormal2DCW(const int* dir, int* out);
  // a + (b - a) * t.
  static int minMaxFactorF(int a, int b, int t);

  static int Fmag2Sqr(int x, int y);
  static int Fmag3Sqr(int x, int y, int z);
  static int Fmag3Sqr(const int* v);
  static int Fmag2(int x, int y);
  static int Fmag3(const int* v);

  static int Fsqrt(int v);
  static int Fcos(int a);
  static int Fsin(int a);
  static int Facos(int v);
  static int Fatan2(int y, int x);
  static int getVectorYawRad(int x, int y, int z);
  static int getVectorYawDeg(int x, int y, int z);

  // One correction toward (-pi, pi]; not a full reduction.
  static int normaliseAngleRadiansF(int a);
  static int normaliseAngleDegreesF(int a);
  static float normaliseAngleDegrees(float a);
  static int getDiffBetweenAnglesF(int a, int b);

  static void normalise2(int* v);
  static void normalise3(int* v);
  // Between pi/2 (perpendicular) and pi (parallel or opposite).
  static int angleBetweenVectors3D(const int* a, const int* b);
  // Sides of the (x, z) points against the line through `point` with `normal`:
  // CLASSIFY_POSITIVE_SIDE, CLASSIFY_INTERSECTION or -1 (all negative or on it).
  static signed char classifyPointsWRTLine(midp::array<midp::array<int> > points, const int* normal, const int* point);

  static int linearstepF(int e0, int e1, int x);
  static int smoothstepF(int e0, int e1, int x);
  // Moves current toward target without overshooting, at least one unit per
  // call: step = Fmul((target - current) * rate, dt), the first product in
  // 32 bits.
  static int interpFilter(int current, int target, int rate, int dt);
};
