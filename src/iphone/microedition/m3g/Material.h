// Lighting material. Nothing lights a mesh: the class exists so that an
// appearance can hold one, and no code builds or reads it.
#pragma once

#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {

class Material : public Object3D {
 public:
  int getM3GUniqueClassID() const override { return ClassID::MATERIAL; }
};

}  // namespace m3g
