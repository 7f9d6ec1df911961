// A convex polygon in the ground plane (x, z; y is carried along) for the
// contact test of two track objects. Vertices run so that each edge's
// clockwise normal (-e.z, e.x) points out of the polygon.
#pragma once

#include "iphone/microedition/array.h"

class TrackCollisionPolygon {
 public:
  // n vertices of (x, y, z), all 0; n <= 0 makes an empty polygon.
  explicit TrackCollisionPolygon(int n);

  // Vertex i (16.16); an index outside the polygon, or v shorter than 3,
  // is ignored.
  void set(int i, int x, int y, int z);
  void set(int i, midp::array<int>& v);
  // The vertex array itself: the handle shares the vertices.
  midp::array<midp::array<int> > getVertices() const { return vertices; }

  // True when a and b overlap (no edge of either has the other wholly on its
  // outer side). Lists in `edges` the start vertex of each edge of a that b
  // straddles, followed by -1; a record whose terminator would not fit is
  // not written. The list is written from its start, never cleared.
  static bool testIntersection(TrackCollisionPolygon* a, TrackCollisionPolygon* b, midp::array<signed char>& edges);
  static bool testIntersection(TrackCollisionPolygon* a, TrackCollisionPolygon* b);

  midp::array<midp::array<int> > vertices;
};
