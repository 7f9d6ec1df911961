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

// Car c's chassis file root (count 0).
m3g::Group* buildChassis(int car);
// "animrig_car.m3g": groups 12 (body) and 13 (shadow) with translation and
// orientation tracks over the car-rig clips (count 0).
m3g::Group* buildCarRig();
// "wheels.m3g": a root group holding one wheel mesh per id (count 0).
m3g::Group* buildWheels();
// The image of a car texture resource: a body or body-kit texture, the
// master texture (111), the locked-car texture (163) or a wheel texture
// (326, 327) (count 0).
m3g::Image2D* buildCarTexture(int resource);
// The roots of "fx.m3g", each referenced: 20 the car shadow, 9 the police
// light bar, empty groups elsewhere.
midp::array<m3g::Object3D*> buildFx();

// Texture columns of the car texture atlas (128 x 64 texels): u ranges.
struct UvRect {
  float u0, v0, u1, v1;
};
UvRect atlasPaintTop();
UvRect atlasPaintSide();

}  // namespace demodata
