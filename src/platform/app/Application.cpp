#include "platform/app/Application.h"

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
  if (m_exited) return;
  m_active = true;
  m_delegate.applicationDidBecomeActive(this);
}

void Application::resignActive() {
  if (!m_active || m_exited || m_finished) return;
  m_active = false;
  m_delegate.applicationWillResignActive(this);
}

void Application::becomeActive() {
  if (m_active || !m_launched || m_exited || m_finished) return;
  m_active = true;
  m_delegate.applicationDidBecomeActive(this);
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
    m_finished = true;
    if (m_launched && !m_exited) m_delegate.applicationWillTerminate(this);
    m_host.stopping();
    m_keyWindow = nullptr;
    m_windows.clear();
  }
  return m_exitStatus;
}

void Application::setIdleTimerDisabled(bool disabled) {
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

void Application::addWindow(Window* w) { m_windows.emplace_back(w); }

}  // namespace platform
