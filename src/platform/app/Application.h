// The application object: it tells its delegate about the lifecycle
// (finished launching, became active, will resign active, will terminate,
// memory warning), owns the windows, and offers the idle timer, the status
// bar orientation and the opening of links. One runs at a time, on the main
// thread; the back end (a window or a headless script, see Host) drives it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/Touch.h"

namespace platform {

class Application;
class Host;
class Window;

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationDidFinishLaunching(Application* application) {}
  virtual void applicationDidBecomeActive(Application* application) {}
  virtual void applicationWillResignActive(Application* application) {}
  virtual void applicationWillTerminate(Application* application) {}
  virtual void applicationDidReceiveMemoryWarning(Application* application) {}
};

class Application {
 public:
  // Becomes the shared application until destroyed.
  Application(Host& host, ApplicationDelegate& delegate);
  // Closes the windows (and with them their views).
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The running application, or null.
  static Application* shared();

  ApplicationDelegate& delegate() const { return m_delegate; }
  Host& host() const { return m_host; }

  // Lifecycle (main thread). launch() tells the delegate that launching has
  // finished and then, unless the delegate stopped the application, that it
  // became active.
  void launch();
  // Each reaches the delegate only when it changes the state: resigning an
  // inactive application or activating an active one does nothing.
  void resignActive();
  void becomeActive();
  void receiveMemoryWarning();
  bool isActive() const { return m_active; }

  // Runs the main loop until terminate() or exitWithStatus().
  void run();
  // Ends run(); finish() then tells the delegate.
  void terminate();
  // Stops the application at once with `status` (a failed launch): the
  // delegate hears nothing more, not even will terminate.
  void exitWithStatus(int status);
  bool hasExited() const { return m_exited; }
  // Tells the delegate that the application will terminate (once, unless it
  // exited), closes the windows and returns the exit status.
  int finish();

  // While disabled the screen does not blank or lock (a window keeps the
  // screensaver off).
  bool isIdleTimerDisabled() const { return m_idleTimerDisabled.load(); }
  void setIdleTimerDisabled(bool disabled);

  // Opens an http or https link in the desktop's browser; headless runs only
  // log it. False when the link is refused or cannot be handed over.
  bool openURL(const std::string& url);

  void setStatusBarOrientation(int orientation) { m_statusBarOrientation.store(orientation); }
  int statusBarOrientation() const { return m_statusBarOrientation.load(); }

  Window* keyWindow() const { return m_keyWindow; }
  // Closes a window of the application (main thread): it and its views go;
  // when it was the key window, the last shown window left becomes key and
  // the screen shows its front layer again.
  void closeWindow(Window* window);

  // Called on the main thread after the delegate whenever the application
  // becomes active; the id removes it. Observers may be added and removed
  // from inside the call.
  uint64_t addBecameActiveObserver(std::function<void()> observer);
  void removeBecameActiveObserver(uint64_t id);
  // Hands touches to the key window (main thread).
  void sendTouches(TouchPhase phase, const TouchSet& touches);

 private:
  friend class Window;
  void addWindow(Window* w);
  void makeKeyWindow(Window* w) { m_keyWindow = w; }

  void notifyBecameActive();

  Host& m_host;
  ApplicationDelegate& m_delegate;
  std::vector<std::pair<uint64_t, std::function<void()>>> m_activeObservers;
  uint64_t m_nextObserver = 1;
  std::vector<std::unique_ptr<Window>> m_windows;
  Window* m_keyWindow = nullptr;
  bool m_launched = false;
  bool m_active = false;
  bool m_exited = false;
  bool m_finished = false;
  int m_exitStatus = 0;
  std::atomic<bool> m_idleTimerDisabled{false};
  std::atomic<int> m_statusBarOrientation{1};
  Application* m_previous;
};

}  // namespace platform
