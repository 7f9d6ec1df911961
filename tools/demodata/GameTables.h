// The demo's game data tables as the game reads them back: cars, sectors and
// events, environments, tracks, splines and track-object types. The writers
// (Cars.cpp, Events.cpp, Tracks.cpp) store each value as the index of its
// lookup table that gives it, and stop when the table has no such entry;
// tests compare what the loaders read with these lists.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

#include "iphone/common/engine/EventData.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/microedition/array.h"

namespace demodata {

// Reverse lookups for the writers: the index of value in the table, or -1
// after printing a line naming what was looked up.
template <size_t N>
int lookupIndex(const short (&table)[N], int value, const char* what);

struct DemoCar {
  // Values the lookups give (CAR_LOOKUPS).
  int make, description, chassis, texture, bodykit;
  int soundHi, soundMed, soundLo;
  // Stored as they are.
  int unlockSector, unlockEvent;  // -1: unlocked from the start of the sector
  int requiredStylePoints, price, tunerCostFactor, flags;
  int color;  // 0x00RRGGBB: the loader adds the alpha
  int defaultWheel;
  int chassisYMinStock, chassisYMaxStock, chassisYMinBodykit, chassisYMaxBodykit;
  int steeringInc, steeringRecentreInc, steeringMax;
  int rollOffset, rollSlope, rollSteer;
  struct Gear {
    int accel, topSpeed;  // top speed before the loader's shift by 12
  };
  std::vector<Gear> gears;
};

constexpr int DEMO_CAR_COUNT = 28;
constexpr int DEMO_BUYABLE_CARS = 20;     // 0-19, sport cars sold by the dealer
constexpr int DEMO_MENU_CAR = 11;         // shown when no car is owned
constexpr int DEMO_TUTORIAL_CAR = 17;     // lent for the tutorial race
constexpr int DEMO_POLICE_CAR = 20;       // 21-27 are civilians
const std::vector<DemoCar>& demoCars();

// Six sectors: three career sectors of eight events (types 0-7), the drift
// sector of five, the tutorial and LAN sector, and a special one.
midp::array<Sector> demoSectors();
// Event (0, 0) opens with three messages from one sender and two from
// another; the last is this text, long enough to take more than one page.
constexpr int DEMO_LONG_MESSAGE_TEXT = 421;
// The help page's text, several pages of it (more than 25 lines).
constexpr int DEMO_HELP_TEXT = 422;

struct DemoEnvironment {
  int model, map, skyDome, skyTexture;  // TRACK_LOOKUPS values
  int fogColor;
};
struct DemoTrackRecord {
  int environment;
  int dataResource;  // TRACK_LOOKUPS value
  int flags;         // 2: point to point
  int distance;
};
const std::vector<DemoEnvironment>& demoEnvironments();
const std::vector<DemoTrackRecord>& demoTrackRecords();

// One spline per piece the tracks' sections are laid from (RaceTracks.h):
// its bounding box (minimum x, minimum z, maximum x, maximum z) and nodes
// (x, y, z, corner rating), in the piece's own frame.
struct DemoSpline {
  int box[4];
  std::vector<std::vector<int> > nodes;
};
const std::vector<DemoSpline>& demoSplines();

struct DemoObject {
  int carType, model;  // OBJECT_LOOKUPS values
  int flags, cost, weight, healthMultiplier;
  int color;  // 0x00RRGGBB
};
constexpr int DEMO_OBJECT_TYPES = 45;  // track-object types 0-44
const std::vector<DemoObject>& demoObjects();

// The tuner shop: type 0 with the four performance groups, type 1 with the
// six visual groups; no levels (the career makes them).
midp::array<UpgradeType> demoTunershop();

template <size_t N>
int lookupIndex(const short (&table)[N], int value, const char* what) {
  for (size_t i = 0; i < N; ++i)
    if (table[i] == value) return static_cast<int>(i);
  std::fprintf(stderr, "make_demo_data: %s %d is not in its lookup table\n", what, value);
  return -1;
}

}  // namespace demodata
