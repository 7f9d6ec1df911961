// A texture: an image with its blending, filtering and wrapping. As a
// Transformable its composite transform is the texture matrix.
#pragma once

#include "iphone/microedition/m3g/Transformable.h"

namespace m3g {

class Image2D;

class Texture2D : public Transformable {
 public:
  static constexpr int FILTER_BASE_LEVEL = 208;
  static constexpr int FILTER_LINEAR = 209;
  static constexpr int FILTER_NEAREST = 210;
  static constexpr int FUNC_ADD = 224;
  static constexpr int FUNC_BLEND = 225;
  static constexpr int FUNC_DECAL = 226;
  static constexpr int FUNC_MODULATE = 227;
  static constexpr int FUNC_REPLACE = 228;
  static constexpr int WRAP_CLAMP = 240;
  static constexpr int WRAP_REPEAT = 241;

  Texture2D();
  // The defaults, then setImage.
  explicit Texture2D(Image2D* image);
  ~Texture2D() override;

  // Texture2DClass: "javax.microedition.m3g.Texture2D".
  MIDP_OBJECT_CLASS
  // The transformable part, the image shared, every setting.
  void duplicateTo(Object3D* target) const override;
  int getM3GUniqueClassID() const override { return ClassID::TEXTURE2D; }

  // The image is held by reference; it is not among getReferences.
  void setImage(Image2D* image);
  Image2D* getImage() const { return m_image; }
  // Values are stored unchecked.
  void setBlending(int func) { m_blending = func; }
  int getBlending() const { return m_blending; }
  // 0xAARRGGBB.
  void setBlendColor(int color) { m_blendColor = color; }
  int getBlendColor() const { return m_blendColor; }
  // Level filter first, image filter second.
  void setFiltering(int levelFilter, int imageFilter) {
    m_levelFilter = levelFilter;
    m_imageFilter = imageFilter;
  }
  int getLevelFilter() const { return m_levelFilter; }
  int getImageFilter() const { return m_imageFilter; }
  void setWrapping(int wrapS, int wrapT) {
    m_wrappingS = wrapS;
    m_wrappingT = wrapT;
  }
  int getWrappingS() const { return m_wrappingS; }
  int getWrappingT() const { return m_wrappingT; }

 private:
  Image2D* m_image;
  int m_blendColor;
  int m_blending;
  int m_imageFilter;
  int m_levelFilter;
  int m_wrappingS;
  int m_wrappingT;
};

MIDP_METACLASS(Texture2DClass)

}  // namespace m3g
