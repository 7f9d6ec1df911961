// The small game data the career record targets lay records out by: cars,
// tracks, sectors with events and cut-scenes, and a tuner catalogue, written
// by the data files' writers and read back by their readers.
#pragma once

#include <vector>

#include "iphone/common/engine/CarData.h"
#include "iphone/common/engine/CareerRecord.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/engine/TrackData.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/microedition/ByteArrayInputStream.h"

namespace fuzzsupport {

struct CareerTables {
  CarTable cars;
  TrackTable tracks;
  midp::array<Sector> sectors;
  midp::array<UpgradeType> upgrades;

  CareerData data() { return CareerData{cars, tracks.trackCount(), sectors, upgrades}; }
};

inline midp::InputStream* streamOver(midp::array<signed char> bytes) { return new midp::ByteArrayInputStream(bytes); }

// Four cars, three tracks, four sectors (the drift sector with two events),
// a performance type of four groups and a visual type of six. False when a
// reader refuses what its writer wrote.
inline bool makeCareerTables(CareerTables& t) {
  CarFileWriter cars;
  for (int c = 0; c < 4; ++c) {
    CarRecord car;
    car.makeIndex = 1 + c;
    car.chassisIndex = 10 + c;
    car.textureIndex = 20 + c;
    car.bodykitIndex = 30 + c;
    car.price = 10000 * (c + 1);
    car.tunerCostFactor = 0x10000 + 0x8000 * c;
    car.flags = c == 3 ? CarTable::FLAG_POLICE : CarTable::FLAG_BUYABLE;
    car.color = 0x102030 * (c + 1);
    for (int g = 0; g < 3 + c % 3; ++g) car.gears.push_back({0x30000 - 0x4000 * g, 60 + 40 * g});
    cars.add(car);
  }
  TrackFileWriter tracks;
  tracks.addEnvironment({1, 2, 3, 4, 0x405060});
  tracks.addEnvironment({5, 6, 7, 8, 0x708090});
  for (int k = 0; k < 3; ++k) tracks.addTrack({k % 2, 9 + k, k == 2 ? TrackTable::FLAG_POINT_TO_POINT : 0, 4000 + k});
  EventFileWriter events;
  const int eventCounts[] = {2, 1, 3, 2};
  for (int s = 0; s < 4; ++s) {
    EventFileWriter::SectorRecord sector;
    sector.nameIndex = s;
    for (int e = 0; e < eventCounts[s]; ++e) {
      EventFileWriter::EventRecord ev;
      ev.type = s == CareerRecord::DRIFT_SECTOR ? eventdata::TYPE_DRIFT : e % 3;
      ev.trackIndex = e % 3;
      ev.laps = 2;
      ev.prizeMoney = 1000 * (e + 1);
      if (e == 0) ev.cutscenes.push_back({0, {{1, 2, 3}, {2, 1, 4}}});
      if (s == 2 && e == 1) ev.cutscenes.push_back({5, {{3, 3, 5}}});
      ev.opponents.push_back({e % 4, 0x8000, 0});
      sector.events.push_back(ev);
    }
    events.add(sector);
  }
  TunershopFileWriter shop;
  for (int type = 0; type < 2; ++type) {
    TunershopFileWriter::Type ty{type, {}};
    for (int g = 0; g < (type == tunershop::TYPE_PERFORMANCE ? 4 : 6); ++g) {
      TunershopFileWriter::Group group{2 + g, g % 10, 3 + g, {}};
      for (int i = 0; i < 3 - type; ++i) group.items.push_back({4 + i, 500 * (i + 1), 0x10000 + 0x2000 * i, i});
      ty.groups.push_back(group);
    }
    shop.add(ty);
  }
  // The engine's order: tracks, cars, the catalogue, then the events.
  return readTrackData(streamOver(tracks.toByteArray()), t.tracks) &&
         readCarData(streamOver(cars.toByteArray()), t.cars) &&
         readTunershopData(streamOver(shop.toByteArray()), t.upgrades) &&
         readEventData(streamOver(events.toByteArray()), t.sectors);
}

}  // namespace fuzzsupport
