// Seeds of event_table_fuzz: the bundle's "events.bin", a file of no
// sectors and a small one with cut-scenes in a slot past the eight, a slot
// given twice, events without opponents and a sector without events.
#include "SeedSupport.h"
#include "iphone/common/engine/EventData.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "event_table_seeds");
  bool ok = fuzzsupport::copyBundleFile("events.bin", dir + "/bundle-events.bin");
  ok = fuzzsupport::writeFile(dir + "/none.bin", EventFileWriter().toByteArray()) && ok;

  EventFileWriter small;
  EventFileWriter::SectorRecord sector;
  sector.nameIndex = 1;
  for (int q = 0; q < 9; ++q) sector.mapQuadIndices[q] = q * 3;
  sector.mapX = 10;
  sector.mapY = 20;
  sector.mapWidth = 200;
  sector.mapHeight = 120;
  for (int e = 0; e < 3; ++e) {
    EventFileWriter::EventRecord ev;
    ev.titleIndex = e;
    ev.type = e == 2 ? eventdata::TYPE_COUNT : e;  // the last of a type past the names
    ev.trackIndex = e;
    ev.laps = 3;
    ev.prizeMoney = 2500 * (e + 1);
    ev.timeLimit = 90;
    ev.skill = 0x8000;
    for (int q = 0; q < 4; ++q) ev.quadIndices[q] = 10 + q;
    if (e == 0) {
      ev.cutscenes.push_back({0, {{1, 2, 3}, {2, 0xFF, 4}}});
      ev.cutscenes.push_back({9, {{3, 3, 5}}});  // dropped
      ev.cutscenes.push_back({0, {{4, 4, 6}}});  // replaces slot 0
      ev.cutscenes.push_back({7, {}});
    }
    if (e != 1)
      for (int o = 0; o < 2 + e; ++o) ev.opponents.push_back({o, 0x10000 - 0x1000 * o, o & 1});
    sector.events.push_back(ev);
  }
  small.add(sector);
  EventFileWriter::SectorRecord empty;
  empty.nameIndex = 0xFF;
  small.add(empty);
  ok = fuzzsupport::writeFile(dir + "/small.bin", small.toByteArray()) && ok;
  return ok ? 0 : 1;
}
