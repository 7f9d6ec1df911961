// The world m3gview renders for a file's roots.
#pragma once

#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {
class Camera;
class World;
}  // namespace m3g

namespace m3gview {

class Scene {
 public:
  // A root that is a world whose active camera lies inside it is rendered as
  // the game would, through that camera. Otherwise the node roots go into a
  // world (the first world root, so that its background is kept, or a new
  // one) under a perspective camera of its own. Meshes are committed, as the
  // game does after loading. The roots stay the caller's.
  explicit Scene(const midp::array<m3g::Object3D*>& roots);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Animates everything in the world to `worldTime` (ms).
  void animate(int worldTime);
  // Aims the scene's own camera, when it has one, at the bounding box of
  // the meshes that render, for a portrait viewport of the given size
  // shown turned to landscape (the camera is rolled by 90 degrees as the
  // game's are), looking down -Z.
  void frame(int viewportWidth, int viewportHeight);

  m3g::World* world() const { return m_world; }
  bool hasOwnCamera() const { return m_camera != nullptr; }

 private:
  m3g::World* m_world = nullptr;
  m3g::Camera* m_camera = nullptr;  // the scene's own, or null
};

}  // namespace m3gview
