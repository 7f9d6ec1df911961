// A small tuner catalogue and five cars for the tuner and garage tests.
#pragma once

#include "iphone/common/engine/CarData.h"
#include "iphone/common/engine/TunerShop.h"

namespace tunerfixture {

constexpr int ONE = 0x10000;

// Type 0: top speed (items 1000, 1500, 2500), acceleration (1500, 2500),
// handling (two items), nitro (empty). Type 1: body kit (3000, 3001), paint,
// spoiler, suspension, vinyl, wheels (400, 900). Type 2: one group.
inline midp::array<signed char> shopFile() {
  TunershopFileWriter w;
  w.add({0, {{1, 0, 0, {{2, 1000, 0x11000, 0}, {3, 1500, 0x12000, 0}, {4, 2500, 0x13000, 0}}},
             {5, 1, 6, {{7, 1500, 0x14000, 0}, {8, 2500, 0x15000, 0}}},
             {9, 2, 0, {{10, 100, 0x18000, 0}, {11, 200, 0x1C000, 0}}},
             {12, 3, 0, {}}}});
  w.add({6, {{13, 4, 0, {{14, 3000, 0, 0}, {15, 3001, 0, 0}}},
             {16, 5, 0, {{17, 800, 0, 0}}},
             {18, 6, 0, {{19, 1500, 0, 7}}},
             {20, 7, 0, {{21, 600, 0, 0}}},
             {22, 8, 0, {{23, 0, 0, -1}, {24, 700, 0, 0}}},
             {25, 9, 0, {{26, 400, 0, -1}, {27, 900, 0, 3}}}}});
  w.add({83, {{83, 200, 200, {{-1, 50, 0, 0}}}}});
  return w.toByteArray();
}

// Cars with tuner cost factors 1.0, 1.5, 2.0, 2.01 and 2.5, each priced
// 20000.
inline midp::array<signed char> carFile() {
  CarFileWriter w;
  for (int f : {ONE, ONE + ONE / 2, 2 * ONE, 2 * ONE + 655, 2 * ONE + ONE / 2}) {
    CarRecord r;
    r.tunerCostFactor = f;
    r.price = 20000;
    r.steeringInc = 0x8000;
    w.add(r);
  }
  return w.toByteArray();
}

}  // namespace tunerfixture
