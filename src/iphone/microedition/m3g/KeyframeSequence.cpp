/*
 * Holds keyframe times and a flat array of their values, and samples them at a given time.
 * getSampleValue checks the component count against the interpolation, wraps the time when
 * looping, then picks one keyframe with stepIndex or a pair and blend factor with bracket. Each
 * successful search leaves its indices in scratch arrays, which an empty valid range falls back
 * on, so sampling changes the object. setInterpolation must run before sampling, since it
 * allocates that scratch.
 */
#include "iphone/microedition/m3g/KeyframeSequence.h"

#include <cmath>
#include <cstring>

#include "iphone/microedition/m3g/Fixed.h"

namespace m3g {

KeyframeSequence::KeyframeSequence()
    : m_repeatMode(0),
      m_keyframeCount(0),
      m_componentCount(0),
      m_interpolation(0),
      m_duration(0),
      m_validFirst(0),
      m_validLast(0) {}

void KeyframeSequence::duplicateTo(Object3D* target) const {
  Object3D::duplicateTo(target);
  KeyframeSequence* copy = static_cast<KeyframeSequence*>(target);
  // Allocates the copy's own arrays first, so the copies below have room and the two sequences
  // share no storage.
  copy->setKeyframeSize(m_keyframeCount, m_componentCount);
  if (m_times.length > 0) std::memcpy(copy->m_times.elements(), m_times.elements(), sizeof(int) * m_times.length);
  if (m_values.length > 0) std::memcpy(copy->m_values.elements(), m_values.elements(), sizeof(float) * m_values.length);
  copy->setInterpolation(m_interpolation);
  copy->m_repeatMode = m_repeatMode;
  copy->m_duration = m_duration;
  copy->m_validFirst = m_validFirst;
  copy->m_validLast = m_validLast;
}

void KeyframeSequence::setKeyframeSize(int count, int components) {
  if (count < 0) count = 0;
  if (components < 0) components = 0;
  long long total = static_cast<long long>(count) * components;
  // The product is taken in 64 bits because the value array has an int length; a total above that
  // drops every keyframe rather than wrapping to a small allocation.
  if (total > 0x7FFFFFFF) count = components = 0, total = 0;
  m_keyframeCount = count;
  m_componentCount = components;
  m_times = midp::array<int>(count);
  m_values = midp::array<float>(static_cast<int>(total));
}

void KeyframeSequence::setInterpolation(int type) {
  m_interpolation = type;
  int indices = 0, times = 0;
  switch (type) {
    case STEP:
      indices = 1;
      break;
    case LINEAR:
    case SLERP:
      indices = times = 2;
      break;
    case SPLINE:
    case SQUAD:
      indices = times = 4;
      break;
    default:
      return;
  }
  // Fresh scratch forgets the last sampling. With an empty range before any search, the zeroed
  // entries select keyframe 0 with equal times, so the blend factor is 0.
  m_currentIndices = midp::array<int>(indices);
  m_currentTimes = midp::array<int>(times);
}

void KeyframeSequence::setValidRange(int first, int last) {
  m_validFirst = first;
  m_validLast = last;
}

void KeyframeSequence::setKeyframe(int index, int time, const midp::array<float>& value) {
  if (index < 0 || index >= m_keyframeCount || value.length < m_componentCount) return;
  m_times[index] = time;
  if (m_componentCount > 0)
    std::memcpy(&m_values[index * m_componentCount], value.elements(), sizeof(float) * m_componentCount);
}

int KeyframeSequence::getKeyframe(int index, float* value) const {
  // An index outside the keyframes also returns 0, so the result alone does not tell it from a
  // keyframe at time 0.
  if (index < 0 || index >= m_keyframeCount) return 0;
  if (value && m_componentCount > 0)
    std::memcpy(value, &m_values[index * m_componentCount], sizeof(float) * m_componentCount);
  return m_times[index];
}

// Finds the keyframes around t in [first, last] and the blend factor s
// between them. False when the range holds no keyframe.
bool KeyframeSequence::bracket(float t, int first, int last, int& i0, int& i1, float& s) {
  long long t0, t1;
  const int* times = m_times.elements();
  bool loop = m_repeatMode == LOOP;
  if (t < static_cast<float>(times[first])) {
    if (loop) {
      i0 = last, i1 = first;
      // Before the first keyframe the last one is moved back a turn. With times 100 to 900,
      // duration 1000 and t = 50, the pair is -100 and 100, so s = 150 / 200 = 0.75.
      t0 = static_cast<long long>(times[last]) - m_duration, t1 = times[first];
    } else {
      i0 = i1 = first;
      t0 = t1 = times[first];
    }
  } else if (t >= static_cast<float>(times[last]) || first == last) {
    if (loop) {
      i0 = last, i1 = first;
      // Past the last keyframe the first one is moved on a turn: in the same sequence t = 950 lies
      // between 900 and 1100, so s = 50 / 200 = 0.25.
      t0 = times[last], t1 = static_cast<long long>(times[first]) + m_duration;
    } else {
      i0 = i1 = last;
      t0 = t1 = times[last];
    }
  } else {
    // Times out of order can leave no bracket: the last keyframe holds.
    i0 = i1 = last;
    t0 = t1 = times[last];
    for (int i = first + 1; i <= last; ++i) {
      if (static_cast<float>(times[i - 1]) <= t && t < static_cast<float>(times[i])) {
        i0 = i - 1, i1 = i;
        t0 = times[i - 1], t1 = times[i];
        break;
      }
    }
  }
  if (m_currentIndices.length >= 2) m_currentIndices[0] = i0, m_currentIndices[1] = i1;
  if (m_currentTimes.length >= 2) m_currentTimes[0] = static_cast<int>(t0), m_currentTimes[1] = static_cast<int>(t1);
  // Equal times, as when a single keyframe holds, give 0 and avoid a division by zero.
  s = t1 > t0 ? (t - static_cast<float>(t0)) / static_cast<float>(t1 - t0) : 0.0f;
  return true;
}

int KeyframeSequence::stepIndex(float t, int first, int last) const {
  const int* times = m_times.elements();
  if (t < static_cast<float>(times[first])) return m_repeatMode == LOOP ? last : first;
  // A time exactly on the last keyframe passes this test, matches no interval in the loop and
  // reaches the final return, with the same result.
  if (t > static_cast<float>(times[last]) || first == last) return last;
  for (int i = first + 1; i <= last; ++i)
    if (static_cast<float>(times[i - 1]) <= t && t < static_cast<float>(times[i])) return i - 1;
  return last;
}

bool KeyframeSequence::getSampleValue(float t, midp::array<float>& out) {
  const int n = m_componentCount;
  if (out.length < n) return false;
  // SPLINE is sampled exactly like LINEAR, and SQUAD like SLERP, from two keyframes.
  bool linear = m_interpolation == LINEAR || m_interpolation == SPLINE;
  bool blend = m_interpolation == SLERP || m_interpolation == SQUAD;
  if (linear && (n < 1 || n > 4)) return false;
  if (blend && n != 4) return false;
  if (!linear && !blend && m_interpolation != STEP) return false;

  // The valid range is clamped to the keyframes that exist. An empty range
  // finds nothing: the keyframes of the last sampling stay in use.
  int first = m_validFirst < 0 ? 0 : m_validFirst;
  int last = m_validLast >= m_keyframeCount ? m_keyframeCount - 1 : m_validLast;
  const bool found = first <= last;
  // Remembered indices can outlive their keyframes, because setKeyframeSize may shrink the arrays
  // without resetting the scratch.
  auto held = [this](int i) { return i >= 0 && i < m_keyframeCount; };

  if (m_repeatMode == LOOP && m_duration != 0) {
    // Removes whole turns: t = 2300 with duration 1000 gives 2 turns and leaves 300. The nonzero
    // duration test guards this division.
    int turns = truncToInt(std::trunc(t / static_cast<float>(m_duration)));
    t -= static_cast<float>(wrapMul(turns, m_duration));
  }

  float* o = out.elements();
  if (m_interpolation == STEP) {
    int i = found ? stepIndex(t, first, last) : m_currentIndices[0];
    if (!held(i)) return false;
    m_currentIndices[0] = i;
    if (n > 0) std::memcpy(o, &m_values[i * n], sizeof(float) * n);
    // With no components the index is still remembered, but nothing was written, so the result is
    // false.
    return n > 0;
  }

  int i0, i1;
  float s;
  if (found) {
    bracket(t, first, last, i0, i1, s);
  } else {
    i0 = m_currentIndices[0], i1 = m_currentIndices[1];
    const long long t0 = m_currentTimes[0], t1 = m_currentTimes[1];
    s = t1 > t0 ? (t - static_cast<float>(t0)) / static_cast<float>(t1 - t0) : 0.0f;
  }
  if (!held(i0) || !held(i1)) return false;
  const float* a = &m_values[i0 * n];
  const float* b = &m_values[i1 * n];
  if (linear) {
    for (int k = 0; k < n; ++k) o[k] = s * b[k] + (1.0f - s) * a[k];
  } else {
    // The shorter arc by the sign of the dot product; no trigonometry and no
    // normalisation (the orientation property normalises).
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // A quaternion and its negation are the same rotation, so a negative dot product flips b to
    // blend along the shorter way.
    for (int k = 0; k < 4; ++k) o[k] = d >= 0.0f ? (1.0f - s) * a[k] + s * b[k] : (1.0f - s) * a[k] - s * b[k];
  }
  return true;
}

}  // namespace m3g
