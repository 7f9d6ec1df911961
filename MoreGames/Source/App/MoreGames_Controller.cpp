/*
 * Owns the module's window and GL view and takes them through set-up, display, context switching
 * and release. initWithFrame builds both or neither, and the calls that use them raise a fatal
 * alert when one is missing. Enter starts the view almost transparent and hands the controller to
 * gTickScheduler; exit requests merely set bits for the tick to act on. Release can run again
 * without effect, and the destructor runs it too.
 */
#include "MoreGames/Source/App/MoreGames_Controller.h"

#include <cmath>

#include "MoreGames/Source/Core/Core_Fatal.h"
#include "platform/app/Application.h"

namespace moregames {

void (*MoreGames_Controller::gTickScheduler)(MoreGames_Controller* controller) = nullptr;

MoreGames_Controller::~MoreGames_Controller() { Release(); }

bool MoreGames_Controller::initWithFrame(const platform::Rect& frame) {
  if (opAppEvents || oWindow) {
    Core_FatalAlert("MoreGames_Controller:initWithFrame: expected uninitialized state");
    return false;
  }
  fRotationDelta = 0;
  fRotation = 0;
  bExitRequested = 0;
  // Taken before the view exists, so the tick can give the host its context back at the close.
  oldContext = platform::gl::Context::current();
  const platform::Rect screen = platform::mainScreenBounds();
  auto* view = new MoreGames_AppEvents(screen);
  if (!view->ok()) {
    delete view;
    Core_FatalAlert("MoreGames_Controller:initWithFrame: alloc failed");
    return false;
  }
  oWindow = platform::Window::create(screen);
  if (!oWindow) {
    // The view has no owner until addSubview, so a failed window leaves it to be deleted here.
    delete view;
    Core_FatalAlert("MoreGames_Controller:initWithFrame: alloc failed");
    return false;
  }
  opAppEvents = view;
  // The callback captures this, so Release must remove it before the controller goes; 0 stands for
  // no observer.
  if (platform::Application* app = platform::Application::shared())
    m_activeObserver = app->addBecameActiveObserver([this] { setMoreGamesContext(); });
  oWindow->addSubview(view);
  setOrientation(oOrientation);
  view->setFrame(frame);
  return true;
}

void MoreGames_Controller::Enter() {
  if (!opAppEvents || !oWindow) {
    Core_FatalAlert("MoreGames_Controller:Enter: expected initialized state");
    return;
  }
  oWindow->makeKeyAndVisible();
  fViewAlpha = 0.02f;
  bClips = true;
  uiStateFlags = 0;
  if (gTickScheduler) gTickScheduler(this);
}

void MoreGames_Controller::Show() {
  if (!opAppEvents || !oWindow) {
    Core_FatalAlert("MoreGames_Controller:Show: expected initialized state");
    return;
  }
  oWindow->makeKeyAndVisible();
}

void MoreGames_Controller::SwapBuffers() {
  if (!opAppEvents || !oWindow) {
    Core_FatalAlert("MoreGames_Controller:SwapBuffers: expected initialized state");
    return;
  }
  // glGetError reports on the current context, so it is read only while that is the view's own.
  if (opAppEvents->isCurrentContext()) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
      Core_Log("OpenGL error 0x%04X in %s\n", error, "-[MoreGames_Controller SwapBuffers]");
  }
  opAppEvents->swapBuffers();
}

void MoreGames_Controller::Release() {
  platform::Application* app = platform::Application::shared();
  if (app && m_activeObserver) app->removeBecameActiveObserver(m_activeObserver);
  m_activeObserver = 0;
  // The window owns the view once it exists; deleting both would free the view twice.
  if (oWindow) {
    if (app) app->closeWindow(oWindow);  // and with it the view
  } else {
    delete opAppEvents;
  }
  oWindow = nullptr;
  opAppEvents = nullptr;
}

void MoreGames_Controller::setMoreGamesContext() {
  Core_Log("setMoreGamesContext\n");
  if (!opAppEvents || !oWindow) {
    Core_FatalAlert("setMoreGamesContext: expected initialized state");
    return;
  }
  oWindow->makeKeyAndVisible();
  opAppEvents->setCurrentContext();
}

void MoreGames_Controller::setOrientation(int orientation) {
  // Values not listed, 3 among them, give no rotation.
  switch (orientation) {
    case 0:
    case 1: fViewRotation = static_cast<float>(-M_PI / 2); break;
    case 2: fViewRotation = static_cast<float>(M_PI / 2); break;
    case 4: fViewRotation = static_cast<float>(-M_PI); break;
    default: fViewRotation = 0; break;
  }
}

}  // namespace moregames
