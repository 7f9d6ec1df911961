/*
 * Holds a track's centre line as a cubic Hermite curve through its nodes and answers queries by
 * distance. addNode collects nodes and chord lengths, then buildSpline closes the loop if asked
 * and computes the tangents, after which nodes are refused. Distances are sums of straight chords,
 * not arc lengths. Queries clamp the distance, find the segment and evaluate its cubic. Trackers
 * keep a distance each and evaluate it only when read after a change. Evaluation writes shared
 * scratch arrays, so one spline must not be queried from two threads at once.
 */
#include "iphone/common/track/NonUniformSpline.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/String.h"

MIDP_CLASS_IMPL(NonUniformSpline, NonUniformSplineClass, "NonUniformSpline", nullptr)

namespace {

constexpr int ONE = 65536;

// Goes through unsigned so that overflow wraps instead of being undefined.
inline int wrapAdd(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int wrapSub(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// Sum of the squares of 32-bit components, in raw units squared.
inline uint64_t rawSquares(int x, int y, int z) {
  // Each square is at most 2^62, so three fit in 64 bits unsigned but not signed.
  return static_cast<uint64_t>(int64_t{x} * x) + static_cast<uint64_t>(int64_t{y} * y) +
         static_cast<uint64_t>(int64_t{z} * z);
}

// The squared magnitude as 16.16 in 64 bits: the runtime's Fmag2Sqr and
// Fmag3Sqr wherever their 32-bit result holds it.
inline int64_t magSqr(int x, int y, int z) { return static_cast<int64_t>(rawSquares(x, y, z) >> 16); }

// Floor of the square root of a 64-bit value.
uint64_t isqrt64(uint64_t v) {
  // A double holds 53 bits, so the first guess can be off by a little and the loops step it to the
  // exact floor. Bounding r by UINT32_MAX keeps r * r within 64 bits.
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
  while (r > 0 && (r > UINT32_MAX || r * r > v)) --r;
  while (r + 1 <= UINT32_MAX && (r + 1) * (r + 1) <= v) ++r;
  return r;
}

// Length of a vector (16.16): Fsqrt of the 16.16 squared magnitude where
// that fits in 32 bits, else the exact root of the 64-bit sum. -1 when the
// length itself does not fit.
int64_t magnitude(int x, int y, int z) {
  uint64_t squares = rawSquares(x, y, z);
  // A vector shorter than 1/256 (raw 256) has a squared magnitude that shifts down to 0, so such
  // tiny gaps count as no distance.
  int64_t sixteen = static_cast<int64_t>(squares >> 16);
  if (sixteen <= INT_MAX) return MathExt::Fsqrt(static_cast<int>(sixteen));
  // The root of raw units squared is already a 16.16 length. For (300, 400, 0) the square 250000
  // is too big for 16.16, yet the root is 500.0.
  uint64_t root = isqrt64(squares);
  return root > static_cast<uint64_t>(INT_MAX) ? -1 : static_cast<int64_t>(root);
}

// Unit vector along v; a vector too long for the runtime's normalise3 is
// halved first until its squared magnitude fits (the direction stays).
void unitDirection(int* v) {
  // Each halving quarters the square: (300, 400, 0) goes from 250000 to 62500 to 15625, which is
  // below the limit of 32768.
  while (magSqr(v[0], v[1], v[2]) > INT_MAX) {
    v[0] >>= 1;
    v[1] >>= 1;
    v[2] >>= 1;
  }
  MathExt::normalise3(v);
}

inline bool holdsVector(const midp::array<int>& a) { return a.length >= 3; }

}  // namespace

// Every array gets its full size here, so adding nodes or starting trackers only fills slots.
NonUniformSpline::NonUniformSpline()
    : nodePositions(3 * MAX_NODES),
      nodeTangents(3 * MAX_NODES),
      scaledTangents(3 * MAX_NODES),
      segmentLengths(MAX_NODES),
      segmentLengthInverses(MAX_NODES),
      nodeDistances(MAX_NODES),
      cornerRatings(MAX_NODES),
      nodeFlags(MAX_NODES),
      lightingFlags(MAX_NODES),
      nodeSections(MAX_NODES),
      maxDistance(0),
      nodeCount(0),
      trackingNodes(MAX_TRACKERS),
      trackingDistances(MAX_TRACKERS),
      trackingPositions(midp::array2D<int>(MAX_TRACKERS, 3)),
      trackingTangents(midp::array2D<int>(MAX_TRACKERS, 3)),
      trackingFlags(MAX_TRACKERS),
      trackingCount(0),
      built(false),
      closed(false),
      evaluations(0),
      scratchP0(3),
      scratchP1(3),
      scratchT0(3),
      scratchT1(3),
      scratchA(3),
      scratchB(3),
      zeroVector(3) {}

// --- Building ---------------------------------------------------------------

void NonUniformSpline::addNode(int x, int y, int z, int cornerRating, int flags, int lightingFlagBits, int section) {
  if (built) {
    std::fprintf(stderr, "NonUniformSpline: node added after the spline was built: ignored\n");
    return;
  }
  int n = nodeCount;
  if (n >= MAX_NODES) {
    std::fprintf(stderr, "NonUniformSpline: more than %d nodes: node ignored\n", MAX_NODES);
    return;
  }
  int* p = nodePositions.elements();
  if (n > 0) {
    const int* prev = p + 3 * (n - 1);
    int64_t length = magnitude(wrapSub(prev[0], x), wrapSub(prev[1], y), wrapSub(prev[2], z));
    if (length == 0) {
      std::fprintf(stderr, "NonUniformSpline: node %d coincides with the previous one: ignored\n", n);
      return;
    }
    // The track's length must fit a 16.16 int, just under 32768 units. Summing in 64 bits keeps
    // the test itself from overflowing.
    if (length < 0 || int64_t{maxDistance} + length > INT_MAX) {
      std::fprintf(stderr, "NonUniformSpline: node %d makes the track too long: ignored\n", n);
      return;
    }
    // The chord belongs to the node it starts from, so it goes into the previous node's slot. The
    // last node's slot is filled only by a closing chord.
    segmentLengths[n - 1] = static_cast<int>(length);
    // Stored so that evaluate multiplies instead of dividing: a length of 4.0 is kept as 0.25.
    segmentLengthInverses[n - 1] = MathExt::Fdiv(ONE, static_cast<int>(length));
    maxDistance += static_cast<int>(length);
  } else {
    maxDistance = 0;
  }
  p[3 * n] = x;
  p[3 * n + 1] = y;
  p[3 * n + 2] = z;
  // The narrow types keep 8 bits of the rating and section and 16 of the flags, so a section must
  // lie in -128 to 127.
  cornerRatings[n] = static_cast<signed char>(cornerRating);
  nodeFlags[n] = static_cast<short>(flags);
  lightingFlags[n] = lightingFlagBits;
  nodeSections[n] = static_cast<signed char>(section);
  // The length so far, before any later chord is added, so node 0 lies at 0.
  nodeDistances[n] = maxDistance;
  nodeCount = n + 1;
}

// built is set at the very end, so a failed build leaves the spline unbuilt and evaluate then
// answers with node 0.
void NonUniformSpline::buildSpline(bool closeLoop) {
  if (built) {
    std::fprintf(stderr, "NonUniformSpline: the spline is already built\n");
    return;
  }
  int* p = nodePositions.elements();
  int n = nodeCount;
  if (closeLoop && n >= 2) {
    const int* last = p + 3 * (n - 1);
    // A loop whose data repeats its first node would get a closing chord of length 0. For a square
    // of side 10 given as five nodes, the fifth is dropped, the length falls from 40 to 30, and
    // the closing chord brings it back to 40.
    if (magnitude(wrapSub(last[0], p[0]), wrapSub(last[1], p[1]), wrapSub(last[2], p[2])) == 0) {
      std::fprintf(stderr, "NonUniformSpline: the last node repeats node 0: dropped\n");
      --n;
      nodeCount = n;
      maxDistance = nodeDistances[n - 1];
      segmentLengths[n - 1] = 0;
      segmentLengthInverses[n - 1] = 0;
      p[3 * n] = p[3 * n + 1] = p[3 * n + 2] = 0;
      cornerRatings[n] = 0;
      nodeFlags[n] = 0;
      lightingFlags[n] = 0;
      nodeSections[n] = 0;
      nodeDistances[n] = 0;
    }
  }
  if (n < 2) {
    std::fprintf(stderr, "NonUniformSpline: %d node(s): the spline is not built\n", n);
    return;
  }
  if (closeLoop) {
    const int* last = p + 3 * (n - 1);
    int64_t length = magnitude(wrapSub(last[0], p[0]), wrapSub(last[1], p[1]), wrapSub(last[2], p[2]));
    if (length < 0 || int64_t{maxDistance} + length > INT_MAX) {
      std::fprintf(stderr, "NonUniformSpline: the closing chord makes the track too long: the spline is not built\n");
      return;
    }
    // The closing chord from the last node to node 0 takes the last node's slot, making it an
    // ordinary segment for findSegment and evaluate.
    segmentLengths[n - 1] = static_cast<int>(length);
    segmentLengthInverses[n - 1] = MathExt::Fdiv(ONE, static_cast<int>(length));
    maxDistance += static_cast<int>(length);
  }

  int* tangents = nodeTangents.elements();
  for (int i = 0; i < n; ++i) {
    int next = (i + 1) % n;
    int prev = (i + n - 1) % n;
    int o[3] = {0, 0, 0};
    int b[3] = {0, 0, 0};
    // An open spline's ends have one chord: the zero vector stays zero
    // (normalise3 would turn it into +z).
    if (closeLoop || i < n - 1) {
      for (int c = 0; c < 3; ++c) o[c] = wrapSub(p[3 * next + c], p[3 * i + c]);
      unitDirection(o);
    }
    if (closeLoop || i > 0) {
      for (int c = 0; c < 3; ++c) b[c] = wrapSub(p[3 * prev + c], p[3 * i + c]);
      unitDirection(b);
    }
    int* t = tangents + 3 * i;
    // b points back to the previous node, so o - b adds the incoming and outgoing directions. Both
    // are unit length, so a long chord doesn't outweigh a short one. Arriving along +x and leaving
    // along +z gives (1, 0, 1), normalised to about (0.707, 0, 0.707).
    for (int c = 0; c < 3; ++c) t[c] = o[c] - b[c];
    MathExt::normalise3(t);
  }
  // The cubic runs over s from 0 to 1, so a unit tangent must be multiplied by the segment's
  // length. This holds for the node as a segment's start. As a segment's end it needs the length
  // of the chord before it, which evaluate applies.
  int* scaled = scaledTangents.elements();
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) scaled[3 * i + c] = MathExt::Fmul(tangents[3 * i + c], segmentLengths[i]);
  closed = closeLoop;
  built = true;
}

// --- Evaluation -------------------------------------------------------------

int NonUniformSpline::clampDistance(int d) const {
  if (!built || d < 0) return 0;
  return d > maxDistance ? maxDistance : d;
}

// Adds up chords until they reach d, so a distance exactly on a node belongs to the segment before
// it. With lengths 10 and 20, d = 10 is the end of segment 0 and 10.5 lies in segment 1. The cost
// grows with the node count.
int NonUniformSpline::findSegment(int d) const {
  if (!built) return 0;
  const int* lengths = segmentLengths.elements();
  int64_t sum = 0;
  // d <= L ends the walk at or before the last segment; the bound only
  // guards the arithmetic.
  for (int k = 0; k < nodeCount; ++k) {
    sum += lengths[k];
    if (sum >= d) return k;
  }
  return closed ? nodeCount - 1 : nodeCount - 2;
}

int NonUniformSpline::getNodeAtDistance(int distance) const { return findSegment(clampDistance(distance)); }

// d must already be clamped. Either output may be null and is then skipped. The result is the node
// that starts the segment.
int NonUniformSpline::evaluate(int d, int* position, int* tangent) {
  ++evaluations;
  const int* p = nodePositions.elements();
  if (!built) {
    if (position)
      for (int c = 0; c < 3; ++c) position[c] = p[c];
    if (tangent)
      for (int c = 0; c < 3; ++c) tangent[c] = 0;
    return 0;
  }
  int k = findSegment(d);
  // On a closed spline the segment of the last node ends at node 0.
  int end = k + 1 < nodeCount ? k + 1 : 0;
  // The share of the segment covered so far: with the node at 10.0, a length of 4.0 and d = 11.0,
  // s is 0.25.
  int s = MathExt::Fmul(wrapSub(d, nodeDistances[k]), segmentLengthInverses[k]);
  int* p0 = scratchP0.elements();
  int* p1 = scratchP1.elements();
  int* t0 = scratchT0.elements();
  int* t1 = scratchT1.elements();
  const int* unit = nodeTangents.elements();
  const int* scaled = scaledTangents.elements();
  int length = segmentLengths[k];
  for (int c = 0; c < 3; ++c) {
    p0[c] = p[3 * k + c];
    p1[c] = p[3 * end + c];
    t0[c] = scaled[3 * k + c];
    t1[c] = MathExt::Fmul(unit[3 * end + c], length);
  }
  if (position) getPositionOnCubic(p0, t0, p1, t1, s, position);
  // This is the derivative by s, about as long as the chord and not a unit vector, so callers that
  // need a direction must normalise it.
  if (tangent) getTangentOnCubic(p0, t0, p1, t1, s, tangent);
  return k;
}

int NonUniformSpline::getPositionAndTangent(int distance, midp::array<int>& position, midp::array<int>& tangent) {
  // An array with fewer than three elements is passed as null and left unwritten, while the other
  // output is still filled.
  return evaluate(clampDistance(distance), holdsVector(position) ? position.elements() : nullptr,
                  holdsVector(tangent) ? tangent.elements() : nullptr);
}

// The last array is neither read nor written.
int NonUniformSpline::getPositionAndTangent(int distance, midp::array<int>& position, midp::array<int>& tangent,
                                            midp::array<int>&) {
  return getPositionAndTangent(distance, position, tangent);
}

void NonUniformSpline::getPositionOnCubic(const int* p0, const int* t0, const int* p1, const int* t1, int s,
                                          int* out) {
  int s2 = MathExt::Fmul(s, s);
  int s3 = MathExt::Fmul(s, s2);
  for (int c = 0; c < 3; ++c) {
    // p0 + t0 s + c2 s^2 + c3 s^3 equals p0 at s = 0 and p1 at s = 1. For p0 = 0, p1 = 4 and both
    // tangents 4, c2 and c3 are 0 and s = 0.5 gives 2. The products are summed in 64 bits and
    // shifted once, so they are rounded only once.
    int64_t c3 = 2 * (int64_t{p0[c]} - p1[c]) + t0[c] + t1[c];
    int64_t c2 = 3 * (int64_t{p1[c]} - p0[c]) - 2 * int64_t{t0[c]} - t1[c];
    uint64_t sum = static_cast<uint64_t>(c3 * s3) + static_cast<uint64_t>(c2 * s2) +
                   static_cast<uint64_t>(int64_t{t0[c]} * s);
    out[c] = wrapAdd(p0[c], static_cast<int>(static_cast<int64_t>(sum) >> 16));
  }
}

void NonUniformSpline::getTangentOnCubic(const int* p0, const int* t0, const int* p1, const int* t1, int s,
                                         int* out) {
  int s2 = MathExt::Fmul(s, s);
  for (int c = 0; c < 3; ++c) {
    // The derivative of the position cubic, d2 being 3 * c3 and d1 being 2 * c2. It gives t0 at s
    // = 0 and t1 at s = 1, so neighbouring segments keep the same direction at their shared node.
    int64_t d2 = 6 * (int64_t{p0[c]} - p1[c]) + 3 * (int64_t{t0[c]} + t1[c]);
    int64_t d1 = 6 * (int64_t{p1[c]} - p0[c]) - 4 * int64_t{t0[c]} - 2 * int64_t{t1[c]};
    uint64_t sum = static_cast<uint64_t>(d2 * s2) + static_cast<uint64_t>(d1 * s);
    out[c] = wrapAdd(t0[c], static_cast<int>(static_cast<int64_t>(sum) >> 16));
  }
}

// Finds the nearest point of the spline within one section by bisection, using x and z only and
// ignoring height. It narrows to the right place only if the section doesn't curl back towards the
// point.
void NonUniformSpline::coordWorldToSpline(midp::array<int>& out, int x, int z, int section) {
  int sections = getNumSections();
  int following = section + 1 >= sections ? 0 : section + 1;
  int lo = getDistanceAtSection(section);
  int hi = getDistanceAtSection(following);
  // 0 means that the following section is section 0 or has no node, so the search runs to the end
  // of the track.
  if (hi == 0) hi = maxDistance;
  lo = clampDistance(lo);
  hi = clampDistance(hi);
  int* a = scratchA.elements();
  int* b = scratchB.elements();
  for (;;) {
    evaluate(lo, a, nullptr);
    evaluate(hi, b, nullptr);
    int64_t dA = magSqr(wrapSub(a[0], x), 0, wrapSub(a[2], z));
    int64_t dB = magSqr(wrapSub(b[0], x), 0, wrapSub(b[2], z));
    int mid = static_cast<int>((int64_t{lo} + hi) >> 1);
    // Moves the end that is farther from the point. On a straight from 0 to 40 with the point at
    // 12, the range becomes 0 to 20, 10 to 20, then 10 to 15.
    if (dA < dB)
      hi = mid;
    else
      lo = mid;
    int64_t gap = int64_t{hi} - lo;
    // BISECTION_STOP must be above 1: at a gap of 1 the midpoint rounds down to the lower end, and
    // the loop could repeat without moving.
    if (gap < BISECTION_STOP && gap > -BISECTION_STOP) break;
  }
  int distance = static_cast<int>((int64_t{lo} + hi) >> 1);
  evaluate(distance, a, b);
  int dx = wrapSub(a[0], x);
  int dz = wrapSub(a[2], z);
  int64_t length = magnitude(dx, 0, dz);
  int offset = length < 0 ? INT_MAX : static_cast<int>(length);
  // Which side: the cross product of the offset with the tangent.
  int64_t side = ((int64_t{dx} * b[2]) >> 16) - ((int64_t{dz} * b[0]) >> 16);
  if (side < 0) offset = -offset;
  if (out.length >= 1) out[0] = offset;
  if (out.length >= 2) out[1] = distance;
}

// Moves by one lap at most, so d should lie within a lap of the valid range. With a length of 40,
// 45 becomes 5 and -3 becomes 37, while 40 itself stays 40.
int NonUniformSpline::normaliseDistance(int d) const {
  if (d > maxDistance) d -= maxDistance;
  if (d < 0) d += maxDistance;
  return d;
}

// --- Node attributes --------------------------------------------------------

int NonUniformSpline::getDistanceAtNode(int i) const { return validNode(i) ? nodeDistances[i] : 0; }

int NonUniformSpline::getNodeCornerRating(int i) const { return validNode(i) ? cornerRatings[i] : 0; }

int NonUniformSpline::getNodeFlags(int i) const { return validNode(i) ? nodeFlags[i] : 0; }

int NonUniformSpline::getNodeLightingFlags(int i) const { return validNode(i) ? lightingFlags[i] : 0; }

int NonUniformSpline::getSectionAtNode(int i) const { return validNode(i) ? nodeSections[i] : 0; }

// Relies on sections being numbered upwards from 0 along the track, so that the last node carries
// the highest number.
int NonUniformSpline::getNumSections() const { return nodeCount > 0 ? nodeSections[nodeCount - 1] + 1 : 0; }

// Returns the distance of the first node in the section. 0 stands both for a section starting at
// node 0 and for one that no node has.
int NonUniformSpline::getDistanceAtSection(int s) const {
  const signed char* sections = nodeSections.elements();
  for (int i = 0; i < nodeCount; ++i)
    if (sections[i] == s) return nodeDistances[i];
  return 0;
}

// --- Trackers ---------------------------------------------------------------

int NonUniformSpline::startTracking() {
  if (trackingCount >= MAX_TRACKERS) {
    std::fprintf(stderr, "NonUniformSpline: all %d trackers are in use\n", MAX_TRACKERS);
    return -1;
  }
  int id = trackingCount++;
  trackingNodes[id] = 0;
  trackingDistances[id] = 0;
  for (int c = 0; c < 3; ++c) {
    trackingPositions[id][c] = 0;
    trackingTangents[id][c] = 0;
  }
  trackingFlags[id] = TRACKING_STALE;
  return id;
}

void NonUniformSpline::setTrackingDistance(int id, int d) {
  if (!validTracker(id)) return;
  d = normaliseDistance(d);
  // An unchanged distance leaves the cached position and tangent valid.
  if (d == trackingDistances[id]) return;
  trackingDistances[id] = d;
  trackingFlags[id] |= TRACKING_STALE;
}

void NonUniformSpline::updateTracking(int id, int delta) {
  if (!validTracker(id)) return;
  // 64 bits hold the sum whatever delta is. As in normaliseDistance, at most one lap is taken off
  // or added, so delta should stay below a lap.
  int64_t d = int64_t{trackingDistances[id]} + delta;
  if (d > maxDistance) d -= maxDistance;
  if (d < 0) d += maxDistance;
  if (d > INT_MAX) d = INT_MAX;
  if (d < INT_MIN) d = INT_MIN;
  if (d == trackingDistances[id]) return;
  trackingDistances[id] = static_cast<int>(d);
  trackingFlags[id] |= TRACKING_STALE;
}

int NonUniformSpline::getTrackingDistance(int id) const { return validTracker(id) ? trackingDistances[id] : 0; }

// The shorter signed way from a to b round the loop. With a length of 40, a at 38 and b at 2
// differ by -36, which becomes 4: b is 4 ahead.
int NonUniformSpline::getTrackingRelativeDistance(int a, int b) const {
  if (!validTracker(a) || !validTracker(b)) return 0;
  int64_t diff = int64_t{trackingDistances[b]} - trackingDistances[a];
  if (diff > (maxDistance >> 1))
    diff -= maxDistance;
  else if (diff < ((-maxDistance) >> 1))
    diff += maxDistance;
  return static_cast<int>(diff);
}

// Evaluates only when the distance has changed since the last read, then clears just the stale
// bit. Build the spline before the first read: buildSpline marks no tracker stale, so one read
// earlier keeps node 0's position and a zero tangent until its distance changes.
void NonUniformSpline::cacheTracking(int id) {
  if (!validTracker(id) || !(trackingFlags[id] & TRACKING_STALE)) return;
  trackingNodes[id] = evaluate(clampDistance(trackingDistances[id]), trackingPositions[id].elements(),
                               trackingTangents[id].elements());
  trackingFlags[id] &= static_cast<signed char>(~TRACKING_STALE);
}

// Returns the tracker's own array, which is rewritten on a read after the tracker moves, so copy
// it to keep an old position. Invalid ids share one zeroed array with getTrackingTangent.
const midp::array<int>& NonUniformSpline::getTrackingPosition(int id) {
  if (!validTracker(id)) {
    for (int c = 0; c < 3; ++c) zeroVector[c] = 0;
    return zeroVector;
  }
  cacheTracking(id);
  return trackingPositions[id];
}

const midp::array<int>& NonUniformSpline::getTrackingTangent(int id) {
  if (!validTracker(id)) {
    for (int c = 0; c < 3; ++c) zeroVector[c] = 0;
    return zeroVector;
  }
  cacheTracking(id);
  return trackingTangents[id];
}

// The node that starts the tracker's segment. Standing exactly on a later node still gives the one
// before it, as findSegment decides.
int NonUniformSpline::getTrackingNode(int id) {
  if (!validTracker(id)) return 0;
  cacheTracking(id);
  return trackingNodes[id];
}
