// Distance fog of a submesh: mode, density, linear range and colour.
#pragma once

#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {

class Fog : public Object3D {
 public:
  static constexpr int EXPONENTIAL = 80;
  static constexpr int LINEAR = 81;

  Fog() : m_mode(LINEAR), m_density(1.0f), m_nearDistance(0.0f), m_farDistance(1.0f), m_color(0) {}

  // Its metaobject is Object3D's: a fog cannot be duplicated.
  int getM3GUniqueClassID() const override { return ClassID::FOG; }

  void setMode(int mode) { m_mode = mode; }
  int getMode() const { return m_mode; }
  // The density has no setter and stays 1.0.
  float getDensity() const { return m_density; }
  // Where linear fog starts and where it is full.
  void setLinear(float nearDistance, float farDistance) {
    m_nearDistance = nearDistance;
    m_farDistance = farDistance;
  }
  float getNearDistance() const { return m_nearDistance; }
  float getFarDistance() const { return m_farDistance; }
  // 0xAARRGGBB.
  void setColor(int color) { m_color = color; }
  int getColor() const { return m_color; }

 private:
  int m_mode;
  float m_density;
  float m_nearDistance;
  float m_farDistance;
  int m_color;
};

}  // namespace m3g
