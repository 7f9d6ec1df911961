/*
 * Samples a keyframe sequence at the time its controller gives and scales the result by the
 * controller's weight. The track holds a reference to both objects and one float buffer that each
 * sampling overwrites. updateSample does the work, and getSampleValue wraps it for callers that
 * want the array.
 */
#include "iphone/microedition/m3g/AnimationTrack.h"

namespace m3g {

AnimationTrack::AnimationTrack() : m_sequence(nullptr), m_controller(nullptr), m_property(0) {}

AnimationTrack::~AnimationTrack() {
  midp::releaseRef(m_sequence);
  midp::releaseRef(m_controller);
}

void AnimationTrack::duplicateTo(Object3D* target) const {
  Object3D::duplicateTo(target);
  AnimationTrack* copy = static_cast<AnimationTrack*>(target);
  copy->m_property = m_property;
  copy->setController(m_controller);
  // The setter gives the copy a zeroed buffer, so the last sample of this track is not carried
  // over.
  copy->setKeyframeSequence(m_sequence);
}

int AnimationTrack::getReferences(midp::array<Object3D*>& references) const {
  int n = Object3D::getReferences(references);
  n = putReference(references, n, m_sequence);
  return putReference(references, n, m_controller);
}

void AnimationTrack::setKeyframeSequence(KeyframeSequence* sequence) {
  midp::setRef(m_sequence, sequence);
  m_sample = midp::array<float>(sequence ? sequence->getComponentCount() : 0);
}

void AnimationTrack::setController(AnimationController* controller) { midp::setRef(m_controller, controller); }

bool AnimationTrack::updateSample(int worldTime) {
  if (!m_controller || !m_sequence) return false;
  // The sequence may have been resized since it was set.
  int n = m_sequence->getComponentCount();
  if (m_sample.length != n) m_sample = midp::array<float>(n);
  if (!m_sequence->getSampleValue(m_controller->getPosition(worldTime), m_sample)) return false;
  float weight = m_controller->getWeight();
  // The weight is applied in place, which is right only on freshly written values. Returning early
  // when nothing was sampled keeps old values from being weighted twice.
  for (int i = 0; i < n; ++i) m_sample[i] *= weight;
  return true;
}

midp::array<float> AnimationTrack::getSampleValue(int worldTime) {
  if (!m_controller) return midp::array<float>();
  updateSample(worldTime);
  return m_sample;
}

}  // namespace m3g
