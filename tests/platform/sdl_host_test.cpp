// The window back end on SDL's dummy video driver: events are pushed into
// SDL's queue and the pump (a timer of the main loop) hands them on.
#include "platform/window/SdlHost.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/sensors/Accelerometer.h"
#include "platform/window/Tilt.h"
#include "platform/window/Window.h"
#include "support/FakeMainLoop.h"

namespace {

using Log = std::vector<std::string>;

// Writes both activity callbacks into the test's log, which the view shares, so one comparison
// checks touches and lifecycle in the order they arrived. The log is held by reference and must
// outlive the delegate.
struct Delegate : platform::ApplicationDelegate {
  Log& log;
  explicit Delegate(Log& log) : log(log) {}
  void applicationDidBecomeActive(platform::Application*) override { log.push_back("active"); }
  void applicationWillResignActive(platform::Application*) override { log.push_back("resign"); }
};

struct View : platform::View {
  Log& log;
  explicit View(Log& log) : platform::View(platform::mainScreenBounds()), log(log) { setMultipleTouchEnabled(true); }
  // Adds one line per touch in the set. The previous location and tap count go in too, so a move
  // that lost its starting point or a wrong count fails the comparison.
  void record(const char* phase, const platform::TouchSet& set) {
    for (const platform::Touch& t : set) {
      std::ostringstream s;
      s << phase << " " << t.location.x << "," << t.location.y << " from " << t.previousLocation.x << ","
        << t.previousLocation.y << " taps " << t.tapCount;
      log.push_back(s.str());
    }
  }
  void touchesBegan(const platform::TouchSet& s) override { record("began", s); }
  void touchesMoved(const platform::TouchSet& s) override { record("moved", s); }
  void touchesEnded(const platform::TouchSet& s) override { record("ended", s); }
};

// The clicks become the touch's tap count on a press. A `which` of SDL_TOUCH_MOUSEID marks a mouse
// event that SDL derived from a finger.
SDL_Event mouseButton(Uint32 type, int x, int y, int clicks, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  e.button.clicks = static_cast<Uint8>(clicks);
  e.button.which = which;
  return e;
}

// The motion's button state stays zero, so a drag can only be recognised from the button press
// that came before it.
SDL_Event mouseMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  return e;
}

SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// SDL gives finger positions as fractions of the window, from 0 to 1, not in pixels.
SDL_Event fingerEvent(Uint32 type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  // The ids are the same in each call, so a down and a later up belong to one finger.
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 7;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST(SdlHostTest, EventsBecomeTouchesTiltAndLifecycle) {
  platform::Accelerometer& device = platform::Accelerometer::shared();  // on the process's own loop
  // Must come before the host opens, since SDL picks its video driver when video starts; the 1
  // replaces a value already in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  testsupport::FakeMainLoop loop;
  std::string error;
  std::unique_ptr<platform::SdlHost> host = platform::SdlHost::open(error);
  ASSERT_NE(host, nullptr) << error;
  // Declared before the delegate and the application, so it is destroyed after them and their
  // references stay valid.
  Log log;
  Delegate delegate(log);
  platform::Application app(*host, delegate);
  platform::Window* w = platform::Window::create(platform::mainScreenBounds());
  w->addSubview(new View(log));
  w->makeKeyAndVisible();
  app.launch();
  loop.advance(10);
  // Drops whatever the launch logged, so that the expected list holds the pushed events alone.
  log.clear();

  SDL_Event events[] = {
      mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50, 2),
      mouseMotion(110, 60),
      mouseButton(SDL_MOUSEBUTTONUP, 120, 70, 1),
      mouseMotion(130, 80),                                          // no button down: no touch
      mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, 1, SDL_TOUCH_MOUSEID),  // made up from a touch: ignored
      fingerEvent(SDL_FINGERDOWN, 0.5f, 0.5f),
      fingerEvent(SDL_FINGERUP, 0.25f, 0.5f),
      windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
      windowEvent(SDL_WINDOWEVENT_MINIMIZED),
      windowEvent(SDL_WINDOWEVENT_RESTORED),
      windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
  };
  // SDL_PushEvent copies the event and returns 1 when it is queued; 0 means filtered out and a
  // negative value an error.
  for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1);
  loop.advance(10);
  // The landscape window's (x, y) becomes portrait (320 - y, x): the press at 100,50 gives
  // 270,100. The finger at 0.5,0.5 of 480x320 is 240,160 and gives 160,240. Losing focus and
  // minimizing yield a single "resign", restoring and regaining focus a single "active".
  EXPECT_EQ(log, (Log{"began 270,100 from 270,100 taps 2", "moved 260,110 from 270,100 taps 1",
                      "ended 250,120 from 260,110 taps 1", "began 160,240 from 160,240 taps 1",
                      "ended 160,120 from 160,240 taps 1", "resign", "active"}));

  // The arrow keys turn the device as far as full steering.
  auto tiltIs = [&](double degrees) {
    const platform::Acceleration a = device.acceleration(), b = platform::landscapeTilt(degrees);
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.z - b.z) < 1e-9;
  };
  SDL_Event left = key(SDL_KEYDOWN, SDLK_LEFT);
  SDL_PushEvent(&left);
  loop.advance(10);
  EXPECT_TRUE(tiltIs(30.0));
  // Left is still held, so the two keys cancel out to level.
  SDL_Event right = key(SDL_KEYDOWN, SDLK_RIGHT);
  SDL_PushEvent(&right);
  loop.advance(10);
  EXPECT_TRUE(tiltIs(0.0));
  // Right is still down, so releasing left swings to full tilt the other way instead of to level.
  SDL_Event leftUp = key(SDL_KEYUP, SDLK_LEFT);
  SDL_PushEvent(&leftUp);
  loop.advance(10);
  EXPECT_TRUE(tiltIs(-30.0));
  SDL_Event rightUp = key(SDL_KEYUP, SDLK_RIGHT);
  SDL_PushEvent(&rightUp);
  loop.advance(10);
  EXPECT_TRUE(tiltIs(0.0));

  // A controller's motion sensor, held like the phone: its face up is level.
  SDL_Event sensor{};
  sensor.type = SDL_CONTROLLERSENSORUPDATE;
  sensor.csensor.sensor = SDL_SENSOR_ACCEL;
  sensor.csensor.data[0] = 0.0f;
  sensor.csensor.data[1] = static_cast<float>(SDL_STANDARD_GRAVITY);
  SDL_PushEvent(&sensor);
  loop.advance(10);
  EXPECT_TRUE(tiltIs(0.0));
  const double turn = 20.0 * M_PI / 180.0;  // the right side down: clockwise
  // Gravity of about 9.81 splits into roughly -3.35 on x and 9.22 on y, which must read as a tilt
  // of -20 degrees.
  sensor.csensor.data[0] = static_cast<float>(-std::sin(turn) * SDL_STANDARD_GRAVITY);
  sensor.csensor.data[1] = static_cast<float>(std::cos(turn) * SDL_STANDARD_GRAVITY);
  SDL_PushEvent(&sensor);
  loop.advance(10);
  const platform::Acceleration got = device.acceleration(), want = platform::landscapeTilt(-20.0);
  // Looser than the 1e-9 for the keys, because the sensor values pass through float.
  EXPECT_NEAR(got.x, want.x, 1e-6);
  EXPECT_NEAR(got.y, want.y, 1e-6);

  // The idle timer keeps the screensaver off.
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  app.setIdleTimerDisabled(true);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  app.setIdleTimerDisabled(false);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());

  // Frames presented on the frame thread are shown in the window.
  platform::gl::Frame frame;
  frame.width = platform::SdlHost::kWidth;
  frame.height = platform::SdlHost::kHeight;
  frame.rgba.assign(static_cast<size_t>(frame.width) * frame.height * 4, 0);
  for (size_t i = 0; i < frame.rgba.size(); i += 4) {
    // Three different values, so swapped colour channels would show.
    frame.rgba[i] = 0x12;
    frame.rgba[i + 1] = 0x34;
    frame.rgba[i + 2] = 0x56;
    frame.rgba[i + 3] = 0xFF;
  }
  host->presentFrame(frame);
  // Lets the loop finish what presenting left to it before the window is read.
  loop.pump();
  // SDL numbers windows from 1, so this is the host's window as long as it was the first one
  // created.
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->w, 480);
  EXPECT_EQ(surface->h, 320);
  Uint8 r = 0, g = 0, b = 0;
  // The pixel in row 100, column 200. The pitch is a row's length in bytes and may include
  // padding; the 4 takes the surface to have 32-bit pixels.
  const Uint32 pixel = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                        100 * surface->pitch + 200 * 4);
  // Decodes through the surface's own format, so its channel order doesn't matter.
  SDL_GetRGB(pixel, surface->format, &r, &g, &b);
  EXPECT_EQ(r, 0x12);
  EXPECT_EQ(g, 0x34);
  EXPECT_EQ(b, 0x56);
  app.finish();
}

}  // namespace
