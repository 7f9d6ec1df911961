/*
 * Holds counted references to a material, a fog and the textures, on top of the modes kept by the
 * base class. The setters go through setRef and the destructor gives every reference back.
 * Searching and listing run the base part first and then walk the same members in the same order.
 */
#include "iphone/microedition/m3g/Appearance.h"

#include "iphone/microedition/m3g/Fog.h"
#include "iphone/microedition/m3g/Material.h"
#include "iphone/microedition/m3g/Texture2D.h"

namespace m3g {

MIDP_CLASS_IMPL(Appearance, AppearanceClass, "javax.microedition.m3g.Appearance", new Appearance())

Appearance::Appearance() : m_textures(TEXTURE_UNITS), m_material(nullptr), m_fog(nullptr) {}

Appearance::~Appearance() {
  midp::releaseRef(m_fog);
  midp::releaseRef(m_material);
  // The array elements are plain pointers, so dropping the array alone would not release the
  // textures.
  for (int i = 0; i < TEXTURE_UNITS; ++i) midp::releaseRef(m_textures[i]);
  m_textures = midp::array<Texture2D*>();
}

void Appearance::duplicateTo(Object3D* target) const {
  AppearanceBase::duplicateTo(target);
  Appearance* copy = static_cast<Appearance*>(target);
  // Using the setters gives the copy references of its own, which its destructor later releases
  // independently of this object.
  for (int i = 0; i < TEXTURE_UNITS; ++i) copy->setTexture(i, m_textures[i]);
  copy->setMaterial(m_material);
  copy->setFog(m_fog);
}

void Appearance::findReference(Object3DFinder& finder) const {
  AppearanceBase::findReference(finder);
  searchReference(finder, m_material);
  searchReference(finder, m_fog);
  for (int i = 0; i < TEXTURE_UNITS; ++i) searchReference(finder, m_textures[i]);
}

int Appearance::getReferences(midp::array<Object3D*>& references) const {
  // n is the running count: each call receives it and returns it advanced, so the results must be
  // chained.
  int n = AppearanceBase::getReferences(references);
  n = putReference(references, n, m_material);
  n = putReference(references, n, m_fog);
  for (int i = 0; i < TEXTURE_UNITS; ++i) n = putReference(references, n, m_textures[i]);
  return n;
}

void Appearance::setTexture(int unit, Texture2D* texture) {
  if (unit < 0 || unit >= TEXTURE_UNITS) return;
  midp::setRef(m_textures[unit], texture);
}

Texture2D* Appearance::getTexture(int unit) const {
  if (unit < 0 || unit >= TEXTURE_UNITS) return nullptr;
  return m_textures[unit];
}

void Appearance::setMaterial(Material* material) { midp::setRef(m_material, material); }

void Appearance::setFog(Fog* fog) { midp::setRef(m_fog, fog); }

}  // namespace m3g
