/*
 * Checks a closed and an open demo track, first as plain node lists and then as built splines. The
 * node tests cover spacing, extent, section numbering, turning direction and flags. The last two
 * tests fill a spline from the same nodes and send points through it and back. Coordinates are
 * fixed point: D turns them into track units and F turns units back into raw values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "DemoTracks.h"
#include "SplineFixtures.h"

using namespace trackfixtures;
using demodata::DemoTrack;
using demodata::TrackNode;

namespace {

struct Named {
  // Printed with failures, since the tests run both tracks in one loop.
  const char* name;
  // A reference, not a copy, so the track must outlive this entry.
  const DemoTrack& track;
};

std::vector<Named> tracks() { return {{"circuit", demodata::demoCircuit()}, {"sprint", demodata::demoSprint()}}; }

double chord(const TrackNode& a, const TrackNode& b) {
  return std::hypot(D(b.x) - D(a.x), D(b.y) - D(a.y), D(b.z) - D(a.z));
}

}  // namespace

TEST(DemoTracks, ShapesFitTheMapAndTheSplineLimits) {
  for (const Named& t : tracks()) {
    const std::vector<TrackNode>& nodes = t.track.nodes;
    ASSERT_GE(nodes.size(), 2u) << t.name;
    EXPECT_LE(nodes.size(), 500u) << t.name;
    // A closed track has one more chord, from the last node back to node 0, which the modulo below
    // reaches. Four nodes give four chords when closed and three when open.
    size_t chords = t.track.closed ? nodes.size() : nodes.size() - 1;
    double length = 0;
    for (size_t i = 0; i < chords; ++i) {
      double c = chord(nodes[i], nodes[(i + 1) % nodes.size()]);
      EXPECT_GE(c, 5.0) << t.name << " " << i;
      EXPECT_LE(c, 15.0) << t.name << " " << i;
      length += c;
    }
    // This is the sum of straight chords, measured without building a spline.
    EXPECT_GE(length, 1000.0) << t.name;
    EXPECT_LE(length, 2000.0) << t.name;
    for (const TrackNode& n : nodes) {
      EXPECT_LE(std::abs(D(n.x)), 400.0) << t.name;
      EXPECT_LE(std::abs(D(n.z)), 400.0) << t.name;
    }
  }
  EXPECT_TRUE(demodata::demoCircuit().closed);
  EXPECT_FALSE(demodata::demoSprint().closed);
}

TEST(DemoTracks, SectionsAreOneStraightOrOneCornerEach) {
  for (const Named& t : tracks()) {
    std::map<int, int> count;
    std::map<int, int> rating;
    std::set<int> ratings;
    int previous = 0;
    for (const TrackNode& n : t.track.nodes) {
      // Sections follow each other from 0 without gaps.
      EXPECT_TRUE(n.section == previous || n.section == previous + 1) << t.name;
      previous = n.section;
      // The post-increment yields 0 just for a section's first node, whose rating the section's
      // other nodes must then match.
      if (count[n.section]++ == 0) rating[n.section] = n.cornerRating;
      EXPECT_EQ(n.cornerRating, rating[n.section]) << t.name << " section " << n.section;
      ratings.insert(n.cornerRating);
    }
    EXPECT_EQ(static_cast<int>(count.size()), t.track.sectionCount) << t.name;
    for (const auto& [section, n] : count) EXPECT_LE(n, 127) << t.name << " section " << section;
    // Straights and corners alternate.
    for (const auto& [section, r] : rating) EXPECT_EQ(r == 0, section % 2 == 0) << t.name << " " << section;
    // Set equality works both ways: a missing rating fails, and so does one outside -3 to 3.
    EXPECT_EQ(ratings, (std::set<int>{-3, -2, -1, 0, 1, 2, 3})) << t.name;
  }
}

TEST(DemoTracks, CornersTurnTowardsTheSignOfTheirRating) {
  // The heading turns towards the normal (-t.z, t.x) on positive ratings.
  for (const Named& t : tracks()) {
    const std::vector<TrackNode>& nodes = t.track.nodes;
    for (size_t i = 1; i + 1 < nodes.size(); ++i) {
      // At a section border the two chords may belong to a straight and a corner, so their turn
      // says nothing about this node's rating.
      if (nodes[i - 1].section != nodes[i].section || nodes[i + 1].section != nodes[i].section) continue;
      // With a = (1, 0) and b = (1, 1) as (x, z), the turn is -0 * 1 + 1 * 1 = 1, positive towards
      // +z.
      double ax = D(nodes[i].x) - D(nodes[i - 1].x), az = D(nodes[i].z) - D(nodes[i - 1].z);
      double bx = D(nodes[i + 1].x) - D(nodes[i].x), bz = D(nodes[i + 1].z) - D(nodes[i].z);
      // b against a's normal (-a.z, a.x).
      double turn = -az * bx + ax * bz;
      // Multiplying by the rating folds both directions into one check: a turn of -5 with rating
      // -2 gives 10.
      int r = nodes[i].cornerRating;
      if (r == 0)
        EXPECT_NEAR(turn, 0.0, 1e-3) << t.name << " " << i;
      else
        EXPECT_GT(turn * r, 0.1) << t.name << " " << i;
    }
  }
}

TEST(DemoTracks, FlagsAndLightingCoverWhatTheRaceReads) {
  for (const Named& t : tracks()) {
    std::set<int> braking;
    int lighting = 0;
    std::set<int> lampPeriods;
    for (const TrackNode& n : t.track.nodes) {
      EXPECT_EQ(n.flags & ~demodata::DEMO_TRACK_BRAKING_FLAG, 0) << t.name;
      if (n.flags & demodata::DEMO_TRACK_BRAKING_FLAG) braking.insert(n.section);
      lighting |= n.lightingFlags;
      // Unlit nodes are left out, so a period of 0 counts here only when some other lighting bit
      // is set.
      if (n.lightingFlags != 0) lampPeriods.insert(n.lightingFlags & 0x7);
      EXPECT_EQ(n.y, 0) << t.name;
    }
    EXPECT_EQ(braking.size(), 1u) << t.name;
    // Lamp periods of one, four, eight and two lamps a section.
    EXPECT_EQ(lampPeriods.count(1) + lampPeriods.count(2) + lampPeriods.count(4) + lampPeriods.count(0), 4u) << t.name;
    for (int bit : {0, 1, 2, 3, 4, 5, 6, 13, 14, 15, 16, 17})
      EXPECT_NE(lighting & (1 << bit), 0) << t.name << " bit " << bit;
  }
}

TEST(DemoTracks, FillASplineWithEveryNode) {
  for (const Named& t : tracks()) {
    SplineRef s(demodata::buildDemoSpline(t.track));
    ASSERT_TRUE(s->isBuilt()) << t.name;
    // A node that addNode ignored, such as one repeating its predecessor, would make this count
    // fall short.
    EXPECT_EQ(s->getNodeCount(), static_cast<int>(t.track.nodes.size())) << t.name;
    EXPECT_EQ(s->getNumSections(), t.track.sectionCount) << t.name;
    EXPECT_EQ(s->isClosed(), t.track.closed) << t.name;
    EXPECT_GT(D(s->getMaxDistance()), 1000.0) << t.name;
  }
}

TEST(DemoTracks, PointsBesideTheLineMapBackToTheirPlace) {
  // Placed at (d, lat) with the normal (-t.z, t.x) of the spline's tangent,
  // as the track objects place themselves, and found again in their section.
  for (const Named& t : tracks()) {
    SplineRef s(demodata::buildDemoSpline(t.track));
    midp::array<int> pos(3), tan(3), out(2);
    double worstDistance = 0, worstOffset = 0;
    for (int section = 0; section < s->getNumSections(); ++section) {
      int start = s->getDistanceAtSection(section);
      // The last section has no successor to mark its end, so it runs to the end of the track.
      int end = section + 1 < s->getNumSections() ? s->getDistanceAtSection(section + 1) : s->getMaxDistance();
      for (double f : {0.02, 0.1, 0.25, 0.37, 0.5, 0.63, 0.81, 0.9, 0.98}) {
        int d = start + static_cast<int>((end - start) * f);
        s->getPositionAndTangent(d, pos, tan);
        double tx = D(tan[0]), tz = D(tan[2]);
        // The tangent is a derivative along the segment, not a unit vector, so it is normalised
        // before it scales the offset.
        double m = std::hypot(tx, tz);
        for (double lat : {-2.0, -1.25, -0.5, 0.0, 0.5, 1.25, 2.0}) {
          // Heading +z, the unit tangent is (0, 1), and lat = 2 moves the point to x - 2 with z
          // unchanged.
          double x = D(pos[0]) - tz / m * lat;
          double z = D(pos[2]) + tx / m * lat;
          s->coordWorldToSpline(out, F(x), F(z), section);
          worstDistance = std::fmax(worstDistance, std::fabs(D(out[1]) - D(d)));
          worstOffset = std::fmax(worstOffset, std::fabs(D(out[0]) - lat));
          EXPECT_NEAR(D(out[1]), D(d), 0.01) << t.name << " section " << section << " at " << f << " lat " << lat;
          EXPECT_NEAR(D(out[0]), lat, 0.01) << t.name << " section " << section << " at " << f << " lat " << lat;
        }
      }
    }
    // The worst errors go into the test report even when the checks pass, under a key that differs
    // by track.
    RecordProperty(std::string(t.name) + "_worst_distance", std::to_string(worstDistance));
    RecordProperty(std::string(t.name) + "_worst_offset", std::to_string(worstOffset));
  }
}
