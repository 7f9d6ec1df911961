// The race track's centre line: up to 500 nodes joined by cubic Hermite
// segments, distances measured along the chords from node 0, per-node track
// attributes, and 40 distance trackers that cache their last evaluation.
// All values are 16.16 fixed point; storage is fixed at construction and
// nothing allocates afterwards. One thread at a time: the evaluations share
// the spline's scratch vectors.
#pragma once

#include <cstdint>

#include "iphone/microedition/array.h"

class NonUniformSpline : public midp::Object {
 public:
  static constexpr int MAX_NODES = 500;
  static constexpr int MAX_TRACKERS = 40;
  // coordWorldToSpline stops once its bracket is narrower than this (0.01).
  static constexpr int BISECTION_STOP = 656;
  static constexpr signed char TRACKING_STALE = 1;

  NonUniformSpline();
  ~NonUniformSpline() override = default;

  // NonUniformSplineClass: "NonUniformSpline"; newInstance gives null.
  MIDP_OBJECT_CLASS

  // --- Building --------------------------------------------------------

  // A spline is filled once: nothing to clear.
  void clear() {}
  // Appends a node; the rating and section keep their low 8 bits (signed),
  // the flags their low 16. Ignored, with a line: a 501st node, a node after
  // buildSpline, and a node whose chord from the previous one measures 0 or
  // would not fit the total length.
  void addNode(int x, int y, int z, int cornerRating, int flags, int lightingFlags, int section);
  // Finishes the spline; closed joins the last node back to node 0 (a last
  // node equal to node 0 is dropped first). Fewer than 2 nodes or a second
  // call: nothing done, with a line.
  void buildSpline(bool closed);
  bool isBuilt() const { return built; }
  bool isClosed() const { return closed; }

  // --- Queries -----------------------------------------------------------
  // Distances are clamped into [0, L]. Before buildSpline every query
  // answers segment 0, node 0's position and a zero tangent.

  // Index of the segment holding the distance; writes the point and the
  // tangent (the derivative along the segment, about the segment's length
  // long) into arrays of 3; an array shorter than 3 is skipped.
  int getPositionAndTangent(int distance, midp::array<int>& position, midp::array<int>& tangent);
  // The same; `third` is not written.
  int getPositionAndTangent(int distance, midp::array<int>& position, midp::array<int>& tangent,
                            midp::array<int>& third);
  int getNodeAtDistance(int distance) const;
  // out[0] = signed lateral offset of (x, z) from the centre line (positive
  // on the side of the normal (-t.z, t.x)), out[1] = its distance along the
  // spline, searched by bisection within the section.
  void coordWorldToSpline(midp::array<int>& out, int x, int z, int section);
  // d wrapped once into [0, L]: L stays L.
  int normaliseDistance(int d) const;

  int getMaxDistance() const { return maxDistance; }
  int getNodeCount() const { return nodeCount; }
  // Node getters: an index outside the nodes reads 0.
  int getDistanceAtNode(int i) const;
  int getNodeCornerRating(int i) const;
  int getNodeFlags(int i) const;
  int getNodeLightingFlags(int i) const;
  int getSectionAtNode(int i) const;
  // The last node's section + 1 (0 without nodes).
  int getNumSections() const;
  // Distance of the first node of section s; 0 when no node has it.
  int getDistanceAtSection(int s) const;

  // One Hermite segment at s (0 at P0, 1.0 at P1), tangents already scaled
  // by the segment's length: each component one 64-bit sum shifted once.
  static void getPositionOnCubic(const int* p0, const int* t0, const int* p1, const int* t1, int s, int* out);
  static void getTangentOnCubic(const int* p0, const int* t0, const int* p1, const int* t1, int s, int* out);

  // --- Distance trackers ---------------------------------------------------
  // Ids are handed out 0 to 39; a 41st request gives -1. An id not handed
  // out is ignored and reads 0.

  int startTracking();
  // Wrapped once into [0, L]; an unchanged distance keeps the cache fresh.
  void setTrackingDistance(int id, int d);
  void updateTracking(int id, int delta);
  int getTrackingDistance(int id) const;
  // Distance from tracker a to tracker b the shorter way round: positive
  // when b is ahead (also on an open spline).
  int getTrackingRelativeDistance(int a, int b) const;
  // Evaluates the spline at the tracker's distance when it has changed.
  void cacheTracking(int id);
  // The tracker's own arrays, refreshed first; read at once or copy.
  const midp::array<int>& getTrackingPosition(int id);
  const midp::array<int>& getTrackingTangent(int id);
  int getTrackingNode(int id);
  int getTrackingCount() const { return trackingCount; }

  // Evaluations of the spline so far (every getPositionAndTangent,
  // including the trackers' and the bisection's).
  int64_t getEvaluationCount() const { return evaluations; }

  // --- Storage (16.16; node i's vectors at 3i .. 3i + 2) -----------------
  midp::array<int> nodePositions;
  midp::array<int> nodeTangents;
  midp::array<int> scaledTangents;
  midp::array<int> segmentLengths;
  midp::array<int> segmentLengthInverses;
  midp::array<int> nodeDistances;
  midp::array<signed char> cornerRatings;
  midp::array<short> nodeFlags;
  midp::array<int> lightingFlags;
  midp::array<signed char> nodeSections;
  int maxDistance;
  int nodeCount;

  midp::array<int> trackingNodes;
  midp::array<int> trackingDistances;
  midp::array<midp::array<int> > trackingPositions;
  midp::array<midp::array<int> > trackingTangents;
  midp::array<signed char> trackingFlags;
  int trackingCount;

 private:
  bool validNode(int i) const { return i >= 0 && i < nodeCount; }
  bool validTracker(int id) const { return id >= 0 && id < trackingCount; }
  int clampDistance(int d) const;
  int findSegment(int d) const;
  // Evaluates at a clamped distance into raw vectors (either may be null).
  int evaluate(int d, int* position, int* tangent);

  bool built;
  bool closed;
  int64_t evaluations;

  // Scratch vectors of the evaluation and of the bisection.
  midp::array<int> scratchP0;
  midp::array<int> scratchP1;
  midp::array<int> scratchT0;
  midp::array<int> scratchT1;
  midp::array<int> scratchA;
  midp::array<int> scratchB;
  // Answer for an id not handed out, zeroed before each use.
  midp::array<int> zeroVector;
};

MIDP_METACLASS(NonUniformSplineClass)
