/*
 * Turns calls from the host into lifecycle messages for the delegate and owns the windows from
 * addWindow until they are closed. launch comes first, then run, then finish; the launched,
 * active, exited and finished flags decide which messages still go out. Touches go to a movie on
 * the screen or else to the key window, and observers hear of each activation after the delegate
 * does.
 */
#include "platform/app/Application.h"

#include <algorithm>

#include "platform/app/Host.h"
#include "platform/app/OpenURL.h"
#include "platform/app/RunLoop.h"
#include "platform/log/Log.h"
#include "platform/media/MoviePlayer.h"
#include "platform/window/Window.h"

namespace platform {

namespace {
std::atomic<Application*> g_shared{nullptr};
}

// Remembers the application it replaces and the destructor puts that one back, so nested
// applications must be destroyed in reverse order of creation.
Application::Application(Host& host, ApplicationDelegate& delegate)
    : m_host(host), m_delegate(delegate), m_previous(g_shared.exchange(this)) {
  m_host.attach(*this);
}

Application::~Application() {
  m_keyWindow = nullptr;
  m_windows.clear();
  g_shared.store(m_previous);
}

Application* Application::shared() { return g_shared.load(); }

void Application::launch() {
  if (m_launched) return;
  m_launched = true;
  m_delegate.applicationDidFinishLaunching(this);
  // The delegate may call exitWithStatus while launching; the application then never becomes
  // active.
  if (m_exited) return;
  m_active = true;
  m_delegate.applicationDidBecomeActive(this);
  notifyBecameActive();
}

void Application::resignActive() {
  if (!m_active || m_exited || m_finished) return;
  // The flag changes before the delegate is called, so a repeated call from inside the delegate
  // does nothing.
  m_active = false;
  m_delegate.applicationWillResignActive(this);
}

void Application::becomeActive() {
  if (m_active || !m_launched || m_exited || m_finished) return;
  m_active = true;
  m_delegate.applicationDidBecomeActive(this);
  notifyBecameActive();
}

void Application::receiveMemoryWarning() {
  if (m_launched && !m_exited && !m_finished) m_delegate.applicationDidReceiveMemoryWarning(this);
}

void Application::run() {
  if (m_exited) return;
  RunLoop::main().run();
}

void Application::terminate() { RunLoop::main().quit(); }

void Application::exitWithStatus(int status) {
  m_exited = true;
  m_exitStatus = status;
  RunLoop::main().quit();
}

int Application::finish() {
  if (!m_finished) {
    // Set first, so that a second call only returns the status and later lifecycle calls no longer
    // reach the delegate.
    m_finished = true;
    if (m_launched && !m_exited) m_delegate.applicationWillTerminate(this);
    m_host.stopping();
    m_keyWindow = nullptr;
    m_windows.clear();
  }
  return m_exitStatus;
}

void Application::setIdleTimerDisabled(bool disabled) {
  // The exchange returns the old value, so the host is told only about real changes.
  if (m_idleTimerDisabled.exchange(disabled) != disabled) m_host.setScreenSaverEnabled(!disabled);
}

bool Application::openURL(const std::string& url) {
  if (!isWebLink(url)) {
    log("not opening \"%s\": only http and https links are opened", url.c_str());
    return false;
  }
  return m_host.openURL(url);
}

void Application::sendTouches(TouchPhase phase, const TouchSet& touches) {
  // A movie on the screen takes the touches; a tap ends it.
  if (!touches.empty() && media::MoviePlayer::takeTouch(phase == TouchPhase::Ended)) return;
  if (m_keyWindow) m_keyWindow->sendTouches(phase, touches);
}

// Takes ownership: the window must come from new and must not be deleted elsewhere.
void Application::addWindow(Window* w) { m_windows.emplace_back(w); }

void Application::closeWindow(Window* window) {
  auto it = std::find_if(m_windows.begin(), m_windows.end(),
                         [window](const std::unique_ptr<Window>& w) { return w.get() == window; });
  if (it == m_windows.end()) return;
  // Taken out of the list before it is destroyed, so code run by its destructor no longer finds it
  // there.
  std::unique_ptr<Window> closing = std::move(*it);
  m_windows.erase(it);
  const bool wasKey = m_keyWindow == window;
  if (wasKey) m_keyWindow = nullptr;
  closing.reset();  // its layers are no longer shown
  if (!wasKey) return;
  // Searched from the back, so the most recently added visible window becomes key. If none is
  // visible, there is no key window.
  for (auto w = m_windows.rbegin(); w != m_windows.rend(); ++w) {
    if ((*w)->isVisible()) {
      m_keyWindow = w->get();
      m_keyWindow->showFrontLayer();
      break;
    }
  }
}

uint64_t Application::addBecameActiveObserver(std::function<void()> observer) {
  const uint64_t id = m_nextObserver++;
  m_activeObservers.emplace_back(id, std::move(observer));
  return id;
}

void Application::removeBecameActiveObserver(uint64_t id) {
  for (auto& o : m_activeObservers) {
    // Only emptied, not erased, because notifyBecameActive may be walking the list by index. The
    // entry goes at the end of the next notification.
    if (o.first == id) o.second = nullptr;
  }
}

void Application::notifyBecameActive() {
  // By index: observers may be added while this runs.
  for (size_t i = 0; i < m_activeObservers.size(); ++i) {
    // Called through a copy, since an observer may remove itself or add others, which can clear or
    // move the stored function while it runs.
    std::function<void()> call = m_activeObservers[i].second;
    if (call) call();
  }
  m_activeObservers.erase(std::remove_if(m_activeObservers.begin(), m_activeObservers.end(),
                                         [](const auto& o) { return !o.second; }),
                          m_activeObservers.end());
}

}  // namespace platform
