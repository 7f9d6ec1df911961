/*
 * Manages the world's counted references to its background and active camera: none at first,
 * replaced by the setters, released on destruction.
 */
#include "iphone/microedition/m3g/World.h"

namespace m3g {

World::World() : m_background(nullptr), m_activeCamera(nullptr) {}

World::~World() {
  midp::releaseRef(m_background);
  midp::releaseRef(m_activeCamera);
}

void World::setBackground(Background* background) { midp::setRef(m_background, background); }

void World::setActiveCamera(Camera* camera) { midp::setRef(m_activeCamera, camera); }

}  // namespace m3g
