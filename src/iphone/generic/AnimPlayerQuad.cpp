/*
 * Moves a pose, given as a keyframe and the milliseconds past it, along a shared list of durations
 * and writes the interpolated values into the quads. The play operations choose range, direction
 * and looping, update lets advance walk the segments, and refreshMeshes applies the result and
 * reports changed quads to the manager. The time always counts forwards from the lower keyframe of
 * a segment, even when playing in reverse.
 */
#include "iphone/generic/AnimPlayerQuad.h"

#include <climits>
#include <utility>

#include "iphone/generic/QuadEffectManager.h"
#include "iphone/microedition/MathExt.h"

AnimPlayerQuad::AnimPlayerQuad(QuadEffectManager* m, int animId)
    : manager(m), id(animId), current(0), time(0), playing(false), from(0), to(0), loop(false), reverse(false) {}

void AnimPlayerQuad::setNumAttributes(int n) {
  attributes = midp::array<QuadAttrib>(n);
  for (int i = 0; i < attributes.length; ++i) {
    attributes[i].mesh = nullptr;
    attributes[i].attribute = 0;
    // Sized to the present keyframe count, so tracks and keyframes may be set up in either order.
    attributes[i].values = midp::array<int>(keyframes());
  }
}

void AnimPlayerQuad::setupAttribute(int i, QuadMesh* mesh, int attribute) {
  if (i < 0 || i >= attributes.length || attribute < 0 || attribute >= QuadMesh::ATTRIBUTE_COUNT) return;
  attributes[i].mesh = mesh;
  attributes[i].attribute = attribute;
}

void AnimPlayerQuad::setNumKeyframes(int n) {
  durations = midp::array<int>(n);
  // Earlier values are dropped along with the durations, so both must be filled in after this
  // call.
  for (int i = 0; i < attributes.length; ++i) attributes[i].values = midp::array<int>(n);
  from = 0;
  to = keyframes() - 1;
  if (!isKeyframe(current)) current = 0;
  time = 0;
}

void AnimPlayerQuad::jumpTo(int k) {
  current = k;
  time = 0;
  refreshMeshes();
}

void AnimPlayerQuad::playAnim(int flags) {
  if (keyframes() == 0) return;
  // A player already moving keeps its pose, so this call can turn a reverse run around halfway
  // without a jump.
  if (!playing || (flags & RESTART)) jumpTo(0);
  from = 0;
  to = keyframes() - 1;
  loop = (flags & LOOP) != 0;
  reverse = false;
  // With a single keyframe the start is also the end, and there is nothing to play.
  playing = current != to;
}

void AnimPlayerQuad::playAnimReverse(int flags) {
  if (keyframes() == 0) return;
  if (!playing || (flags & RESTART)) jumpTo(keyframes() - 1);
  from = keyframes() - 1;
  to = 0;
  loop = (flags & LOOP) != 0;
  reverse = true;
  playing = !(current == 0 && time == 0);
}

void AnimPlayerQuad::playAnimTo(int k) {
  if (!isKeyframe(k)) return;
  if (time == 0 && current == k) {
    playing = false;
    return;
  }
  playing = true;
  to = k;
  loop = false;
  if (k <= current) {
    reverse = true;
    // Between two keyframes the pose lies above the current one, so the range must begin at the
    // upper end: keyframe 2 plus 30 ms gives from = 3.
    from = time == 0 ? current : current + 1;
  } else {
    reverse = false;
    from = current;
  }
}

void AnimPlayerQuad::playAnimAcross(int flags, int a, int b) {
  if (!isKeyframe(a) || !isKeyframe(b)) return;
  from = a;
  to = b;
  loop = (flags & LOOP) != 0;
  reverse = b <= a;
  // The start of a segment identifies it, so the upper keyframe of the range does not count as
  // inside.
  bool inside = reverse ? (b <= current && current < a) : (a <= current && current < b);
  if ((flags & RESTART) || !inside) jumpTo(a);
  playing = !(current == b && time == 0);
}

void AnimPlayerQuad::update(int dt) {
  if (!playing || keyframes() == 0) return;
  advance(dt);
  refreshMeshes();
}

void AnimPlayerQuad::snapToFrame(int k) {
  if (!isKeyframe(k)) return;
  playing = false;
  jumpTo(k);
}

void AnimPlayerQuad::snapToTime(int t) {
  if (keyframes() == 0) return;
  bool wasPlaying = playing, wasReverse = reverse;
  int oldFrom = from, oldTo = to;
  // Widened before the sign change, because the lowest int has no positive counterpart.
  long long span = t;
  if (span < 0) {
    span = -span;
    reverse = !reverse;
    std::swap(from, to);
  }
  current = from;
  time = 0;
  // The reverse walk in advance stops when playing is clear, so it is set for the duration of the
  // walk and restored afterwards with the direction and range.
  playing = true;
  advance(span);
  refreshMeshes();
  playing = wasPlaying;
  reverse = wasReverse;
  from = oldFrom;
  to = oldTo;
}

void AnimPlayerQuad::setMesh(QuadMesh* mesh) {
  for (int i = 0; i < attributes.length; ++i) attributes[i].mesh = mesh;
  refreshMeshes();
}

int AnimPlayerQuad::getCurrentKeyframe() const { return reverse && time != 0 ? current + 1 : current; }

long long AnimPlayerQuad::rangeLength() const {
  int lo = reverse ? to : from, hi = reverse ? from : to;
  long long sum = 0;
  // A keyframe's duration belongs to the segment after it, so the upper keyframe's own duration is
  // left out.
  for (int k = lo < 0 ? 0 : lo; k < hi && k < keyframes(); ++k) sum += durations[k];
  return sum;
}

// Walks the segments. A loop takes whole turns of its range at once, and a
// loop whose range lasts no time at all stops on its end instead of turning
// for ever.
void AnimPlayerQuad::advance(long long dt) {
  long long t = time;
  // On the range's end: the length of a turn when the player loops over a
  // range that lasts, else 0 after stopping on the end.
  auto turnLength = [this, &t]() -> long long {
    long long length = rangeLength();
    if (loop && length > 0) return length;
    t = 0;
    current = to;
    playing = false;
    return 0;
  };
  if (!reverse) {
    t += dt;
    for (;;) {
      if (current < 0 || current >= keyframes() || t < durations[current]) break;
      if (current >= to - 1) {
        long long length = turnLength();
        if (length == 0) break;
        t -= durations[current];
        current = from;
        // Whole turns vanish here: with two 100 ms segments, 520 ms past keyframe 1 becomes 420
        // past the start, then 20.
        t %= length;
      } else {
        t -= durations[current];
        ++current;
      }
    }
  } else {
    t -= dt;
    while (playing && t < 0) {
      if (current <= to) {
        long long length = turnLength();
        if (length == 0) break;
        // The - 1 keeps one full turn for an exact multiple, so the pose lands on the range's end:
        // over a length of 200, -450 becomes -50 but -400 becomes -200.
        if (-t > length) t += (-t - 1) / length * length;
        current = from;
      }
      --current;
      t += durations[current];
    }
  }
  time = static_cast<int>(t);
}

void AnimPlayerQuad::refreshMeshes() {
  int n = keyframes();
  if (n == 0 || current < 0 || current >= n) return;
  int fraction = -1;
  // The last keyframe has no successor and a zero duration cannot be divided by; in both cases the
  // keyframe's own value is used.
  if (time != 0 && current + 1 < n && durations[current] != 0) fraction = MathExt::Fdiv(time, durations[current]);
  if (fraction > 65536) fraction = 65536;
  // Tracks are applied from last to first, so if two drive the same attribute the lower index has
  // the final say.
  for (int i = attributes.length - 1; i >= 0; --i) {
    QuadAttrib& track = attributes[i];
    int* field = track.mesh ? track.mesh->attribute(track.attribute) : nullptr;
    if (!field) continue;
    int a = track.values[current];
    int value = a;
    if (fraction >= 0) {
      // In 64 bits: the step between two keyframes may pass an int; the
      // value lies between them.
      long long b = track.values[current + 1];
      if (a != b) {
        // A fraction of 65536 is the whole segment: from 0 to 1000, a fraction of 32768 gives 500.
        long long v = a + (((b - a) * fraction) >> 16);
        value = static_cast<int>(v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : v));
      }
    }
    *field = value;
    track.mesh->dirty = true;
  }
  // A separate pass, so a quad driven by several tracks is handed over with all its new values in
  // place.
  for (int i = attributes.length - 1; i >= 0; --i) {
    QuadMesh* mesh = attributes[i].mesh;
    if (mesh && mesh->dirty && manager) manager->updateMesh(mesh);
  }
}
