// The networking service: opening links. The module never downloads, so the
// service is always ready.
#pragma once

#include <functional>
#include <string>

namespace moregames {

// Fatal when already set up.
void Core_NetworkingSetup();
void Core_NetworkingCleanUp();
bool Core_NetworkingIsReady();
// Has the platform open an http or https link (no spaces or control
// characters, at most kCore_MaxLinkLength bytes); others are refused with a
// log line. True when the link was handed over.
bool Core_NetworkingGotoURL(const char* link);

constexpr size_t kCore_MaxLinkLength = 2048;

// What opens links (null: the running application's opener). Tests record.
using Core_LinkOpener = std::function<bool(const std::string& url)>;
void Core_SetLinkOpener(Core_LinkOpener opener);

}  // namespace moregames
