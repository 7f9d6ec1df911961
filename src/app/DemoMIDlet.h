// The demo the program shows until the game's own MIDlet exists: the runtime
// stack at work on the synthetic bundle that tools/demodata writes. Each
// frame, drawn on the MIDlet's own frame thread, renders the loaded world
// animated by time and turned with the device's tilt so that its horizon
// stays level, the overlay's sound button, two lines of bitmap text and a
// marker under each pointer that is down. Tapping the button plays a sound.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/Canvas.h"
#include "iphone/microedition/MIDlet.h"
#include "iphone/microedition/Thread.h"
#include "iphone/microedition/m3g/World.h"
#include "iphone/microedition/media/Player.h"
#include "iphone/zel_sdk/SDKFontZel.h"
#include "iphone/zel_sdk/SDKStringZel.h"

class DemoCanvas : public midp::Canvas {
 public:
  // Pointer colours by id (0xRRGGBB).
  static constexpr int kPointerColours[3] = {0xE04040, 0x40E040, 0x4080FF};
  static constexpr int kMarkerRadius = 24;
  // The frame without a world.
  static constexpr int kNoWorld = 0x203060;
  // Longest step of world time between two frames (ms): a pause does not
  // make the world jump.
  static constexpr int kMaxFrameStep = 100;

  DemoCanvas();
  ~DemoCanvas() override;

  // Reads the world, text, font, overlay and sound from the bundle, saying
  // what is missing. Main thread, before the first frame.
  void load();
  // Closes the sound and its device (main thread).
  void closeSound();

  void paint(midp::Graphics* g) override;
  void pointerPressed(int x, int y, int pointer, int tapCount) override;
  void pointerDragged(int x, int y, int pointer) override;
  void pointerReleased(int x, int y, int pointer) override;

 private:
  struct Pointer {
    bool down = false;
    int x = 0;
    int y = 0;
  };
  void log(const char* what, int x, int y, int pointer);
  bool loadWorld();
  bool loadText();
  bool loadOverlay();
  bool loadSound();
  void drawWorld(midp::Graphics* g);
  void playSound();

  // Written by the pointer callbacks (main thread), read by paint (frame thread).
  std::mutex m_lock;
  Pointer m_pointers[3];

  // Made by load; afterwards the frame thread draws them, the main thread
  // only hit-tests the overlay and plays the sound.
  std::unique_ptr<ResourceManager> m_resources;
  std::unique_ptr<QuadEffectManager> m_overlay;
  bool m_hasOverlay = false;
  m3g::World* m_world = nullptr;
  midp::Image* m_fontImage = nullptr;
  SDKFontZel* m_font = nullptr;
  SDKStringZel m_title;
  SDKStringZel m_hint;
  midp::Player* m_sound = nullptr;  // main thread only

  // Frame thread only.
  long long m_lastFrameMillis = -1;
  int m_worldTime = 0;
};

class DemoMIDlet : public midp::MIDlet {
 public:
  DemoMIDlet();
  ~DemoMIDlet() override;

  void startApp() override;
  void pauseApp() override;
  void destroyApp(bool unconditional) override;

 private:
  // Paints a frame every 33 ms until stopped.
  class FrameThread : public midp::Thread {
   public:
    explicit FrameThread(DemoCanvas* canvas) : m_canvas(canvas) {}
    void run() override;
    std::atomic<bool> running{true};

   private:
    DemoCanvas* m_canvas;
  };

  void startFrames();
  void stopFrames();

  DemoCanvas* m_canvas;
  FrameThread* m_thread = nullptr;
  bool m_started = false;
};
