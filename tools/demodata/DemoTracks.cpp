#include "DemoTracks.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "iphone/common/track/NonUniformSpline.h"

namespace demodata {

namespace {

// One section: a straight of `length` units (turn 0) or a circular corner
// turning by `turnDegrees` (positive towards the positive lateral side) on
// the radius of its rating.
struct Piece {
  int turnDegrees;
  int rating;
  double length;
  int flags;
  int lightingFlags;
};

constexpr double STRAIGHT_CHORD = 10.0;
constexpr double CORNER_CHORD = 7.0;

double cornerRadius(int rating) {
  switch (rating < 0 ? -rating : rating) {
    case 1: return 90.0;
    case 2: return 50.0;
    default: return 28.0;
  }
}

struct Point {
  double x, z;
};

struct Turtle {
  double x = 0.0, z = 0.0;
  double heading = 0.0;  // radians; the direction (cos, sin) in (x, z)
  int headingDegrees = 0;
};

// Appends the nodes of the pieces from the turtle's place on, one section
// each starting at `firstSection`; leaves the turtle at the end.
void walk(const std::vector<Piece>& pieces, int firstSection, Turtle& t, std::vector<Point>& points,
          std::vector<TrackNode>& nodes, std::vector<DemoSection>* sections = nullptr) {
  for (size_t p = 0; p < pieces.size(); ++p) {
    const Piece& piece = pieces[p];
    TrackNode attributes{0, 0, 0, piece.rating, piece.flags, piece.lightingFlags, firstSection + static_cast<int>(p)};
    if (sections) sections->push_back({piece.turnDegrees, piece.rating, piece.length, t.x, t.z, t.headingDegrees, false});
    t.headingDegrees += piece.turnDegrees;
    if (piece.turnDegrees == 0) {
      int n = static_cast<int>(std::ceil(piece.length / STRAIGHT_CHORD));
      double chord = piece.length / n;
      double dx = std::cos(t.heading), dz = std::sin(t.heading);
      for (int i = 0; i < n; ++i) {
        points.push_back({t.x + dx * chord * i, t.z + dz * chord * i});
        nodes.push_back(attributes);
      }
      t.x += dx * piece.length;
      t.z += dz * piece.length;
      continue;
    }
    double turn = piece.turnDegrees * std::numbers::pi / 180.0;
    // (headingDegrees was advanced above)
    double radius = cornerRadius(piece.rating);
    int n = static_cast<int>(std::ceil(radius * std::fabs(turn) / CORNER_CHORD));
    double side = turn > 0.0 ? 1.0 : -1.0;
    // The centre lies on the side the corner turns to.
    double cx = t.x - std::sin(t.heading) * radius * side;
    double cz = t.z + std::cos(t.heading) * radius * side;
    for (int i = 0; i < n; ++i) {
      double a = t.heading + turn * i / n;
      points.push_back({cx + std::sin(a) * radius * side, cz - std::cos(a) * radius * side});
      nodes.push_back(attributes);
    }
    t.heading += turn;
    t.x = cx + std::sin(t.heading) * radius * side;
    t.z = cz - std::cos(t.heading) * radius * side;
  }
}

int toFixed(double v) { return static_cast<int>(std::lround(v * 65536.0)); }

// A circuit of two equal halves, each turning by 180 degrees; the second
// is the first turned half a revolution about the origin, so the nodes of
// the second half are the first half's negated and the loop closes exactly.
// The second half keeps the first's geometry with lighting of its own and
// no section flags.
DemoTrack makeLoop(const std::vector<Piece>& firstHalf, const std::vector<int>& secondHalfLighting) {
  std::vector<Point> points;
  std::vector<TrackNode> nodes;
  Turtle t;
  std::vector<DemoSection> sections;
  walk(firstHalf, 0, t, points, nodes, &sections);
  Point centre{t.x / 2.0, t.z / 2.0};
  DemoTrack track{true, static_cast<int>(firstHalf.size() * 2), {}, {}};
  for (DemoSection s : sections) {
    s.x -= centre.x;
    s.z -= centre.z;
    track.sections.push_back(s);
  }
  // The second half is the first turned half a revolution.
  for (size_t i = 0; i < sections.size(); ++i) {
    DemoSection s = track.sections[i];
    s.x = -s.x;
    s.z = -s.z;
    s.headingDegrees += 180;
    track.sections.push_back(s);
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    TrackNode n = nodes[i];
    n.x = toFixed(points[i].x - centre.x);
    n.z = toFixed(points[i].z - centre.z);
    track.nodes.push_back(n);
  }
  size_t half = track.nodes.size();
  for (size_t i = 0; i < half; ++i) {
    TrackNode n = track.nodes[i];
    n.x = -n.x;
    n.z = -n.z;
    n.section += static_cast<int>(firstHalf.size());
    n.flags = 0;
    n.lightingFlags = secondHalfLighting[n.section - static_cast<int>(firstHalf.size())];
    track.nodes.push_back(n);
  }
  return track;
}

DemoTrack makeCircuit() {
  const std::vector<Piece> firstHalf = {
      {0, 0, 150, 0, 0},
      {90, 1, 0, 0, 0x401},
      {0, 0, 60, DEMO_TRACK_BRAKING_FLAG, 0x102},
      {-45, -2, 0, 0, 0x84},
      {0, 0, 40, 0, 0x1C0},  // covered
      {90, 3, 0, 0, 0},
      {0, 0, 80, 0, 0x108},
      {-30, -1, 0, 0, 0x110},
      {0, 0, 50, 0, 0x20},
      {60, 2, 0, 0, 0x2400},
      {0, 0, 30, 0, 0x4800},
      {-45, -3, 0, 0, 0x9000},
      {0, 0, 60, 0, 0x10400},
      {60, 1, 0, 0, 0x20000},
  };
  // The same geometry with lighting of its own.
  const std::vector<int> secondHalfLighting = {0, 0x201, 0x800, 0, 0x50, 0x100, 0x88,
                                               0x90, 0, 0x82, 0x11000, 0x8400, 0x10800, 0x48};
  return makeLoop(firstHalf, secondHalfLighting);
}

// The drift events' circuit: corners run into corners of the other hand, so
// a drift can swing across from one to the next.
DemoTrack makeDriftCircuit() {
  const std::vector<Piece> firstHalf = {
      {0, 0, 60, 0, 0},
      {90, 3, 0, 0, 0x401},
      {-45, -2, 0, 0, 0x84},
      {90, 3, 0, 0, 0x108},
      {-30, -1, 0, 0, 0x110},
      {0, 0, 30, DEMO_TRACK_BRAKING_FLAG, 0x102},
      {60, 2, 0, 0, 0x2400},
      {-45, -3, 0, 0, 0x9000},
      {60, 2, 0, 0, 0x20000},
  };
  const std::vector<int> secondHalfLighting = {0, 0x201, 0x800, 0x88, 0x90, 0x100, 0x82, 0x8400, 0x48};
  return makeLoop(firstHalf, secondHalfLighting);
}

// A point-to-point run turning by 180 degrees overall, centred on the origin;
// its last node is the finish.
DemoTrack makeSprint() {
  const std::vector<Piece> pieces = {
      {0, 0, 100, 0, 0},
      {-60, -1, 0, 0, 0x401},
      {0, 0, 70, 0, 0x102},
      {90, 3, 0, 0, 0x84},
      {0, 0, 60, 0, 0x1C0},  // covered
      {-45, -2, 0, 0, 0x108},
      {0, 0, 60, DEMO_TRACK_BRAKING_FLAG, 0x110},
      {90, 1, 0, 0, 0x20},
      {0, 0, 80, 0, 0x2400},
      {45, 2, 0, 0, 0x4800},
      {0, 0, 50, 0, 0x9000},
      {-90, -3, 0, 0, 0x10400},
      {0, 0, 60, 0, 0x20000},
      {60, 1, 0, 0, 0x201},
      {0, 0, 100, 0, 0},
  };
  std::vector<Point> points;
  std::vector<TrackNode> nodes;
  Turtle t;
  std::vector<DemoSection> sections;
  walk(pieces, 0, t, points, nodes, &sections);
  sections.back().endNode = true;
  points.push_back({t.x, t.z});
  nodes.push_back(nodes.back());
  double minX = points[0].x, maxX = minX, minZ = points[0].z, maxZ = minZ;
  for (const Point& p : points) {
    minX = std::fmin(minX, p.x);
    maxX = std::fmax(maxX, p.x);
    minZ = std::fmin(minZ, p.z);
    maxZ = std::fmax(maxZ, p.z);
  }
  Point centre{(minX + maxX) / 2.0, (minZ + maxZ) / 2.0};
  DemoTrack track{false, static_cast<int>(pieces.size()), {}, {}};
  for (DemoSection s : sections) {
    s.x -= centre.x;
    s.z -= centre.z;
    track.sections.push_back(s);
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    TrackNode n = nodes[i];
    n.x = toFixed(points[i].x - centre.x);
    n.z = toFixed(points[i].z - centre.z);
    track.nodes.push_back(n);
  }
  return track;
}

}  // namespace

const DemoTrack& demoCircuit() {
  static const DemoTrack track = makeCircuit();
  return track;
}

const DemoTrack& demoSprint() {
  static const DemoTrack track = makeSprint();
  return track;
}

const DemoTrack& demoDriftCircuit() {
  static const DemoTrack track = makeDriftCircuit();
  return track;
}

std::vector<std::pair<double, double> > demoPieceNodes(int turnDegrees, int rating, double length, bool endNode) {
  std::vector<Point> points;
  std::vector<TrackNode> nodes;
  Turtle t;
  t.heading = std::numbers::pi / 2.0;
  t.headingDegrees = 90;
  walk({{turnDegrees, rating, length, 0, 0}}, 0, t, points, nodes);
  if (endNode) points.push_back({t.x, t.z});
  std::vector<std::pair<double, double> > out;
  for (const Point& p : points) out.emplace_back(p.x, p.z);
  return out;
}

NonUniformSpline* buildDemoSpline(const DemoTrack& track) {
  auto* spline = new NonUniformSpline();
  for (const TrackNode& n : track.nodes)
    spline->addNode(n.x, n.y, n.z, n.cornerRating, n.flags, n.lightingFlags, n.section);
  spline->buildSpline(track.closed);
  return spline;
}

}  // namespace demodata
