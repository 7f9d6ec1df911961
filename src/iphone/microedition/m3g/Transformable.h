// An object with translation, orientation, scale and an optional general
// matrix, composed lazily into composite = T x R x S x M.
#pragma once

#include "iphone/microedition/m3g/Object3D.h"
#include "iphone/microedition/m3g/Transform.h"

namespace m3g {

class Transformable : public Object3D {
 public:
  Transformable();
  ~Transformable() override;

  // Orientation (268), scale (270) and translation (275).
  void updateAnimationProperty(int property, const midp::array<float>& value) override;
  void updateAnimationProperty(int property, const midp::array<int>& value) override;
  void duplicateTo(Object3D* target) const override;

  void setTranslation(float x, float y, float z);
  void setTranslationx(int x, int y, int z);
  // Each component times 65536, truncated toward zero, into out[0..2].
  void getTranslationx(midp::array<int>& out) const;
  void getTranslationx(int* out) const;
  void setScale(float x, float y, float z);
  void setScalex(int x, int y, int z);
  // Angle in degrees about the axis; a zero angle or axis is the identity.
  void setOrientation(float angle, float ax, float ay, float az);
  void setOrientationx(int angle, int ax, int ay, int az);
  // Sets the general matrix to a copy of `t`; null removes it.
  void setTransform(const Transform* t);

  void getCompositeTransform(Transform* out) const;
  // out = out x composite.
  void getCompositeTransformCumulative(Transform* out) const;
  void updateCachedTransform() const;

  // The stored components, for the renderer, the loader's tests and copies.
  const float* getTranslation() const { return m_translation; }
  const float* getScale() const { return m_scale; }
  const int* getOrientationx() const { return m_orientation; }
  const Transform* getTransform() const { return m_transform; }
  bool isCompositeValid() const { return m_compositeValid; }

 protected:
  // Unit length by the 16.16 rule; false (q untouched) for a zero quaternion.
  static bool normalizeQuatx(int* q);

 private:
  void storeTranslation(float x, float y, float z);
  void storeScale(float x, float y, float z);
  void storeOrientation(const int* q);

  float m_translation[3];
  float m_scale[3];
  int m_orientation[4];  // 16.16 unit quaternion x, y, z, w
  Transform* m_transform;
  mutable Transform m_composite;
  mutable bool m_compositeValid;
};

}  // namespace m3g
