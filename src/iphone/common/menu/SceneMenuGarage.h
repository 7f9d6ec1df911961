// The menu's 3D set: one car model with its mirror image on the floor,
// standing in the garage (environment 0) or the alley (1), or alone (-1).
// The environment's scene and the mirror image hang below the car's render
// group, so rendering that one group draws the whole set. A car is swapped
// with a drive-out and drive-in while a ThreadedMenuCarLoad builds the next
// one on its own thread.
//
// Everything here runs on the frame thread; only the loader's body runs on
// its thread. The hand-over: a loader's car index changes only before its
// thread starts, and its models are touched only after its status reads 2.
#pragma once

#include "iphone/common/menu/ThreadedMenuCarLoad.h"
#include "iphone/generic/AnimPlayer3D.h"
#include "iphone/microedition/array.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Node.h"

class CarModel;

// One environment: three counted references, null until loaded.
struct SceneMenuGarageEnvironment {
  m3g::Image2D* reflectionImage = nullptr;
  m3g::Node* root = nullptr;
  AnimPlayer3D* animPlayer = nullptr;

  // Loads the environment map, the scene (textured, with `appearance`,
  // scaled to 0.1) and, for addOnClip not -1, the animated add-on under it
  // playing that clip looped; extraA gives node 54 appearance 7, extraB
  // nodes 55 and 56.
  void loadItems(int reflectionRes, int textureRes, int sceneRes, int appearance, int addOnRes, int addOnClip,
                 bool extraA, bool extraB);
  // Releases the three.
  void release();
};

class SceneMenuGarage {
 public:
  // The environments' resources and looks.
  static constexpr int GARAGE = 0;
  static constexpr int ALLEY = 1;
  static constexpr int GARAGE_ENVMAP = 115;
  static constexpr int GARAGE_TEXTURE = 119;
  static constexpr int GARAGE_SCENE = 339;
  static constexpr int GARAGE_APPEARANCE = 6;
  static constexpr int GARAGE_ADD_ON = 340;
  static constexpr int GARAGE_ADD_ON_CLIP = 37;
  static constexpr int ALLEY_ENVMAP = 112;
  static constexpr int ALLEY_TEXTURE = 67;
  static constexpr int ALLEY_SCENE = 330;
  static constexpr int ALLEY_APPEARANCE = 5;
  static constexpr int ADD_ON_APPEARANCE = 8;
  static constexpr int EXTRA_APPEARANCE = 7;
  static constexpr int EXTRA_NODE_A = 54;
  static constexpr int EXTRA_NODE_B = 55;
  static constexpr int EXTRA_NODE_C = 56;
  static constexpr int SCENE_SCALE = 6553;  // 0.1

  // Transition states.
  static constexpr int TRANS_AWAY = 0;
  static constexpr int TRANS_PARKED = 1;
  static constexpr int TRANS_DRIVING_OUT = 2;
  static constexpr int TRANS_DRIVING_IN = 3;
  // A drive: 400 ms along 8.0 units, eased quadratically.
  static constexpr int DRIVE_TIME = 400;
  static constexpr int DRIVE_DISTANCE = 8 << 16;
  // Wheel turn per unit of travel: 80 degrees.
  static constexpr int WHEEL_DEGREES_PER_UNIT = 80 << 16;
  // The padlock overlay animation, posed when a car not owned drives in.
  static constexpr int PADLOCK_ANIM = 38;

  // Makes the loaders the garage starts (tests install one; null: the real
  // loader).
  using LoaderFactory = ThreadedMenuCarLoad* (*)(int car, m3g::Image2D* reflectionImage);
  static LoaderFactory loaderFactory;

  SceneMenuGarage();
  // Waits for a running loader, then releases everything.
  ~SceneMenuGarage();
  SceneMenuGarage(const SceneMenuGarage&) = delete;
  SceneMenuGarage& operator=(const SceneMenuGarage&) = delete;

  // Loads both environments, once.
  void load();
  // 0, 1 or -1 (none).
  void setEnvironment(int e);
  // Another car with a drive-out and drive-in (direction: the drive's sign).
  void switchCar(int car, int direction);
  // Loads the car on this thread and shows it at once.
  void loadCar(int car);
  void driveIn(int car);
  void driveOut();
  void update(int dt);
  // Waits until a started loader's thread has returned (the menu's end,
  // before the appearance library goes).
  void waitForLoader();

  void setTransState(int s);
  void setCarPositionF(int z);
  void setCarFromLoadObject(ThreadedMenuCarLoad* load, int car, int z);

  // The environment on show, or null for -1.
  SceneMenuGarageEnvironment* environment() const;
  m3g::Image2D* currentReflectionImage() const;
  // The car's render group (the whole set), null while none is shown.
  m3g::Group* getRenderGroup() const;

  bool loaded;
  midp::array<SceneMenuGarageEnvironment*> environments;  // owned
  int currentEnvironment;
  CarModel* carModel;         // referenced
  CarModel* reflectionModel;  // referenced
  int shownCar;
  int shownCarEnvironment;
  ThreadedMenuCarLoad* loader;  // referenced
  bool discardLoad;
  int requestedCar;
  int wantedCar;
  int transState;
  int transTime;
  int carPositionF;
  int driveDirection;
  int pendingDirection;

 private:
  ThreadedMenuCarLoad* makeLoader(int car) const;
  // Captures the look and starts the loader's thread; a thread that cannot
  // be made runs the load here instead.
  void startLoader();
  // The menu's state and current-car flag, which the load's look captures.
  int menuState() const;
  bool menuCarOwned() const;
  // A car not owned driving in: the padlock posed as the menu shows it.
  void posePadlock() const;
  void removeSetFrom(CarModel* model) const;
};
