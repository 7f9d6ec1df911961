// The intro's light flashes: quads of overlay group 1 that flash at random
// points of an area quad while the effect is active. Slot i plays overlay
// animation 3 + i on quad 6 + i. Frame thread.
#pragma once

class AppEngine;
class QuadEffectManager;

class FlashingEffects {
 public:
  static constexpr int SLOTS = 18;
  static constexpr int QUAD_GROUP = 1;
  static constexpr int ANIMATION_IDS[SLOTS] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  static constexpr int MESH_IDS[SLOTS] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
  // A flash is tried with the chance dt x 1024 / 65536 per update.
  static constexpr int CHANCE_PER_MS = 1024;

  // Loads quad group 1.
  explicit FlashingEffects(QuadEffectManager& quads);
  // Frees quad group 1.
  ~FlashingEffects();
  FlashingEffects(const FlashingEffects&) = delete;
  FlashingEffects& operator=(const FlashingEffects&) = delete;

  // Flashes start over the area quad in slots first to first + count - 1.
  void start(int areaMesh, int first, int count);
  // No new flash starts; running ones finish.
  void end();
  // Advances the running flashes and perhaps starts one (engine->rand).
  void update(int dt, AppEngine* engine);

  QuadEffectManager& quads;
  bool active = false;
  int running = 0;
  int areaMesh = -1;
  int first = 0;
  int count = SLOTS;
};
