// A run without a window: nothing is shown, links are only logged, and
// input comes from a script.
#pragma once

#include "platform/app/Host.h"

namespace platform {

class HeadlessHost : public Host {
 public:
  bool openURL(const std::string& url) override;
  bool isHeadless() const override { return true; }
};

}  // namespace platform
