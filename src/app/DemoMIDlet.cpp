#include "app/DemoMIDlet.h"

#include <cmath>
#include <cstdio>

#include "iphone/microedition/Display.h"
#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/System.h"
#include "iphone/microedition/iphone/AccelerometerIPhone.h"

void DemoCanvas::log(const char* what, int x, int y, int pointer) {
  char line[96];
  std::snprintf(line, sizeof line, "demo: %s %d,%d pointer %d", what, x, y, pointer);
  midp::System::println(line);
}

void DemoCanvas::pointerPressed(int x, int y, int pointer, int tapCount) {
  log("press", x, y, pointer);
  if (pointer < 0 || pointer > 2) return;
  std::lock_guard<std::mutex> hold(m_lock);
  m_pointers[pointer] = {true, x, y};
}

void DemoCanvas::pointerDragged(int x, int y, int pointer) {
  log("drag", x, y, pointer);
  if (pointer < 0 || pointer > 2) return;
  std::lock_guard<std::mutex> hold(m_lock);
  m_pointers[pointer].x = x;
  m_pointers[pointer].y = y;
}

void DemoCanvas::pointerReleased(int x, int y, int pointer) {
  log("release", x, y, pointer);
  if (pointer < 0 || pointer > 2) return;
  std::lock_guard<std::mutex> hold(m_lock);
  m_pointers[pointer] = {false, x, y};
}

void DemoCanvas::paint(midp::Graphics* g) {
  const int w = getWidth(), h = getHeight();
  g->setColor(kSky);
  g->fillRect(0, 0, w, h);

  // The horizon stays level with the world while the device turns.
  float roll = 90.0f;
  midp::AccelerometerIPhone::getStaticAccelerometer()->getRoll(&roll);
  const double a = (roll - 90.0) * M_PI / 180.0;
  const double cx = w / 2.0, cy = h / 2.0, far = 1000.0;
  const double dx = std::cos(a) * far, dy = std::sin(a) * far;  // along the horizon
  const double nx = -dy, ny = dx;                                // toward the ground
  const int x1 = int(cx - dx), y1 = int(cy - dy), x2 = int(cx + dx), y2 = int(cy + dy);
  const int x3 = int(cx + dx + nx), y3 = int(cy + dy + ny), x4 = int(cx - dx + nx), y4 = int(cy - dy + ny);
  g->setColor(kGround);
  g->fillTriangle(x1, y1, x2, y2, x3, y3);
  g->fillTriangle(x1, y1, x3, y3, x4, y4);

  // A square running along the bottom edge shows that frames are drawn.
  g->setColor(0xFFFFFF);
  g->fillRect((m_frames * 4) % w, h - 12, 8, 8);
  ++m_frames;

  Pointer pointers[3];
  {
    std::lock_guard<std::mutex> hold(m_lock);
    for (int i = 0; i < 3; ++i) pointers[i] = m_pointers[i];
  }
  for (int i = 0; i < 3; ++i) {
    const Pointer& p = pointers[i];
    g->setColor(kPointerColours[i]);
    // fillArc takes the centre.
    if (p.down) g->fillArc(p.x, p.y, 2 * kMarkerRadius, 2 * kMarkerRadius, 0, 360);
  }
}

void DemoMIDlet::FrameThread::run() {
  while (running.load()) {
    m_canvas->repaint();
    m_canvas->serviceRepaints();
    midp::Thread::sleep(33);
  }
}

DemoMIDlet::DemoMIDlet() : m_canvas(new DemoCanvas()) { m_canvas->_incRef(); }

DemoMIDlet::~DemoMIDlet() {
  stopFrames();
  midp::DECREF(m_canvas);
}

void DemoMIDlet::startFrames() {
  if (m_thread) return;
  m_thread = new FrameThread(m_canvas);
  m_thread->_incRef();
  m_thread->start();
}

void DemoMIDlet::stopFrames() {
  if (!m_thread) return;
  m_thread->running.store(false);
  m_thread->join();
  midp::DECREF(m_thread);
  m_thread = nullptr;
}

void DemoMIDlet::startApp() {
  midp::System::println("demo: startApp");
  if (!m_started) {
    m_started = true;
    if (midp::Display* d = midp::Display::getDisplay(this)) d->setCurrent(m_canvas);
  }
  startFrames();
}

void DemoMIDlet::pauseApp() {
  midp::System::println("demo: pauseApp");
  stopFrames();
}

void DemoMIDlet::destroyApp(bool unconditional) {
  midp::System::println(unconditional ? "demo: destroyApp true" : "demo: destroyApp false");
  stopFrames();
}
