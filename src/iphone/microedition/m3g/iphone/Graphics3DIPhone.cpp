/*
 * Adds renderer binding and release around the base class's target handling, and supplies the
 * factories for the context and its OpenGL ES renderer.
 */
#include "iphone/microedition/m3g/iphone/Graphics3DIPhone.h"

#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/m3g/renderer/opengles/OpenGLESRenderer.h"

namespace m3g {

void Graphics3DIPhone::bindTarget(midp::Object* target, int hints) {
  Graphics3D::bindTarget(target, hints);
  if (!target) return;
  if (Renderer* r = getRenderer()) r->bind(SURFACE_WIDTH, SURFACE_HEIGHT);
}

void Graphics3DIPhone::releaseTarget() {
  // The target has to be fetched and used before the base call below lets it go; with none bound,
  // only that call runs.
  if (midp::Object* target = getTarget()) {
    if (Renderer* r = getRenderer()) r->release();
    // The 2D layer re-establishes its GL state before its next drawing.
    if (auto* g = dynamic_cast<midp::Graphics*>(target)) g->bind2D();
  }
  Graphics3D::releaseTarget();
}

Graphics3D* implementation_Graphics3D_getInstance() {
  Graphics3D* g = new Graphics3DIPhone();
  g->_incRef();
  return g;
}

Renderer* implementation_Graphics3D_getRendererForTarget(midp::Object*) { return new OpenGLESRenderer(2); }

}  // namespace m3g
