// 4x4 float matrix, row-major, applied to column vectors from the left.
#pragma once

#include "iphone/microedition/array.h"

namespace m3g {

class Transform : public midp::Object {
 public:
  static const float s_identity[16];

  Transform();
  explicit Transform(const Transform* other);
  Transform(const Transform& other) = default;
  Transform& operator=(const Transform& other) = default;
  ~Transform() override = default;

  // TransformClass: "javax.microedition.m3g.Transform", makes identities.
  MIDP_OBJECT_CLASS

  void setIdentity();
  // A null argument leaves the matrix unchanged.
  void set(const Transform* other);
  void set(const float* m16);
  // The array must hold at least 16 floats.
  void set(const midp::array<float>& m16);
  void get(float* m16) const;

  // this = this x other, full 4x4.
  void postMultiply(const Transform* other);
  // this = this x other, both taken as affine: rows 0 to 2 only.
  void postMultiply_34(const Transform* other);
  void postTranslate(float tx, float ty, float tz);
  void postTranslatex(int tx, int ty, int tz);
  void postScale(float sx, float sy, float sz);
  void postScalex(int sx, int sy, int sz);
  // Angle in degrees. A zero axis is no rotation.
  void postRotate(float angle, float ax, float ay, float az);
  void postRotatex(int angle, int ax, int ay, int az);
  // The quaternion is normalised first; a zero quaternion is no rotation.
  void postRotateQuat(float qx, float qy, float qz, float qw);
  void postRotateQuatx(int qx, int qy, int qz, int qw);

  // Inverse of an affine matrix (row 3 becomes 0 0 0 1).
  void invert();
  // Inverts the upper-left 3x3 block in place.
  void invert3x3();

  // Transforms 4-vectors in place: the array's length, or `count` floats.
  void transform(midp::array<float>& vectors) const;
  void transform(float* vectors, int count) const;

  // Degrees and axis to a quaternion (x, y, z, w); a zero axis gives the
  // identity (0, 0, 0, 1).
  static void angleAxisToQuat(float angle, float ax, float ay, float az, float* quat);
  // The same in 16.16; an angle of 0 or a zero axis gives (0, 0, 0, 65536).
  static void angleAxisToQuatx(int angle, int ax, int ay, int az, int* quat);

  float& at(int row, int col) { return m_matrix[4 * row + col]; }
  float at(int row, int col) const { return m_matrix[4 * row + col]; }
  const float* elements() const { return m_matrix; }

 private:
  float m_matrix[16];
};

MIDP_METACLASS(TransformClass)

}  // namespace m3g
