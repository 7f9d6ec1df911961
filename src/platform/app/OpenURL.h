// Opening links in the desktop's browser.
#pragma once

#include <string>

namespace platform {

// True for an absolute http or https link (scheme in any case) without
// spaces or control characters.
bool isWebLink(const std::string& url);

// Starts `program` with the link as its single argument, straight, never
// through a shell, and does not wait for it to finish. False when it cannot
// be started.
bool spawnLinkOpener(const std::string& program, const std::string& url);

}  // namespace platform
