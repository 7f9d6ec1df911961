/*
 * Pins exact results of 16.16 fixed-point math, where the raw value 65536 stands for 1.0, and
 * bounds the error of its approximations. Case tables fix the behaviour at the edges: rounding,
 * wrapping at 32 bits, saturation and zero input. Sweeps then compare roots, sines and inverse
 * functions with the standard library over wide ranges. The pinned values include the small errors
 * of the approximations, so even a more accurate routine would fail here. The last test ties the
 * sine and cosine of midp::Math to the same fixed-point functions.
 */
#include "iphone/microedition/MathExt.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "iphone/microedition/Math.h"

namespace {

// 1.0 in 16.16 form; dividing a raw value by it gives the real number, so 98304 is 1.5.
constexpr double kFixed = 65536.0;

// Keeps the call as a function, so the loop makes it inside the check and a failure is reported
// with the text in what.
struct IntCase {
  const char* what;
  std::function<int()> call;
  int expected;
};

// Exact results of the scalar functions, including the wrapped and
// saturated ones.
TEST(MathExt, ScalarValues) {
  // Products act like 64-bit ones shifted right by 16 and cut to 32 bits: MAX * MAX is 2^62 - 2^32
  // + 1, which shifts to 2^46 - 65536 and leaves -65536. The shift takes raw -1 * 1 down to -1,
  // while Fdiv truncates, so raw -1 over 2.0 is 0. A quarter of the way, smoothstepF gives 3 *
  // 0.0625 - 2 * 0.015625 = 0.15625, or 10240. The plain interpFilter step is 1000000 * 100 * 50 /
  // 65536 = 76293.9, cut to 76293.
  const IntCase cases[] = {
      {"Fmul(1.0, 1.0)", [] { return MathExt::Fmul(65536, 65536); }, 65536},
      {"Fmul rounds toward minus infinity", [] { return MathExt::Fmul(-1, 1); }, -1},
      {"Fmul keeps the low 32 bits", [] { return MathExt::Fmul(0x40000000, 0x40000000); }, 0},
      {"Fmul(MAX, MAX)", [] { return MathExt::Fmul(INT_MAX, INT_MAX); }, -65536},
      {"Fdiv(1.0, 2.0)", [] { return MathExt::Fdiv(65536, 131072); }, 32768},
      {"Fdiv truncates toward zero", [] { return MathExt::Fdiv(-1, 131072); }, 0},
      {"Fdiv(-1.0, 3.0)", [] { return MathExt::Fdiv(-65536, 196608); }, -21845},
      {"Fdiv positive by zero saturates", [] { return MathExt::Fdiv(5, 0); }, INT_MAX},
      {"Fdiv negative by zero saturates", [] { return MathExt::Fdiv(-5, 0); }, INT_MIN},
      {"Fdiv 0 by zero", [] { return MathExt::Fdiv(0, 0); }, 0},
      {"sign(0)", [] { return MathExt::sign(0); }, 0},
      {"sign(-7)", [] { return MathExt::sign(-7); }, -1},
      {"sign(MIN)", [] { return MathExt::sign(INT_MIN); }, -1},
      {"sign(3)", [] { return MathExt::sign(3); }, 1},
      {"floatToFixed16(1.5)", [] { return MathExt::floatToFixed16(1.5f); }, 98304},
      {"floatToFixed16(-1.5)", [] { return MathExt::floatToFixed16(-1.5f); }, -98304},
      {"floatToFixed16 truncates toward zero", [] { return MathExt::floatToFixed16(-0.00001f); }, 0},
      {"floatToFixed16 saturates high", [] { return MathExt::floatToFixed16(1e10f); }, INT_MAX},
      {"floatToFixed16 saturates low", [] { return MathExt::floatToFixed16(-1e10f); }, INT_MIN},
      {"floatToFixed16(NaN)", [] { return MathExt::floatToFixed16(std::numeric_limits<float>::quiet_NaN()); }, 0},
      {"degreesToRadiansF(180)", [] { return MathExt::degreesToRadiansF(11796480); }, 205920},
      {"radiansToDegreesF(pi)", [] { return MathExt::radiansToDegreesF(205887); }, 11796455},
      {"minMaxFactorF halfway", [] { return MathExt::minMaxFactorF(100, 200, 32768); }, 150},
      {"minMaxFactorF downward", [] { return MathExt::minMaxFactorF(200, 100, 16384); }, 175},
      {"Fmag2Sqr(1, 1)", [] { return MathExt::Fmag2Sqr(65536, 65536); }, 131072},
      {"Fmag3Sqr(1, 1, 1)", [] { return MathExt::Fmag3Sqr(65536, -65536, 65536); }, 196608},
      {"Fmag3Sqr keeps the low 32 bits", [] { return MathExt::Fmag3Sqr(INT_MIN, INT_MIN, 0); }, 0},
      {"Fmag2(1, 1)", [] { return MathExt::Fmag2(65536, 65536); }, 92682},
      {"Fmag2Sqr beyond 181.0 wraps negative", [] { return MathExt::Fmag2Sqr(12000000, 0); }, -2097701671},
      {"Fmag3 of a wrapped sum is 0",
       [] {
         // 12000000 is about 183.1. Its square is 2197265625 in raw units, which is above INT_MAX
         // and wraps to -2097701671, and the root of a negative value is 0.
         int v[3] = {12000000, 0, 0};
         return MathExt::Fmag3(v);
       },
       0},
      {"linearstepF below", [] { return MathExt::linearstepF(100, 200, 99); }, 0},
      {"linearstepF at e1", [] { return MathExt::linearstepF(100, 200, 200); }, 65536},
      {"linearstepF quarter", [] { return MathExt::linearstepF(100, 200, 125); }, 16384},
      {"linearstepF at e0", [] { return MathExt::linearstepF(100, 200, 100); }, 0},
      {"smoothstepF half", [] { return MathExt::smoothstepF(0, 65536, 32768); }, 32768},
      {"smoothstepF quarter", [] { return MathExt::smoothstepF(0, 4, 1); }, 10240},
      {"smoothstepF beyond", [] { return MathExt::smoothstepF(0, 4, 9); }, 65536},
      {"interpFilter at least one unit up", [] { return MathExt::interpFilter(10, 20, 1, 1); }, 11},
      {"interpFilter at least one unit down", [] { return MathExt::interpFilter(20, 10, 1, 1); }, 19},
      {"interpFilter stops at the target", [] { return MathExt::interpFilter(10, 12, 65536, 65536); }, 12},
      {"interpFilter stops at a lower target", [] { return MathExt::interpFilter(10, 8, 65536, 65536); }, 8},
      {"interpFilter at the target", [] { return MathExt::interpFilter(7, 7, 65536, 65536); }, 7},
      {"interpFilter step", [] { return MathExt::interpFilter(0, 1000000, 100, 50); }, 76293},
      {"interpFilter's 32-bit product wraps", [] { return MathExt::interpFilter(0, 65536, 32768, 65536); }, INT_MIN},
  };
  for (const IntCase& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
}

TEST(MathExt, FloatConversions) {
  // These bits are the float 2^-16, so scaling by it changes just the exponent and 98304 becomes
  // exactly 1.5.
  EXPECT_EQ(std::bit_cast<uint32_t>(MathExt::FIXED_TO_FLOAT), 0x37800000u);
  EXPECT_EQ(MathExt::fixed16ToFloat(98304), 1.5f);
  EXPECT_EQ(MathExt::fixed16ToFloat(-1), -MathExt::FIXED_TO_FLOAT);
  EXPECT_EQ(MathExt::radiansToDegrees(1.0f), 57.29578f);
  EXPECT_EQ(MathExt::radiansToDegrees(-2.0f), -2.0f * 57.29578f);
}

TEST(MathExt, Tables) {
  EXPECT_EQ(MathExt::Fsqrt_smallest_precalced[23], 1227);
  EXPECT_EQ(MathExt::Fsqrt_smallest_precalced[29], 1378);
  EXPECT_EQ(MathExt::Fsqrt_smallest_precalced[47], 1755);
  // Apart from entries 23 and 29, the table is the rounded 256 * sqrt(v).
  for (int v = 0; v < 48; ++v) {
    // Entry v is the root of the raw value v, since sqrt(v / 65536) * 65536 = 256 * sqrt(v). For
    // 23 that is 1227.7 and for 29 it is 1378.6; the table has both cut down, so the rounded
    // formula would be one too high.
    if (v == 23 || v == 29) continue;
    EXPECT_EQ(MathExt::Fsqrt_smallest_precalced[v], static_cast<int>(std::lround(256.0 * std::sqrt(v)))) << v;
  }
  // Entry i belongs to the argument i + 1 raw units inside the end of the range: pos[0] to 65535,
  // pos[4] to 65531, neg[0] to -65535. Facos returns these numbers in TrigonometryValues.
  const int pos[5] = {270, 512, 627, 724, 809};
  const int neg[5] = {205525, 205375, 205260, 205163, 205077};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(MathExt::Facos_pos_percalc[i], pos[i]);
    EXPECT_EQ(MathExt::Facos_neg_percalc[i], neg[i]);
  }
}

struct Fn1Case {
  int arg;
  int expected;
};

TEST(MathExt, SquareRootValues) {
  // Zero and negative input gives 0, and 23 shows the table value 1227. Larger results are
  // approximate: 262144 is 4.0, whose true root is 131072, but 131063 is what must come out.
  const Fn1Case cases[] = {
      {-5, 0},        {INT_MIN, 0},   {0, 0},          {23, 1227},       {47, 1755},
      {65536, 65536}, {65201, 65368}, {131072, 92682}, {262144, 131063},
  };
  for (const Fn1Case& c : cases) EXPECT_EQ(MathExt::Fsqrt(c.arg), c.expected) << c.arg;
}

TEST(MathExt, TrigonometryValues) {
  EXPECT_EQ(MathExt::Fcos(0), 65536);
  // 102944 is a quarter turn, half of 205887 rounded up. Fsin moves its argument back by this much
  // and takes the cosine, which leaves Fsin(0) one raw unit below zero.
  EXPECT_EQ(MathExt::Fsin(102944), MathExt::Fcos(0));
  EXPECT_EQ(MathExt::Fcos(205887), -65536);
  EXPECT_EQ(MathExt::Fsin(0), -1);
  // The cosine must be the same for both signs, also beyond one turn. INT_MAX can still be negated
  // in an int; INT_MIN cannot, so it has its own check below.
  for (int a : {1, 1000, 102944, 205887, 300000, 411774, 5000000, INT_MAX})
    EXPECT_EQ(MathExt::Fcos(-a), MathExt::Fcos(a)) << a;
  // Arguments whose doubling or negation wraps in 32 bits.
  EXPECT_EQ(MathExt::Fcos(INT_MIN), 65536);  // |MIN| * 2 wraps to 0
  // INT_MIN + 5 - 102944 wraps round to INT_MAX - 102938, so both calls end at the same cosine.
  EXPECT_EQ(MathExt::Fsin(INT_MIN + 5), MathExt::Fcos(INT_MAX - 102938));

  // Arguments beyond 1.0 on either side are clamped: 70000 gives 0 and -99999 gives 205887, which
  // is pi. For 32768, or 0.5, the result is 68636, where pi / 3 is about 68629.
  const Fn1Case acos[] = {
      {65536, 0},       {70000, 0},       {65535, 270},     {65531, 809}, {-65536, 205887},
      {-99999, 205887}, {-65535, 205525}, {-65531, 205077}, {0, 102944},  {32768, 68636},
  };
  for (const Fn1Case& c : acos) EXPECT_EQ(MathExt::Facos(c.arg), c.expected) << c.arg;

  // y comes before x, as in std::atan2. With x at zero the result is a quarter turn with the sign
  // of y, and 0, 0 gives 0. For negative x the angle is measured back from pi: 205887 - 51617 for
  // positive y, and its negative for negative y. The value 51617 is the approximation of pi / 4,
  // about 51472.
  struct Atan2Case {
    int y, x, expected;
  } atan2[] = {
      {0, -5, 205887},
      {0, 5, 0},
      {0, 0, 0},
      {7, 0, 102944},
      {-7, 0, -102944},
      {65536, 65536, 51617},
      {-65536, 65536, -51617},
      {65536, -65536, 205887 - 51617},
      {-65536, -65536, 51617 - 205887},
  };
  for (const Atan2Case& c : atan2) EXPECT_EQ(MathExt::Fatan2(c.y, c.x), c.expected) << c.y << ", " << c.x;
  // Equals Fatan2(65536, 65536), so the middle component has no effect. The degree form converts
  // that angle: 51617 * 57.29578 is about 2957436, or 45.1 degrees.
  EXPECT_EQ(MathExt::getVectorYawRad(65536, 12345, 65536), 51617);
  EXPECT_EQ(MathExt::getVectorYawDeg(65536, 12345, 65536), 2957436);
}

// Sweeps against the true functions. The bisection root is within 8 raw
// units plus 0.1% of the root.
TEST(MathExt, SquareRootSweep) {
  // Tries each raw value up to 100000, then steps of v / 5000, or 0.02 percent. v has 64 bits
  // because the last step may pass INT_MAX; an int would overflow there and could not end the
  // loop.
  for (int64_t v = 0; v <= INT_MAX; v += (v < 100000 ? 1 : v / 5000)) {
    double truth = std::sqrt(static_cast<double>(v) / kFixed) * kFixed;
    ASSERT_NEAR(MathExt::Fsqrt(static_cast<int>(v)), truth, 8.0 + 0.001 * truth) << v;
  }
}

// The series is within 1.5e-4 of the true sine and cosine over one turn
// either way; beyond, the 65536/pi quarter-turn factor drifts slowly (2e-3
// at 100 radians).
TEST(MathExt, TrigonometrySweep) {
  // An odd step such as 7, or 997 below, reaches the different patterns of the low bits, which a
  // power of two would miss.
  for (int a = static_cast<int>(-2 * M_PI * kFixed); a <= static_cast<int>(2 * M_PI * kFixed); a += 7) {
    double angle = a / kFixed;
    ASSERT_NEAR(MathExt::Fcos(a) / kFixed, std::cos(angle), 1.5e-4) << a;
    ASSERT_NEAR(MathExt::Fsin(a) / kFixed, std::sin(angle), 1.5e-4) << a;
  }
  for (int a = -100 * 65536; a <= 100 * 65536; a += 997) {
    double angle = a / kFixed;
    ASSERT_NEAR(MathExt::Fcos(a) / kFixed, std::cos(angle), 2e-3) << a;
    ASSERT_NEAR(MathExt::Fsin(a) / kFixed, std::sin(angle), 2e-3) << a;
  }
}

// The arc-sine series reaches 3e-3 near its switch-over points; atan2 over
// vectors 0.5 to 150 long (their sum of squares fits the 16.16 range) within
// 0.025 radians, worst along the axes where the root's error dominates.
TEST(MathExt, InverseTrigonometrySweep) {
  // Tries each raw value from -1.0 to 1.0, so the table entries near both ends have to meet the
  // same bound as the series.
  for (int v = -65536; v <= 65536; ++v) ASSERT_NEAR(MathExt::Facos(v) / kFixed, std::acos(v / kFixed), 3e-3) << v;
  for (double r : {0.5, 1.0, 3.0, 20.0, 150.0}) {
    for (double t = -M_PI; t < M_PI; t += 0.001) {
      // The cut to int moves the point slightly, so the true angle is taken from the cut y and x
      // and not from t.
      int y = static_cast<int>(r * std::sin(t) * kFixed);
      int x = static_cast<int>(r * std::cos(t) * kFixed);
      double err = std::fabs(MathExt::Fatan2(y, x) / kFixed - std::atan2(y, x));
      // Angles near pi and -pi are neighbours on the circle: 3.14 and -3.14 differ by 6.28, which
      // turns into about 0.003.
      if (err > M_PI) err = 2 * M_PI - err;
      ASSERT_LT(err, 0.025) << "r " << r << " y " << y << " x " << x;
    }
  }
}

TEST(MathExt, AngleWrapping) {
  // 411774 is a full turn, and at most one is added or taken off: 711774 becomes 300000, still
  // above pi at 205887, and INT_MIN stays far below -pi. Exactly pi and -pi are left as they are.
  const Fn1Case radians[] = {
      {411774 + 300000, 300000},  // one correction may leave it above pi
      {300000, -111774},         {205887, 205887}, {-205887, -205887},          {-300000, 111774},
      {-711774, -300000},        {0, 0},           {INT_MIN, INT_MIN + 411774},
  };
  for (const Fn1Case& c : radians) EXPECT_EQ(MathExt::normaliseAngleRadiansF(c.arg), c.expected) << c.arg;

  // 23592960 is 360.0. Here the correction is repeated, unlike for radians: two turns and 5 raw
  // units come down to 5. Exactly 180.0, which is 11796480, is kept.
  const Fn1Case degrees[] = {
      {11796481, 11796481 - 23592960},
      {23592960 * 2 + 5, 5},
      {-11796481, 11796479},
      {11796480, 11796480},
  };
  for (const Fn1Case& c : degrees) EXPECT_EQ(MathExt::normaliseAngleDegreesF(c.arg), c.expected) << c.arg;

  // The float form also takes off more than one turn: 730 - 360 - 360 = 10. Whole and half degrees
  // are exact in a float, so the results can be compared for equality.
  struct FloatCase {
    float arg, expected;
  } floats[] = {{190.0f, -170.0f}, {370.0f, 10.0f},  {730.0f, 10.0f}, {-190.0f, 170.0f},
                {-730.0f, -10.0f}, {180.0f, 180.0f}, {-45.5f, -45.5f}};
  for (const FloatCase& c : floats) EXPECT_EQ(MathExt::normaliseAngleDegrees(c.arg), c.expected) << c.arg;

  // The result is the second angle less the first, wrapped by a turn: 300000 - 411774 = -111774.
  EXPECT_EQ(MathExt::getDiffBetweenAnglesF(0, 300000), -111774);
  EXPECT_EQ(MathExt::getDiffBetweenAnglesF(300000, 0), 111774);
  EXPECT_EQ(MathExt::getDiffBetweenAnglesF(INT_MIN, INT_MAX), -1);  // b - a wraps in 32 bits
}

TEST(MathExt, Vectors) {
  // The size of in chooses the 2D or 3D function below. A zero vector, or the 2D one that is too
  // short, becomes the last axis with length 1.0. The vector (3.0, 4.0) has length 5.0 and would
  // ideally give 39321 and 52428; the error of the root makes it 39318 and 52424.
  struct Case {
    std::vector<int> in, out;
  } cases[] = {
      {{0, 0}, {0, 65536}},
      {{327680, 0}, {65536, 0}},
      {{0, -327680}, {0, -65536}},
      {{1, 0}, {0, 65536}},  // too short to scale
      {{196608, 262144}, {39318, 52424}},
      {{0, 0, 0}, {0, 0, 65536}},
      {{0, 0, -131072}, {0, 0, -65536}},
      {{131072, 131072, 131072}, {37836, 37836, 37836}},
  };
  for (const Case& c : cases) {
    std::vector<int> v = c.in;
    if (v.size() == 2)
      MathExt::normalise2(v.data());
    else
      MathExt::normalise3(v.data());
    EXPECT_EQ(v, c.out) << c.in[0] << ", " << c.in[1];
  }

  int dir[2] = {3, INT_MIN};
  int normal[2];
  MathExt::getLineNormal2DCW(dir, normal);
  EXPECT_EQ(normal[0], INT_MIN);
  EXPECT_EQ(normal[1], 3);
  // Using one array for both works only if both components are read before either is written;
  // otherwise the second result would come from the overwritten first.
  MathExt::getLineNormal2DCW(dir, dir);  // in place
  EXPECT_EQ(dir[0], INT_MIN);
  EXPECT_EQ(dir[1], 3);

  int a[3] = {0, 0, 65536};
  int same[3] = {0, 0, 65536};
  int opposite[3] = {0, 0, -65536};
  int perpendicular[3] = {0, 131072, 0};
  int zero[3] = {0, 0, 0};
  EXPECT_EQ(MathExt::angleBetweenVectors3D(a, same), 205887);
  EXPECT_EQ(MathExt::angleBetweenVectors3D(a, opposite), 205887);
  EXPECT_EQ(MathExt::angleBetweenVectors3D(a, perpendicular), 102943);
  EXPECT_EQ(MathExt::angleBetweenVectors3D(a, zero), 102943);
  // Longer vectors carry the root's rounding: 6.0 * 6.0 comes out a little
  // short of parallel.
  int b[3] = {65536, 131072, -65536};
  // This is 512 less than the 205887 of the two equal unit vectors, and 512 is the arc cosine
  // entry for two raw units below 1.0.
  EXPECT_EQ(MathExt::angleBetweenVectors3D(b, b), 205375);
}

// Each list needs at least three values, because the copy reads p[0] to p[2] without a check.
midp::array<midp::array<int> > points(std::initializer_list<std::vector<int> > list) {
  midp::array<midp::array<int> > result(static_cast<int>(list.size()));
  int i = 0;
  for (const std::vector<int>& p : list) {
    result[i] = midp::array<int>(3);
    for (int k = 0; k < 3; ++k) result[i][k] = p[k];
    ++i;
  }
  return result;
}

TEST(MathExt, ClassifyPointsAgainstLine) {
  // The line x = 1.0 in the ground plane, normal +x; y is ignored.
  int normal[2] = {65536, 0};
  int point[2] = {65536, 0};
  // Points on the line count for neither side. The result -1 covers no points, points on the line
  // and points just on the negative side, so a caller cannot tell these apart.
  struct Case {
    const char* what;
    midp::array<midp::array<int> > pts;
    signed char expected;
  } cases[] = {
      {"empty", midp::array<midp::array<int> >(), -1},
      {"all on the line", points({{65536, 9, 0}, {65536, -9, 700000}}), -1},
      {"positive and on it", points({{65536, 0, 0}, {131072, 0, 5}}), MathExt::CLASSIFY_POSITIVE_SIDE},
      {"negative only", points({{0, 0, 0}, {-65536, 0, 5}}), -1},
      {"both sides", points({{0, 0, 0}, {131072, 0, 0}, {65536, 0, 0}}), MathExt::CLASSIFY_INTERSECTION},
  };
  for (const Case& c : cases) EXPECT_EQ(MathExt::classifyPointsWRTLine(c.pts, normal, point), c.expected) << c.what;

  // The second normal component weighs z, measured from point[1].
  int zNormal[2] = {0, -65536};
  // The side is the sign of the normal times the offset from the point: z = 0 gives (0 - 1.0) *
  // -1.0 = 1.0, and z = 2.0 gives -1.0.
  int zPoint[2] = {0, 65536};
  EXPECT_EQ(MathExt::classifyPointsWRTLine(points({{0, 0, 0}}), zNormal, zPoint), MathExt::CLASSIFY_POSITIVE_SIDE);
  EXPECT_EQ(MathExt::classifyPointsWRTLine(points({{0, 0, 131072}}), zNormal, zPoint), -1);
}

// Math: the true square root; sine and cosine through the 16.16 series.
TEST(Math, Functions) {
  EXPECT_EQ(std::bit_cast<uint32_t>(midp::Math::PI), 0x40490FDBu);
  const float roots[][2] = {{0.0f, 0.0f},          {1.0f, 1.0f},       {4.0f, 2.0f},       {10000.0f, 100.0f},
                            {1000000.0f, 1000.0f}, {65536.0f, 256.0f}, {2.0f, 1.41421354f}};
  // Equality holds because this root works on floats: 1000000 would not even fit into 16.16, which
  // ends just below 32768.
  for (const auto& r : roots) EXPECT_EQ(midp::Math::sqrt(r[0]), r[1]) << r[0];

  // One raw unit below zero, -1 / 65536, carried over from Fsin(0).
  EXPECT_EQ(midp::Math::sin(0.0f), -1.52587891e-5f);
  EXPECT_EQ(midp::Math::cos(0.0f), 1.0f);
  for (float a : {0.3f, -1.0f, 1.5707964f, 3.0f, 10.0f, -25.5f}) {
    // The expected values need the same conversion, cut toward zero: 0.3f * 65536 is about 19660.8
    // and becomes 19660.
    int fixed = static_cast<int>(a * 65536.0f);
    EXPECT_EQ(midp::Math::sin(a), static_cast<float>(MathExt::Fsin(fixed)) / 65536.0f) << a;
    EXPECT_EQ(midp::Math::cos(a), static_cast<float>(MathExt::Fcos(fixed)) / 65536.0f) << a;
  }
}

}  // namespace
