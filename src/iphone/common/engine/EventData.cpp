/*
 * Turns the bytes of "events.bin" into sectors with their events and cut-scenes, and writes the
 * same layout back. readEventData walks the stream strictly in order and hands each event to
 * readEvent, which hands each cut-scene to readCutscene. All three share one Reader, whose failure
 * sticks and ends their loops. Lookup indices are swapped for resource ids on reading, while the
 * writer emits them as given, so a change of field order or width has to be made on both sides.
 */
#include "iphone/common/engine/EventData.h"

#include "iphone/common/engine/DataFile.h"
#include "iphone/generic/BigEndianWriter.h"
#include "iphone/generic/ResourceManager.h"

using datafile::entry;
using datafile::unsignedEntry;

namespace eventdata {

bool isRaceEvent(int type) {
  return type == TYPE_CIRCUIT || type == TYPE_SPRINT || type == TYPE_LAP_KNOCKOUT || type == TYPE_HIGHWAY_BATTLE;
}

// The table is indexed by type, so its order has to follow the enum: TYPE_HOT_CAR, 5, gives 263.
int eventName(int type) {
  static const short kNames[TYPE_COUNT] = {258, 259, 264, 260, 265, 263, 261, 262, 477, 41};
  return type >= 0 && type < TYPE_COUNT ? kNames[type] : 2;
}

}  // namespace eventdata

namespace {

void readCutscene(datafile::Reader& in, Event& e) {
  const int slot = in.s8();
  // A negative count fails the reader and comes back as 0, so no step is read and the slot is left
  // as it was.
  const int n = in.count8();
  midp::array<CutsceneStep> steps(n);
  for (int i = 0; i < n && in.ok(); ++i) {
    steps[i].kind = entry(ResourceManager::CUTSCENE_ANIMS, in.s8());
    steps[i].nextPortrait = entry(ResourceManager::CUTSCENE_ANIMS, in.s8());
    steps[i].text = entry(ResourceManager::CUTSCENE_STRINGS, in.s8());
  }
  // A slot outside the eight is dropped; its steps were read all the same,
  // so the next record starts where it should.
  if (in.ok() && slot >= 0 && slot < Event::CUTSCENE_SLOTS) e.cutscenes[slot].steps = steps;
}

void readEvent(datafile::Reader& in, Event& e) {
  e.titleText = static_cast<short>(entry(ResourceManager::STRING_EVENT_TITLES, in.s16()));
  e.type = static_cast<signed char>(in.s8());
  // Only the low 8 bits are kept: a missing entry, -1, becomes 0xFF and is -1 again as a signed
  // char.
  e.track = static_cast<signed char>(entry(ResourceManager::EVENTS_LOOKUPS, in.s8()) & 0xFF);
  e.laps = static_cast<signed char>(in.s8());
  e.prizeMoney = in.s32();
  e.opponentSpreadStart = in.s32();
  e.opponentSpreadEnd = in.s32();
  e.raceSetting1 = in.s32();
  e.raceSetting2 = static_cast<signed char>(in.s8());
  e.raceSetting3 = static_cast<signed char>(in.s8());
  e.hotCarHealthLimit = in.s32();
  e.playerCar = entry(ResourceManager::EVENTS_LOOKUPS, in.s8());
  e.playerCarColor = in.s32();
  e.target = in.s32();
  e.timeLimit = static_cast<unsigned short>(in.u16());
  e.skill = in.s32();
  e.countValue = static_cast<short>(in.s16());
  // A missing entry comes back as 0xFFFF, which turns into -1 in the short.
  for (short& q : e.eventQuads) q = static_cast<short>(unsignedEntry(ResourceManager::EVENTS_QUAD_LOOKUPS, in.s8()));
  const int q = in.count8();
  for (int i = 0; i < q && in.ok(); ++i) readCutscene(in, e);
  const int m = in.count8();
  // An event without opponents keeps its three arrays as they were made.
  if (m == 0 || !in.ok()) return;
  e.opponentCars = midp::array<int>(m);
  e.opponentDifficulty = midp::array<int>(m);
  e.opponentSpoiler = midp::array<int>(m);
  // The three arrays run in parallel: position i in each describes the same opponent.
  for (int i = 0; i < m && in.ok(); ++i) {
    e.opponentCars[i] = entry(ResourceManager::EVENT_OPPONENTS, in.s8());
    e.opponentDifficulty[i] = in.s32();
    e.opponentSpoiler[i] = in.s8();
  }
}

}  // namespace

bool readEventData(midp::InputStream* stream, midp::array<Sector>& sectors) {
  datafile::Reader in(stream);
  const int count = in.count8();
  // Filled on the side, so a file that breaks off halfway never leaves some of its sectors with
  // the caller.
  midp::array<Sector> read(count);
  for (int s = 0; s < count && in.ok(); ++s) {
    Sector& sector = read[s];
    sector.nameText = static_cast<short>(unsignedEntry(ResourceManager::EVENTS_LOOKUPS, in.s8()));
    for (short& q : sector.mapQuads) q = static_cast<short>(unsignedEntry(ResourceManager::EVENTS_QUAD_LOOKUPS, in.s8()));
    sector.mapX = in.s16();
    sector.mapY = in.s16();
    sector.mapWidth = in.s16();
    sector.mapHeight = in.s16();
    const int e = in.count8();
    sector.events = midp::array<Event>(e);
    for (int i = 0; i < e && in.ok(); ++i) readEvent(in, sector.events[i]);
  }
  in.close();
  // ok() only reads the reader's own flag, so it can still be asked after the close.
  sectors = in.ok() ? read : midp::array<Sector>();
  return in.ok();
}

midp::array<signed char> EventFileWriter::toByteArray() const {
  BigEndianWriter out;
  // Counts go out in one byte and are read back signed, so 127 is the largest that works: 128
  // would come back as -128 and the file would be refused.
  out.u8(static_cast<int>(m_sectors.size()));
  for (const SectorRecord& s : m_sectors) {
    out.u8(s.nameIndex);
    for (int q : s.mapQuadIndices) out.u8(q);
    // The low 16 bits carry negative positions too: -5 is stored as 0xFFFB and read back by s16 as
    // -5.
    out.u16(s.mapX);
    out.u16(s.mapY);
    out.u16(s.mapWidth);
    out.u16(s.mapHeight);
    out.u8(static_cast<int>(s.events.size()));
    for (const EventRecord& e : s.events) {
      out.u16(e.titleIndex);
      out.u8(e.type);
      out.u8(e.trackIndex);
      out.u8(e.laps);
      out.u32(e.prizeMoney);
      out.u32(e.opponentSpreadStart);
      out.u32(e.opponentSpreadEnd);
      out.u32(e.raceSetting1);
      out.u8(e.raceSetting2);
      out.u8(e.raceSetting3);
      out.u32(e.hotCarHealthLimit);
      out.u8(e.playerCarIndex);
      out.u32(e.playerCarColor);
      out.u32(e.target);
      out.u16(e.timeLimit);
      out.u32(e.skill);
      out.u16(e.countValue);
      for (int q : e.quadIndices) out.u8(q);
      out.u8(static_cast<int>(e.cutscenes.size()));
      for (const CutsceneRecord& c : e.cutscenes) {
        out.u8(c.slot);
        out.u8(static_cast<int>(c.steps.size()));
        for (const Step& st : c.steps) {
          out.u8(st.kindIndex);
          out.u8(st.nextPortraitIndex);
          out.u8(st.textIndex);
        }
      }
      out.u8(static_cast<int>(e.opponents.size()));
      for (const Opponent& o : e.opponents) {
        out.u8(o.carIndex);
        out.u32(o.difficulty);
        out.u8(o.spoiler);
      }
    }
  }
  return out.toByteArray();
}
