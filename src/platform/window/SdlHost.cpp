/*
 * Connects SDL to the running application in both directions. A repeating timer on the main run
 * loop calls pump, which drains SDL's event queue into handle; from there mouse and finger events
 * go through touchAt to the application, and key, stick and sensor events become accelerometer
 * readings. Frames go the other way: displayFrame stores a copy under m_frameLock and posts a blit
 * to the main loop, which converts the copy to the window's format. The pump starts only once
 * showWindow has opened the window, and stopping undoes that before SDL shuts down.
 */
#include "platform/window/SdlHost.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "platform/app/Application.h"
#include "platform/app/OpenURL.h"
#include "platform/app/RunLoop.h"
#include "platform/log/Log.h"
#include "platform/sensors/Accelerometer.h"
#include "platform/window/Script.h"
#include "platform/window/Tilt.h"

namespace platform {

namespace {

// An id with all bits set stands for the mouse in m_fingers. A real finger that hashes to this
// value is renamed to 0 in handle, so the two never share an entry.
constexpr uint64_t kMouseTouch = ~uint64_t(0);
// How far the arrow keys and a stick turn the device: full steering.
constexpr double kKeyTiltDegrees = 30.0;
enum { kBegan, kMoved, kEnded };

}  // namespace

std::unique_ptr<SdlHost> SdlHost::open(std::string& error) {
  // The screensaver stays allowed until the application disables its idle timer.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Touches and mouse stay apart: neither is made up from the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Without this hint SDL would catch SIGINT and SIGTERM and turn them into SDL_QUIT events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // Controllers are welcome but not needed.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<SdlHost>(new SdlHost());
}

SdlHost::~SdlHost() {
  // Controllers and the window must be released while SDL is still running, so this comes before
  // SDL_Quit. It can run a second time without effect, because each handle is cleared once
  // released.
  stopping();
  SDL_Quit();
}

void SdlHost::showWindow(Window&) {
  if (m_window) return;
  m_window = SDL_CreateWindow("Street racer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                              SDL_WINDOW_SHOWN);
  if (!m_window) {
    log("cannot open a window: %s", SDL_GetError());
    if (application()) application()->terminate();
    return;
  }
  // Paints the window at once, before the first event is pumped; a stored frame that does not
  // match the surface size gives black.
  blit();
  m_pumpTimer = RunLoop::main().addTimer(1.0 / 120.0, true, [this](TimerId) { pump(); });
}

void SdlHost::stopping() {
  // The timer's callback uses this object, so it is stopped before anything it works on goes away.
  if (m_pumpTimer) RunLoop::main().invalidateTimer(m_pumpTimer);
  m_pumpTimer = 0;
  closeControllers();
  if (m_window) SDL_DestroyWindow(m_window);
  m_window = nullptr;
}

void SdlHost::closeControllers() {
  for (auto& c : m_controllers) SDL_GameControllerClose(static_cast<SDL_GameController*>(c.second));
  m_controllers.clear();
  m_controllerHasSensor.clear();
}

void SdlHost::setScreenSaverEnabled(bool enabled) {
  if (enabled) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

bool SdlHost::openURL(const std::string& url) {
  if (spawnLinkOpener("xdg-open", url)) return true;
  log("cannot start xdg-open to open %s", url.c_str());
  return false;
}

void SdlHost::displayFrame(const gl::Frame& frame) {
  {
    std::lock_guard<std::mutex> hold(m_frameLock);
    m_frame = frame;
  }
  // One blit waits on the main loop at a time; it shows the latest frame.
  if (!m_blitPosted.exchange(true)) {
    RunLoop::main().post([this] {
      // The flag is cleared before blit reads the frame. In the other order, a frame stored just
      // after the read would find the flag still set, post nothing and stay unseen until the next
      // one.
      m_blitPosted.store(false);
      blit();
    });
  }
}

void SdlHost::blit() {
  if (!m_window) return;
  // Fetched anew for each blit, because SDL may invalidate the surface when the window changes.
  SDL_Surface* surface = SDL_GetWindowSurface(m_window);
  if (!surface) return;
  // Held through the conversion so that displayFrame cannot replace the pixels while they are
  // being read; a caller there waits meanwhile.
  std::lock_guard<std::mutex> hold(m_frameLock);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  // SDL_ConvertPixels changes the format but does not scale, so the sizes must be equal. A source
  // row is width * 4 bytes, with no padding.
  if (m_frame.width == surface->w && m_frame.height == surface->h) {
    SDL_ConvertPixels(m_frame.width, m_frame.height, SDL_PIXELFORMAT_RGBA32, m_frame.rgba.data(), m_frame.width * 4,
                      surface->format->format, surface->pixels, surface->pitch);
  } else {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(m_window);
}

void SdlHost::pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

// Keeps the last position of each finger that is down, which gives the next event its
// previousLocation. A second Began for a known id is dropped, and so is a move or end for an
// unknown one, so the application sees each touch begin before it moves or ends.
void SdlHost::touchAt(int phase, uint64_t id, double x, double y, int taps) {
  Application* app = application();
  if (!app) return;
  Touch t;
  t.id = id;
  t.location = viewPointForScreen(x, y);
  t.tapCount = taps < 1 ? 1 : taps;
  auto it = m_fingers.find(id);
  if (phase == kBegan) {
    if (it != m_fingers.end()) return;
    t.previousLocation = t.location;
    m_fingers[id] = {t.location};
    app->sendTouches(TouchPhase::Began, {t});
    return;
  }
  if (it == m_fingers.end()) return;
  t.previousLocation = it->second.last;
  it->second.last = t.location;
  if (phase == kMoved) {
    app->sendTouches(TouchPhase::Moved, {t});
  } else {
    // The entry goes before the application is told, so the id is free again by the time its
    // handlers run.
    m_fingers.erase(it);
    app->sendTouches(TouchPhase::Ended, {t});
  }
}

void SdlHost::updateKeyTilt() {
  // Left alone gives +30 degrees, right alone -30, and both together cancel out to the level hold.
  const double degrees = (m_left ? kKeyTiltDegrees : 0.0) - (m_right ? kKeyTiltDegrees : 0.0);
  Accelerometer::shared().setAcceleration(landscapeTilt(degrees));
}

void SdlHost::handle(const SDL_Event& e) {
  Application* app = application();
  if (!app) return;
  switch (e.type) {
    case SDL_QUIT:
      app->terminate();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          app->resignActive();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          app->becomeActive();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          blit();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          app->terminate();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // The m_mouseDown test pairs each press with one release, and motion counts as a touch only
      // between the two.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !m_mouseDown) {
        m_mouseDown = true;
        touchAt(kBegan, kMouseTouch, e.button.x, e.button.y, e.button.clicks);
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && m_mouseDown) touchAt(kMoved, kMouseTouch, e.motion.x, e.motion.y, 1);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
        m_mouseDown = false;
        touchAt(kEnded, kMouseTouch, e.button.x, e.button.y, 1);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const int phase = e.type == SDL_FINGERDOWN ? kBegan : e.type == SDL_FINGERMOTION ? kMoved : kEnded;
      // Finger ids are per device; the low bits of both keep fingers apart.
      const uint64_t id = (static_cast<uint64_t>(e.tfinger.touchId) << 32) ^ static_cast<uint64_t>(e.tfinger.fingerId);
      // SDL gives finger positions as fractions of the window, so x = 0.5 becomes 240 of 480
      // pixels.
      touchAt(phase, id == kMouseTouch ? 0 : id, e.tfinger.x * kWidth, e.tfinger.y * kHeight, 1);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      if (e.key.keysym.sym == SDLK_LEFT) {
        m_left = down;
        updateKeyTilt();
      } else if (e.key.keysym.sym == SDLK_RIGHT) {
        m_right = down;
        updateKeyTilt();
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      // For this event `which` is a device index, while the removal, sensor and axis events carry
      // the instance id. The maps are therefore keyed by the id asked for after opening.
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) break;
      const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      m_controllers[id] = c;
      // True only if the sensor exists and could be switched on; otherwise the left stick steers.
      m_controllerHasSensor[id] = SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL) &&
                                  SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE) == 0;
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = m_controllers.find(e.cdevice.which);
      if (it != m_controllers.end()) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
        m_controllers.erase(it);
        m_controllerHasSensor.erase(e.cdevice.which);
      }
      break;
    }
    case SDL_CONTROLLERSENSORUPDATE:
      if (e.csensor.sensor == SDL_SENSOR_ACCEL) {
        // The controller, held like the phone in landscape, reports m/s^2
        // with +x right, +y up out of its face, +z toward the player, and
        // the push against gravity rather than gravity itself.
        const double g = SDL_STANDARD_GRAVITY;
        const float* a = e.csensor.data;
        // Held level and still, the data is about (0, 9.8, 0), which gives (-1, 0, 0), the same
        // reading as landscapeTilt(0).
        Accelerometer::shared().setAcceleration({-a[1] / g, a[0] / g, -a[2] / g});
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX && !m_controllerHasSensor[e.caxis.which]) {
        // The axis runs from -32768 to 32767, so its lowest value would give slightly less than -1
        // without the clamp.
        const double v = std::fmax(-1.0, e.caxis.value / 32767.0);
        // Stick right is positive but a clockwise turn is negative, hence the sign change: fully
        // left gives +30, like the left key.
        Accelerometer::shared().setAcceleration(landscapeTilt(-v * kKeyTiltDegrees));
      }
      break;
    default:
      break;
  }
}

}  // namespace platform
