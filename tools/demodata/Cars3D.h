// The demo cars' 3D files: a chassis file per car record, the shared car
// rig, the wheels, the effects file and the car textures. The builders make
// the live objects the generator writes, so tests can change one before
// writing it.
//
// Chassis files are in model units (the game scales parts by 0.1): a car is
// about 40 long along z (front at +z), 18 wide and 10-15 high, standing on
// y = -1.8 below its parts' origin.
#pragma once

#include "iphone/microedition/array.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Mesh.h"

namespace demodata {

// A car's side profile: half length and half width, the sill, the waist at
// the rear and the front, the roof, and where the cabin's foot and roof
// begin and end along z (rear to front).
struct CarShape {
  const char* name;
  float length, width;
  float sill, waistRear, waistFront, roof;
  float cabinRear, roofRear, roofFront, cabinFront;
};

// The shape of each car record's chassis (coupé, hatchback, saloon, van,
// police saloon and the civilians).
CarShape demoCarShape(int car);

// User ids of the spoilers every chassis carries (stock lip, wing, tall
// wing) and of the wheels in "wheels.m3g".
constexpr int DEMO_SPOILER_IDS[3] = {150, 151, 152};
constexpr int DEMO_WHEEL_IDS[5] = {50, 51, 52, 53, 54};

// The sport car whose chassis has no locator 32 (its front wheels' place).
constexpr int DEMO_CAR_WITHOUT_LOCATOR_32 = 15;

// Car c's chassis file root (count 0).
m3g::Group* buildChassis(int car);
// "animrig_car.m3g": groups 12 (body) and 13 (shadow) with translation and
// orientation tracks over the car-rig clips (count 0).
m3g::Group* buildCarRig();
// "wheels.m3g": a root group holding one wheel mesh per id (count 0).
m3g::Group* buildWheels();
// The image of a car texture resource: a body or body-kit texture, the
// master texture (111), the locked-car texture (163), the spoilers' (297) or a wheel texture
// (326, 327) (count 0).
m3g::Image2D* buildCarTexture(int resource);
// The roots of "fx.m3g", each referenced: 20 the car shadow, 9 the police
// light bar, the race's car effects (brake lights 0, markers 1-8, headlights
// 10, health bar 11, sparks 12, boost 13 and 19, nitro flames 14-18,
// slipstream 22 and 23, smoke 21, 24, 25), empty groups elsewhere.
midp::array<m3g::Object3D*> buildFx();

// The vinyl textures (310-313): four vinyls stacked in 512 texel rows, 128
// rows each (stripes, flames, chequers, a number), clear around the shapes
// (count 0).
m3g::Image2D* buildVinylTexture(int resource);

// Effect templates the race scene hands to the car models (count 0 each),
// each with its own appearance and colours.
// Head and brake light glows: additive quads facing out of the car.
m3g::Node* buildHeadlightGlow();
m3g::Node* buildBrakeLightGlow();
// A nitro flame flickering over any world time (a 200 ms loop).
m3g::Node* buildNitroFlame();
// A tyre-smoke puff animated over a clip triple: kind 0 clips 2, 1, 3
// (start, loop, end), kind 1 clips 47, 48, 49, kind 2 clips 5, 4, 6.
m3g::Node* buildSmokePuff(int kind);
// A health bar, full at time 0 and empty at 2000 ms.
m3g::Node* buildHealthBar();
// The marker of race position p (0-7).
m3g::Node* buildRaceMarker(int p);
// A collision's spark burst, flying out and fading over clip 13
// (RaceCamera.cpp).
m3g::Node* buildSparkBurst();

}  // namespace demodata
