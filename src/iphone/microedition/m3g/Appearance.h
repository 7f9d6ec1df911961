// The rendering state of one submesh: the base's layer and modes, a fog and
// two texture units (a material is held but nothing reads it).
#pragma once

#include "iphone/microedition/m3g/AppearanceBase.h"

namespace m3g {

class Fog;
class Material;
class Texture2D;

class Appearance : public AppearanceBase {
 public:
  static constexpr int TEXTURE_UNITS = 2;

  Appearance();
  ~Appearance() override;

  // AppearanceClass: "javax.microedition.m3g.Appearance".
  MIDP_OBJECT_CLASS
  // The base part; textures, material and fog shared, never copied.
  void duplicateTo(Object3D* target) const override;
  // Tracks, material, fog, texture 0, texture 1. The modes are not searched.
  void findReference(Object3DFinder& finder) const override;
  // The base's, then material, fog, texture 0, texture 1.
  int getReferences(midp::array<Object3D*>& references) const override;
  int getM3GUniqueClassID() const override { return ClassID::APPEARANCE; }

  // Unit 0 or 1; any other unit is ignored (and gives null).
  void setTexture(int unit, Texture2D* texture);
  Texture2D* getTexture(int unit) const;
  void setMaterial(Material* material);
  Material* getMaterial() const { return m_material; }
  void setFog(Fog* fog);
  Fog* getFog() const { return m_fog; }

 private:
  midp::array<Texture2D*> m_textures;
  Material* m_material;
  Fog* m_fog;
};

MIDP_METACLASS(AppearanceClass)

}  // namespace m3g
