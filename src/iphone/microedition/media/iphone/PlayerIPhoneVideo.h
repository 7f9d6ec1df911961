// Full-screen movies; the only exclusive player. For now no movie is shown:
// a start runs like a movie that cannot be played (its end is reported at
// once); the movie back end replaces this in place.
#pragma once

#include <string>

#include "iphone/microedition/media/Player.h"

namespace midp {

class PlayerIPhoneVideo : public Player {
 public:
  // The movie file's path.
  explicit PlayerIPhoneVideo(const std::string& path);

  Control* getControl(String*) const override { return nullptr; }
  bool isExclusive() const override { return true; }
  void update(bool) override {}
  void close() override {}
  long long getDuration() const override { return 0; }
  long long getMediaTime() const override { return 0; }
  void prefetch() override;
  void realize() override;
  long long setMediaTime(long long) override { return 0; }
  void start() override;

  std::string path;
};

}  // namespace midp
