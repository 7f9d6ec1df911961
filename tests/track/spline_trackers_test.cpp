#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "SplineFixtures.h"

using namespace trackfixtures;

namespace {

// A closed square of side 10 (L about 40).
void square(NonUniformSpline* s) { fill(s, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true); }

}  // namespace

TEST(SplineTrackers, HandedOutInOrderUpToForty) {
  SplineRef s;
  square(s.get());
  for (int i = 0; i < NonUniformSpline::MAX_TRACKERS; ++i) EXPECT_EQ(s->startTracking(), i);
  EXPECT_EQ(s->startTracking(), -1);
  EXPECT_EQ(s->getTrackingCount(), 40);
}

TEST(SplineTrackers, ANewTrackerReadsNodeZero) {
  SplineRef s;
  fill(s.get(), {{3, 4}, {13, 4}, {13, 14}}, false);
  int id = s->startTracking();
  EXPECT_EQ(s->getTrackingDistance(id), 0);
  int64_t before = s->getEvaluationCount();
  const midp::array<int>& p = s->getTrackingPosition(id);
  EXPECT_EQ(p[0], F(3));
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], F(4));
  EXPECT_EQ(s->getTrackingNode(id), 0);
  EXPECT_EQ(s->getEvaluationCount(), before + 1);
}

TEST(SplineTrackers, MovesWrapOnceAroundTheTrack) {
  for (bool closed : {true, false}) {
    SplineRef s;
    fill(s.get(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, closed);
    int L = s->getMaxDistance();
    int id = s->startTracking();
    struct Case {
      int start, delta, end;
    } cases[] = {
        {L - F(1), F(2), F(1)},          // past the end: from the start again
        {F(0.5), -F(1), L - F(0.5)},     // back before 0: from L
        {F(3), F(4), F(7)},
        {L, 0, L},
        {F(1), L + F(2), F(3)},          // one length and a bit: wrapped once
        {F(1), 2 * L + F(2), L + F(3)},  // more than one length: still once
    };
    for (const Case& c : cases) {
      s->setTrackingDistance(id, c.start);
      s->updateTracking(id, c.delta);
      EXPECT_EQ(s->getTrackingDistance(id), c.end) << closed << " " << c.start << " " << c.delta;
    }
    s->setTrackingDistance(id, -F(2));
    EXPECT_EQ(s->getTrackingDistance(id), L - F(2));
    s->setTrackingDistance(id, L + F(2));
    EXPECT_EQ(s->getTrackingDistance(id), F(2));
  }
}

TEST(SplineTrackers, RelativeDistanceGoesTheShorterWay) {
  // A two-node open line of about 100 units (the runtime's root is a little
  // short): the cases are taken relative to L.
  SplineRef s;
  fill(s.get(), {{0, 0}, {100, 0}}, false);
  int L = s->getMaxDistance();
  EXPECT_NEAR(D(L), 100.0, 0.05);
  int a = s->startTracking();
  int b = s->startTracking();
  struct Case {
    int da, db, ab;
  } cases[] = {
      {L - F(5), F(5), F(10)},  // across the end of the track
      {F(5), L - F(5), -F(10)},
      {0, L >> 1, L >> 1},       // exactly half: not wrapped
      {F(20), F(30), F(10)},
      {F(30), F(20), -F(10)},
  };
  for (const Case& c : cases) {
    s->setTrackingDistance(a, c.da);
    s->setTrackingDistance(b, c.db);
    EXPECT_EQ(s->getTrackingRelativeDistance(a, b), c.ab) << c.da << " " << c.db;
  }
  s->setTrackingDistance(a, 0);
  s->setTrackingDistance(b, L >> 1);
  EXPECT_EQ(s->getTrackingRelativeDistance(b, a), -(L >> 1));
}

TEST(SplineTrackers, RelativeDistanceThresholdsShiftArithmetically) {
  // An odd L tells (-L) >> 1 from -(L >> 1): a difference of (-L) >> 1 is
  // not wrapped, one below it is.
  std::unique_ptr<SplineRef> t;
  for (double side = 3; side < 5; side += 0.0625) {
    t = std::make_unique<SplineRef>();
    fill(t->get(), {{0, 0}, {side, 0}, {0, side}}, true);
    if ((*t)->getMaxDistance() % 2 != 0) break;
  }
  NonUniformSpline* s = t->get();
  int L = s->getMaxDistance();
  ASSERT_NE(L % 2, 0);
  int a = s->startTracking();
  int b = s->startTracking();
  int low = (-L) >> 1;   // -(L + 1) / 2
  int high = L >> 1;     // (L - 1) / 2
  struct Case {
    int diff, result;
  } cases[] = {{low, low}, {low - 1, low - 1 + L}, {high, high}, {high + 1, high + 1 - L}};
  for (const Case& c : cases) {
    int da = c.diff < 0 ? L : 0;
    s->setTrackingDistance(a, da);
    s->setTrackingDistance(b, da + c.diff);
    EXPECT_EQ(s->getTrackingRelativeDistance(a, b), c.result) << c.diff;
  }
}

TEST(SplineTrackers, EvaluatesOncePerChange) {
  SplineRef s;
  square(s.get());
  int id = s->startTracking();
  int other = s->startTracking();
  int64_t n = s->getEvaluationCount();
  // A fresh tracker read many ways evaluates once.
  for (int i = 0; i < 5; ++i) {
    s->getTrackingPosition(id);
    s->getTrackingTangent(id);
    s->getTrackingNode(id);
  }
  EXPECT_EQ(s->getEvaluationCount(), n + 1);
  // No move, the same distance again: still fresh.
  s->updateTracking(id, 0);
  s->setTrackingDistance(id, s->getTrackingDistance(id));
  s->getTrackingPosition(id);
  EXPECT_EQ(s->getEvaluationCount(), n + 1);
  // Each change: one more, however often it is read.
  for (int step = 1; step <= 3; ++step) {
    s->updateTracking(id, F(1.5));
    for (int i = 0; i < 4; ++i) {
      s->getTrackingTangent(id);
      s->getTrackingNode(id);
      s->getTrackingPosition(id);
    }
    EXPECT_EQ(s->getEvaluationCount(), n + 1 + step);
  }
  // Another tracker's change leaves this one fresh; a direct cacheTracking
  // on a fresh tracker does nothing.
  s->setTrackingDistance(other, F(20));
  s->cacheTracking(id);
  s->getTrackingPosition(id);
  EXPECT_EQ(s->getEvaluationCount(), n + 4);
}

TEST(SplineTrackers, CachedValuesMatchTheSpline) {
  SplineRef s;
  square(s.get());
  int id = s->startTracking();
  midp::array<int> pos(3), tan(3);
  for (double d : {0.0, 4.0, 10.0, 17.25, 33.0}) {
    s->setTrackingDistance(id, F(d));
    int k = s->getPositionAndTangent(F(d), pos, tan);
    const midp::array<int>& tp = s->getTrackingPosition(id);
    const midp::array<int>& tt = s->getTrackingTangent(id);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(tp[c], pos[c]) << d;
      EXPECT_EQ(tt[c], tan[c]) << d;
    }
    EXPECT_EQ(s->getTrackingNode(id), k) << d;
    // The spline's own arrays: the same handle every read.
    EXPECT_EQ(tp.data, s->trackingPositions[id].data);
  }
}

TEST(SplineTrackers, IdsNotHandedOutAreIgnoredAndReadZero) {
  SplineRef s;
  square(s.get());
  int id = s->startTracking();
  s->setTrackingDistance(id, F(12));
  for (int bad : {-1, 1, 39, 40, INT_MAX, INT_MIN}) {
    s->setTrackingDistance(bad, F(5));
    s->updateTracking(bad, F(5));
    s->cacheTracking(bad);
    EXPECT_EQ(s->getTrackingDistance(bad), 0) << bad;
    EXPECT_EQ(s->getTrackingNode(bad), 0) << bad;
    EXPECT_EQ(s->getTrackingRelativeDistance(id, bad), 0) << bad;
    EXPECT_EQ(s->getTrackingRelativeDistance(bad, id), 0) << bad;
    const midp::array<int>& p = s->getTrackingPosition(bad);
    ASSERT_EQ(p.length, 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(p[c], 0) << bad;
    const midp::array<int>& t = s->getTrackingTangent(bad);
    ASSERT_EQ(t.length, 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(t[c], 0) << bad;
  }
  EXPECT_EQ(s->getTrackingDistance(id), F(12));
}
