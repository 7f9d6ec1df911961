/*
 * Checks a link and hands it to g_opener when one is installed, else to the running application.
 * Setup and cleanup only flip g_setUp, which catches a second setup; opening a link does not
 * depend on it.
 */
#include "MoreGames/Source/Core/Core_Networking.h"

#include <cstring>

#include "MoreGames/Source/Core/Core_Fatal.h"
#include "platform/app/Application.h"
#include "platform/app/OpenURL.h"

namespace moregames {

namespace {
bool g_setUp = false;
Core_LinkOpener g_opener;
}  // namespace

void Core_NetworkingSetup() {
  if (g_setUp) {
    Core_FatalAlert("Core_NetworkingSetup: allready setup");
    return;
  }
  g_setUp = true;
}

void Core_NetworkingCleanUp() { g_setUp = false; }

bool Core_NetworkingIsReady() { return true; }

bool Core_NetworkingGotoURL(const char* link) {
  const std::string url = link ? link : "";
  // Tested before an opener is chosen, so an installed opener gets only links that passed. A null
  // link is tested as an empty text.
  if (url.size() > kCore_MaxLinkLength || !platform::isWebLink(url)) {
    Core_Log("Core_NetworkingGotoURL: not opening a link that is not http or https\n");
    return false;
  }
  if (g_opener) return g_opener(url);
  platform::Application* app = platform::Application::shared();
  if (!app) {
    Core_Log("Core_NetworkingGotoURL: no application to open %s\n", url.c_str());
    return false;
  }
  return app->openURL(url);
}

void Core_SetLinkOpener(Core_LinkOpener opener) { g_opener = std::move(opener); }

}  // namespace moregames
