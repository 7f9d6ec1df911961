// Splines for the track tests: a held reference, 16.16 conversions and
// small shapes built node by node.
#pragma once

#include <cmath>
#include <initializer_list>

#include "iphone/common/track/NonUniformSpline.h"

namespace trackfixtures {

inline int F(double v) { return static_cast<int>(std::lround(v * 65536.0)); }
inline double D(int v) { return v / 65536.0; }

// Holds one reference for the test's lifetime.
class SplineRef {
 public:
  explicit SplineRef(NonUniformSpline* s = new NonUniformSpline()) : s_(s) { s_->_incRef(); }
  ~SplineRef() { midp::DECREF(s_); }
  SplineRef(const SplineRef&) = delete;
  SplineRef& operator=(const SplineRef&) = delete;
  NonUniformSpline* operator->() const { return s_; }
  NonUniformSpline* get() const { return s_; }

 private:
  NonUniformSpline* s_;
};

struct XZ {
  double x, z;
};

// Nodes at the given (x, z) points (y 0), section 0, then built.
inline void fill(NonUniformSpline* s, std::initializer_list<XZ> points, bool closed) {
  for (const XZ& p : points) s->addNode(F(p.x), 0, F(p.z), 0, 0, 0, 0);
  s->buildSpline(closed);
}

}  // namespace trackfixtures
