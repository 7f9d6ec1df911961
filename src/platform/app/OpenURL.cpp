/*
 * Checks that a link is http or https and starts a program on it. spawnLinkOpener passes on the
 * link as it comes, so isWebLink has to be asked beforehand.
 */
#include "platform/app/OpenURL.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

bool isWebLink(const std::string& url) {
  auto startsWithNoCase = [&](const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (url.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    }
    return true;
  };
  size_t rest = 0;
  if (startsWithNoCase("https://")) {
    rest = 8;
  } else if (startsWithNoCase("http://")) {
    rest = 7;
  } else {
    return false;
  }
  if (url.size() == rest) return false;  // no host
  // Bytes from 0x80 up pass, so UTF-8 text in a link is accepted.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool spawnLinkOpener(const std::string& program, const std::string& url) {
  // argv needs writable strings, which the const parameters cannot give; the copies have to live
  // until posix_spawnp returns.
  std::string prog = program, arg = url;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // Reaped on the side so that it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace platform
