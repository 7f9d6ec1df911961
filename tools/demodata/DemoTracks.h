// The demo's race tracks as world-space centre-line nodes: a closed circuit
// and an open sprint, each a chain of sections that are one straight or one
// circular corner. The lists are built in code, the same every run; the
// track data files and the test fixtures are written from them.
#pragma once

#include <utility>
#include <vector>

class NonUniformSpline;

namespace demodata {

struct TrackNode {
  int x, y, z;        // world position, 16.16 (y is 0: the tracks are flat)
  int cornerRating;   // 0 on straights; +-1 gentle to +-3 sharp; positive
                      // turns towards the positive lateral side, the normal
                      // (-t.z, t.x) of the heading t
  int flags;          // node flag bits of the section (bit 0 is never set:
                      // no section is mirrored)
  int lightingFlags;  // lighting bits of the section
  int section;        // section index, rising from 0 along the track
};

// One section as it was laid: its piece and where it starts.
struct DemoSection {
  int turnDegrees;     // 0 on a straight; positive towards the positive lateral side
  int rating;          // the nodes' corner rating
  double length;       // a straight's length
  double x, z;         // world start
  int headingDegrees;  // world heading at the start: direction (cos, sin) in (x, z)
  bool endNode;        // the section also holds the track's last node (the sprint's finish)
};

struct DemoTrack {
  bool closed;        // a circuit: the last node joins back to node 0
  int sectionCount;
  std::vector<DemoSection> sections;
  // Along the track from the start of section 0. Each section's first node
  // is where it begins; no two consecutive nodes coincide, and a circuit's
  // last node is not node 0 again. Every section has at most 127 nodes.
  std::vector<TrackNode> nodes;
};

// About 1.8 km, within +-300 units of the origin, 28 sections.
const DemoTrack& demoCircuit();
// About 1.1 km from start to finish, within +-310 units, 15 sections.
const DemoTrack& demoSprint();
// The drift events' circuit: about 0.8 km within +-125 units, 18 sections,
// its corners running straight into corners of the other hand (S-bends).
const DemoTrack& demoDriftCircuit();

// A new spline (count 0: the caller takes the reference) holding the
// track's nodes, built closed for a circuit and open for a sprint.
NonUniformSpline* buildDemoSpline(const DemoTrack& track);

// A section's piece in its own frame: from (0, 0) heading along +z (90
// degrees), turning by turnDegrees on the radius of its rating, with the
// nodes the track lays for it (plus the end point with endNode). Points are
// (x, z) in units.
std::vector<std::pair<double, double> > demoPieceNodes(int turnDegrees, int rating, double length, bool endNode);

// Section flag bit of the civilians' braking zone (one section per track).
constexpr int DEMO_TRACK_BRAKING_FLAG = 0x2;

}  // namespace demodata
