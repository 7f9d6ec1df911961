// Joins a keyframe sequence and a controller to one animatable property of
// the object that carries the track.
#pragma once

#include "iphone/microedition/m3g/AnimationController.h"
#include "iphone/microedition/m3g/KeyframeSequence.h"

namespace m3g {

class AnimationTrack : public Object3D {
 public:
  AnimationTrack();
  ~AnimationTrack() override;

  int getM3GUniqueClassID() const override { return ClassID::ANIMATION_TRACK; }
  // Tracks make no instances; a direct call shares sequence and controller
  // and gives the copy a sample buffer of its own.
  void duplicateTo(Object3D* target) const override;
  // Tracks, then the sequence and the controller when set.
  int getReferences(midp::array<Object3D*>& references) const override;

  // Also replaces the sample buffer with zeros of the sequence's size.
  void setKeyframeSequence(KeyframeSequence* sequence);
  KeyframeSequence* getKeyframeSequence() const { return m_sequence; }
  void setController(AnimationController* controller);
  AnimationController* getController() const { return m_controller; }
  void setProperty(int property) { m_property = property; }
  int getProperty() const { return m_property; }

  // The weighted sample at worldTime, sharing the track's buffer (valid until
  // the next sampling); empty without a controller or a sequence. When the
  // sequence can sample nothing, the buffer keeps its last weighted values.
  midp::array<float> getSampleValue(int worldTime);
  // Samples into the buffer; false when nothing was written (no controller,
  // no sequence, or the sequence sampled nothing), so there is nothing new to
  // apply.
  bool updateSample(int worldTime);
  const midp::array<float>& getSample() const { return m_sample; }

 private:
  KeyframeSequence* m_sequence;
  AnimationController* m_controller;
  int m_property;
  midp::array<float> m_sample;
};

}  // namespace m3g
