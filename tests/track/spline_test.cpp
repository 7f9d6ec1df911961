/*
 * Checks how a spline turns a list of nodes into a curve that is measured by distance. Nodes are
 * added first, buildSpline then fixes the line as open or closed and works out its tangents, and
 * the queries by distance, section or world position read the result. Values are 16.16 fixed
 * point, so 65536 stands for 1.0. Tests compare raw values where the result must be exact and use
 * tolerances where rounding is expected. The SplineLimits group covers refused nodes, unbuilt
 * splines and arguments outside the track.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "SplineFixtures.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/String.h"

using namespace trackfixtures;

namespace {

struct Vec {
  // Passed directly as the output array of a query; the index operator returns a copy, so writes
  // have to go through this member.
  midp::array<int> a{3};
  int operator[](int i) const { return a[i]; }
};

void expectAt(const midp::array<int>& v, double x, double y, double z, double tolerance, const char* what) {
  EXPECT_NEAR(D(v[0]), x, tolerance) << what;
  EXPECT_NEAR(D(v[1]), y, tolerance) << what;
  EXPECT_NEAR(D(v[2]), z, tolerance) << what;
}

}  // namespace

TEST(Spline, ClassHasNameAndNoInstances) {
  SplineRef s;
  midp::Class* meta = s->getClass();
  // Holds a reference while the class object is in use; the DECREF at the end of the test gives it
  // back.
  meta->_incRef();
  midp::String* name = meta->getName();
  EXPECT_STREQ(name->c_str(), "NonUniformSpline");
  // The caller owns the string that getName returns.
  delete name;
  EXPECT_EQ(meta->newInstance(), nullptr);
  midp::DECREF(meta);
}

TEST(Spline, ClosedSquareMeasuresItsChordsAndBisectsItsCorners) {
  SplineRef s;
  fill(s.get(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  ASSERT_TRUE(s->isBuilt());
  // The measured chord may differ from 10 by some raw units, so the exact checks below compare
  // with this value instead of F(10).
  int a = s->segmentLengths[0];
  EXPECT_NEAR(D(a), 10.0, 0.01);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s->segmentLengths[i], a) << i;
    EXPECT_EQ(s->getDistanceAtNode(i), i * a) << i;
  }
  // The closing chord is the fourth segment and counts in the length.
  EXPECT_EQ(s->getMaxDistance(), 4 * a);
  // Each tangent bisects its corner: the outgoing direction minus the
  // incoming one, at 45 degrees to both sides.
  const double h = std::sqrt(0.5);
  // Node 0 is reached heading (0, -1) along the closing chord and left heading (1, 0). Their sum
  // (1, -1), normalised, is (h, -h).
  const double expected[4][2] = {{h, -h}, {h, h}, {-h, h}, {-h, -h}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(D(s->nodeTangents[3 * i]), expected[i][0], 1e-4) << i;
    EXPECT_EQ(s->nodeTangents[3 * i + 1], 0) << i;
    EXPECT_NEAR(D(s->nodeTangents[3 * i + 2]), expected[i][1], 1e-4) << i;
    // The unit tangent is scaled by the length of the segment that starts at the node, which suits
    // a parameter running from 0 to 1 over that segment.
    EXPECT_EQ(s->scaledTangents[3 * i], MathExt::Fmul(s->nodeTangents[3 * i], a)) << i;
  }
}

TEST(Spline, OpenLineHasTangentsAlongItAtBothEnds) {
  SplineRef s;
  fill(s.get(), {{0, 0}, {5, 0}, {12, 0}}, false);
  for (int i = 0; i < 3; ++i) {
    // An end node has a single neighbour, so that one chord alone gives its direction.
    EXPECT_EQ(s->nodeTangents[3 * i], 65536) << i;
    EXPECT_EQ(s->nodeTangents[3 * i + 1], 0) << i;
    EXPECT_EQ(s->nodeTangents[3 * i + 2], 0) << i;
  }
  // The last node has no segment of its own.
  EXPECT_EQ(s->segmentLengths[2], 0);
  // The tangent itself is 1.0, but it is scaled by the missing segment's length of 0.
  EXPECT_EQ(s->scaledTangents[6], 0);
  // With no closing chord, the length ends at the last node.
  EXPECT_EQ(s->getMaxDistance(), s->getDistanceAtNode(2));
  EXPECT_NEAR(D(s->getMaxDistance()), 12.0, 0.01);
}

TEST(Spline, EvaluatesNodesExactlyAtZeroAndWithinRoundingElsewhere) {
  for (bool closed : {false, true}) {
    SplineRef s;
    fill(s.get(), {{1, 2}, {9, 3}, {14, 9}, {12, 17}, {4, 15}}, closed);
    Vec pos, tan;
    // The return value is the index of the segment that holds the distance. At distance 0 the
    // parameter is 0, so node 0 comes back without rounding.
    EXPECT_EQ(s->getPositionAndTangent(0, pos.a, tan.a), 0);
    EXPECT_EQ(pos[0], F(1));
    EXPECT_EQ(pos[1], 0);
    EXPECT_EQ(pos[2], F(2));
    const double nodes[5][2] = {{1, 2}, {9, 3}, {14, 9}, {12, 17}, {4, 15}};
    for (int i = 1; i < 5; ++i) {
      // The segment ending at the node, at s close to 1.0.
      EXPECT_EQ(s->getPositionAndTangent(s->getDistanceAtNode(i), pos.a, tan.a), i - 1) << i;
      expectAt(pos.a, nodes[i][0], 0, nodes[i][1], 0.002, "node");
    }
    // Closed, segment 4 leads from node 4 back to node 0 at (1, 2). Open, the line stops at node
    // 4, the end of segment 3.
    int last = s->getPositionAndTangent(s->getMaxDistance(), pos.a, tan.a);
    if (closed) {
      EXPECT_EQ(last, 4);
      expectAt(pos.a, 1, 0, 2, 0.002, "closed end");
    } else {
      EXPECT_EQ(last, 3);
      expectAt(pos.a, 4, 0, 15, 0.002, "open end");
    }
  }
}

TEST(Spline, TangentIsTheSegmentDerivative) {
  SplineRef s;
  fill(s.get(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  Vec pos, tan, before, after, unused;
  const int step = F(0.01);
  // These distances lie well inside segments 0, 0, 1, 2 and 3, so the samples on both sides fall
  // on the same cubic.
  for (double d : {1.0, 5.0, 13.0, 27.5, 38.0}) {
    s->getPositionAndTangent(F(d), pos.a, tan.a);
    s->getPositionAndTangent(F(d) - step, before.a, unused.a);
    s->getPositionAndTangent(F(d) + step, after.a, unused.a);
    // Along the segment's parameter: d(pos)/ds = d(pos)/dd x length.
    double length = D(s->segmentLengths[s->getNodeAtDistance(F(d))]);
    for (int c : {0, 2}) {
      // The two samples are 0.02 apart. A slope of 1 per unit of distance on a 10-unit segment
      // gives a derivative of 10 per unit of parameter.
      double slope = (D(after[c]) - D(before[c])) / 0.02 * length;
      EXPECT_NEAR(D(tan[c]), slope, 0.05) << d << " " << c;
    }
  }
}

TEST(Spline, CubicEvaluatorsMeetTheEndsAndTheirTangents) {
  const int p0[3] = {F(1), F(2), F(3)};
  const int p1[3] = {F(11), F(-2), F(8)};
  const int t0[3] = {F(6), 0, F(-4)};
  const int t1[3] = {F(2), F(3), F(9)};
  int out[3];
  // The evaluators are static and take plain arrays, so no spline has to be built. Both ends of
  // the parameter range must reproduce the inputs to the raw unit.
  NonUniformSpline::getPositionOnCubic(p0, t0, p1, t1, 0, out);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out[c], p0[c]);
  NonUniformSpline::getPositionOnCubic(p0, t0, p1, t1, 65536, out);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out[c], p1[c]);
  NonUniformSpline::getTangentOnCubic(p0, t0, p1, t1, 0, out);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out[c], t0[c]);
  NonUniformSpline::getTangentOnCubic(p0, t0, p1, t1, 65536, out);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out[c], t1[c]);
  // Midway: (P0 + P1) / 2 + (T0 - T1) / 8 and 1.5 (P1 - P0) - (T0 + T1) / 4.
  NonUniformSpline::getPositionOnCubic(p0, t0, p1, t1, 32768, out);
  // For x this is (1 + 11) / 2 + (6 - 2) / 8 = 6.5.
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(D(out[c]), (D(p0[c]) + D(p1[c])) / 2 + (D(t0[c]) - D(t1[c])) / 8, 1e-4) << c;
  NonUniformSpline::getTangentOnCubic(p0, t0, p1, t1, 32768, out);
  // For x this is 1.5 * (11 - 1) - (6 + 2) / 4 = 13.
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(D(out[c]), 1.5 * (D(p1[c]) - D(p0[c])) - (D(t0[c]) + D(t1[c])) / 4, 1e-4) << c;
}

TEST(Spline, CubicSumsInSixtyFourBitsAndShiftsOnce) {
  // Products with fractional parts: shifting each one on its own would
  // lose up to a unit per product; the whole sum is shifted once.
  const int p0[3] = {F(1.3), F(-2.9), F(250)};
  const int p1[3] = {F(8.7), F(3.1), F(-240)};
  const int t0[3] = {F(5.13), F(-4.71), F(-300)};
  const int t1[3] = {F(-2.77), F(6.29), F(-310)};
  int separatePositions = 0, separateTangents = 0;
  for (int s : {21847, 30001, 40503, 50111, 61234}) {
    // The powers are rounded by Fmul before they enter the sum, so the expected values must start
    // from the same rounded powers.
    const int s2 = MathExt::Fmul(s, s), s3 = MathExt::Fmul(s, s2);
    int pos[3], tan[3];
    NonUniformSpline::getPositionOnCubic(p0, t0, p1, t1, s, pos);
    NonUniformSpline::getTangentOnCubic(p0, t0, p1, t1, s, tan);
    for (int c = 0; c < 3; ++c) {
      // Widening to 64 bits matters for the products: a coefficient of some hundred units times a
      // parameter near 65536 does not fit in 32 bits.
      int64_t c3 = 2 * (int64_t{p0[c]} - p1[c]) + t0[c] + t1[c];
      int64_t c2 = 3 * (int64_t{p1[c]} - p0[c]) - 2 * int64_t{t0[c]} - t1[c];
      // d2 and d1 are the derivative's coefficients, 3 * c3 and 2 * c2.
      int64_t d2 = 6 * (int64_t{p0[c]} - p1[c]) + 3 * (int64_t{t0[c]} + t1[c]);
      int64_t d1 = 6 * (int64_t{p1[c]} - p0[c]) - 4 * int64_t{t0[c]} - 2 * int64_t{t1[c]};
      int64_t once = (c3 * s3 + c2 * s2 + int64_t{t0[c]} * s) >> 16;
      // Two products ending in 0.6 of a raw unit add up to 1.2 and keep one unit when shifted
      // together, but lose it when shifted apart.
      int64_t each = ((c3 * s3) >> 16) + ((c2 * s2) >> 16) + ((int64_t{t0[c]} * s) >> 16);
      EXPECT_EQ(pos[c], p0[c] + once) << s << " " << c;
      separatePositions += once != each;
      int64_t onceT = (d2 * s2 + d1 * s) >> 16;
      int64_t eachT = ((d2 * s2) >> 16) + ((d1 * s) >> 16);
      EXPECT_EQ(tan[c], t0[c] + onceT) << s << " " << c;
      separateTangents += onceT != eachT;
    }
  }
  // The case tells the two roundings apart.
  EXPECT_GT(separatePositions, 0);
  EXPECT_GT(separateTangents, 0);
}

TEST(Spline, SegmentSearchAndNodeAtDistance) {
  SplineRef open;
  fill(open.get(), {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, false);
  EXPECT_EQ(open->getNodeAtDistance(0), 0);
  // A distance exactly on an inner node belongs to the segment that ends there; one raw unit
  // further starts the next.
  EXPECT_EQ(open->getNodeAtDistance(open->getDistanceAtNode(1)), 0);
  EXPECT_EQ(open->getNodeAtDistance(open->getDistanceAtNode(1) + 1), 1);
  EXPECT_EQ(open->getNodeAtDistance(open->getMaxDistance()), 2);
  SplineRef closed;
  fill(closed.get(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  // Four nodes make segments 0 to 3 when closed, against 0 to 2 on the open line above.
  EXPECT_EQ(closed->getNodeAtDistance(closed->getMaxDistance()), 3);
  EXPECT_EQ(closed->getNodeAtDistance(closed->getDistanceAtNode(3) + 1), 3);
}

TEST(Spline, NormaliseDistanceWrapsOnce) {
  SplineRef s;
  fill(s.get(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  int L = s->getMaxDistance();
  // A single length is added below 0 or taken off above L, without a loop, so 3 * L gives 2 * L,
  // still off the track. L itself stays L and does not become 0.
  struct Case {
    int in, out;
  } cases[] = {{0, 0}, {L, L}, {-1, L - 1}, {L + 1, 1}, {L / 2, L / 2}, {-L, 0}, {3 * L, 2 * L}, {-2 * L, -L}};
  for (const Case& c : cases) EXPECT_EQ(s->normaliseDistance(c.in), c.out) << c.in;
}

TEST(Spline, NodeAttributesKeepTheirLowBitsSigned) {
  SplineRef s;
  s->addNode(0, 0, 0, 3, 0x2, 0x40, 0);
  // The rating keeps its low 8 bits, so 0x1FF becomes 0xFF, or -1. The flags keep 16, so 0x18000
  // becomes 0x8000, or -32768. The section keeps 8, so 130 becomes -126. The lighting flags keep
  // bit 17.
  s->addNode(F(10), 0, 0, 0x1FF, 0x18000, 0x20000, 130);
  s->addNode(F(20), 0, 0, -3, -1, -1, 4);
  s->buildSpline(false);
  EXPECT_EQ(s->getNodeCornerRating(0), 3);
  EXPECT_EQ(s->getNodeFlags(0), 2);
  EXPECT_EQ(s->getNodeLightingFlags(0), 0x40);
  EXPECT_EQ(s->getNodeCornerRating(1), -1);
  EXPECT_EQ(s->getNodeFlags(1), -32768);
  EXPECT_EQ(s->getNodeLightingFlags(1), 0x20000);
  EXPECT_EQ(s->getSectionAtNode(1), -126);
  EXPECT_EQ(s->getNodeCornerRating(2), -3);
  EXPECT_EQ(s->getNodeFlags(2), -1);
  EXPECT_EQ(s->getNodeLightingFlags(2), -1);
  // The last node's section 4 is also the largest, and numbering from 0 makes that five; the -126
  // in between does not disturb it.
  EXPECT_EQ(s->getNumSections(), 5);
  EXPECT_EQ(s->getNodeCount(), 3);
}

TEST(Spline, SectionsStartAtTheirFirstNode) {
  SplineRef s;
  const int sections[] = {0, 0, 1, 1, 1, 3};
  for (int i = 0; i < 6; ++i) s->addNode(F(10 * i), 0, 0, 0, 0, 0, sections[i]);
  s->buildSpline(false);
  // The count is the highest section plus one, so the unused section 2 is included.
  EXPECT_EQ(s->getNumSections(), 4);
  EXPECT_EQ(s->getDistanceAtSection(0), 0);
  EXPECT_EQ(s->getDistanceAtSection(1), s->getDistanceAtNode(2));
  EXPECT_EQ(s->getDistanceAtSection(3), s->getDistanceAtNode(5));
  // No node carries section 2.
  EXPECT_EQ(s->getDistanceAtSection(2), 0);
  // An unknown section reads 0, which a caller cannot tell from the start of section 0.
  EXPECT_EQ(s->getDistanceAtSection(-1), 0);
}

TEST(Spline, WorldToSplineOffsetsHaveTheCrossProductSign) {
  SplineRef s;
  // The line heads +z from the origin, so distance equals z. The normal is (-1, 0), which makes
  // the offset -x: x = 2 gives -2.
  fill(s.get(), {{0, 0}, {0, 10}, {0, 20}, {0, 30}}, false);
  midp::array<int> out(2);
  struct Case {
    double x, z, offset, distance;
  } cases[] = {
      {0, 15, 0, 15},      // on the centre line
      {1, 15, -1, 15},     // +x of a line heading +z
      {-1, 15, 1, 15},     // -x: the side of the normal (-t.z, t.x)
      {2, 4.5, -2, 4.5},
      {-1.5, 27, 1.5, 27},
  };
  for (const Case& c : cases) {
    s->coordWorldToSpline(out, F(c.x), F(c.z), 0);
    EXPECT_NEAR(D(out[0]), c.offset, 0.005) << c.x << "," << c.z;
    EXPECT_NEAR(D(out[1]), c.distance, 0.01) << c.x << "," << c.z;
  }
}

TEST(Spline, WorldToSplineSearchesOnlyTheGivenSection) {
  // Two sections along +x: a point of section 1 searched in section 0 ends
  // at section 0's far end.
  SplineRef s;
  // Nodes 0 and 1 are section 0. The chord from node 1 to node 2 still belongs to it, so section 0
  // ends at distance 20, not 10.
  for (int i = 0; i < 5; ++i) s->addNode(F(10 * i), 0, 0, 0, 0, 0, i < 2 ? 0 : 1);
  s->buildSpline(false);
  midp::array<int> out(2);
  s->coordWorldToSpline(out, F(33), F(0.5), 1);
  EXPECT_NEAR(D(out[1]), 33, 0.01);
  s->coordWorldToSpline(out, F(33), F(0.5), 0);
  EXPECT_NEAR(D(out[1]), 20, 0.01);
  // The last section runs to the end of the track.
  s->coordWorldToSpline(out, F(39), 0, 1);
  EXPECT_NEAR(D(out[1]), 39, 0.01);
}

TEST(Spline, AnEmptyOutputIsSkipped) {
  SplineRef s;
  fill(s.get(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  Vec pos, tan;
  int d = F(13.5);
  s->getPositionAndTangent(d, pos.a, tan.a);
  // A default array has length 0, which marks an output the caller does not want.
  midp::array<int> none;
  Vec tanOnly, posOnly;
  // The query must still return its segment: 13.5 lies on the second side of the square, index 1.
  EXPECT_EQ(s->getPositionAndTangent(d, none, tanOnly.a), 1);
  EXPECT_EQ(none.length, 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(tanOnly[c], tan[c]);
  s->getPositionAndTangent(d, posOnly.a, none);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(posOnly[c], pos[c]);
  // Too short to hold a vector: left as it is.
  midp::array<int> two(2);
  // Marker values, so that even a partial write would show.
  two[0] = 7;
  two[1] = 8;
  s->getPositionAndTangent(d, two, tanOnly.a);
  EXPECT_EQ(two[0], 7);
  EXPECT_EQ(two[1], 8);
  // The four-array form fills the same and leaves the third alone.
  midp::array<int> third(3);
  third[0] = third[1] = third[2] = 99;
  Vec pos4, tan4;
  EXPECT_EQ(s->getPositionAndTangent(d, pos4.a, tan4.a, third), 1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(pos4[c], pos[c]);
    EXPECT_EQ(tan4[c], tan[c]);
    EXPECT_EQ(third[c], 99);
  }
}

// --- Limits -------------------------------------------------------------------

TEST(SplineLimits, AFiveHundredAndFirstNodeIsIgnored) {
  SplineRef s;
  // Indexes 0 to 499 fill the spline, and the node at 500 is dropped without an error.
  for (int i = 0; i < 501; ++i) s->addNode(F(i), 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(s->getNodeCount(), 500);
  // Distances are kept up to date while nodes are added, so the length can be read before the
  // build, and the refused node adds nothing to it.
  EXPECT_EQ(s->getMaxDistance(), s->getDistanceAtNode(499));
  s->buildSpline(false);
  EXPECT_TRUE(s->isBuilt());
}

TEST(SplineLimits, ANodeOnThePreviousOneIsIgnored) {
  SplineRef s;
  s->addNode(0, 0, 0, 0, 0, 0, 0);
  // The ratings label the nodes: a duplicate that was kept would show up as a rating of 2.
  s->addNode(F(10), 0, 0, 1, 0, 0, 0);
  s->addNode(F(10), 0, 0, 2, 0, 0, 0);
  // A raw unit away: the chord measures 0 as well.
  s->addNode(F(10) + 1, 0, 0, 2, 0, 0, 0);
  s->addNode(F(20), 0, 0, 3, 0, 0, 0);
  EXPECT_EQ(s->getNodeCount(), 3);
  EXPECT_EQ(s->getNodeCornerRating(1), 1);
  EXPECT_EQ(s->getNodeCornerRating(2), 3);
  s->buildSpline(false);
  // The place within a segment is found through the reciprocal of its chord, so no chord may be 0.
  for (int i = 0; i < 2; ++i) EXPECT_GT(s->segmentLengths[i], 0);
}

TEST(SplineLimits, AClosedLoopDropsALastNodeRepeatingNodeZero) {
  SplineRef s;
  fill(s.get(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true);
  EXPECT_EQ(s->getNodeCount(), 4);
  int a = s->segmentLengths[0];
  // Without the repeated node, the chord from (0, 10) to (0, 0) serves as the closing one and is
  // counted once.
  EXPECT_EQ(s->getMaxDistance(), 4 * a);
  EXPECT_EQ(s->segmentLengths[3], a);
  EXPECT_EQ(s->segmentLengths[4], 0);
  // An open line may end where it began.
  SplineRef open;
  // An open line has no closing chord, so a last node on node 0 creates no segment of length 0.
  fill(open.get(), {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, false);
  EXPECT_EQ(open->getNodeCount(), 4);
}

TEST(SplineLimits, TooFewNodesOrASecondBuildDoNothing) {
  SplineRef none;
  none->buildSpline(true);
  EXPECT_FALSE(none->isBuilt());
  SplineRef one;
  one->addNode(F(3), F(1), F(4), 0, 0, 0, 0);
  // A single node has no chord to take a direction from.
  one->buildSpline(false);
  EXPECT_FALSE(one->isBuilt());
  SplineRef twice;
  fill(twice.get(), {{0, 0}, {10, 0}, {10, 10}}, true);
  int L = twice->getMaxDistance();
  // Building again must not add the closing chord to the length a second time.
  twice->buildSpline(true);
  EXPECT_EQ(twice->getMaxDistance(), L);
  // Nodes after the build would break its invariants.
  twice->addNode(F(50), 0, F(50), 0, 0, 0, 0);
  EXPECT_EQ(twice->getNodeCount(), 3);
  EXPECT_EQ(twice->getMaxDistance(), L);
}

TEST(SplineLimits, AnUnbuiltSplineAnswersNodeZero) {
  SplineRef s;
  s->addNode(F(3), F(1), F(4), 0, 0, 0, 0);
  s->addNode(F(13), F(1), F(4), 0, 0, 0, 0);
  Vec pos, tan;
  for (int d : {0, F(5), F(10), -F(1)}) {
    EXPECT_EQ(s->getPositionAndTangent(d, pos.a, tan.a), 0);
    EXPECT_EQ(pos[0], F(3));
    EXPECT_EQ(pos[1], F(1));
    EXPECT_EQ(pos[2], F(4));
    // Tangents come from the build, so before it they read zero.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(tan[c], 0);
    EXPECT_EQ(s->getNodeAtDistance(d), 0);
  }
  midp::array<int> out(2);
  s->coordWorldToSpline(out, F(3), F(6), 0);
  EXPECT_EQ(out[1], 0);
  // Without a direction, the offset is the plain distance to node 0 in the x-z plane: from (3, 6)
  // to (3, 4) is 2.
  EXPECT_NEAR(D(out[0]), 2.0, 0.01);
  // With no node at all: the origin.
  SplineRef empty;
  // pos still holds node 0 of the previous spline, so the zeros below prove that it was written.
  empty->getPositionAndTangent(F(1), pos.a, tan.a);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(pos[c], 0);
  EXPECT_EQ(empty->getNumSections(), 0);
}

TEST(SplineLimits, QueryDistancesAreClampedIntoTheTrack) {
  for (bool closed : {false, true}) {
    SplineRef s;
    fill(s.get(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, closed);
    int L = s->getMaxDistance();
    Vec expected, tan, pos;
    s->getPositionAndTangent(0, expected.a, tan.a);
    // Even a closed track clamps here instead of wrapping; wrapping is left to normaliseDistance.
    s->getPositionAndTangent(-F(5), pos.a, tan.a);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(pos[c], expected[c]);
    s->getPositionAndTangent(L, expected.a, tan.a);
    // INT_MAX also shows that an extreme distance does not overflow on its way to the last
    // segment.
    for (int d : {L + 1, L + F(100), INT_MAX}) {
      EXPECT_EQ(s->getPositionAndTangent(d, pos.a, tan.a), closed ? 3 : 2);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(pos[c], expected[c]);
    }
    EXPECT_EQ(s->getNodeAtDistance(INT_MIN), 0);
  }
}

TEST(SplineLimits, NodeIndexesOutsideTheNodesReadZero) {
  SplineRef s;
  // The attributes are non-zero, so a 0 below can come only from the index check and not from
  // reading a neighbouring node.
  s->addNode(0, 0, 0, 2, 5, 7, 1);
  s->addNode(F(10), 0, 0, 2, 5, 7, 1);
  s->buildSpline(false);
  // -1 and 2 sit just outside the two nodes, while 499 and 500 sit on either side of the capacity
  // limit.
  for (int i : {-1, 2, 499, 500, INT_MAX, INT_MIN}) {
    EXPECT_EQ(s->getDistanceAtNode(i), 0) << i;
    EXPECT_EQ(s->getNodeCornerRating(i), 0) << i;
    EXPECT_EQ(s->getNodeFlags(i), 0) << i;
    EXPECT_EQ(s->getNodeLightingFlags(i), 0) << i;
    EXPECT_EQ(s->getSectionAtNode(i), 0) << i;
  }
}

TEST(SplineLimits, LongChordsAreMeasuredInSixtyFourBits) {
  // Beyond about 181 units the runtime's 16.16 squared magnitude wraps.
  SplineRef s;
  // A 300-unit chord has a squared length of 90,000, far above the 32,767 that 16.16 can hold.
  fill(s.get(), {{-150, 0}, {150, 0}, {450, 0}}, false);
  EXPECT_NEAR(D(s->segmentLengths[0]), 300.0, 0.001);
  EXPECT_NEAR(D(s->segmentLengths[1]), 300.0, 0.001);
  EXPECT_NEAR(D(s->getMaxDistance()), 600.0, 0.002);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s->nodeTangents[3 * i], 65536) << i;
    EXPECT_EQ(s->nodeTangents[3 * i + 2], 0) << i;
  }
  // Points whose distances from the bracket's ends exceed 181 units; the
  // +z side of a line heading +x is the positive one.
  // The distance found is where the spline passes the point's foot (the
  // 16.16 reciprocal of a 300-unit chord runs its parameter 0.2 % slow).
  midp::array<int> out(2);
  Vec pos, tan;
  struct Case {
    double x, z, offset;
  } cases[] = {{-149, 200, 200}, {90, -1.5, -1.5}, {400, 3, 3}, {0, -250, -250}};
  // The line starts at x = -150, so a point at x should be found near distance x + 150, for
  // example 240 for x = 90.
  for (const Case& c : cases) {
    s->coordWorldToSpline(out, F(c.x), F(c.z), 0);
    EXPECT_NEAR(D(out[0]), c.offset, 0.01) << c.x;
    // Feeding the distance back gives a tight check on the position, although the distance itself
    // may be off by more than a unit.
    s->getPositionAndTangent(out[1], pos.a, tan.a);
    EXPECT_NEAR(D(pos[0]), c.x, 0.01) << c.x;
    EXPECT_NEAR(D(out[1]), c.x + 150, 1.5) << c.x;
  }
}

TEST(SplineLimits, ALongTrackIsRefusedAtTheNodeThatOverflowsIt) {
  // Chords of 10,000 units: the fourth would take L past 32,767.
  SplineRef s;
  // z runs -15000, -5000, 5000, 15000 and then, through i % 4, back to -15000. That last chord of
  // 30,000 on top of the 30,000 already laid would make 60,000.
  for (int i = 0; i < 5; ++i) s->addNode(0, 0, F(-15000 + 10000 * (i % 4)), 0, 0, 0, i);
  // The refused node leaves both the count and the length as they were.
  EXPECT_EQ(s->getNodeCount(), 4);
  EXPECT_NEAR(D(s->getMaxDistance()), 30000.0, 0.01);
}
