/*
 * Loads a small scene, text, overlay and sound once, then paints them repeatedly from a separate
 * thread while the main thread handles touches. The first startApp loads everything before the
 * frame thread exists, so paint can read the loaded objects without a lock. Only the pointer table
 * is shared while frames run, and m_lock guards it. Each part may fail to load on its own: paint
 * then skips it or fills a plain background. Pausing joins the frame thread, and the next startApp
 * makes a new one.
 */
#include "app/DemoMIDlet.h"

#include <algorithm>
#include <cstdio>

#include "app/DemoData.h"
#include "iphone/microedition/Display.h"
#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"
#include "iphone/microedition/iphone/AccelerometerIPhone.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/Loader.h"
#include "iphone/microedition/media/Manager.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"
#include "iphone/zel_sdk/SDKUtils.h"
#include "iphone/zel_sdk/im/SDKTextUtils.h"

namespace {

void missing(const char* what) {
  char line[128];
  std::snprintf(line, sizeof line, "demo: cannot load %s", what);
  midp::System::println(line);
}

}  // namespace

DemoCanvas::DemoCanvas() = default;

// The overlay was built on the resource manager, so it is destroyed before it.
DemoCanvas::~DemoCanvas() {
  closeSound();
  m_overlay.reset();
  midp::releaseRef(m_font);  // also stops it being the current font
  midp::releaseRef(m_fontImage);
  midp::releaseRef(m_world);
  m_resources.reset();
}

// m_resources doubles as the "already tried" mark: a second call does nothing, even after a failed
// part. Each result is stored before the test, so one failure does not keep the later parts from
// loading.
void DemoCanvas::load() {
  if (m_resources) return;
  m_resources = std::make_unique<ResourceManager>();
  const bool world = loadWorld(), text = loadText(), overlay = loadOverlay(), sound = loadSound();
  if (world && text && overlay && sound) midp::System::println("demo: demo data loaded");
}

bool DemoCanvas::loadWorld() {
  midp::array<m3g::Object3D*> roots =
      m3g::Loader::load(midp::Class::getResourceAsStream(new midp::String(demodata::WORLD_FILE)));
  for (int i = 0; i < roots.length; ++i) {
    // The first World with an active camera is kept, since drawWorld uses that camera without a
    // null check. References to the other roots are dropped here.
    m3g::World* w = m3g::m3g_cast<m3g::World>(roots[i]);
    if (w && !m_world && w->getActiveCamera())
      m_world = w;  // keeps the load's reference
    else
      midp::DECREF(roots[i]);
  }
  if (!m_world) missing(demodata::WORLD_FILE);
  return m_world != nullptr;
}

bool DemoCanvas::loadText() {
  midp::array<signed char> header = m_resources->loadFileBytes(demodata::TEXT_HEADER_RESOURCE);
  const bool bank = SDKUtils::loadTextHeader(header) > 0;
  if (bank) {
    SDKUtils::loadStringsChunk(demodata::TEXT_CHUNK);
    SDKUtils::getString(demodata::TITLE_TEXT_ID, m_title);
    SDKUtils::getString(demodata::HINT_TEXT_ID, m_hint);
  }
  // An empty title counts as a failed bank, while an empty hint is accepted.
  if (!bank || !m_title.data || m_title.data->length() == 0) {
    missing("the text bank");
    return false;
  }

  midp::Image* image = m_resources->loadImage(demodata::FONT_IMAGE_RESOURCE);
  midp::setRef(m_fontImage, image);
  midp::array<signed char> descriptor = m_resources->loadFileBytes(demodata::FONT_DESCRIPTOR_RESOURCE);
  void* font = m_fontImage->getWidth() > 0 ? SDKUtils::loadFont(m_fontImage, descriptor) : nullptr;
  if (!font) {
    missing("the font");
    return false;
  }
  // m_font is set only on full success, and paint draws text only when it is set.
  midp::setRef(m_font, new SDKFontZel(font));
  SDKUtils::setFont(m_font->font);
  return true;
}

bool DemoCanvas::loadOverlay() {
  m_overlay = std::make_unique<QuadEffectManager>(*m_resources);
  // The screen's landscape size.
  m_hasOverlay = m_overlay->loadQuadData(m_resources->loadBinaryFile(QuadEffectManager::QUADS_RESOURCE), 480, 320);
  if (m_hasOverlay) m_overlay->loadQuads(demodata::BUTTON_GROUP);
  // The button's visibility is asked only after its group has been loaded; a hidden button counts
  // as no overlay, so it is neither drawn nor hit-tested.
  m_hasOverlay = m_hasOverlay && m_overlay->getMeshVisible(demodata::BUTTON_QUAD);
  if (!m_hasOverlay) missing(ResourceManager::getFileName(QuadEffectManager::QUADS_RESOURCE));
  return m_hasOverlay;
}

bool DemoCanvas::loadSound() {
  m_sound = midp::Manager::createPlayer(new midp::String(ResourceManager::getFileName(demodata::SOUND_RESOURCE)));
  if (!m_sound) {
    missing(ResourceManager::getFileName(demodata::SOUND_RESOURCE));
    return false;
  }
  m_sound->prefetch();
  return true;
}

// Reached from both destroyApp and the destructor; without a player it returns at once. The player
// is closed and released before its device goes.
void DemoCanvas::closeSound() {
  if (!m_sound) return;
  m_sound->close();
  midp::releaseRef(m_sound);
  // The demo is the only one to play sound effects: their device goes with
  // its player.
  midp::PlayerIPhoneOpenAL::destroyShared();
}

void DemoCanvas::playSound() {
  if (!m_sound) return;
  // A media player ignores start while it is already started, so a tap during playback stops it
  // first.
  if (m_sound->state.load() == midp::Player::STARTED) m_sound->stop();
  m_sound->start();
  midp::System::println("demo: sound");
}

void DemoCanvas::log(const char* what, int x, int y, int pointer) {
  char line[96];
  std::snprintf(line, sizeof line, "demo: %s %d,%d pointer %d", what, x, y, pointer);
  midp::System::println(line);
}

void DemoCanvas::pointerPressed(int x, int y, int pointer, int tapCount) {
  log("press", x, y, pointer);
  // The hit test precedes the id check, so a fourth finger (pointer 3) can play the sound though
  // it gets no marker. The arguments 8, 8 widen the test around the button.
  if (m_hasOverlay && m_overlay->isPointWithinMesh(demodata::BUTTON_QUAD, x, y, 8, 8)) playSound();
  if (pointer < 0 || pointer > 2) return;
  std::lock_guard<std::mutex> hold(m_lock);
  m_pointers[pointer] = {true, x, y};
}

void DemoCanvas::pointerDragged(int x, int y, int pointer) {
  log("drag", x, y, pointer);
  if (pointer < 0 || pointer > 2) return;
  std::lock_guard<std::mutex> hold(m_lock);
  // A drag moves the marker but leaves its down flag as the last press or release set it.
  m_pointers[pointer].x = x;
  m_pointers[pointer].y = y;
}

void DemoCanvas::pointerReleased(int x, int y, int pointer) {
  log("release", x, y, pointer);
  if (pointer < 0 || pointer > 2) return;
  std::lock_guard<std::mutex> hold(m_lock);
  m_pointers[pointer] = {false, x, y};
}

void DemoCanvas::drawWorld(midp::Graphics* g) {
  const long long now = midp::System::currentTimeMillis();
  // The first frame, with -1 stored, adds no time. Later, a 33 ms gap adds 33, a 5000 ms pause
  // adds 100, and a clock set back adds 0.
  if (m_lastFrameMillis >= 0)
    m_worldTime += static_cast<int>(std::clamp(now - m_lastFrameMillis, 0LL, static_cast<long long>(kMaxFrameStep)));
  m_lastFrameMillis = now;
  m_world->animate(m_worldTime);

  // The surface is portrait (the canvas turned a quarter), and so is the
  // camera's projection: a quarter turn about the view axis shows the world
  // upright in landscape. The device's roll reads 90 degrees when it is held
  // level; turning the camera by the roll itself keeps the horizon level
  // with the real one.
  float roll = 90.0f;
  midp::AccelerometerIPhone::getStaticAccelerometer()->getRoll(&roll);
  m3g::Transform turn;
  turn.postRotate(roll, 0.0f, 0.0f, 1.0f);
  m_world->getActiveCamera()->setTransform(&turn);

  m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
  g3d->bindTarget(g);
  // Width and height are swapped for the portrait surface: a 480 x 320 canvas gives a viewport 320
  // wide and 480 high.
  g3d->setViewport(0, 0, getHeight(), getWidth());
  g3d->render(m_world);
  // The target is released before paint goes on to draw 2D content on the same Graphics.
  g3d->releaseTarget();
}

// Draws back to front: world or plain fill, overlay, text, then pointer markers on top.
void DemoCanvas::paint(midp::Graphics* g) {
  const int w = getWidth(), h = getHeight();
  if (m_world) {
    drawWorld(g);
  } else {
    g->setColor(kNoWorld);
    g->fillRect(0, 0, w, h);
  }
  if (m_hasOverlay) m_overlay->render(g);

  if (m_font) {
    SDKUtils::setGraphics(g);
    SDKUtils::drawString(m_title, w / 2, 8, SDKTextUtils::HCENTER);
    SDKUtils::drawString(m_hint, 12, h - 10, SDKTextUtils::BOTTOM);
    // The text layer's target is cleared so that it does not outlast this paint call.
    SDKUtils::setGraphics(nullptr);
  }

  Pointer pointers[3];
  {
    // The pointers are copied under the lock and drawn after it is freed, so pointer callbacks
    // never wait for drawing.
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

// The flag is tested once per pass, so a stop takes effect after the current frame and its sleep.
// The 33 ms come on top of the painting time.
void DemoMIDlet::FrameThread::run() {
  while (running.load()) {
    m_canvas->repaint();
    m_canvas->serviceRepaints();
    midp::Thread::sleep(33);
  }
}

DemoMIDlet::DemoMIDlet() : m_canvas(new DemoCanvas()) { m_canvas->_incRef(); }

// The frame thread holds the canvas by plain pointer, so it must have ended before this reference
// is dropped.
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

// Waits for the frame in progress, so it must not be called from the frame thread, which would
// wait for itself. Clearing m_thread lets startFrames make a fresh thread, whose running flag is
// true again.
void DemoMIDlet::stopFrames() {
  if (!m_thread) return;
  m_thread->running.store(false);
  m_thread->join();
  midp::DECREF(m_thread);
  m_thread = nullptr;
}

// Also runs on resume, when m_started skips the loading and only the frames restart.
void DemoMIDlet::startApp() {
  midp::System::println("demo: startApp");
  if (!m_started) {
    m_started = true;
    m_canvas->load();
    if (midp::Display* d = midp::Display::getDisplay(this)) d->setCurrent(m_canvas);
  }
  startFrames();
}

void DemoMIDlet::pauseApp() {
  midp::System::println("demo: pauseApp");
  stopFrames();
}

// The argument changes only the logged line. The world, font and overlay stay until the canvas is
// destroyed.
void DemoMIDlet::destroyApp(bool unconditional) {
  midp::System::println(unconditional ? "demo: destroyApp true" : "demo: destroyApp false");
  stopFrames();
  m_canvas->closeSound();
}
