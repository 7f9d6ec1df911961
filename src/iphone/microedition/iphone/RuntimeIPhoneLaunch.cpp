// The runtime's launch hook and its own task, apart from the rest of the
// runtime: only a program that launches through the delegate needs the game's
// implementation_getMIDlet.
#include "iphone/microedition/MIDlet.h"
#include "iphone/microedition/iphone/AccelerometerIPhone.h"
#include "iphone/microedition/iphone/DisplayIPhone.h"
#include "iphone/microedition/iphone/RuntimeIPhone.h"
#include "iphone/microedition/media/Manager.h"
#include "platform/app/Application.h"

namespace midp {

void RuntimeIPhone::applicationDidFinishLaunching(void*) {
  AccelerometerIPhone::getStaticAccelerometer()->setFilterFactor(0.12f);
  DisplayIPhone* display = DisplayIPhone::getStaticDisplay();
  setMIDlet(implementation_getMIDlet(), display);
  Timer* timer = new Timer();
  timer->schedule(new RuntimeTimerTask(), 100, 100);
}

void RuntimeTimerTask::run() {
  if (platform::Application* app = platform::Application::shared()) {
    if (!app->isIdleTimerDisabled()) app->setIdleTimerDisabled(true);
  }
  Manager::update();
}

}  // namespace midp
