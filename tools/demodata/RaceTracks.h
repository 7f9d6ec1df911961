// The demo tracks as the race loads them: each section's piece in a frame of
// its own (shared by every section of the same shape, mirrored for the left
// turns), the districts' worlds holding every piece's meshes, one track-data
// file per track with its sections and the placements its events need, the
// object and sky-dome meshes, the skyline textures and environment maps.
#pragma once

#include <vector>

#include "DemoTracks.h"
#include "iphone/microedition/array.h"

namespace demodata {

// A piece in its own frame: a straight or a corner turning towards the
// positive lateral side (turn and rating not negative). Its spline id is its
// index in demoPieces().
struct DemoPiece {
  int turnDegrees;
  int rating;
  double length;
  bool endNode;
};
const std::vector<DemoPiece>& demoPieces();

// Meshes of each piece in a district's world, in child order: the road, the
// kerbs and pavements, the barriers, the facades, the lamp posts, the railing
// (ALPHA), the lamps' glows (ALPHA_ADD) and a roof (used by covered stretches).
constexpr int DEMO_MESH_LAYERS = 8;
constexpr int DEMO_LAYER_ROOF = 7;
// Road, kerb and barrier half-widths (units).
constexpr double DEMO_ROAD_HALF_WIDTH = 1.37;
constexpr double DEMO_PAVEMENT_HALF_WIDTH = 1.77;
constexpr double DEMO_BARRIER_HALF_WIDTH = 2.07;

// How a demo track's section is laid: its piece, mirrored or not, its
// origin and yaw as the track-data file stores them.
struct DemoSectionLayout {
  int piece;
  bool mirrored;
  double x, z;
  int yaw;  // whole degrees
};
DemoSectionLayout demoSectionLayout(const DemoSection& section);

// The demo track a track index (0-29) races on: the sprint for the
// point-to-point tracks, the drift circuit for the drift events' tracks,
// else the circuit.
const DemoTrack& demoTrackOf(int track);

// One placement of a track-data file, as written.
struct DemoPlacement {
  int x, z;  // world, 16.16
  int yaw;   // degrees
  int type;
  int section;  // the section it was placed in
};
const std::vector<DemoPlacement>& demoPlacements(int track);

// The track-data file of a track index.
midp::array<signed char> demoTrackDataFile(int track);

}  // namespace demodata
