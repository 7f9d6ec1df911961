// One car's 3D model: a sub-scene assembled at load time from the car's
// chassis file, the shared car animation rig and a few shared parts. Every
// part the game moves, switches or recolours sits in one of 42 numbered
// node slots, so later operations index the table instead of searching.
//
// A model is loaded on a loader thread (the race loader, the garage's
// background loader) and afterwards used only by the frame thread. Every
// operation on an unloaded model, and on an empty slot, does nothing.
//
// The model works in three nested scales: the car group (slot 1) at 0.128,
// the rig root (slot 32) at 0.128 with the groups hung inside it (slots 3
// and 13) scaled back by 7.8125, and every part taken from a model file at
// 0.1. A menu model's car group is at 1.0.
#pragma once

#include "iphone/generic/AnimPlayer3D.h"
#include "iphone/microedition/array.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Node.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/Transform.h"

class AppEngine;

class CarModel : public midp::Object {
 public:
  static constexpr int SLOT_COUNT = 42;
  // Slots.
  static constexpr int SLOT_ROOT = 0;         // what the scene attaches
  static constexpr int SLOT_CAR = 1;          // position and heading
  static constexpr int SLOT_LOW_BODY = 2;     // part 127
  static constexpr int SLOT_BODY_MOTION = 3;  // setCarTransform
  static constexpr int SLOT_CHASSIS = 4;      // setCarChassisTransform
  static constexpr int SLOT_RIG_BODY = 5;     // rig node 12: the chassis height
  static constexpr int SLOT_HIGH_BODY = 6;    // part 22
  static constexpr int SLOT_PART_24 = 7;
  static constexpr int SLOT_PART_23 = 8;
  static constexpr int SLOT_PART_129 = 9;  // body-kit variant of slot 8
  static constexpr int SLOT_PART_21 = 10;
  static constexpr int SLOT_PART_20 = 11;
  static constexpr int SLOT_BODYKIT_HIGH = 12;  // part 25
  static constexpr int SLOT_WHEELS = 13;
  static constexpr int SLOT_WHEEL_FIRST = 14;  // 14-17
  static constexpr int SLOT_SHADOW = 18;
  static constexpr int SLOT_NITRO = 19;
  static constexpr int SLOT_FLAME_A = 20;
  static constexpr int SLOT_FLAME_B = 21;
  static constexpr int SLOT_BRAKE_A = 22;
  static constexpr int SLOT_BRAKE_B = 23;
  static constexpr int SLOT_HEAD_A = 24;
  static constexpr int SLOT_HEAD_B = 25;
  static constexpr int SLOT_MOUNT_REAR_B = 26;  // turned 180 degrees
  static constexpr int SLOT_MOUNT_REAR_A = 27;
  static constexpr int SLOT_MOUNT_FRONT_B = 28;  // turned 180 degrees
  static constexpr int SLOT_MOUNT_FRONT_A = 29;
  static constexpr int SLOT_SPOILER = 30;
  static constexpr int SLOT_VINYL = 31;
  static constexpr int SLOT_RIG = 32;
  static constexpr int SLOT_BODYKIT_LOW = 33;  // part 126
  static constexpr int SLOT_HEALTHBAR = 34;
  static constexpr int SLOT_MARKER = 35;
  static constexpr int SLOT_SMOKE_FIRST = 36;  // 36-41
  static constexpr int SMOKE_COUNT = 6;

  // Status bits.
  static constexpr int STATUS_LOADED = 1;
  static constexpr int STATUS_MENU = 2;
  static constexpr int STATUS_LOCKED = 4;
  static constexpr int STATUS_REFLECTION = 8;
  static constexpr int STATUS_ACTIVE = 16;
  static constexpr int STATUS_BODYKIT = 32;
  static constexpr int STATUS_MARKER = 64;
  static constexpr int STATUS_OPTION = 128;  // recorded only

  // User ids of the chassis file's nodes and of the rig's.
  static constexpr int PART_BODY = 22;
  static constexpr int PART_LOW_BODY = 127;
  static constexpr int PART_20 = 20;
  static constexpr int PART_21 = 21;
  static constexpr int PART_23 = 23;
  static constexpr int PART_24 = 24;
  static constexpr int PART_BODYKIT = 25;
  static constexpr int PART_BODYKIT_LOW = 126;
  static constexpr int PART_129 = 129;
  static constexpr int LOCATOR_BASE = 36;       // its y is the base height
  static constexpr int NODE_FOOTPRINT = 37;     // first child: the plain box
  static constexpr int NODE_FOOTPRINT_BODYKIT = 238;
  static constexpr int LOCATOR_BRAKE = 27;
  static constexpr int LOCATOR_HEAD = 29;
  static constexpr int LOCATOR_EXHAUST_A = 30;
  static constexpr int LOCATOR_EXHAUST_B = 31;
  static constexpr int LOCATOR_WHEELS_FRONT = 32;
  static constexpr int LOCATOR_WHEELS_REAR = 34;
  static constexpr int LOCATOR_WHEELS_FRONT_BODYKIT = 132;
  static constexpr int LOCATOR_WHEELS_REAR_BODYKIT = 134;
  static constexpr int PART_DECAL = 128;
  static constexpr int PART_DECAL_BODYKIT = 130;
  static constexpr int RIG_BODY_NODE = 12;
  static constexpr int RIG_SHADOW_NODE = 13;

  // Resources.
  static constexpr int RIG_RESOURCE = 5;           // "animrig_car.m3g"
  static constexpr int MASTER_TEXTURE = 111;       // civilians, police, shadow
  static constexpr int LOCKED_TEXTURE = 163;
  static constexpr int SHADOW_MERGED = 532;        // fx.m3g root 20
  static constexpr int LIGHT_BAR_MERGED = 521;     // fx.m3g root 9
  static constexpr int WHEELS_RESOURCE = 341;      // "wheels.m3g"
  static constexpr int WHEEL_TEXTURE = 326;
  static constexpr int DEFAULT_WHEEL_TEXTURE = 327;
  static constexpr int SPOILER_TEXTURE = 297;
  static constexpr int SERVICE_WHEEL = 54;         // police and civilian cars
  // Library entries: the shadow, and the car entries (reflection model
  // first, then the normal one).
  static constexpr int APPEARANCE_SHADOW = 1;
  static constexpr int APPEARANCE_CHASSIS_REFLECTION = 21;
  static constexpr int APPEARANCE_CHASSIS = 29;
  static constexpr int APPEARANCE_PARTS_REFLECTION = 22;
  static constexpr int APPEARANCE_PARTS = 30;
  static constexpr int APPEARANCE_PART20_REFLECTION = 23;
  static constexpr int APPEARANCE_PART20 = 31;
  static constexpr int APPEARANCE_BODYKIT_REFLECTION = 24;
  static constexpr int APPEARANCE_BODYKIT = 32;
  static constexpr int APPEARANCE_WHEELS_REFLECTION = 18;
  static constexpr int APPEARANCE_VINYL_REFLECTION = 19;
  static constexpr int APPEARANCE_SPOILER_REFLECTION = 20;
  static constexpr int APPEARANCE_WHEELS = 25;
  static constexpr int APPEARANCE_DEFAULT_WHEELS = 26;
  static constexpr int APPEARANCE_SPOILER = 27;
  static constexpr int APPEARANCE_VINYL = 28;

  // 16.16 scales and factors.
  static constexpr int CAR_GROUP_SCALE = 8388;   // 0.128
  static constexpr int RIG_INNER_SCALE = 511999; // 7.8125, one below
  static constexpr int PART_SCALE = 6553;        // 0.1
  static constexpr int SHADOW_SCALE = 51195;     // 0.1 x 7.8125
  static constexpr int CHASSIS_HEIGHT_FACTOR = 72089;  // 1.1
  static constexpr int DRIFT_PIVOT = 98304;      // 1.5 ahead
  static constexpr int MOUNT_LIFT = 34075;       // 5.2 x 0.1
  static constexpr int MOUNT_SHIFT = -1259;      // -1.5 x 0.128 x 0.1
  static constexpr int MARKER_HEIGHT = 163840;   // 2.5
  static constexpr int MARKER_BACK = -32768;     // -0.5
  static constexpr int MARKER_GROWTH = 13107;    // 0.2
  static constexpr int SMOKE_HIGH = 16384;       // 0.25
  static constexpr int SMOKE_LOW = 6553;         // 0.1
  static constexpr int HEALTH_TIME = 2000;

  static constexpr int WHITE = static_cast<int>(0xFFFFFFFFu);

  // Unloaded: no slots, car index -1, status 0.
  CarModel();
  // Releases the car.
  ~CarModel() override;
  CarModel(const CarModel&) = delete;
  CarModel& operator=(const CarModel&) = delete;

  // CarModelClass: "game.CarModel", makes new empty models.
  MIDP_OBJECT_CLASS

  // ---- Loading (loader threads) ----

  // Releases what is held, then loads the car for the race: stock wheels, no
  // menu flags.
  void loadInGameCar(int car);
  // The same for the menus, with the car group at 1.0; a reflection model is
  // mirrored (scale -1 in y), uses the reflection appearances and has no
  // shadow. `option` is recorded in the status only.
  void loadMenuCar(int car, bool reflection, bool option);
  // As loadMenuCar, drawn with the locked-car texture.
  void loadMenuLockedCar(int car, bool reflection, bool option);
  // Back to unloaded: slots emptied, the chassis, players and markers
  // released, car index -1, status 0.
  void releaseCar();
  // Commits the meshes below slots 6, 7, 10, 12 and 30.
  void commit();

  // ---- State and placement (frame thread) ----

  bool isLoaded() const { return (status & STATUS_LOADED) != 0; }
  int getCarIndex() const { return carIndex; }
  bool isActive() const { return (status & STATUS_ACTIVE) != 0; }
  void setActive(bool active);
  int getStatus() const { return status; }
  // Slot 0, or null while unloaded.
  m3g::Group* getRenderGroup() const;
  // The node in a slot; null for an empty slot or one outside the table.
  m3g::Node* getSlot(int slot) const;

  void setVisibilityAll(bool visible);
  bool getVisibilityAll() const;
  void setVisibilityCar(bool visible);
  // 0 full detail to 4 nothing; other values leave the detail slots alone
  // and only re-apply the body-kit slots.
  void setLOD(int level);

  void setCarTranslationx(int x, int y, int z);
  // Turns the car group to yaw degrees (16.16) about y.
  void setCarYawx(int yaw);
  // The car group's general transform: a yaw about a pivot 1.5 ahead.
  void setCarDriftYawx(int yaw);
  void setCarTransform(m3g::Transform* t);
  void setCarChassisTransform(m3g::Transform* t);
  // Adds the node (not a copy) under the car group, or under the chassis
  // group so that it also follows the body animation.
  void addEffectOrigin(m3g::Node* node);
  void addEffectChassis(m3g::Node* node);

  // Chassis height (16.16): rig node 12 at y x 7.8125.
  void setChassisYF(int y);
  void setTempChassisYF(int y);
  void resetChassisYF();
  int getChassisYF() const { return chassisY; }
  int getDefaultChassisYF() const { return defaultChassisY; }

  // Degrees (16.16) about the axles; slots 14 and 17 turn the other way.
  void setWheelRotation(int angle);
  // Degrees (16.16) about y for the front mounts (slot 28 a further 180).
  void setWheelSteeringAngle(int angle);

  // ---- Upgrades and paint ----
  // Items are the tuner shop's: item n of group g of the visual type, whose
  // third value the model uses (a wheel id, a spoiler's user id, a vinyl).

  // Fits the wheels of wheel item `item` (police and civilian cars always
  // wheel 54). An item or wheel id the data lacks keeps the wheels fitted.
  void loadWheels(int item);
  // Takes the node in slot `wheel` out, puts `node` under slot `mount` in
  // its place, at the part scale.
  void addWheel(int mount, int wheel, m3g::Node* node);
  // Fits spoiler item `item` (0 the car's stock one) under the high body;
  // an id the chassis lacks leaves no spoiler.
  void loadSpoiler(int item);
  // Shows or hides the body kit: its parts, the vinyl's shell and the wheel
  // mounts' locators follow. Without the body kit's parts and locators it
  // stays hidden.
  void setVisibilityBodykit(bool visible);
  bool isBodykitShown() const { return (status & STATUS_BODYKIT) != 0; }
  // Applies vinyl item `item`; a vinyl value of -1, or one outside the 13
  // vinyls, removes it.
  void setVinyls(int item);
  // The paint (ARGB); painted parts show (paint x modulation) >> 8 per
  // channel, a locked model white paint.
  void setCarColor(int argb);
  // The lighting tint (ARGB), white for none.
  void setModulationColor(int argb);
  int getCarColor() const { return paintColor; }
  int getModulationColor() const { return modulationColor; }
  // The per-channel product (a x b) >> 8.
  static int colourProduct(int a, int b);
  // A reflection texture of the image on texture unit 1 of the reflective
  // parts (none for a locked model).
  void addReflections(m3g::Image2D* image);
  // The texture matrix of the reflections for the camera's transform.
  void updateHemisphereMap(m3g::Transform* cameraTransform);

  // Texture resource and v offset (texels of 512) of each vinyl.
  static constexpr int VINYL_COUNT = 13;
  static const int VINYL_TEX_DATA[VINYL_COUNT][2];

  // ---- Effects (the race loader attaches them; the frame thread drives) ----

  // Locator `id`'s translation x 0.1 into out[0..2]; false, out untouched,
  // without such a node.
  bool getLocatorTranslation(midp::array<int>& out, int id) const;
  bool getLocatorTranslation(int* out, int id) const;
  // Mirrored copies of the template at the headlight (29) or brake-light
  // (27) locator.
  void addHeadlights(m3g::Node* node);
  void addBrakeLights(m3g::Node* node);
  // Flames at the exhausts (30, and 31 when the chassis has it).
  void addNitro(m3g::Node* node);
  // Six hidden tyre-smoke copies at the rear wheels, each with its player.
  void addSmoke(m3g::Node* a, m3g::Node* b, m3g::Node* c);
  void addHealthbar(m3g::Node* node);
  // A hidden, committed copy of each marker.
  void addCarMarkers(const midp::array<m3g::Node*>& list);

  void setVisibilityHeadlights(bool on);
  void setVisibilityBrakes(bool on);
  void setVisibilityNitro(bool on);
  void setVisibilityShadow(bool on);
  void setVisibilityHealthbar(bool on);
  void setLightScales(int head, int brake);
  void animateNitro(int time);
  // 100 full (time 0) to 0 empty (time 2000).
  void setHealthLevel(int level);
  void setHealthbarAlpha(int alpha);
  // Marker i of the copies above the car; an index outside them does
  // nothing.
  void setCarMarker(int i);
  void setVisibilityCarMarker(bool on);
  void setMarkerScales(int s);
  void hideSmoke();
  void setSmokeAngles(int yaw, int pitch);
  // The smoke: each side's pair of ordinary puffs, or its alternative one,
  // playing start, loop and end clips.
  void updateSmoke(int dt, bool left, bool right, bool leftAlt, bool rightAlt);
  void animateLights(int dt);

  // ---- The body rig and the footprint ----

  void animRigStart(int clip, int speed);
  void animRigUpdate(int dt);
  bool isAnimRigAnimating() const;
  void animRigReset();
  // The body's yaw in degrees (16.16) relative to the car group.
  int getAnimRigYaw() const;
  // The angle (16.16 radians) of the shadow rig's orientation at the rig
  // player's time: twice the arc cosine of the quaternion's w.
  int getAnimatedShadowYawF() const;
  void extractBoundingBoxes();
  // The x and z extents of the mesh (min x, min z, max x, max z) in 16.16
  // car units; zeros for a mesh without positions.
  static void getBoundingBoxFromMesh(m3g::Mesh* mesh, int* out);
  // The body kit's box while slot 12 renders, else the plain one.
  const int* getBoundingBox() const;
  int getBoundingWidth() const;
  int getBoundingHeight() const;

  // Fields (colours 32-bit ARGB, lengths 16.16).
  int carIndex;
  int wheelItem;
  int vinylItem;
  int paintColor;
  int modulationColor;
  int status;
  // The slot table: slot 0 holds one reference; every other node lives in
  // the tree below it.
  midp::array<m3g::Node*> nodes;
  m3g::Node* chassis;  // referenced while loaded
  midp::array<m3g::Node*> markers;  // each referenced
  int defaultChassisY;
  int chassisY;
  m3g::Texture2D* reflectionTexture;  // referenced
  AnimPlayer3D* animRig;              // referenced
  AnimPlayer3D* lightBarAnim;         // referenced
  int boundingBox[4];
  int boundingBoxBodykit[4];
  AnimPlayer3D* smokeAnims[SMOKE_COUNT];  // referenced

 private:
  // Loads the car named by carIndex and status; false (everything taken
  // released, the model unloaded) after a line naming what is missing.
  bool loadCar();
  bool prepareNodes(m3g::Node* shadowSource);
  // The loaders' common start.
  void beginLoad(int car, int status);
  // Stops a load: one line, everything released.
  bool failLoad(const char* what, int id, const char* file = nullptr);
  m3g::Node* part(int userId) const;
  // Part `userId` taken out of the chassis into `slot` under slot 4.
  m3g::Node* takePart(int userId, int slot);
  void show(int slot, bool on);
  bool shown(int slot) const;
  void applyPaint();
  void applyReflections(m3g::Texture2D* texture);
  // The third value of visual item `item` of `group`; false without one.
  bool itemValue(int group, int item, int& value) const;
  // A copy of `node` under `parent` at `at` (16.16) and the part scale,
  // stored in `slot`.
  m3g::Node* placeCopy(m3g::Node* node, m3g::Group* parent, int slot, const int* at, bool partScale);
  void mirroredCopies(m3g::Node* node, int locator, int slotA, int slotB);
  void orphanSlot(int slot);
};

MIDP_METACLASS(CarModelClass)
