// How a render target is cleared: a colour and two clear switches.
#pragma once

#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {

class Background : public Object3D {
 public:
  Background() : m_color(0), m_colorClearEnable(true), m_depthClearEnable(true) {}

  int getM3GUniqueClassID() const override { return ClassID::BACKGROUND; }

  // 0xAARRGGBB; there is no setter, it stays 0.
  int getColor() const { return m_color; }
  void setColorClearEnable(bool enable) { m_colorClearEnable = enable; }
  bool isColorClearEnabled() const { return m_colorClearEnable; }
  void setDepthClearEnable(bool enable) { m_depthClearEnable = enable; }
  bool isDepthClearEnabled() const { return m_depthClearEnable; }

 private:
  int m_color;
  bool m_colorClearEnable;
  bool m_depthClearEnable;
};

}  // namespace m3g
