// The demo the program shows until the game's own MIDlet exists: a canvas
// drawn with the 2D graphics on its own frame thread, with a horizon that
// follows the device's tilt and a marker under each pointer that is down.
#pragma once

#include <atomic>
#include <mutex>

#include "iphone/microedition/Canvas.h"
#include "iphone/microedition/MIDlet.h"
#include "iphone/microedition/Thread.h"

class DemoCanvas : public midp::Canvas {
 public:
  // Pointer colours by id (0xRRGGBB) and the scene's.
  static constexpr int kPointerColours[3] = {0xE04040, 0x40E040, 0x4080FF};
  static constexpr int kSky = 0x203060;
  static constexpr int kGround = 0x306030;
  static constexpr int kMarkerRadius = 24;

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

  // Written by the pointer callbacks (main thread), read by paint (frame thread).
  std::mutex m_lock;
  Pointer m_pointers[3];
  int m_frames = 0;  // frame thread only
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
