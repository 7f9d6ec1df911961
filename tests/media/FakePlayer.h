// A player without a back end for the media tests: it keeps the base
// state rules, offers all three controls and records what is done to it.
#pragma once

#include <string>
#include <vector>

#include "iphone/microedition/String.h"
#include "iphone/microedition/media/Player.h"

namespace mediatest {

// Playback calls write their name to `log` before they call the base or move the state, so a
// nested call is logged after the one that made it. Volume, pitch and position calls go to their
// own fields, so `log` says nothing about when they came.
class FakePlayer : public midp::Player,
                   public midp::VolumeControl,
                   public midp::PitchControl,
                   public midp::PositionControl {
 public:
  explicit FakePlayer(bool exclusive = false, bool* destroyed = nullptr)
      : m_exclusive(exclusive), m_destroyed(destroyed) {}
  ~FakePlayer() override {
    // The flag belongs to the test and must outlive the player; null means nobody asks.
    if (m_destroyed) *m_destroyed = true;
  }

  midp::Class* getClass() const override { return Player::getClass(); }
  midp::Control* getControl(midp::String* name) const override {
    auto* self = const_cast<FakePlayer*>(this);
    if (!controls) return nullptr;
    // The cast picks the base that was asked for, so the returned Control pointer leads into that
    // part of the object.
    if (name->equals("VolumeControl")) return static_cast<midp::VolumeControl*>(self);
    if (name->equals("PitchControl")) return static_cast<midp::PitchControl*>(self);
    if (name->equals("PositionControl")) return static_cast<midp::PositionControl*>(self);
    return nullptr;
  }
  bool isExclusive() const override { return m_exclusive; }
  void update(bool exclusive) override { updates.push_back(exclusive); }
  // Only logged: the state stays as it was.
  void close() override { log.push_back("close"); }
  long long getDuration() const override { return duration; }
  long long getMediaTime() const override { return mediaTime; }
  void prefetch() override {
    log.push_back("prefetch");
    Player::prefetch();
    // Read after the base call, which realizes an unrealized player: a new fake logs prefetch,
    // then realize, and becomes PREFETCHED here.
    if (state == REALIZED) state = PREFETCHED;
  }
  void realize() override {
    log.push_back("realize");
    // A player already past REALIZED is not moved back.
    if (state == UNREALIZED) state = REALIZED;
  }
  void setLoopCount(int n) override {
    log.push_back("loop " + std::to_string(n));
    Player::setLoopCount(n);
  }
  long long setMediaTime(long long t) override {
    log.push_back("time " + std::to_string(t));
    mediaTime = t;
    return t;
  }
  void start() override {
    log.push_back("start");
    Player::start();
    if (state == PREFETCHED) state = STARTED;
  }
  void stop() override {
    log.push_back("stop");
    Player::stop();
  }

  void setVolume(int level) override {
    volume = level;
    volumes.push_back(level);
  }
  int getVolume() const override { return volume; }
  void setPitchFactor(float f) override { pitch = f; }
  float getPitchFactor() const override { return pitch; }
  void setPosition(float x, float y, float z) override { position = {x, y, z}; }
  void setVelocity(float x, float y, float z) override { velocity = {x, y, z}; }
  void setReferenceDistance(float) override {}
  void setRolloffFactor(float) override {}

  // Whether getControl offers the controls (music players offer volume only,
  // movies none; a player without them is skipped).
  bool controls = true;
  std::vector<std::string> log;
  std::vector<bool> updates;
  std::vector<int> volumes;
  // -1 until the first setVolume, which tells a skipped player from one set to 0.
  int volume = -1;
  float pitch = 1.0f;
  // Empty until setPosition is called, then x, y, z.
  std::vector<float> position;
  std::vector<float> velocity;
  long long duration = 0;
  long long mediaTime = 0;

 private:
  bool m_exclusive;
  bool* m_destroyed;
};

}  // namespace mediatest
