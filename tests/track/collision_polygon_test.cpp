#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "SplineFixtures.h"
#include "iphone/common/track/TrackCollisionPolygon.h"

using namespace trackfixtures;

namespace {

struct Pt {
  double x, z;
};

// Vertices in the order whose clockwise edge normals point outwards
// (for a box: (minX, minZ), (minX, maxZ), (maxX, maxZ), (maxX, minZ)).
TrackCollisionPolygon polygon(const std::vector<Pt>& points) {
  TrackCollisionPolygon p(static_cast<int>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) p.set(static_cast<int>(i), F(points[i].x), F(1), F(points[i].z));
  return p;
}

TrackCollisionPolygon box(double minX, double minZ, double maxX, double maxZ) {
  return polygon({{minX, minZ}, {minX, maxZ}, {maxX, maxZ}, {maxX, minZ}});
}

constexpr signed char UNTOUCHED = 99;

midp::array<signed char> edgeList(int n) {
  midp::array<signed char> e(n);
  for (int i = 0; i < n; ++i) e[i] = UNTOUCHED;
  return e;
}

std::vector<int> contents(const midp::array<signed char>& e) {
  std::vector<int> v;
  for (int i = 0; i < e.length; ++i) v.push_back(e[i]);
  return v;
}

}  // namespace

TEST(CollisionPolygon, PairsGiveTheirResultAndStraddledEdges) {
  // a is the box [0, 10] x [0, 10]; its edge j runs from vertex j to j + 1:
  // 0 is x = 0, 1 is z = 10, 2 is x = 10, 3 is z = 0.
  TrackCollisionPolygon a = box(0, 0, 10, 10);
  struct Case {
    const char* name;
    std::vector<Pt> b;
    bool result;
    std::vector<int> edges;  // the first places of a five-place list
  } cases[] = {
      {"disjoint", {{20, 0}, {20, 10}, {30, 10}, {30, 0}}, false, {99, 99, 99, 99, 99}},
      // Touching along x = 10 from outside: b is on that edge's outer side
      // with none of it inside, so the edge separates them.
      {"touching from outside", {{10, 0}, {10, 10}, {20, 10}, {20, 0}}, false, {99, 99, 99, 99, 99}},
      // Flush inside along a's edge lines: points on a line count for
      // neither side, so nothing separates and nothing is straddled.
      {"sharing edge lines inside", {{5, 0}, {5, 10}, {10, 10}, {10, 0}}, true, {99, 99, 99, 99, 99}},
      {"b inside a", {{3, 3}, {3, 7}, {7, 7}, {7, 3}}, true, {99, 99, 99, 99, 99}},
      {"crossing one side", {{8, 3}, {8, 7}, {12, 7}, {12, 3}}, true, {2, -1, 99, 99, 99}},
      {"crossing two sides", {{8, 8}, {8, 12}, {12, 12}, {12, 8}}, true, {1, 2, -1, 99, 99}},
      // Every edge line of a runs through b: all four are straddled.
      {"a inside b", {{-5, -5}, {-5, 15}, {15, 15}, {15, -5}}, true, {3, 0, 1, 2, -1}},
      {"crossing all four", {{-2, 2}, {5, 12}, {12, 5}, {5, -2}}, true, {3, 0, 1, 2, -1}},
      // a's two edges are straddled (and recorded) before b's own edge
      // across the corner separates them.
      {"separated by b's edge", {{11, 9}, {9, 11}, {13, 13}}, false, {1, 2, -1, 99, 99}},
  };
  for (const Case& c : cases) {
    TrackCollisionPolygon b = polygon(c.b);
    midp::array<signed char> edges = edgeList(5);
    EXPECT_EQ(TrackCollisionPolygon::testIntersection(&a, &b, edges), c.result)
        << c.name;
    EXPECT_EQ(contents(edges), c.edges) << c.name;
    EXPECT_EQ(TrackCollisionPolygon::testIntersection(&a, &b), c.result)
        << c.name;
    midp::array<signed char> none;
    EXPECT_EQ(TrackCollisionPolygon::testIntersection(&a, &b, none), c.result)
        << c.name;
  }
}

TEST(CollisionPolygon, RotatedBoxesOverlapByTheirCorners) {
  // Two 4 x 2 car outlines, the second turned by 45 degrees, approaching
  // along x: apart, then one corner inside.
  const double h = std::sqrt(0.5);
  auto turned = [&](double cx) {
    // Corners of [-2, 2] x [-1, 1] turned by 45 degrees about (cx, 0).
    auto at = [&](double x, double z) { return Pt{cx + h * (x - z), h * (x + z)}; };
    return polygon({at(-2, -1), at(-2, 1), at(2, 1), at(2, -1)});
  };
  TrackCollisionPolygon a = box(-2, -1, 2, 1);
  struct Case {
    double cx;
    bool result;
  } cases[] = {{7.0, false}, {4.2, false}, {3.9, true}, {0.0, true}, {-4.2, false}};
  for (const Case& c : cases) {
    TrackCollisionPolygon b = turned(c.cx);
    EXPECT_EQ(TrackCollisionPolygon::testIntersection(&a, &b), c.result) << c.cx;
    EXPECT_EQ(TrackCollisionPolygon::testIntersection(&b, &a), c.result) << c.cx;
  }
}

TEST(CollisionPolygon, EmptyPolygonsSkipTheirEdges) {
  TrackCollisionPolygon empty(0);
  TrackCollisionPolygon negative(-3);
  EXPECT_EQ(empty.getVertices().length, 0);
  EXPECT_EQ(negative.getVertices().length, 0);
  midp::array<signed char> edges = edgeList(3);
  EXPECT_TRUE(TrackCollisionPolygon::testIntersection(&empty, &negative, edges));
  EXPECT_TRUE(TrackCollisionPolygon::testIntersection(&empty, &negative));
  EXPECT_EQ(contents(edges), (std::vector<int>{99, 99, 99}));
  // Nothing to separate: an empty polygon meets any other.
  TrackCollisionPolygon b = box(0, 0, 1, 1);
  EXPECT_TRUE(TrackCollisionPolygon::testIntersection(&empty, &b));
  EXPECT_TRUE(TrackCollisionPolygon::testIntersection(&b, &empty, edges));
  EXPECT_EQ(contents(edges), (std::vector<int>{99, 99, 99}));
  EXPECT_TRUE(TrackCollisionPolygon::testIntersection(nullptr, nullptr));
}

TEST(CollisionPolygon, AShortEdgeListIsNeverOverrun) {
  // Four straddled edges need five places; shorter lists keep only the
  // records whose terminator fits.
  TrackCollisionPolygon a = box(0, 0, 10, 10);
  TrackCollisionPolygon b = polygon({{-2, 2}, {5, 12}, {12, 5}, {5, -2}});
  struct Case {
    int length;
    std::vector<int> edges;
  } cases[] = {
      {0, {}}, {1, {99}}, {2, {3, -1}}, {3, {3, 0, -1}}, {4, {3, 0, 1, -1}}, {5, {3, 0, 1, 2, -1}},
  };
  for (const Case& c : cases) {
    midp::array<signed char> edges = edgeList(c.length);
    EXPECT_TRUE(TrackCollisionPolygon::testIntersection(&a, &b, edges)) << c.length;
    EXPECT_EQ(contents(edges), c.edges) << c.length;
  }
}

TEST(CollisionPolygon, VerticesAreSetAndShared) {
  TrackCollisionPolygon p(3);
  midp::array<midp::array<int> > v = p.getVertices();
  ASSERT_EQ(v.length, 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(v[i].length, 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(v[i][c], 0);
  }
  p.set(1, 4, 5, 6);
  midp::array<int> w(3);
  w[0] = 7;
  w[1] = 8;
  w[2] = 9;
  p.set(2, w);
  EXPECT_EQ(v[1][0], 4);
  EXPECT_EQ(v[1][1], 5);
  EXPECT_EQ(v[1][2], 6);
  EXPECT_EQ(v[2][2], 9);
  // The values are copied from w, the vertices shared with the handle.
  w[2] = 10;
  EXPECT_EQ(v[2][2], 9);
  v[0][0] = 42;
  EXPECT_EQ(p.getVertices()[0][0], 42);
  // Outside the polygon or too short: ignored.
  midp::array<int> shortVector(2);
  p.set(0, shortVector);
  p.set(-1, 1, 1, 1);
  p.set(3, 1, 1, 1);
  p.set(INT_MAX, 1, 1, 1);
  EXPECT_EQ(v[0][0], 42);
}
