/*
 * Manages the image reference and the settings of a texture. setImage is the one place that
 * replaces the image, used by the constructor and by duplication, and the destructor releases what
 * it holds.
 */
#include "iphone/microedition/m3g/Texture2D.h"

#include "iphone/microedition/m3g/Image2D.h"

namespace m3g {

MIDP_CLASS_IMPL(Texture2D, Texture2DClass, "javax.microedition.m3g.Texture2D", new Texture2D())

Texture2D::Texture2D()
    : m_image(nullptr),
      m_blendColor(static_cast<int>(0xFFFFFFFFu)),
      m_blending(FUNC_MODULATE),
      m_imageFilter(FILTER_NEAREST),
      m_levelFilter(FILTER_BASE_LEVEL),
      m_wrappingS(WRAP_REPEAT),
      m_wrappingT(WRAP_REPEAT) {}

// The delegated constructor runs first, so m_image is already null when setRef receives it as the
// old reference.
Texture2D::Texture2D(Image2D* image) : Texture2D() { setImage(image); }

Texture2D::~Texture2D() { midp::releaseRef(m_image); }

void Texture2D::duplicateTo(Object3D* target) const {
  Transformable::duplicateTo(target);
  Texture2D* copy = static_cast<Texture2D*>(target);
  // Not a plain pointer assignment: each texture's destructor releases its own reference.
  copy->setImage(m_image);
  copy->m_blendColor = m_blendColor;
  copy->m_blending = m_blending;
  copy->m_imageFilter = m_imageFilter;
  copy->m_levelFilter = m_levelFilter;
  copy->m_wrappingS = m_wrappingS;
  copy->m_wrappingT = m_wrappingT;
}

void Texture2D::setImage(Image2D* image) { midp::setRef(m_image, image); }

}  // namespace m3g
