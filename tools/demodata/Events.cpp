// "events.bin": three career sectors of eight events each covering the eight
// race and challenge types, the drift sector of five, the tutorial and LAN
// sector and a special sector; cut-scenes in slots 0, 1, 2, 5 and 7.
#include "Areas.h"
#include "GameTables.h"
#include "MenuArt.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/generic/ResourceManager.h"

namespace demodata {

namespace {

constexpr int ONE = 0x10000;
using namespace eventdata;

// Tracks of the career sectors by event (the event's type is its index).
const int kCareerTracks[3][8] = {
    {1, 5, 20, 2, 7, 4, 14, 3},     // hillside and around
    {15, 11, 10, 13, 8, 9, 19, 16}, // dockside and the causeway
    {18, 5, 10, 2, 24, 23, 19, 3},  // bayside
};
// Hot-car events: the car lent and its colour.
const int kHotCars[3][2] = {{5, 0xD02020}, {12, 0x2040E0}, {18, 0xF0C000}};

CutsceneStep message(int sender, int next, int text) {
  CutsceneStep s;
  s.kind = sender;
  s.nextPortrait = next;
  s.text = text;
  return s;
}

// The message texts of the cut-scene table (its entries below the movies),
// handed out in table order.
class Texts {
 public:
  explicit Texts(int start = 0) : m_next(start) {}
  int next() {
    const auto& table = ResourceManager::CUTSCENE_STRINGS;
    const int n = static_cast<int>(sizeof table / sizeof table[0]);
    for (int i = 0; i < n; ++i) {
      const int t = table[(m_next + i) % n];
      if (t < 539) {
        m_next = (m_next + i + 1) % n;
        return t;
      }
    }
    return 2;
  }

 private:
  int m_next = 0;
};

// A cut-scene of messages between portraits 2, 6 and 5.
Cutscene messages(int count, Texts& texts) {
  static const int kSenders[3] = {2, 6, 5};
  Cutscene c;
  c.steps = midp::array<CutsceneStep>(count);
  for (int i = 0; i < count; ++i)
    c.steps[i] = message(kSenders[i % 3], i + 1 < count ? kSenders[(i + 1) % 3] : -1, texts.next());
  return c;
}

// The messages the career map and event select show while the event is
// the sector's next one: a sender that talks, then stills (6 then 5), and
// on the later events a second sender (4 then 3).
Cutscene nextEventMessages(int count, Texts& texts) {
  static const int kSenders[2][2] = {{6, 5}, {4, 3}};
  Cutscene c;
  c.steps = midp::array<CutsceneStep>(count);
  for (int i = 0; i < count; ++i) c.steps[i] = message(kSenders[i % 2][0], kSenders[i % 2][1], texts.next());
  return c;
}

// Three messages from one sender, then two from another, the last long.
Cutscene conversation(Texts& texts) {
  static const int kSenders[5] = {2, 2, 2, 6, 6};
  Cutscene c;
  c.steps = midp::array<CutsceneStep>(5);
  for (int i = 0; i < 5; ++i) c.steps[i] = message(kSenders[i], -1, i < 4 ? texts.next() : DEMO_LONG_MESSAGE_TEXT);
  return c;
}

Cutscene movie(int resource) {
  Cutscene c;
  c.steps = midp::array<CutsceneStep>(1);
  c.steps[0] = message(CutsceneStep::KIND_MOVIE, -1, resource);
  return c;
}

void setOpponents(Event& e, int count, int first) {
  static const int kOpponentCars[16] = {3, 4, 5, 2, 6, 8, 7, 13, 12, 9, 14, 10, 11, 17, 16, 18};
  e.opponentCars = midp::array<int>(count);
  e.opponentDifficulty = midp::array<int>(count);
  e.opponentSpoiler = midp::array<int>(count);
  for (int i = 0; i < count; ++i) {
    e.opponentCars[i] = kOpponentCars[(first + i) % 16];
    e.opponentDifficulty[i] = ONE / 4 + (first + i) % 6 * (ONE / 8);
    e.opponentSpoiler[i] = (first + i) % 4 - 1;  // -1 none, else spoiler 0-2
  }
}

// The event's quads on the map and the event select (MenuArt.h).
void setQuads(Event& e, int sector, int event) {
  const std::array<int, 4> quads = menuart::eventQuads(sector, event);
  for (int q = 0; q < 4; ++q) e.eventQuads[q] = quads[size_t(q)];
}

Event careerEvent(int s, int e, Texts& texts) {
  Event ev;
  ev.type = static_cast<signed char>(e);
  ev.titleText = ResourceManager::STRING_EVENT_TITLES[s * 8 + e];
  ev.track = static_cast<signed char>(kCareerTracks[s][e]);
  ev.laps = static_cast<signed char>(e == TYPE_CIRCUIT ? 2 : e == TYPE_LAP_KNOCKOUT ? 3 : 1);
  ev.prizeMoney = 1000 + 500 * e + 2000 * s;
  ev.skill = ONE / 2 + s * (ONE / 5);
  // The race field: opponents from 0.2 to 0.6 (a tenth more each sector),
  // traffic at density 1.0 with at most four civilians.
  ev.opponentSpreadStart = ONE / 5 + s * (ONE / 10);
  ev.opponentSpreadEnd = 3 * ONE / 5 + s * (ONE / 10);
  ev.raceSetting1 = ONE;
  ev.raceSetting2 = 4;
  ev.raceSetting3 = 0;
  setQuads(ev, s, e);
  switch (e) {
    case TYPE_CIRCUIT:
    case TYPE_SPRINT:
    case TYPE_LAP_KNOCKOUT:
      setOpponents(ev, 3, s * 3 + e);
      // The first circuit lists its first opponent's car twice.
      if (s == 0 && e == TYPE_CIRCUIT) ev.opponentCars[2] = ev.opponentCars[0];
      break;
    case TYPE_COP_TAKEOUT:
      ev.countValue = static_cast<short>(2 + s);  // cops to take out
      ev.timeLimit = static_cast<unsigned short>(120 + 30 * s);
      break;
    case TYPE_CHASEDOWN:
      setOpponents(ev, 1, s + 7);
      ev.timeLimit = static_cast<unsigned short>(90 + 15 * s);
      break;
    case TYPE_HOT_CAR:
      ev.playerCar = kHotCars[s][0];
      ev.playerCarColor = static_cast<int>(0xFF000000u | static_cast<unsigned>(kHotCars[s][1]));
      ev.hotCarHealthLimit = 40 * ONE;
      break;
    case TYPE_BOUNTY:
      // A race of hits reaches it: a hit pays up to its object's cost
      // (50 to 500), a share by the speed.
      ev.target = 2000 + 1000 * s;
      ev.timeLimit = 180;
      ev.raceSetting1 = 0;  // no traffic
      break;
    case TYPE_HIGHWAY_BATTLE:
      setOpponents(ev, 1, s + 11);
      break;
    default:
      break;
  }
  // Messages before the first and after the last event of a sector, and the
  // opening movie after the first race.
  if (e == 0) ev.cutscenes[0] = s == 0 ? conversation(texts) : messages(3, texts);
  if (e == 7) ev.cutscenes[2] = messages(2, texts);
  // The first sector's last race, won, ends with a movie.
  if (s == 0 && e == 7) ev.cutscenes[7] = movie(539);
  if (s == 0 && e == 0) ev.cutscenes[1] = movie(539);
  if (e == 3) ev.cutscenes[1] = messages(2, texts);
  // Messages on the map for the second and the sixth event, texts of their
  // own so that the other cut-scenes keep theirs.
  if (e == 1 || e == 5) {
    Texts own(s * 8 + e);
    ev.cutscenes[5] = nextEventMessages(e == 1 ? 1 : 2, own);
  }
  return ev;
}

Event driftEvent(int e) {
  Event ev;
  ev.type = TYPE_DRIFT;
  ev.titleText = ResourceManager::STRING_EVENT_TITLES[24 + e];
  ev.track = static_cast<signed char>(25 + e);
  ev.laps = 1;
  ev.prizeMoney = 2000 + 500 * e;
  ev.target = 5000 + 1000 * e;
  ev.timeLimit = 90;
  ev.skill = ONE / 2;
  ev.raceSetting1 = ONE / 2;
  ev.raceSetting2 = 2;
  setQuads(ev, 3, e);
  return ev;
}

Sector sector(int nameText, int index, int x, int y, int events) {
  Sector s;
  s.nameText = static_cast<short>(nameText);
  const std::array<int, 9> quads = menuart::sectorQuads(index);
  for (int q = 0; q < 9; ++q) s.mapQuads[q] = quads[size_t(q)];
  s.mapX = x;
  s.mapY = y;
  s.mapWidth = 120;
  s.mapHeight = 90;
  s.events = midp::array<Event>(events);
  return s;
}

}  // namespace

midp::array<Sector> demoSectors() {
  Texts texts;
  midp::array<Sector> sectors(6);
  const int kNames[6] = {225, 226, 227, 477, 12, 2};
  for (int s = 0; s < 3; ++s) {
    sectors[s] = sector(kNames[s], s, 20 + 150 * s, 40 + 60 * s, 8);
    for (int e = 0; e < 8; ++e) sectors[s].events[e] = careerEvent(s, e, texts);
  }
  sectors[3] = sector(kNames[3], 3, 180, 200, 5);
  for (int e = 0; e < 5; ++e) sectors[3].events[e] = driftEvent(e);

  // The tutorial race (event 0) and the LAN race.
  sectors[4] = sector(kNames[4], 4, 0, 0, 2);
  Event& tutorial = sectors[4].events[0];
  tutorial.type = TYPE_TUTORIAL;
  tutorial.titleText = ResourceManager::STRING_EVENT_TITLES[29];
  tutorial.track = 0;
  tutorial.laps = 1;
  tutorial.skill = ONE / 4;
  // Traffic for its traffic lesson, which switches it on and off.
  tutorial.raceSetting1 = ONE / 2;
  tutorial.raceSetting2 = 3;
  tutorial.raceSetting3 = 3;
  setOpponents(tutorial, 1, 0);
  setQuads(tutorial, 4, 0);
  tutorial.cutscenes[0] = messages(2, texts);
  // Its messages after a win and after a loss.
  tutorial.cutscenes[2] = messages(1, texts);
  tutorial.cutscenes[3] = messages(1, texts);
  Event& lan = sectors[4].events[1];
  lan = careerEvent(0, TYPE_CIRCUIT, texts);
  lan.cutscenes = midp::array<Cutscene>(Event::CUTSCENE_SLOTS);
  lan.track = 18;
  setOpponents(lan, 3, 9);
  setQuads(lan, 4, 1);

  sectors[5] = sector(kNames[5], 5, 0, 0, 1);
  sectors[5].events[0] = careerEvent(1, TYPE_CIRCUIT, texts);
  sectors[5].events[0].cutscenes = midp::array<Cutscene>(Event::CUTSCENE_SLOTS);
  setQuads(sectors[5].events[0], 5, 0);
  return sectors;
}

namespace {

// The record of one event; false when a value has no lookup entry.
bool eventRecord(const Event& e, EventFileWriter::EventRecord& r) {
  bool ok = true;
  auto need = [&ok](int index) {
    if (index < 0) ok = false;
    return index;
  };
  r.titleIndex = need(lookupIndex(ResourceManager::STRING_EVENT_TITLES, e.titleText, "event title"));
  r.type = e.type;
  r.trackIndex = need(lookupIndex(ResourceManager::EVENTS_LOOKUPS, e.track, "event track"));
  r.laps = e.laps;
  r.prizeMoney = e.prizeMoney;
  r.opponentSpreadStart = e.opponentSpreadStart;
  r.opponentSpreadEnd = e.opponentSpreadEnd;
  r.raceSetting1 = e.raceSetting1;
  r.raceSetting2 = e.raceSetting2;
  r.raceSetting3 = e.raceSetting3;
  r.hotCarHealthLimit = e.hotCarHealthLimit;
  // No car: an index outside the table, which reads back as -1.
  r.playerCarIndex = e.playerCar < 0 ? -1 : need(lookupIndex(ResourceManager::EVENTS_LOOKUPS, e.playerCar, "hot car"));
  r.playerCarColor = e.playerCarColor;
  r.target = e.target;
  r.timeLimit = e.timeLimit;
  r.skill = e.skill;
  r.countValue = e.countValue;
  for (int q = 0; q < 4; ++q)
    r.quadIndices[q] = need(lookupIndex(ResourceManager::EVENTS_QUAD_LOOKUPS, e.eventQuads[q], "event quad"));
  for (int k = 0; k < e.cutscenes.length; ++k) {
    const Cutscene& c = e.cutscenes[k];
    if (c.steps.length == 0) continue;
    EventFileWriter::CutsceneRecord cr{k, {}};
    for (int i = 0; i < c.steps.length; ++i) {
      const CutsceneStep& s = c.steps[i];
      cr.steps.push_back({need(lookupIndex(ResourceManager::CUTSCENE_ANIMS, s.kind, "cut-scene sender")),
                          s.nextPortrait < 0
                              ? -1
                              : need(lookupIndex(ResourceManager::CUTSCENE_ANIMS, s.nextPortrait, "next portrait")),
                          need(lookupIndex(ResourceManager::CUTSCENE_STRINGS, s.text, "cut-scene text"))});
    }
    r.cutscenes.push_back(cr);
  }
  for (int i = 0; i < e.opponentCars.length; ++i)
    r.opponents.push_back({need(lookupIndex(ResourceManager::EVENT_OPPONENTS, e.opponentCars[i], "opponent car")),
                           e.opponentDifficulty[i], e.opponentSpoiler[i]});
  return ok;
}

}  // namespace

bool writeEvents(const Bundle& bundle) {
  const midp::array<Sector> sectors = demoSectors();
  EventFileWriter w;
  for (int s = 0; s < sectors.length; ++s) {
    const Sector& sector = sectors[s];
    EventFileWriter::SectorRecord r;
    r.nameIndex = lookupIndex(ResourceManager::EVENTS_LOOKUPS, sector.nameText, "sector name");
    if (r.nameIndex < 0) return false;
    for (int q = 0; q < 9; ++q) {
      r.mapQuadIndices[q] = lookupIndex(ResourceManager::EVENTS_QUAD_LOOKUPS, sector.mapQuads[q], "sector quad");
      if (r.mapQuadIndices[q] < 0) return false;
    }
    r.mapX = sector.mapX;
    r.mapY = sector.mapY;
    r.mapWidth = sector.mapWidth;
    r.mapHeight = sector.mapHeight;
    for (int e = 0; e < sector.events.length; ++e) {
      r.events.emplace_back();
      if (!eventRecord(sector.events[e], r.events.back())) return false;
    }
    w.add(r);
  }
  return bundle.writeResource(eventdata::RESOURCE_ID, w.toByteArray());
}

}  // namespace demodata
