// Builds the garage's two models of one car (the car and its mirror image
// on the floor), on a thread of its own or on the caller's, dressed with the
// player's saved upgrades when the car is the player's own. One load per
// object.
//
// The frame thread captures what the load reads of the menu and the career
// (CarLook) before it starts the thread or runs the load itself, so the
// loader thread reads nothing the frame thread may change meanwhile, and it
// writes nothing shared: a default suspension height it finds is handed
// back in the look for the garage to save on the frame thread. `status` is
// published with release semantics as the very last write; the garage reads
// it with acquire semantics and touches the models only after it saw 2.
#pragma once

#include <atomic>

#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/Thread.h"
#include "iphone/microedition/m3g/Image2D.h"

class AppEngine;

// What a load reads of the menu and the career, captured on the frame thread.
struct CarLook {
  int menuState = -1;
  bool owned = false;   // the menu's current car is the player's
  bool locked = false;  // drawn with the locked texture (buy pages only)
  // The car's saved levels in the visual groups, and its paint.
  int wheels = 0;
  int spoiler = 0;
  int vinyls = 0;
  int bodykit = 0;
  int colour = 0;
  bool heightSet = false;
  int height = 0;
  // Set by the load: the model's own chassis height, to be saved as the
  // car's suspension height (an owned car without one).
  bool saveHeight = false;
  int savedHeight = 0;

  // The look of `car` for a menu in `menuState` whose current car is owned
  // or not.
  static CarLook capture(const AppEngine* engine, int car, int menuState, bool owned);
  // Saves a default height the load found (frame thread); false when there
  // was none to save.
  bool writeBack(AppEngine* engine, int car) const;
};

class ThreadedMenuCarLoad : public midp::Thread {
 public:
  static constexpr int STATUS_CREATED = 0;
  static constexpr int STATUS_LOADING = 1;
  static constexpr int STATUS_FINISHED = 2;

  // Menu states of the buy-car pages, where a car not yet unlocked shows
  // locked.
  static constexpr int STATE_BUY_CAR = 8;
  static constexpr int STATE_BUY_CAR_GARAGE = 21;

  // References the image (may be null) for the loader's lifetime.
  ThreadedMenuCarLoad(int car, m3g::Image2D* reflectionImage);
  // Releases both models and the image.
  ~ThreadedMenuCarLoad() override;

  // The thread body: loadCar(true).
  void run() override;
  // The load on the calling thread.
  void loadCar();
  void loadCar(bool threaded);

  // Without a reference (the caller takes its own).
  CarModel* getCarModel() const { return carModel; }
  CarModel* getReflectionCarModel() const { return reflectionModel; }
  int getStatus() const { return status.load(std::memory_order_acquire); }

  // Frame thread: records the look, then starts the thread. Once started, a
  // loader's car index and look never change.
  void startLoad(const CarLook& look);
  bool isStarted() const { return started; }

  int carIndex;
  CarModel* carModel;         // referenced
  CarModel* reflectionModel;  // referenced
  m3g::Image2D* reflectionImage;  // referenced
  std::atomic<int> status;
  // Read by the load, written by the frame thread before the load runs; the
  // load sets its saveHeight.
  CarLook look;
  bool started;
};
