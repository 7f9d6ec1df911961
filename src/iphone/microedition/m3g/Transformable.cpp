/*
 * Keeps translation, scale, orientation and an optional matrix apart, and combines them only when
 * a composite is asked for. Setters, animation samples and duplication all write through the store
 * methods or setTransform, which clear m_compositeValid; updateCachedTransform rebuilds the matrix
 * and sets the flag again. Translation and scale are stored as floats and orientation as 16.16, so
 * inputs in the other format are converted on the way in.
 */
#include "iphone/microedition/m3g/Transformable.h"

#include <cmath>

#include "iphone/microedition/m3g/Fixed.h"

namespace m3g {

// m_composite needs no set-up here: the false flag forces a rebuild before its first use.
Transformable::Transformable()
    : m_translation{0.0f, 0.0f, 0.0f},
      m_scale{1.0f, 1.0f, 1.0f},
      m_orientation{0, 0, 0, 65536},
      m_transform(nullptr),
      m_compositeValid(false) {}

Transformable::~Transformable() { midp::releaseRef(m_transform); }

void Transformable::storeTranslation(float x, float y, float z) {
  // Writing the same values again, as a resting animation does, keeps the cached composite.
  if (m_translation[0] == x && m_translation[1] == y && m_translation[2] == z) return;
  m_translation[0] = x;
  m_translation[1] = y;
  m_translation[2] = z;
  m_compositeValid = false;
}

void Transformable::storeScale(float x, float y, float z) {
  if (m_scale[0] == x && m_scale[1] == y && m_scale[2] == z) return;
  m_scale[0] = x;
  m_scale[1] = y;
  m_scale[2] = z;
  m_compositeValid = false;
}

void Transformable::storeOrientation(const int* q) {
  if (m_orientation[0] == q[0] && m_orientation[1] == q[1] && m_orientation[2] == q[2] && m_orientation[3] == q[3])
    return;
  for (int i = 0; i < 4; ++i) m_orientation[i] = q[i];
  m_compositeValid = false;
}

// Scales q in place to length 1.0, which is 65536 in 16.16. The length is measured in float, but
// the components are scaled in integers.
bool Transformable::normalizeQuatx(int* q) {
  float sum = 0.0f;
  for (int i = 0; i < 4; ++i) {
    float f = fixedToFloat(q[i]);
    sum += f * f;
  }
  // A zero quaternion has no direction: the caller keeps what it had.
  if (sum == 0.0f) return false;
  // The factor is 16.16 too, hence the shift by 16. For (0, 0, 0, 131072) the sum is 4, the factor
  // 32768, and w becomes 65536. Products can pass 32 bits, so they are formed in long long.
  long long factor = truncToLong(65536.0f / std::sqrt(sum));
  for (int i = 0; i < 4; ++i) q[i] = static_cast<int>((static_cast<long long>(q[i]) * factor) >> 16);
  return true;
}

void Transformable::updateAnimationProperty(int property, const midp::array<float>& v) {
  Object3D::updateAnimationProperty(property, v);
  switch (property) {
    case AnimationProperty::ORIENTATION:
      // A sample with too few components is ignored and the old value stays; extra components are
      // not read.
      if (v.length >= 4) {
        int q[4] = {roundToFixed(v[0]), roundToFixed(v[1]), roundToFixed(v[2]), roundToFixed(v[3])};
        if (normalizeQuatx(q)) storeOrientation(q);
      }
      break;
    case AnimationProperty::SCALE:
      if (v.length >= 3) storeScale(v[0], v[1], v[2]);
      break;
    case AnimationProperty::TRANSLATION:
      if (v.length >= 3) storeTranslation(v[0], v[1], v[2]);
      break;
    default:
      break;
  }
}

void Transformable::updateAnimationProperty(int property, const midp::array<int>& v) {
  Object3D::updateAnimationProperty(property, v);
  switch (property) {
    case AnimationProperty::ORIENTATION:
      if (v.length >= 4) {
        // A local copy, since normalizeQuatx writes into its argument and the sample is const.
        int q[4] = {v[0], v[1], v[2], v[3]};
        if (normalizeQuatx(q)) storeOrientation(q);
      }
      break;
    case AnimationProperty::SCALE:
      // Integer samples are 16.16: 65536 means a scale of 1.
      if (v.length >= 3) storeScale(fixedToFloat(v[0]), fixedToFloat(v[1]), fixedToFloat(v[2]));
      break;
    case AnimationProperty::TRANSLATION:
      if (v.length >= 3) storeTranslation(fixedToFloat(v[0]), fixedToFloat(v[1]), fixedToFloat(v[2]));
      break;
    default:
      break;
  }
}

void Transformable::duplicateTo(Object3D* target) const {
  Object3D::duplicateTo(target);
  Transformable* copy = static_cast<Transformable*>(target);
  copy->storeTranslation(m_translation[0], m_translation[1], m_translation[2]);
  copy->storeScale(m_scale[0], m_scale[1], m_scale[2]);
  // Already unit length: copied as stored, so the copy cannot drift.
  copy->storeOrientation(m_orientation);
  // Gives the copy a matrix of its own, so later changes to either object do not reach the other;
  // null leaves it without one.
  copy->setTransform(m_transform);
}

void Transformable::setTranslation(float x, float y, float z) { storeTranslation(x, y, z); }

void Transformable::setTranslationx(int x, int y, int z) {
  storeTranslation(fixedToFloat(x), fixedToFloat(y), fixedToFloat(z));
}

void Transformable::getTranslationx(midp::array<int>& out) const { getTranslationx(out.elements()); }

void Transformable::getTranslationx(int* out) const {
  // For example, 1.5 becomes 98304.
  for (int i = 0; i < 3; ++i) out[i] = truncToInt(m_translation[i] * 65536.0f);
}

void Transformable::setScale(float x, float y, float z) { storeScale(x, y, z); }

void Transformable::setScalex(int x, int y, int z) { storeScale(fixedToFloat(x), fixedToFloat(y), fixedToFloat(z)); }

void Transformable::setOrientation(float angle, float ax, float ay, float az) {
  // Rounds to 16.16 first, so both setters share one calculation and store the same quaternion for
  // the same rounded input.
  setOrientationx(roundToFixed(angle), roundToFixed(ax), roundToFixed(ay), roundToFixed(az));
}

void Transformable::setOrientationx(int angle, int ax, int ay, int az) {
  int q[4];
  Transform::angleAxisToQuatx(angle, ax, ay, az, q);
  if (normalizeQuatx(q)) storeOrientation(q);
}

void Transformable::setTransform(const Transform* t) {
  if (t) {
    // An existing matrix is overwritten rather than replaced, so a pointer from getTransform keeps
    // pointing at the current one.
    if (m_transform)
      m_transform->set(t);
    else
      midp::setRef(m_transform, new Transform(t));
  } else {
    midp::releaseRef(m_transform);
  }
  // Cleared without comparing, unlike the store methods.
  m_compositeValid = false;
}

void Transformable::getCompositeTransform(Transform* out) const {
  updateCachedTransform();
  out->set(&m_composite);
}

void Transformable::getCompositeTransformCumulative(Transform* out) const {
  updateCachedTransform();
  out->postMultiply(&m_composite);
}

void Transformable::updateCachedTransform() const {
  // Callable on const objects because the composite and its flag are mutable.
  if (m_compositeValid) return;
  m_composite.setIdentity();
  // The order fixes the result: a point meets the general matrix first, then scale, rotation and
  // translation. With scale 2 and translation (5, 0, 0), the point (1, 0, 0) goes to 7, not 12.
  // Each part is skipped when it would change nothing.
  if (m_translation[0] != 0.0f || m_translation[1] != 0.0f || m_translation[2] != 0.0f)
    m_composite.postTranslate(m_translation[0], m_translation[1], m_translation[2]);
  // An exact test works because the identity passes normalizeQuatx unchanged, with a factor of
  // 65536.
  if (m_orientation[0] != 0 || m_orientation[1] != 0 || m_orientation[2] != 0 || m_orientation[3] != 65536)
    m_composite.postRotateQuatx(m_orientation[0], m_orientation[1], m_orientation[2], m_orientation[3]);
  if (m_scale[0] != 1.0f || m_scale[1] != 1.0f || m_scale[2] != 1.0f)
    m_composite.postScale(m_scale[0], m_scale[1], m_scale[2]);
  // The full product, because the general matrix may have a row 3 other than 0 0 0 1.
  if (m_transform) m_composite.postMultiply(m_transform);
  m_compositeValid = true;
}

}  // namespace m3g
