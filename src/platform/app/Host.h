// The back end an application runs on: a desktop window or a headless run.
// It shows the frames of the front view's GL layer, keeps the latest of
// them for scripts and tests, and carries out what the application asks of
// the desktop (screensaver, links).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/gl/GLContext.h"

namespace platform {

class Application;
class Window;

class Host {
 public:
  Host() = default;
  virtual ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The application has been made (before launch) / launching is over and
  // input may start / the application is about to finish.
  virtual void attach(Application& app) { m_app = &app; }
  virtual void started() {}
  virtual void stopping() {}

  // A window of the application became visible.
  virtual void showWindow(Window& window) {}
  virtual void setScreenSaverEnabled(bool enabled) {}
  // Hands a link (already checked to be http or https) to the desktop.
  virtual bool openURL(const std::string& url) = 0;
  virtual bool isHeadless() const = 0;

  // The screen shows what `context` presents from now on (main thread).
  void showLayer(gl::Context* context);
  // The context is going away: its presents are no longer shown.
  void stopShowingLayer(gl::Context* context);

  // A presented frame (frame thread).
  void presentFrame(const gl::Frame& frame);
  unsigned long frameCount() const;

  // Calls `done` on the main loop with the first frame whose drawing began
  // after this call (the second present from now), or with null when none
  // comes within `timeoutSeconds`. One wait at a time: a new one replaces an
  // older one, which then gets null.
  void whenFreshFrame(double timeoutSeconds, std::function<void(const gl::Frame*)> done);

 protected:
  // Shows a frame (frame thread); the default shows nothing.
  virtual void displayFrame(const gl::Frame& frame) {}
  Application* application() const { return m_app; }

 private:
  struct Waiter {
    uint64_t serial = 0;
    unsigned long target = 0;
    std::function<void(const gl::Frame*)> done;
  };
  void finishWait(uint64_t serial, const gl::Frame* frame);

  Application* m_app = nullptr;
  gl::Context* m_layer = nullptr;  // main thread
  uint64_t m_timeout = 0;          // main thread: the wait's timer
  mutable std::mutex m_lock;
  unsigned long m_frames = 0;
  uint64_t m_nextSerial = 1;
  Waiter m_waiter;
};

}  // namespace platform
