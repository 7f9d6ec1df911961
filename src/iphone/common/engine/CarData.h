// The car table of "cars.bin": parallel per-car arrays indexed by car index,
// its reader and a writer of the same format.
#pragma once

#include <vector>

#include "iphone/microedition/InputStream.h"
#include "iphone/microedition/array.h"

struct CarTable {
  static constexpr int RESOURCE_ID = 37;  // "cars.bin"
  // Flag bits.
  static constexpr int FLAG_BUYABLE = 1;
  static constexpr int FLAG_POLICE = 4;
  static constexpr int FLAG_CIVILIAN = 8;
  // Minimum speed of a gear: the previous gear's top speed times 5/6.
  static constexpr int MIN_SPEED_FACTOR = 54613;

  int count() const { return makeText.length; }
  bool has(int c) const { return c >= 0 && c < count(); }

  midp::array<short> makeText;
  midp::array<short> descriptionText;
  midp::array<short> chassisModel;
  midp::array<short> bodyTexture;
  midp::array<short> bodykitTexture;
  midp::array<short> unlockSector;
  midp::array<short> unlockEvent;
  midp::array<int> requiredStylePoints;
  midp::array<int> price;
  midp::array<int> tunerCostFactor;  // 16.16
  midp::array<int> flags;
  midp::array<int> defaultColor;  // alpha 0xFF
  midp::array<int> defaultWheel;
  midp::array<int> chassisYMinStock;
  midp::array<int> chassisYMaxStock;
  midp::array<int> chassisYMinBodykit;
  midp::array<int> chassisYMaxBodykit;
  midp::array<int> steeringInc;
  midp::array<int> steeringRecentreInc;
  midp::array<int> steeringMax;
  midp::array<int> rollOffset;
  midp::array<int> rollSlope;
  midp::array<int> rollSteer;
  midp::array<signed char> numGears;
  midp::array<midp::array<int> > gearAccel;
  midp::array<midp::array<int> > gearMaxSpeed;  // file value << 12
  midp::array<midp::array<int> > gearMinSpeed;
  midp::array<int> engineSoundHi;
  midp::array<int> engineSoundMed;
  midp::array<int> engineSoundLo;
};

// Reads the whole file from a stream (referenced for the call, then closed).
// True with every table replaced; false on a null stream, a negative gear
// count or a short read, with every table empty.
bool readCarData(midp::InputStream* stream, CarTable& cars);

// One car record as stored: the index bytes (into CAR_LOOKUPS) and the raw
// values. Each is written in its low 8 or 32 bits.
struct CarRecord {
  int makeIndex = 0;
  int descriptionIndex = 0;
  int spareIndex = 0;
  int chassisIndex = 0;
  int textureIndex = 0;
  int bodykitIndex = 0;
  int unlockSector = 0;
  int unlockEvent = 0;
  int requiredStylePoints = 0;
  int price = 0;
  int tunerCostFactor = 0x10000;
  int flags = 0;
  int color = 0;
  int defaultWheel = 0;
  int chassisYMinStock = 0;
  int chassisYMaxStock = 0;
  int chassisYMinBodykit = 0;
  int chassisYMaxBodykit = 0;
  int spare = 0;
  int steeringInc = 0;
  int steeringRecentreInc = 0;
  int steeringMax = 0;
  int rollOffset = 0;
  int rollSlope = 0;
  int rollSteer = 0;
  struct Gear {
    int accel;
    int topSpeed;  // before the shift by 12
  };
  std::vector<Gear> gears;
  int soundHiIndex = 0;
  int soundMedIndex = 0;
  int soundLoIndex = 0;
};

class CarFileWriter {
 public:
  void add(const CarRecord& car) { m_cars.push_back(car); }
  // The count byte, then every record (77 + 8 G bytes each).
  midp::array<signed char> toByteArray() const;

 private:
  std::vector<CarRecord> m_cars;
};
