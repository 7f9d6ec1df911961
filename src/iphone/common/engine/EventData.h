// The career's sectors, events and cut-scenes of "events.bin", the reader and
// a writer of the same format.
#pragma once

#include <vector>

#include "iphone/microedition/InputStream.h"
#include "iphone/microedition/array.h"

struct CutsceneStep {
  static constexpr int KIND_MOVIE = 23;

  int kind = -1;          // KIND_MOVIE, else the sender's portrait animation
  int nextPortrait = -1;  // portrait shown after 4000 ms
  int text = 2;           // text id; the movie's resource id for a movie
  bool shown = false;     // saved with the career
};

struct Cutscene {
  midp::array<CutsceneStep> steps;
};

struct Event {
  static constexpr int CUTSCENE_SLOTS = 8;

  // Eight empty cut-scene slots.
  Event() : cutscenes(CUTSCENE_SLOTS) {}

  short titleText = 0;
  signed char type = 0;
  signed char track = 0;
  signed char laps = 0;
  int prizeMoney = 0;
  int hotCarHealthLimit = 0;  // 16.16
  int playerCar = -1;
  int playerCarColor = 0;
  int target = 0;
  unsigned short timeLimit = 0;  // seconds
  int skill = 0;                 // 16.16
  short countValue = 0;
  short eventQuads[4] = {0, 0, 0, 0};
  int opponentSpreadStart = 0;
  int opponentSpreadEnd = 0;
  int raceSetting1 = 0;
  signed char raceSetting2 = 0;
  signed char raceSetting3 = 0;
  midp::array<int> opponentCars;
  midp::array<int> opponentDifficulty;
  midp::array<int> opponentSpoiler;
  midp::array<Cutscene> cutscenes;
};

struct Sector {
  short nameText = 2;
  short mapQuads[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  int mapX = 0;
  int mapY = 0;
  int mapWidth = 0;
  int mapHeight = 0;
  midp::array<Event> events;
};

namespace eventdata {

constexpr int RESOURCE_ID = 43;  // "events.bin"

// Event types.
enum : int {
  TYPE_CIRCUIT = 0,
  TYPE_SPRINT = 1,
  TYPE_LAP_KNOCKOUT = 2,
  TYPE_COP_TAKEOUT = 3,
  TYPE_CHASEDOWN = 4,
  TYPE_HOT_CAR = 5,
  TYPE_BOUNTY = 6,
  TYPE_HIGHWAY_BATTLE = 7,
  TYPE_DRIFT = 8,
  TYPE_TUTORIAL = 9,
  TYPE_COUNT = 10,
};

// True for the races: types 0, 1, 2 and 7.
bool isRaceEvent(int type);
// The text id of a type's name; 2 (empty text) for any other value.
int eventName(int type);

}  // namespace eventdata

// Reads the whole file from a stream (referenced for the call, then closed).
// True with `sectors` replaced; false on a null stream, a negative count or a
// short read, with `sectors` empty. A cut-scene record for a slot outside 0-7
// is read and dropped; a later record for a slot replaces an earlier one.
bool readEventData(midp::InputStream* stream, midp::array<Sector>& sectors);

// Writes "events.bin". Indices are stored as given (into the lookup tables
// of each field), every value in its low 8, 16 or 32 bits.
class EventFileWriter {
 public:
  struct Step {
    int kindIndex, nextPortraitIndex, textIndex;  // CUTSCENE_ANIMS, CUTSCENE_ANIMS, CUTSCENE_STRINGS
  };
  struct CutsceneRecord {
    int slot;
    std::vector<Step> steps;
  };
  struct Opponent {
    int carIndex;  // EVENT_OPPONENTS
    int difficulty;
    int spoiler;
  };
  struct EventRecord {
    int titleIndex = 0;  // STRING_EVENT_TITLES
    int type = 0;
    int trackIndex = 0;  // EVENTS_LOOKUPS
    int laps = 0;
    int prizeMoney = 0;
    int opponentSpreadStart = 0;
    int opponentSpreadEnd = 0;
    int raceSetting1 = 0;
    int raceSetting2 = 0;
    int raceSetting3 = 0;
    int hotCarHealthLimit = 0;
    int playerCarIndex = 0;  // EVENTS_LOOKUPS
    int playerCarColor = 0;
    int target = 0;
    int timeLimit = 0;
    int skill = 0;
    int countValue = 0;
    int quadIndices[4] = {0, 0, 0, 0};  // EVENTS_QUAD_LOOKUPS
    std::vector<CutsceneRecord> cutscenes;
    std::vector<Opponent> opponents;
  };
  struct SectorRecord {
    int nameIndex = 0;  // EVENTS_LOOKUPS
    int mapQuadIndices[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};  // EVENTS_QUAD_LOOKUPS
    int mapX = 0, mapY = 0, mapWidth = 0, mapHeight = 0;
    std::vector<EventRecord> events;
  };

  void add(const SectorRecord& sector) { m_sectors.push_back(sector); }
  midp::array<signed char> toByteArray() const;

 private:
  std::vector<SectorRecord> m_sectors;
};
