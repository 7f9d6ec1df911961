/*
 * Logs a link instead of opening it and reports success regardless.
 */
#include "platform/window/HeadlessHost.h"

#include "platform/log/Log.h"

namespace platform {

bool HeadlessHost::openURL(const std::string& url) {
  log("headless run: not opening %s", url.c_str());
  return true;
}

}  // namespace platform
