// Maps world time to sequence time: a reference point, a speed and a weight.
#pragma once

#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {

class AnimationController : public Object3D {
 public:
  AnimationController();

  int getM3GUniqueClassID() const override { return ClassID::ANIMATION_CONTROLLER; }
  // Controllers make no instances; a direct call copies every field.
  void duplicateTo(Object3D* target) const override;

  // Stored only: a controller applies at every world time.
  void setActiveInterval(int start, int end);
  int getActiveIntervalStart() const { return m_activeIntervalStart; }
  int getActiveIntervalEnd() const { return m_activeIntervalEnd; }
  void setPosition(float sequenceTime, int worldTime);
  // reference sequence time + (worldTime - reference world time) x speed.
  float getPosition(int worldTime) const;
  // Re-bases the reference point at worldTime, then changes the speed.
  void setSpeed(float speed, int worldTime);
  float getSpeed() const { return m_speed; }
  float getWeight() const { return m_weight; }
  float getRefSequenceTime() const { return m_refSequenceTime; }
  int getRefWorldTime() const { return m_refWorldTime; }

  // Multiplies every sample of the tracks using this controller; written
  // directly by the loader.
  float m_weight;

 private:
  int m_activeIntervalStart;
  int m_activeIntervalEnd;
  float m_speed;
  float m_refSequenceTime;
  int m_refWorldTime;
};

}  // namespace m3g
