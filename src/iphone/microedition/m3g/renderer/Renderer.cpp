/*
 * Supplies the class metadata that the renderer interface's header declares.
 */
#include "iphone/microedition/m3g/renderer/Renderer.h"

#include "iphone/microedition/String.h"

namespace m3g {

MIDP_CLASS_IMPL(Renderer, RendererClass, "javax.microedition.m3g.renderer.Renderer", nullptr)

}  // namespace m3g
