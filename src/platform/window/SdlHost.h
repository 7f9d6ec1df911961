// A desktop window (SDL2) of 480 x 320 pixels showing the landscape frame.
// The mouse and touch screens touch the view; losing focus or minimising
// resigns active and regaining focus becomes active; closing terminates; the
// left and right arrow keys, or a game controller's motion sensor (else its
// left stick), tilt the device; the idle timer keeps the screensaver off.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/app/Host.h"
#include "platform/window/Geometry.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

class SdlHost : public Host {
 public:
  // Null, with the reason, when no display can be used.
  static std::unique_ptr<SdlHost> open(std::string& error);
  ~SdlHost() override;

  void showWindow(Window& window) override;
  void stopping() override;
  void setScreenSaverEnabled(bool enabled) override;
  bool openURL(const std::string& url) override;
  bool isHeadless() const override { return false; }

  static constexpr int kWidth = 480;
  static constexpr int kHeight = 320;

 protected:
  void displayFrame(const gl::Frame& frame) override;

 private:
  SdlHost() = default;
  void pump();
  void handle(const SDL_Event& e);
  void blit();
  void touchAt(int phase, uint64_t id, double x, double y, int taps);
  void updateKeyTilt();
  void closeControllers();

  SDL_Window* m_window = nullptr;
  uint64_t m_pumpTimer = 0;

  std::mutex m_frameLock;
  gl::Frame m_frame;  // the latest presented frame
  std::atomic<bool> m_blitPosted{false};

  struct Finger {
    Point last;
  };
  std::map<uint64_t, Finger> m_fingers;
  bool m_mouseDown = false;
  bool m_left = false, m_right = false;
  std::map<int, void*> m_controllers;  // instance id -> SDL_GameController*
  std::map<int, bool> m_controllerHasSensor;
};

}  // namespace platform
