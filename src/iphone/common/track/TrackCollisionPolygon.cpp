/*
 * Decides whether two convex ground-plane polygons overlap by the separating-axis test, using x
 * and z only. Both public tests run the same edge loop twice, a's edges against b's vertices and
 * then b's edges against a's, and a false from the first pass skips the second. The variant with
 * `edges` hands the list to the first pass alone, so the recorded indices refer to a.
 */
#include "iphone/common/track/TrackCollisionPolygon.h"

#include <cstdint>

#include "iphone/microedition/MathExt.h"

namespace {

// Subtracts as unsigned, so a difference past the int range wraps instead of being undefined
// signed overflow.
inline int wrapSub(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

const midp::array<midp::array<int> > noVertices;

// Classifies `others` against each edge of `polygon`: false as soon as one
// edge has them all on its outer side. Straddled edges are recorded into
// `edges` when it is given.
bool noSeparatingEdge(const midp::array<midp::array<int> >& polygon, const midp::array<midp::array<int> >& others,
                      midp::array<signed char>* edges) {
  int n = polygon.length;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    // Edge i ends at vertex i, so vertex 0 closes the polygon: with n = 4 the first edge runs from
    // 3 to 0 and is recorded as 3.
    int prev = i == 0 ? n - 1 : i - 1;
    const midp::array<int>& from = polygon[prev];
    const midp::array<int>& to = polygon[i];
    int e[2] = {wrapSub(to[0], from[0]), wrapSub(to[2], from[2])};
    int normal[2];
    MathExt::getLineNormal2DCW(e, normal);
    int origin[2] = {to[0], to[2]};
    signed char c = MathExt::classifyPointsWRTLine(others, normal, origin);
    if (c == MathExt::CLASSIFY_POSITIVE_SIDE) return false;
    // Keeps one slot for the terminator: an array of 4 takes three edges and the -1. Edges
    // recorded before an early false stay in the list, so read it only after a true result.
    if (c == MathExt::CLASSIFY_INTERSECTION && edges && k + 1 < edges->length) {
      (*edges)[k] = static_cast<signed char>(prev);
      (*edges)[k + 1] = -1;
      ++k;
    }
  }
  return true;
}

const midp::array<midp::array<int> >& verticesOf(const TrackCollisionPolygon* p) { return p ? p->vertices : noVertices; }

}  // namespace

TrackCollisionPolygon::TrackCollisionPolygon(int n) : vertices(midp::array2D<int>(n, 3)) {}

void TrackCollisionPolygon::set(int i, int x, int y, int z) {
  if (i < 0 || i >= vertices.length) return;
  midp::array<int>& v = vertices[i];
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

void TrackCollisionPolygon::set(int i, midp::array<int>& v) {
  if (v.length < 3) return;
  set(i, v[0], v[1], v[2]);
}

bool TrackCollisionPolygon::testIntersection(TrackCollisionPolygon* a, TrackCollisionPolygon* b,
                                             midp::array<signed char>& edges) {
  const midp::array<midp::array<int> >& va = verticesOf(a);
  const midp::array<midp::array<int> >& vb = verticesOf(b);
  return noSeparatingEdge(va, vb, &edges) && noSeparatingEdge(vb, va, nullptr);
}

bool TrackCollisionPolygon::testIntersection(TrackCollisionPolygon* a, TrackCollisionPolygon* b) {
  const midp::array<midp::array<int> >& va = verticesOf(a);
  const midp::array<midp::array<int> >& vb = verticesOf(b);
  return noSeparatingEdge(va, vb, nullptr) && noSeparatingEdge(vb, va, nullptr);
}
