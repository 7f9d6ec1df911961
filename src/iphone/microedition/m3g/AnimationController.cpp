/*
 * Works out sequence time as a straight line over world time: the line passes through a reference
 * point and its slope is the speed. setPosition moves that point, setSpeed moves it along the line
 * and then changes the slope, and getPosition reads the line without changing anything.
 */
#include "iphone/microedition/m3g/AnimationController.h"

#include "iphone/microedition/m3g/Fixed.h"

namespace m3g {

AnimationController::AnimationController()
    : m_weight(1.0f),
      m_activeIntervalStart(0),
      m_activeIntervalEnd(0),
      m_speed(1.0f),
      m_refSequenceTime(0.0f),
      m_refWorldTime(0) {}

void AnimationController::duplicateTo(Object3D* target) const {
  Object3D::duplicateTo(target);
  AnimationController* copy = static_cast<AnimationController*>(target);
  copy->m_weight = m_weight;
  copy->m_activeIntervalStart = m_activeIntervalStart;
  copy->m_activeIntervalEnd = m_activeIntervalEnd;
  copy->m_speed = m_speed;
  copy->m_refSequenceTime = m_refSequenceTime;
  copy->m_refWorldTime = m_refWorldTime;
}

void AnimationController::setActiveInterval(int start, int end) {
  m_activeIntervalStart = start;
  m_activeIntervalEnd = end;
}

void AnimationController::setPosition(float sequenceTime, int worldTime) {
  m_refSequenceTime = sequenceTime;
  m_refWorldTime = worldTime;
}

// The difference is a 32-bit int difference (wrapping), then a float.
float AnimationController::getPosition(int worldTime) const {
  return m_refSequenceTime + static_cast<float>(wrapSub(worldTime, m_refWorldTime)) * m_speed;
}

void AnimationController::setSpeed(float speed, int worldTime) {
  // The old speed must be used up to worldTime before it is replaced, so that the position does
  // not jump. From reference 0 at 1000 with speed 2, a call at 1500 stores 1000 at 1500.
  m_refSequenceTime += static_cast<float>(wrapSub(worldTime, m_refWorldTime)) * m_speed;
  m_refWorldTime = worldTime;
  m_speed = speed;
}

}  // namespace m3g
