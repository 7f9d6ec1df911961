#include "HeadlessView.h"

#include <chrono>
#include <cstdio>

#include "iphone/microedition/Canvas.h"
#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/iphone/EAGLView.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/iphone/Graphics3DIPhone.h"
#include "platform/gl/GLES.h"

namespace m3gview {

class WorldCanvas : public midp::Canvas {
 public:
  void paint(midp::Graphics* g) override {
    auto start = std::chrono::steady_clock::now();
    m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
    g3d->bindTarget(g);
    // The 3D context binds every target as the phone's 320x480 surface and
    // measures viewport y from its top, while a drawable of another height
    // sits at the window's bottom-left: the offset keeps the viewport on the
    // drawable (it is 0 for the game's own surface).
    g3d->setViewport(0, m3g::Graphics3DIPhone::SURFACE_HEIGHT - height, width, height);
    g3d->render(world);
    g3d->releaseTarget();
    glFinish();
    milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

  const m3g::World* world = nullptr;
  int width = 0;
  int height = 0;
  double milliseconds = 0.0;
};

HeadlessView* HeadlessView::open(int frameWidth, int frameHeight) {
  static HeadlessView* s_view = nullptr;
  if (s_view) return s_view;
  platform::Rect portrait;
  portrait.width = frameHeight;
  portrait.height = frameWidth;
  midp::EAGLView* view = midp::EAGLView::initWithFrame(portrait);
  if (!view) {
    std::fprintf(stderr, "m3gview: no OpenGL ES 1.1 surface of %dx%d\n", frameWidth, frameHeight);
    return nullptr;
  }
  s_view = new HeadlessView();
  s_view->m_view = view;
  s_view->m_canvas = new WorldCanvas();
  s_view->m_canvas->_incRef();
  s_view->m_canvas->width = view->getWidth();
  s_view->m_canvas->height = view->getHeight();
  view->getDisplay()->setCurrent(s_view->m_canvas);
  view->getDisplay()->showNotify();
  return s_view;
}

int HeadlessView::viewportWidth() const { return m_canvas->width; }
int HeadlessView::viewportHeight() const { return m_canvas->height; }

double HeadlessView::draw(const m3g::World* world) {
  m_canvas->world = world;
  m_canvas->repaint();
  m_canvas->serviceRepaints();
  m_canvas->world = nullptr;
  return m_canvas->milliseconds;
}

platform::gl::Frame HeadlessView::lastFrame() const { return m_view->getContext()->lastFrame(); }

}  // namespace m3gview
