/*
 * Stores blending, test and write settings, with the alpha threshold and depth offsets held as
 * 16.16 integers. Float setters convert on the way in and float getters convert back, so a value
 * may return slightly changed. A new object replaces the target's colour, tests depth and has all
 * writes enabled.
 */
#include "iphone/microedition/m3g/CompositingMode.h"

#include "iphone/microedition/m3g/Fixed.h"

namespace m3g {

MIDP_CLASS_IMPL(CompositingMode, CompositingModeClass, "javax.microedition.m3g.CompositingMode", new CompositingMode())

CompositingMode::CompositingMode()
    : m_blending(REPLACE),
      m_alphaThreshold(0),
      m_depthTestEnable(true),
      m_depthWriteEnable(true),
      m_colorWriteEnable(true),
      m_alphaWriteEnable(true),
      m_depthOffsetFactor(0),
      m_depthOffsetUnits(0) {}

void CompositingMode::duplicateTo(Object3D* target) const {
  Object3D::duplicateTo(target);
  // The cast is unchecked: target must already be a CompositingMode.
  CompositingMode* copy = static_cast<CompositingMode*>(target);
  copy->m_blending = m_blending;
  copy->m_alphaThreshold = m_alphaThreshold;
  copy->m_depthTestEnable = m_depthTestEnable;
  copy->m_depthWriteEnable = m_depthWriteEnable;
  copy->m_colorWriteEnable = m_colorWriteEnable;
  copy->m_alphaWriteEnable = m_alphaWriteEnable;
  copy->m_depthOffsetFactor = m_depthOffsetFactor;
  copy->m_depthOffsetUnits = m_depthOffsetUnits;
}

// 0.5 is stored exactly as 32768, while 0.3 becomes 19660 and reads back as about 0.29999. NaN is
// stored as 0, and values too large for an int saturate.
void CompositingMode::setAlphaThreshold(float threshold) { m_alphaThreshold = truncToInt(threshold * 65536.0f); }

float CompositingMode::getAlphaThreshold() const { return fixedToFloat(m_alphaThreshold); }

void CompositingMode::setDepthOffset(float factor, float units) {
  m_depthOffsetFactor = truncToInt(factor * 65536.0f);
  m_depthOffsetUnits = truncToInt(units * 65536.0f);
}

float CompositingMode::getDepthOffsetFactor() const { return fixedToFloat(m_depthOffsetFactor); }

float CompositingMode::getDepthOffsetUnits() const { return fixedToFloat(m_depthOffsetUnits); }

}  // namespace m3g
