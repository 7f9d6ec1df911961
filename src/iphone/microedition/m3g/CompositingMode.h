// How a submesh's fragments are combined with the target: blending, alpha
// test, depth test and writes, colour and alpha writes, depth offset.
#pragma once

#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {

class CompositingMode : public Object3D {
 public:
  static constexpr int ALPHA = 64;
  static constexpr int ALPHA_ADD = 65;
  static constexpr int MODULATE = 66;
  static constexpr int MODULATE_X2 = 67;
  static constexpr int REPLACE = 68;

  CompositingMode();

  // CompositingModeClass: "javax.microedition.m3g.CompositingMode".
  MIDP_OBJECT_CLASS
  // Every setting, alpha write included.
  void duplicateTo(Object3D* target) const override;
  int getM3GUniqueClassID() const override { return ClassID::COMPOSITING_MODE; }

  // Values are stored unchecked.
  void setBlending(int mode) { m_blending = mode; }
  int getBlending() const { return m_blending; }
  // Stored as int(v * 65536), truncated toward zero.
  void setAlphaThreshold(float threshold);
  void setAlphaThresholdx(int threshold) { m_alphaThreshold = threshold; }
  float getAlphaThreshold() const;
  int getAlphaThresholdx() const { return m_alphaThreshold; }
  // Factor and units, each stored as int(v * 65536), truncated toward zero.
  void setDepthOffset(float factor, float units);
  float getDepthOffsetFactor() const;
  float getDepthOffsetUnits() const;
  void setDepthTestEnable(bool enable) { m_depthTestEnable = enable; }
  bool isDepthTestEnabled() const { return m_depthTestEnable; }
  void setDepthWriteEnable(bool enable) { m_depthWriteEnable = enable; }
  bool isDepthWriteEnabled() const { return m_depthWriteEnable; }
  void setColorWriteEnable(bool enable) { m_colorWriteEnable = enable; }
  bool isColorWriteEnabled() const { return m_colorWriteEnable; }
  void setAlphaWriteEnable(bool enable) { m_alphaWriteEnable = enable; }
  bool isAlphaWriteEnabled() const { return m_alphaWriteEnable; }

 private:
  int m_blending;
  int m_alphaThreshold;  // 16.16
  bool m_depthTestEnable;
  bool m_depthWriteEnable;
  bool m_colorWriteEnable;
  bool m_alphaWriteEnable;
  int m_depthOffsetFactor;  // 16.16
  int m_depthOffsetUnits;   // 16.16
};

MIDP_METACLASS(CompositingModeClass)

}  // namespace m3g
