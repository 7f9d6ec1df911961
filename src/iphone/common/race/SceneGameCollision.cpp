// The race's contact pass: which track objects touch this frame, how each
// contact is classed, the pairs handed to the response and pushed apart,
// and the proximity links the cars drive by.
#include <algorithm>
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackCollisionPolygon.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"

namespace {

using T = TrackObject;
using M = MathExt;

constexpr int PROXIMITY_LATERAL = 0xCCCC;       // 0.8
constexpr int PROXIMITY_BEHIND = 0xE665;        // 0.9
constexpr int PROXIMITY_SPAN = 0x74CCB;         // -0.9 to 6.4
constexpr int PROXIMITY_BACK_MAX = 0x66665;     // just under 6.4
constexpr int PROXIMITY_BACK_CARS = 3;
constexpr int SIDE_DEPTH = 299;
constexpr int VIBRATE_MS = 250;

// The near-miss target and the drift mini-game's cancel belong to the style
// points, which this scene does not have yet: they are called once the
// scene declares them and do nothing until then.
template <class S>
void setNearMissTargetOf(S& s, TrackObject* o) {
  if constexpr (requires { s.setNearMissTarget(o); }) s.setNearMissTarget(o);
}
template <class S>
void cancelDriftMiniGameOf(S& s) {
  if constexpr (requires { s.cancelDriftMiniGame(); }) s.cancelDriftMiniGame();
}

bool usable(const TrackObject* o) { return o && o->isInitialised(); }

// Whether the pair {a, b} is in the first `n` rows of a list (either order);
// n < 0 searches up to the list's end. The row, or -1.
int findPair(const midp::array<midp::array<int> >& list, int n, int a, int b) {
  const int rows = n < 0 ? list.length : n;
  for (int r = 0; r < rows && r < list.length; ++r) {
    const midp::array<int>& row = list[r];
    // A negative first id ends the list. updateCollisionsAndProximity writes it after the last
    // pair, so a search with n < 0 stops before stale rows.
    if (row[0] < 0) break;
    if ((row[0] == a && row[1] == b) || (row[0] == b && row[1] == a)) return r;
  }
  return -1;
}

// The gap along the pushing axis u from point p to the edge q0-q1, measured
// where the edge spans p on the measuring axis m; 0 outside it.
int edgeGap(const midp::array<int>& p, const midp::array<int>& q0, const midp::array<int>& q1, int m, int u) {
  // The edge has to run upwards on the measuring axis, and one without extent is skipped to avoid
  // dividing by zero. With points as (m, u), the edge (0, 10) to (4, 14) and p = (1, 9), f is 0.25
  // and the gap 11 - 9 = 2.
  if (q0[m] > p[m] || p[m] > q1[m] || q0[m] == q1[m]) return 0;
  const int f = M::Fdiv(p[m] - q0[m], q1[m] - q0[m]);
  return q0[u] + M::Fmul(f, q1[u] - q0[u]) - p[u];
}

// Outlines are built at the objects' spline distances: b's is moved by a
// whole track length when the two lie on either side of the start line.
void besideAcrossTheLine(const TrackObject* a, const TrackObject* b, TrackCollisionPolygon* outlineB) {
  // On a track of length 100 with a at 95 and b at 5, the signed way to b is 10 but the plain
  // difference is -90. The shift of 100 moves b's outline from 5 to 105, next to a's.
  const int shift = a->getSplineDistanceTo(b) - (b->getSplineDistance() - a->getSplineDistance());
  if (shift == 0) return;
  midp::array<midp::array<int> > v = outlineB->getVertices();
  for (int i = 0; i < v.length; ++i) v[i][2] += shift;
}

void moveAlong(TrackObject* o, int by, bool lateral) {
  if (by == 0) return;
  if (lateral) {
    o->setLateralPosF(o->getLateralPosF() + by);
  } else {
    // A move along the track can cross the start line, so the distance is normalised. Lateral
    // moves don't wrap.
    NonUniformSpline* s = o->getSpline();
    const int d = o->getSplineDistance() + by;
    o->setSplineDistance(s ? s->normaliseDistance(d) : d);
  }
}

}  // namespace

// Fills collisionPairsA with this frame's car pairs for resolveCollisionPairs, answers obstacle
// contacts on the spot and links cars to their neighbours. trackOrder is walked as a ring, so
// neighbours across the start line are found too.
void SceneGame::updateCollisionsAndProximity() {
  collisionPairCount = 0;
  const int n = trackOrder.length;
  for (int i = 0; i < n; ++i) {
    TrackObject* a = trackOrder[i];
    // An obstacle is never the first of a pair. It is only met as the neighbour of something else.
    if (!usable(a) || a->getFlags(T::FLAG_OBSTACLE)) continue;

    int tested = 0;
    // Only usable neighbours count towards the limit. With i = 3 and n = 5 the walk goes 4, 0, 1,
    // 2. On a short ring a pair can turn up from both sides, which registerCollisionPair filters
    // out.
    for (int j = (i + 1) % n; j != i && tested < COLLISION_NEIGHBOURS; j = (j + 1) % n) {
      TrackObject* b = trackOrder[j];
      if (!usable(b)) continue;
      ++tested;
      if (collisionCheck(a, b)) {
        if (a->isPlayerCar() || b->isPlayerCar()) {
          engine->vibrate(VIBRATE_MS);
          lapFlags |= 0x1;
          cancelDriftMiniGameOf(*this);
        }
        if (b->getNotFlags(T::FLAG_OBSTACLE))
          registerCollisionPair(a, b);
        else
          collisionResponseCar2Obstacle(a, b);
      }
      if (a->isPlayerCar()) setNearMissTargetOf(*this, b);
    }

    // Proximity links.
    if (!a->getFlags(T::FLAG_CAR) || a->distanceToPlayer() >= NOCOLLISION_BEHIND_DIST) continue;
    // Links that are both set already are kept and not searched again.
    if (a->getRacerProximity() && a->getCivilianProximity()) continue;
    if (!a->getFlags(T::FLAG_CIVILIAN | T::FLAG_RACER | T::FLAG_CHASER)) continue;
    if (a->getDirection() == 0) {
      // A cop or a racer keeps two links, one to a civilian and one to another car. A civilian
      // without those flags keeps only the racer link.
      const bool lawful = a->getFlags(T::FLAG_COP | T::FLAG_RACER);
      for (int j = (i + 1) % n; j != i; j = (j + 1) % n) {
        // A civilian is content with the first car in range, whereas the others go on looking for
        // the one with the smallest lateral gap.
        if (a->getFlags(T::FLAG_CIVILIAN) && a->getRacerProximity()) break;
        TrackObject* b = trackOrder[j];
        if (!usable(b) || !b->getFlags(T::FLAG_CAR)) continue;
        const int d = a->getSplineDistanceTo(b);
        const int g = std::abs(b->latDistanceToOther(a));
        // The unsigned compare tests both ends at once: d = -0.9 becomes 0 and passes, while d =
        // -1.0 turns negative, wraps to a huge number and fails. The upper end is 6.4.
        if (g >= PROXIMITY_LATERAL || static_cast<unsigned>(d + PROXIMITY_BEHIND) >= static_cast<unsigned>(PROXIMITY_SPAN))
          continue;
        if (!lawful) {
          if (a->getFlags(T::FLAG_CIVILIAN)) a->setRacerProximity(b);
        } else if (b->getFlags(T::FLAG_CIVILIAN) && !b->getFlags(T::FLAG_COP | T::FLAG_RACER) && !b->isPlayerCar()) {
          TrackObject* c = a->getCivilianProximity();
          if (!c || std::abs(a->latDistanceToOther(b)) < std::abs(a->latDistanceToOther(c))) a->setCivilainProximity(b);
        } else {
          TrackObject* r = a->getRacerProximity();
          if (!r || g < std::abs(r->latDistanceToOther(a))) a->setRacerProximity(b);
        }
      }
    } else {
      int cars = 0;
      // A car of another direction looks back through the order instead. Adding n keeps the index
      // from going negative: i = 0 with n = 5 starts at 4. The search takes the first match and
      // gives up after three cars.
      for (int j = (i - 1 + n) % n; j != i && cars < PROXIMITY_BACK_CARS; j = (j - 1 + n) % n) {
        TrackObject* b = trackOrder[j];
        if (!usable(b) || !b->getFlags(T::FLAG_CAR)) continue;
        ++cars;
        const int d = b->getSplineDistanceTo(a);
        if (std::abs(b->latDistanceToOther(a)) < PROXIMITY_LATERAL && d >= 1 && d <= PROXIMITY_BACK_MAX) {
          a->setRacerProximity(b);
          break;
        }
      }
    }
  }
  // Ends the list for later searches. A full list needs no end mark, and the length test keeps
  // this from touching an array that isn't set up.
  if (collisionPairCount < MAX_COLLISION_PAIRS && collisionPairsA.length == MAX_COLLISION_PAIRS)
    collisionPairsA[collisionPairCount][0] = -1;
}

// The cheap distance tests come first, so outlines are built only for near pairs. Both polygons
// are shared scratch objects that the next call overwrites.
bool SceneGame::collisionCheck(TrackObject* a, TrackObject* b) {
  if (!a->canCollide() || !b->canCollide()) return false;
  if (a->distanceToPlayer() > NOCOLLISION_BEHIND_DIST || b->distanceToPlayer() > NOCOLLISION_BEHIND_DIST) return false;
  if (std::abs(a->getSplineDistanceTo(b)) > COLLISION_ALONG_REACH) return false;
  if (std::abs(a->latDistanceToOther(b)) > COLLISION_LATERAL_REACH) return false;
  calculateObjectCollisonBB(a, collisionPolygonA);
  calculateObjectCollisonBB(b, collisionPolygonB);
  // Must come after both outlines are built and before they are compared, or a pair across the
  // start line would be missed.
  besideAcrossTheLine(a, b, collisionPolygonB);
  return TrackCollisionPolygon::testIntersection(collisionPolygonA, collisionPolygonB);
}

// Files a car pair once for this frame with its kind. A known contact keeps its earlier kind, and
// a new one is classed by where the cars were before they touched.
void SceneGame::registerCollisionPair(TrackObject* a, TrackObject* b) {
  int idA = a->getID(), idB = b->getID();
  if (findPair(collisionPairsA, collisionPairCount, idA, idB) >= 0) return;
  a->setColliding(true);
  b->setColliding(true);

  int kind;
  const int previous = findPair(collisionPairsB, -1, idA, idB);
  // Ids are taken in the stored order because left, right, ahead and behind are relative to the
  // first car. Clearing CONTACT_NEW keeps the response from repeating what belongs to the first
  // touch.
  if (previous >= 0) {
    idA = collisionPairsB[previous][0];
    idB = collisionPairsB[previous][1];
    kind = collisionPairsB[previous][2] & ~CONTACT_NEW;
  } else {
    const int latA = a->getPrevLateralPosF(), latB = b->getPrevLateralPosF();
    const int halfWidths = (a->getRotatedWidth() + b->getRotatedWidth()) / 2;
    const int halfLengths = (a->getRotatedLength() + b->getRotatedLength()) / 2;
    const bool lateralOverlap = std::abs(latA - latB) < halfWidths;
    int d = a->getPrevPosF() - b->getPrevPosF();
    const int length = spline ? spline->getMaxDistance() : 0;
    if (length > 0) {
      // Takes the short way round: on a length of 100, a at 98 and b at 3 give 95, which becomes
      // -5, so a is behind b.
      if (d > length / 2) d -= length;
      if (d < -length / 2) d += length;
    }
    const bool alongOverlap = std::abs(d) < halfLengths;
    // How far the two already were into each other along the track (<= 0).
    const int gap = (d >= 0 ? d : -d) - halfLengths;
    const int depth = gap < 0 ? gap : 0;
    const int sideKind = latA < latB ? (CONTACT_NEW | CONTACT_LEFT) : (CONTACT_NEW | CONTACT_RIGHT);
    // Cars already side by side make a side contact, even if they also overlapped laterally. With
    // d = -500, half lengths of 900 give a depth of 400 and a side contact; half lengths of 700
    // give 200 and CONTACT_BEHIND.
    if (!lateralOverlap || (alongOverlap && -depth > SIDE_DEPTH))
      kind = sideKind;
    else
      kind = d < 0 ? (CONTACT_NEW | CONTACT_BEHIND) : (CONTACT_NEW | CONTACT_AHEAD);
  }
  // A pair beyond the limit isn't stored, though both cars are already marked as colliding.
  if (collisionPairCount >= MAX_COLLISION_PAIRS) return;
  midp::array<int>& row = collisionPairsA[collisionPairCount++];
  row[0] = idA;
  row[1] = idB;
  row[2] = kind;
}

// Works off the pairs gathered by updateCollisionsAndProximity and must follow it. The ids are
// used as indices into trackObjects, and the first invalid one ends the pass.
void SceneGame::resolveCollisionPairs() {
  for (int r = 0; r < collisionPairCount && r < collisionPairsA.length; ++r) {
    const midp::array<int>& row = collisionPairsA[r];
    if (row[0] < 0 || row[0] >= trackObjects.length || row[1] < 0 || row[1] >= trackObjects.length) break;
    TrackObject* a = trackObjects[row[0]];
    TrackObject* b = trackObjects[row[1]];
    const int kind = row[2];
    // The response goes first because the separation asks which car is crashing, and the response
    // can start a crash.
    collisionResponseCar2Car(a, b, kind);
    separateCollisionPair(a, b, kind);
    a->updateWorldPos();
    b->updateWorldPos();
  }
}

// Measures how deep the outlines overlap along the pushing axis and moves the cars apart by that
// much. Coordinate 0 is lateral and 2 runs along the track.
void SceneGame::separateCollisionPair(TrackObject* a, TrackObject* b, int kind) {
  const bool side = (kind & CONTACT_SIDE) != 0;
  // Set when a lies on the higher side, to the right or ahead. Then a is pushed up the axis and b
  // down it.
  const bool flip = (kind & (CONTACT_RIGHT | CONTACT_AHEAD)) != 0;
  const int m = side ? 2 : 0;  // measuring axis
  const int u = side ? 0 : 2;  // pushing axis
  calculateObjectCollisonBB(a, collisionPolygonA);
  calculateObjectCollisonBB(b, collisionPolygonB);
  besideAcrossTheLine(a, b, collisionPolygonB);
  midp::array<midp::array<int> > va = collisionPolygonA->getVertices();
  midp::array<midp::array<int> > vb = collisionPolygonB->getVertices();
  if (va.length < 4 || vb.length < 4) return;
  findInterestingVertsInBB(va, side, flip);
  // b gets the opposite flip because its side facing a is the one wanted. The first three vertices
  // are then used as three points and two edges.
  findInterestingVertsInBB(vb, side, !flip);

  // Starting from 0 means that outlines which no longer overlap are never pulled together.
  int depth = 0;
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < 2; ++k) {
      const int e = edgeGap(va[p], vb[k], vb[k + 1], m, u);
      depth = std::max(depth, flip ? e : -e);
    }
  // The deepest spot can be at a corner of either car, so b's points are tested against a's edges
  // as well, with the sign reversed.
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < 2; ++k) {
      const int e = edgeGap(vb[p], va[k], va[k + 1], m, u);
      depth = std::max(depth, flip ? -e : e);
    }
  // A depth of 11 gives a half of 5, so the pair parts by 10. Without flip a moves by -5 and b by
  // +5.
  int half = depth >> 1;
  if (!flip) half = -half;

  const bool crashA = a->isCrashing(), crashB = b->isCrashing();
  // When just one car is crashing it takes the whole push and the other keeps its line. A crashing
  // player does so only as a in a side contact; otherwise the push is shared.
  if (crashA != crashB) {
    if (crashA && (side || !a->isPlayerCar())) {
      moveAlong(a, 2 * half, side);
      return;
    }
    if (crashB && !b->isPlayerCar()) {
      moveAlong(b, -2 * half, side);
      return;
    }
  }
  moveAlong(a, half, side);
  moveAlong(b, -half, side);
}
