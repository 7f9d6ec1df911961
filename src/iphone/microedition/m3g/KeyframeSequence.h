// Timed keyframe values and their sampling by interpolation and repeat mode.
#pragma once

#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {

class KeyframeSequence : public Object3D {
 public:
  static constexpr int LINEAR = 176;
  static constexpr int SLERP = 177;
  static constexpr int SPLINE = 178;
  static constexpr int SQUAD = 179;
  static constexpr int STEP = 180;
  static constexpr int CONSTANT = 192;
  static constexpr int LOOP = 193;

  KeyframeSequence();

  int getM3GUniqueClassID() const override { return ClassID::KEYFRAME_SEQUENCE; }
  // Sequences make no instances; a direct call copies the whole sequence,
  // keyframes included, into arrays of the copy's own.
  void duplicateTo(Object3D* target) const override;

  // Zeroed times and values for `count` keyframes of `components` floats.
  // Negative sizes count as 0; sizes too large to hold leave no keyframes.
  void setKeyframeSize(int count, int components);
  // Also sizes the scratch of the bracketing search for the five known types.
  void setInterpolation(int type);
  void setDuration(int ms) { m_duration = ms; }
  // Stored as given; sampling clamps it to the keyframes that exist.
  void setValidRange(int first, int last);
  // Ignored for an index outside the keyframes or a value shorter than the
  // component count.
  void setKeyframe(int index, int time, const midp::array<float>& value);

  // Writes the sample at sequenceTime into the first component-count floats
  // of `out`. An empty valid range (first > last) finds no keyframes: the
  // ones the last sampling found, and their times, are used again. False,
  // with `out` untouched, when nothing can be sampled: an unknown
  // interpolation, a component count it cannot blend, no keyframes to use,
  // or `out` too short.
  bool getSampleValue(float sequenceTime, midp::array<float>& out);

  int getKeyframeCount() const { return m_keyframeCount; }
  int getComponentCount() const { return m_componentCount; }
  int getInterpolationType() const { return m_interpolation; }
  int getDuration() const { return m_duration; }
  int getValidRangeFirst() const { return m_validFirst; }
  int getValidRangeLast() const { return m_validLast; }
  // Keyframe `index`'s time; its values go into `value` when not null.
  int getKeyframe(int index, float* value) const;

  // 192 CONSTANT or 193 LOOP (anything else behaves as CONSTANT); written
  // directly by the loader.
  int m_repeatMode;

 private:
  bool bracket(float t, int first, int last, int& i0, int& i1, float& s);
  int stepIndex(float t, int first, int last) const;

  int m_keyframeCount;
  int m_componentCount;
  int m_interpolation;
  int m_duration;
  int m_validFirst;
  int m_validLast;
  midp::array<int> m_times;
  midp::array<float> m_values;
  midp::array<int> m_currentIndices;
  midp::array<int> m_currentTimes;
};

}  // namespace m3g
