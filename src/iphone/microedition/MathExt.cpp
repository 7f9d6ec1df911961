/*
 * Computes in 16.16 fixed point, where 65536 stands for 1.0, widening products to 64 bits and
 * cutting results back to 32. Fmul and Fsqrt carry most of the rest: Fsin is a shifted Fcos, while
 * Fatan2 divides by a magnitude and passes the quotient to Facos. The vector functions combine
 * these steps. The only shared data are constant tables, so calls may come in any order.
 */
#include "iphone/microedition/MathExt.h"

#include <climits>
#include <cstdint>

namespace {

// 32-bit two's-complement arithmetic that wraps instead of overflowing.
inline int wrapAdd(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int wrapSub(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int wrapMul(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
// INT_MIN negates to itself, as 2^31 does not fit.
inline int wrapNeg(int a) { return static_cast<int>(0u - static_cast<uint32_t>(a)); }
// Low 32 bits of a 64-bit value.
inline int low32(int64_t v) { return static_cast<int>(v); }
// 64-bit product that wraps instead of overflowing.
inline uint64_t wrapMul64(int64_t a, int64_t b) { return static_cast<uint64_t>(a) * static_cast<uint64_t>(b); }

// Sum of squares in 64 bits (wrapping), shifted right 16, low 32 bits.
inline int sumSquares(int x, int y, int z) {
  // One square can reach 2^62, so three could overflow a signed sum; hence the unsigned additions.
  // A vector longer than about 181.0 can come out negative, which normalise tests for.
  uint64_t s = static_cast<uint64_t>(int64_t{x} * x) + static_cast<uint64_t>(int64_t{y} * y) +
               static_cast<uint64_t>(int64_t{z} * z);
  return low32(static_cast<int64_t>(s) >> 16);
}

// Float to int, truncating toward zero; out-of-range values saturate, NaN is 0.
inline int truncateSaturated(float f) {
  // Only NaN differs from itself. The limit below is 2^31 because INT_MAX has no exact float.
  if (!(f == f)) return 0;
  if (f >= 2147483648.0f) return INT_MAX;
  if (f <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(f);
}

// One correction of `a` by `full` toward [-half, half].
int wrapAngle(int a, int half, int full) {
  if (a > half) {
    // The quotient is 0 between half a turn and a full one, yet one turn must still come off: 270
    // degrees becomes -90. Since only whole turns are counted, 700 becomes 340 and stays outside
    // the range.
    int n = a / full;
    return n > 0 ? a - n * full : a - full;
  }
  if (a >= -half) return a;
  int n = wrapNeg(a) / full;
  return n > 0 ? a + n * full : a + full;
}

// Scales by the reciprocal length; 2^32 / m is 1 / m in 16.16, so a length of 2.0 gives 32768.
// With no usable length, every component becomes 0 and the last is set to 1.0, so the result is
// never a zero vector.
void normalise(int* v, int n) {
  int squares = sumSquares(v[0], v[1], n == 3 ? v[2] : 0);
  int m = MathExt::Fsqrt(squares);
  int inv = (squares < 0 || m <= 0) ? 0 : low32((int64_t{1} << 32) / m);
  int nonZero = 0;
  int last = 0;
  for (int i = 0; i < n; ++i) {
    v[i] = MathExt::Fmul(v[i], inv);
    if (v[i] != 0) {
      ++nonZero;
      last = i;
    }
  }
  // A single surviving component means the vector lies along an axis, so it is set to exactly 1.0
  // or -1.0 to remove the rounding of the root and reciprocal.
  if (nonZero == 1)
    v[last] = v[last] > 0 ? 65536 : -65536;
  else if (nonZero == 0)
    v[n - 1] = 65536;
}

// pi, pi/2 and 2 pi in 16.16. HALF_PI_F is rounded up, so twice its value is one more than PI_F.
constexpr int PI_F = 205887;
constexpr int HALF_PI_F = 102944;
constexpr int TWO_PI_F = 411774;

}  // namespace

// Entry i is about 256 * sqrt(i): raw 4 means 4 / 65536, whose root 2 / 256 is 512.
const int MathExt::Fsqrt_smallest_precalced[48] = {
    0,    256,  362,  443,  512,  572,  627,  677,  724,  768,  810,  849,  887,  923,  958,  991,
    1024, 1056, 1086, 1116, 1145, 1173, 1201, 1227, 1254, 1280, 1305, 1330, 1355, 1378, 1402, 1425,
    1448, 1471, 1493, 1515, 1536, 1557, 1578, 1599, 1619, 1639, 1659, 1679, 1698, 1717, 1736, 1755};
const int MathExt::Facos_pos_percalc[5] = {270, 512, 627, 724, 809};
const int MathExt::Facos_neg_percalc[5] = {205525, 205375, 205260, 205163, 205077};

int MathExt::sign(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The shift rounds down, so Fmul(-1, 1) is -1, not 0.
int MathExt::Fmul(int a, int b) { return low32((int64_t{a} * b) >> 16); }

int MathExt::Fdiv(int a, int b) {
  if (b == 0) return a > 0 ? INT_MAX : (a < 0 ? INT_MIN : 0);
  return low32((int64_t{a} * 65536) / b);
}

int MathExt::floatToFixed16(float f) { return truncateSaturated(f * 65536.0f); }

float MathExt::fixed16ToFloat(int v) { return static_cast<float>(v) * FIXED_TO_FLOAT; }

float MathExt::radiansToDegrees(float r) { return r * 57.29578f; }

int MathExt::degreesToRadiansF(int d) { return Fmul(d, 1144); }

int MathExt::radiansToDegreesF(int r) { return Fmul(r, 3754936); }

// Both inputs are read before either output is written, so out may be the same array as dir.
void MathExt::getLineNormal2DCW(const int* dir, int* out) {
  int x = wrapNeg(dir[1]);
  int y = dir[0];
  out[0] = x;
  out[1] = y;
}

int MathExt::minMaxFactorF(int a, int b, int t) { return wrapAdd(a, Fmul(wrapSub(b, a), t)); }

int MathExt::Fmag2Sqr(int x, int y) { return sumSquares(x, y, 0); }

int MathExt::Fmag3Sqr(int x, int y, int z) { return sumSquares(x, y, z); }

int MathExt::Fmag3Sqr(const int* v) { return sumSquares(v[0], v[1], v[2]); }

int MathExt::Fmag2(int x, int y) { return Fsqrt(Fmag2Sqr(x, y)); }

int MathExt::Fmag3(const int* v) { return Fsqrt(Fmag3Sqr(v)); }

// Finds the root by bisection after scaling by 4, since sqrt(4v) is 2 sqrt(v). Raw 100 is searched
// as 400 and the result halved to about 2560; 100.0 is searched as 25.0 and doubled back to about
// 10.0. Negative input gives 0.
int MathExt::Fsqrt(int v) {
  if (v < 0) return 0;
  if (v <= 47) return Fsqrt_smallest_precalced[v];
  // Scale into the range the bisection serves best.
  int w = v <= 1754 ? v * 4 : (v <= 4194304 ? v : v >> 2);
  int r;
  // Close to 1.0 the root is nearly the mean of the value and 1.0, so no search is needed.
  if (w >= 65201 && w <= 65799) {
    r = (w + 65536) >> 1;
  } else {
    int lo = 1755;
    // w / 8 + 2 is never below sqrt(w), so the root stays inside the interval. The cap of 128.0
    // still exceeds the largest scaled root, about 90.5, and keeps r * r within 32 bits.
    int hi = (w >> 3) + 131072;
    if (hi > 8388608) hi = 8388608;
    r = (lo + hi) >> 1;
    // Thirteen halvings narrow the interval 8192 times, so the last few raw units of the result
    // can be off.
    for (int i = 0; i < 13; ++i) {
      if (w < Fmul(r, r))
        hi = r;
      else
        lo = r;
      r = (lo + hi) >> 1;
    }
  }
  if (v <= 1754) return r >> 1;
  if (v > 4194304) return r * 2;
  return r;
}

// Folds the angle into one quarter turn, then evaluates a series. Cosine is even, so the sign is
// dropped first. For pi, p is 131073: q is 2, f is 1 and the result is exactly -65536.
int MathExt::Fcos(int a) {
  uint32_t magnitude = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
  // Quarter turns: 20861 is 65536 / pi.
  int p = Fmul(static_cast<int>(magnitude << 1), 20861);
  uint32_t q = static_cast<uint32_t>(p) >> 16;
  int f = p & 0xFFFF;
  // Odd quarters run backwards, so the fraction is mirrored; quarters 1 and 2 come out negative.
  if (q & 1) f = 65536 - f;
  int x = Fmul(f, PI_F) >> 1;
  int sign = (q & 1) ? -1 : 1;
  if (q & 2) sign = -sign;
  // 1 - x^2/2 + x^4/24 - x^6/720 + x^8/40320, in four times the unit.
  int x2 = Fmul(x, x);
  int acc = 262144 - 2 * x2;
  // Each term is made from the one before: 5461, 2185 and 1170 are 1/12, 1/30 and 1/56 in 16.16.
  // The final shift by 2 removes the extra factor of four.
  int t = Fmul(5461, Fmul(x2, 2 * x2));
  acc += t;
  t = Fmul(2185, Fmul(t, x2));
  acc -= t;
  t = Fmul(1170, Fmul(t, x2));
  acc += t;
  return (sign * acc) >> 2;
}

int MathExt::Fsin(int a) { return Fcos(wrapSub(a, HALF_PI_F)); }

int MathExt::Facos(int v) {
  if (v <= -65536) return PI_F;
  if (v <= -65531) return Facos_neg_percalc[v + 65535];
  if (v >= 65536) return 0;
  if (v >= 65531) return Facos_pos_percalc[65535 - v];
  // The series converges poorly toward 1.0 and -1.0. Beyond about 0.712 the complementary root is
  // at most about 0.702, so the recursive call lands in the series branch and goes no deeper.
  if (v > 46661 || v < -46661) {
    // Through the complementary angle: acos(v) = pi/2 -+ acos(sqrt(1 - v^2)).
    int s = Fsqrt(low32(((int64_t{1} << 32) + 32768 - int64_t{v} * v) >> 16));
    return v > 0 ? HALF_PI_F - Facos(s) : HALF_PI_F + Facos(s);
  }
  // pi/2 - (v + v^3/6 + 3v^5/40 + 15v^7/336).
  int x2 = low32((int64_t{v} * v + 32768) >> 16);
  int x3 = Fmul(x2, v);
  int x5 = Fmul(x2, x3);
  int x7 = Fmul(x2, x5);
  return HALF_PI_F - v - Fmul(10923, x3) - Fmul(4915, x5) - Fmul(2926, x7);
}

// Takes the first-quadrant angle from acos(|x| / length) and then places it by the signs: (y, x) =
// (1.0, -1.0) gives pi - pi/4, and (-1.0, -1.0) gives pi/4 - pi. Two zeros give 0.
int MathExt::Fatan2(int y, int x) {
  if (y == 0) return x >= 0 ? 0 : PI_F;
  if (x == 0) return y < 0 ? -HALF_PI_F : HALF_PI_F;
  int m = Fmag2(y, x);
  int64_t ax = x < 0 ? -int64_t{x} : int64_t{x};
  int c = m <= 0 ? low32(ax) : low32(ax * 65536 / m);
  int r = Facos(c);
  if (y < 0) return x < 0 ? r - PI_F : -r;
  return x < 0 ? PI_F - r : r;
}

// Measured from the +z axis toward +x, with y ignored: (0, 0, 1.0) gives 0 and (1.0, 0, 0) gives
// pi/2.
int MathExt::getVectorYawRad(int x, int y, int z) { return Fatan2(x, z); }

int MathExt::getVectorYawDeg(int x, int y, int z) { return Fmul(Fatan2(x, z), 3754936); }

int MathExt::normaliseAngleRadiansF(int a) { return wrapAngle(a, PI_F, TWO_PI_F); }

int MathExt::normaliseAngleDegreesF(int a) { return wrapAngle(a, 11796480, 23592960); }

float MathExt::normaliseAngleDegrees(float a) {
  if (a > 180.0f) {
    int n = truncateSaturated(a / 360.0f);
    // At least one turn is removed, as in wrapAngle; the 64-bit type keeps the product in range
    // when n has saturated.
    long long m = n > 0 ? n : 1;
    return a + static_cast<float>(m * -360);
  }
  if (a < -180.0f) {
    int n = truncateSaturated(a / -360.0f);
    long long m = n > 0 ? n : 1;
    return a + static_cast<float>(m * 360);
  }
  return a;
}

// Signed turn from a to b. For 170 and -170 degrees expressed in radians, the raw -340 becomes
// +20, the short way round.
int MathExt::getDiffBetweenAnglesF(int a, int b) { return normaliseAngleRadiansF(wrapSub(b, a)); }

void MathExt::normalise2(int* v) { normalise(v, 2); }

void MathExt::normalise3(int* v) { normalise(v, 3); }

int MathExt::angleBetweenVectors3D(const int* a, const int* b) {
  uint64_t dot = static_cast<uint64_t>(int64_t{a[0]} * b[0]) + static_cast<uint64_t>(int64_t{a[1]} * b[1]) +
                 static_cast<uint64_t>(int64_t{a[2]} * b[2]);
  int64_t d = static_cast<int64_t>(dot) >> 16;
  int p = Fmul(Fmag3Sqr(a), Fmag3Sqr(b));
  // Avoids a zero divisor: a zero vector gives a cosine of 0 and so counts as perpendicular.
  int divisor = 65536;
  if (p >= 0) {
    int root = Fsqrt(p);
    if (root != 0) divisor = root;
  }
  int c = low32(static_cast<int64_t>(static_cast<uint64_t>(d) << 16) / divisor);
  // Folds acute angles onto obtuse ones, so 60 and 120 degrees both give 120.
  return c < 0 ? Facos(c) : PI_F - Facos(c);
}

// Each point needs at least three elements, because 0 and 2 are read as x and z. It stops at the
// first point that proves a crossing; an empty list gives -1.
signed char MathExt::classifyPointsWRTLine(midp::array<midp::array<int> > points, const int* normal, const int* point) {
  int positive = 0;
  int negative = 0;
  for (int i = 0; i < points.length; ++i) {
    const midp::array<int>& p = points[i];
    uint64_t s = wrapMul64(int64_t{p[0]} - point[0], normal[0]) + wrapMul64(int64_t{p[2]} - point[1], normal[1]);
    // Rounds down, so a tiny positive distance counts as on the line while any negative one counts
    // as negative.
    int64_t side = static_cast<int64_t>(s) >> 16;
    if (side > 0) ++positive;
    if (side < 0) ++negative;
    if (positive > 0 && negative > 0) return CLASSIFY_INTERSECTION;
  }
  return positive > 0 ? CLASSIFY_POSITIVE_SIDE : -1;
}

int MathExt::linearstepF(int e0, int e1, int x) {
  if (x < e0) return 0;
  if (x >= e1) return 65536;
  // Reached only when e0 <= x < e1, so the divisor is positive even if a caller passes equal
  // edges.
  return low32((int64_t{x} - e0) * 65536 / (int64_t{e1} - e0));
}

// Eases with 3t^2 - 2t^3: t = 0.25 gives 0.15625, and 0.5 stays 0.5.
int MathExt::smoothstepF(int e0, int e1, int x) {
  if (x < e0) return 0;
  if (x >= e1) return 65536;
  int t = linearstepF(e0, e1, x);
  int t2 = Fmul(t, t);
  int t3 = Fmul(t2, t);
  return 3 * t2 - 2 * t3;
}

int MathExt::interpFilter(int current, int target, int rate, int dt) {
  if (current == target) return current;
  int d = wrapSub(target, current);
  int step = Fmul(wrapMul(d, rate), dt);
  // Without this a small remainder would stall: a distance of 3 at rate 4 and dt 1024 shifts down
  // to 0.
  if (step == 0) return d > 0 ? wrapAdd(current, 1) : wrapSub(current, 1);
  int next = wrapAdd(current, step);
  if (d > 0) return next <= target ? next : target;
  return next >= target ? next : target;
}
