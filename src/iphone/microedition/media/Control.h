// Controls a player hands out by name; a player implements them itself.
#pragma once

#include "iphone/microedition/Object.h"

namespace midp {

class Control : public virtual Object {
 public:
  ~Control() override = default;
  MIDP_OBJECT_CLASS
};

MIDP_METACLASS(ControlClass)

class VolumeControl : public Control {
 public:
  // A level on a 0..100 scale.
  virtual void setVolume(int level) = 0;
  virtual int getVolume() const = 0;
};

class PitchControl : public Control {
 public:
  // A factor on the playback rate; 1.0 is the recorded pitch.
  virtual void setPitchFactor(float factor) = 0;
  virtual float getPitchFactor() const = 0;
};

// Coordinates are those of the 3D listener.
class PositionControl : public Control {
 public:
  virtual void setPosition(float x, float y, float z) = 0;
  virtual void setVelocity(float x, float y, float z) = 0;
  virtual void setReferenceDistance(float distance) = 0;
  virtual void setRolloffFactor(float factor) = 0;
};

}  // namespace midp
