// The root group of a rendered scene, with its active camera and background.
#pragma once

#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Group.h"

namespace m3g {

class World : public Group {
 public:
  World();
  ~World() override;

  // Everything else is the group's: a world duplicates into a plain group.
  int getM3GUniqueClassID() const override { return ClassID::WORLD; }

  // Both take a reference to the new object and release the old one. The
  // camera need not be in this world's tree.
  void setBackground(Background* background);
  Background* getBackground() const { return m_background; }
  void setActiveCamera(Camera* camera);
  Camera* getActiveCamera() const { return m_activeCamera; }

 private:
  Background* m_background;
  Camera* m_activeCamera;
};

}  // namespace m3g
