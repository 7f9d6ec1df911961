// "cars.bin": twenty sport cars for sale, unlocking along the three career
// sectors, the police car and seven civilians.
#include "Areas.h"
#include "GameTables.h"
#include "iphone/common/engine/CarData.h"
#include "iphone/generic/ResourceManager.h"

namespace demodata {

namespace {

constexpr int ONE = 0x10000;

// Sport car c (0-19): its chassis model and textures by the resource table's
// order ("car_sport01.m3g" ... "car_sport20.m3g" and their textures).
int sportChassis(int c) { return c < 5 ? 9 + c : 22 + (c - 5); }
int sportTexture(int c) { return c < 5 ? 68 + 2 * c : 79 + 2 * (c - 5); }

// Where each sport car unlocks: (sector, event); event -1 unlocks it as soon
// as the sector is the current one.
const int kUnlock[DEMO_BUYABLE_CARS][2] = {{0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, 1}, {0, 3}, {0, 5},
                                           {1, -1}, {1, 1},  {1, 2},  {1, 3},  {1, 4}, {1, 5}, {1, 6},
                                           {2, -1}, {2, 1},  {2, 2},  {2, 4},  {2, 5}, {2, 6}};

// What sets the sport cars apart: the price, the last gear's top speed
// (before the loader's shift), first gear's pull and the steering rate,
// rising with each sector's class, each car with its own leaning.
// With the starting money (25000) a new career can buy any of the first
// four; once it owns car 0, car 1 is in reach outright, car 2 only by
// trading car 0 in and car 3 not at all.
struct Character {
  int price, topSpeed, accel, steering;
};
const Character kCharacter[DEMO_BUYABLE_CARS] = {
    {10000, 150, 0x28000, 0x6000},  // forgiving coupe
    {12500, 154, 0x2A000, 0x6C00},  // small and nimble, quick off the line
    {18000, 158, 0x27800, 0x7000},  // the sharp handler
    {23000, 162, 0x27000, 0x5C00},  // heavy cruiser, slow to start
    {26000, 166, 0x28800, 0x6200},  // honest pull and a strong top end
    {30000, 170, 0x2A800, 0x6A00},  // corner car
    {34000, 174, 0x2D000, 0x6600},  // turbo
    {38000, 178, 0x2B800, 0x6E00},  // all-rounder
    {42000, 182, 0x30000, 0x6800},  // electric launch
    {46000, 186, 0x31800, 0x7400},  // grip and a brutal launch
    {50000, 190, 0x2E000, 0x7200},  // stable at speed
    {54000, 194, 0x2F800, 0x7A00},  // track car
    {58000, 198, 0x33000, 0x7800},  // big power
    {63000, 202, 0x31000, 0x7C00},  // sprinter
    {68000, 206, 0x32800, 0x7600},  // brute
    {73000, 210, 0x34000, 0x7E00},  // grand tourer
    {78000, 214, 0x33800, 0x8600},  // wild aero
    {84000, 218, 0x35800, 0x8200},  // raw and loud
    {90000, 222, 0x36800, 0x8400},  // mid-engined
    {96000, 226, 0x37800, 0x8000},  // the fastest
};

// Text ids of the cars' makes and descriptions, clear of the menus' and the
// formatters' texts (89, 90, 98-108): the sport cars' descriptions with 74
// for the winged car 16 (its spoiler page frames the taller wing), one
// shared by the police car and the civilians. The makes are 60 on, with 58
// and 59 standing in for 74 and 87 (the volume title).
const int kDescriptionText[DEMO_BUYABLE_CARS] = {88, 91, 92, 93, 94, 95, 96, 97, 48, 49,
                                                 50, 51, 52, 53, 54, 55, 74, 56, 57, 45};
constexpr int kTrafficDescriptionText = 109;
int makeText(int c) { return c == 14 ? 58 : c == 27 ? 59 : 60 + c; }

DemoCar sportCar(int c) {
  DemoCar car{};
  const Character& k = kCharacter[c];
  car.make = makeText(c);
  car.description = kDescriptionText[c];
  car.chassis = sportChassis(c);
  car.texture = sportTexture(c);
  car.bodykit = sportTexture(c) + 1;
  // The engine loops of "sfx_engine01" ... "sfx_engine20", as media indices.
  car.soundHi = 50 + 3 * c;
  car.soundMed = 51 + 3 * c;
  car.soundLo = 52 + 3 * c;
  car.unlockSector = kUnlock[c][0];
  car.unlockEvent = kUnlock[c][1];
  car.requiredStylePoints = c < 7 ? 0 : 500 * (c - 6);
  car.price = k.price;
  car.tunerCostFactor = ONE + c * ONE / 10;  // 1.0 to 2.9, car 5 1.5 and car 15 2.5 exactly
  car.flags = 1;
  car.color = (0x30 + 9 * c) << 16 | (0xC0 - 7 * c) << 8 | (0x20 + 11 * c);
  car.defaultWheel = 50 + c % 4;  // "wheels.m3g" ids 50-53
  car.chassisYMinStock = ONE / 8;
  car.chassisYMaxStock = ONE / 4;
  car.chassisYMinBodykit = ONE / 16;
  car.chassisYMaxBodykit = ONE / 5;
  car.steeringInc = k.steering;
  car.steeringRecentreInc = 0x8000 + c * 0x100;
  car.steeringMax = 0x18000 + c * 0x400;
  car.rollOffset = 0x800;
  car.rollSlope = 0x1000 + c * 0x40;
  car.rollSteer = 0x400;
  const int gears = 3 + c % 4;  // 3 to 6
  for (int g = 0; g < gears; ++g) car.gears.push_back({k.accel - g * 0x6000, k.topSpeed * (g + 1) / gears});
  return car;
}

DemoCar trafficCar(int c) {
  DemoCar car{};
  const bool police = c == DEMO_POLICE_CAR;
  car.make = makeText(c);
  car.description = kTrafficDescriptionText;
  // "car_cop_pursuit.m3g" and its texture; the civilians share one texture.
  car.chassis = police ? 21 : 14 + (c - 21);
  car.texture = police ? 78 : 111;
  car.bodykit = car.texture;
  car.soundHi = 50;
  car.soundMed = 51;
  car.soundLo = 52;
  car.unlockSector = -1;
  car.unlockEvent = -1;
  car.tunerCostFactor = ONE;
  car.flags = police ? 4 : 8;
  car.color = police ? 0x101820 : 0x808080 + (c - 21) * 0x0A0604;
  car.defaultWheel = 54;  // the service wheel
  car.chassisYMinStock = car.chassisYMaxStock = car.chassisYMinBodykit = car.chassisYMaxBodykit = ONE / 8;
  car.steeringInc = 0x5000;
  car.steeringRecentreInc = 0x7000;
  car.steeringMax = 0x14000;
  car.rollSlope = 0x800;
  const int top = police ? 200 : 90;
  for (int g = 0; g < 4; ++g) car.gears.push_back({0x20000 - g * 0x5000, top * (g + 1) / 4});
  return car;
}

}  // namespace

const std::vector<DemoCar>& demoCars() {
  static const std::vector<DemoCar> cars = [] {
    std::vector<DemoCar> list;
    for (int c = 0; c < DEMO_CAR_COUNT; ++c) list.push_back(c < DEMO_BUYABLE_CARS ? sportCar(c) : trafficCar(c));
    return list;
  }();
  return cars;
}

bool writeCars(const Bundle& bundle) {
  const auto& lookups = ResourceManager::CAR_LOOKUPS;
  CarFileWriter w;
  for (const DemoCar& car : demoCars()) {
    CarRecord r;
    r.makeIndex = lookupIndex(lookups, car.make, "car make text");
    r.descriptionIndex = lookupIndex(lookups, car.description, "car description text");
    r.spareIndex = 0;
    r.chassisIndex = lookupIndex(lookups, car.chassis, "car chassis model");
    r.textureIndex = lookupIndex(lookups, car.texture, "car texture");
    r.bodykitIndex = lookupIndex(lookups, car.bodykit, "car body-kit texture");
    r.soundHiIndex = lookupIndex(lookups, car.soundHi, "car engine sound");
    r.soundMedIndex = lookupIndex(lookups, car.soundMed, "car engine sound");
    r.soundLoIndex = lookupIndex(lookups, car.soundLo, "car engine sound");
    for (int i : {r.makeIndex, r.descriptionIndex, r.chassisIndex, r.textureIndex, r.bodykitIndex, r.soundHiIndex,
                  r.soundMedIndex, r.soundLoIndex})
      if (i < 0) return false;
    r.unlockSector = car.unlockSector;
    r.unlockEvent = car.unlockEvent;
    r.requiredStylePoints = car.requiredStylePoints;
    r.price = car.price;
    r.tunerCostFactor = car.tunerCostFactor;
    r.flags = car.flags;
    r.color = car.color;
    r.defaultWheel = car.defaultWheel;
    r.chassisYMinStock = car.chassisYMinStock;
    r.chassisYMaxStock = car.chassisYMaxStock;
    r.chassisYMinBodykit = car.chassisYMinBodykit;
    r.chassisYMaxBodykit = car.chassisYMaxBodykit;
    r.steeringInc = car.steeringInc;
    r.steeringRecentreInc = car.steeringRecentreInc;
    r.steeringMax = car.steeringMax;
    r.rollOffset = car.rollOffset;
    r.rollSlope = car.rollSlope;
    r.rollSteer = car.rollSteer;
    for (const DemoCar::Gear& g : car.gears) r.gears.push_back({g.accel, g.topSpeed});
    w.add(r);
  }
  return bundle.writeResource(CarTable::RESOURCE_ID, w.toByteArray());
}

}  // namespace demodata
