// Every event type end to end on the real race scene: loaded, introduced and
// raced until the rules' verdict, then the results, the pages after a win or
// the retry question after a loss, the menu state the race hands back and
// the "gamedata" record the career writer saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "iphone/common/engine/CareerRecord.h"
#include "support/RaceHarness.h"
#include "support/TempFolder.h"

using testsupport::RaceHarness;

namespace {

constexpr int kCumulative = 61000;
constexpr int kStylePoints = 1230;  // near misses (row 4)

struct Row {
  const char* name;
  int type;
  bool won;
  bool career;
  std::vector<int> pages;
  int menuState;
  // The career: the other events of the raced event's sector left open
  // (0: the sector is one event short).
  int othersOpen = 0;
  int sector = -1;  // -1: the first event of the type
  bool hadCar = true;  // the tutorial: the player owned a car before it
  int oldRecord = 0;  // the event's record before the race (0: none)
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

using P = SceneGame;

// The verdict of the race's rules for `type`, reached from what the rules
// read: the player's position, the takedowns, the clock, the hot car's
// health, the bounty, the drift score, the tutorial's end.
void decide(SceneGame* s, AppEngine* e, int type, bool won) {
  TrackObject* p = s->playerCar;
  const Event* event = e->getCurrentEvent();
  p->setCumulativeLapTimes(kCumulative);
  p->setCurrentLapTime(kCumulative);
  s->bestLapTime = 30000;
  s->stylePointStats.entries[4].value = won ? kStylePoints : 400;
  switch (type) {
    case 0:
    case 1:
    case 2:
      // A lap race ends when the player crosses the line: first or fourth.
      p->setRacePos(won ? 0 : 3);
      s->raceOutcome = won ? P::OUTCOME_WON : P::OUTCOME_LOST;
      break;
    case 3:
      // All the cops taken out starts the finish countdown; the clock
      // running out first loses.
      if (won)
        s->takedowns = event->countValue;
      else
        s->eventTimeLimit = 1;
      break;
    case 4:
      // The target wrecked, or the clock run out (the demo tracks place no
      // target the clock's rule counts, so the verdict is set as it sets
      // it).
      s->raceOutcome = won ? P::OUTCOME_WON : P::OUTCOME_LOST;
      s->endState();
      break;
    case 5:
      if (won) {
        // Delivered in one piece.
        s->raceOutcome = P::OUTCOME_WON;
        s->endState();
      } else {
        // Its health below the event's limit: wrecked.
        e->getCurrentEvent()->hotCarHealthLimit = p->getHealthPercentageF() + 1;
      }
      break;
    case 6:
      s->bountyScore = won ? event->target + 500 : event->target / 2;
      s->bountyHits = 7;
      s->raceOutcome = s->bountyScore < event->target ? P::OUTCOME_LOST : P::OUTCOME_WON;
      s->endState();
      break;
    case 7:
      s->raceOutcome = won ? P::OUTCOME_WON : P::OUTCOME_LOST;
      s->endState();
      break;
    case 8:
      s->stylePointStats.entries[1].value = won ? event->target + 100 : event->target / 2;
      s->raceOutcome = s->driftStylePoints() >= event->target ? P::OUTCOME_WON : P::OUTCOME_LOST;
      break;
    case 9:
      s->raceOutcome = P::OUTCOME_WON;
      s->endState();
      break;
    default:
      break;
  }
}

// The saved career record, read back with the career reader.
bool savedCareer(RaceHarness& h, CareerRecord& out) {
  AppEngine* e = h.game.engine();
  const auto bytes = testsupport::readFile(h.game.documentsFolder() + "/gamedata");
  if (!bytes || bytes->size() <= 8) return false;
  midp::array<signed char> record(static_cast<int>(bytes->size() - 8));
  for (size_t i = 8; i < bytes->size(); ++i) record[static_cast<int>(i - 8)] = static_cast<signed char>((*bytes)[i]);
  const CareerData data = e->careerData();
  career::reset(out, data);
  return career::read(record, out, data);
}

struct Outcome {
  std::vector<int> states;  // from racing on, each once
  std::vector<int> pages;
  int menuState = -1;
  int sector = -1, event = -1, track = -1, purse = 0;
  int moneyBefore = 0, styleBefore = 0;
  bool ok = false;
  std::string why;
  CareerRecord saved;
  int bounty = 0, drift = 0;
  int movie = -1;  // the last movie asked for
};

// A movie ends as soon as it starts.
struct NoMovies {
  NoMovies() {
    AppEngine::setMoviePlayerFactory([](const char*) -> midp::Player* { return nullptr; });
  }
  ~NoMovies() { AppEngine::setMoviePlayerFactory(nullptr); }
};

Outcome tour(const Row& row) {
  Outcome out;
  NoMovies noMovies;
  RaceHarness h;
  bool picked = false;
  const bool launched = h.launch([&](AppEngine* e) {
    picked = testsupport::pickEventOfType(e, row.type);
    if (row.sector >= 0) {
      for (int k = 0; k < e->getEventCount(row.sector); ++k)
        if (e->getEvent(row.sector, k)->type == row.type) {
          e->setCurrentRaceSectorIndex(row.sector);
          e->setCurrentRaceEventIndex(k);
        }
    }
    const int s = e->getCurrentRaceSectorIndex(), k = e->getCurrentRaceEventIndex();
    if (row.career) {
      // Every earlier sector cleared; in this one all but `othersOpen`
      // of the other events.
      for (int t = 0; t < s && t < 3; ++t)
        for (int j = 0; j < e->getEventCount(t); ++j) e->setEventCleared(t, j, 0);
      int open = row.othersOpen;
      for (int j = e->getEventCount(s) - 1; j >= 0; --j) {
        if (j == k) continue;
        if (open > 0) {
          --open;
          continue;
        }
        e->setEventCleared(s, j, 0);
      }
    }
    if (row.type == 9) {
      e->savedCar = row.hadCar ? e->rmsGetActiveCarIndex() : -1;
      e->rmsSetActiveCarIndex(17);
    }
    e->setRaceParameters(row.career ? 2 : 1);
    out.sector = s;
    out.event = k;
    out.purse = e->getEventPurse(s, k);
    out.moneyBefore = e->career.money;
    out.styleBefore = e->career.stylePoints;
  });
  if (!launched || !picked) {
    out.why = launched ? "no event of the type" : "no launch";
    return out;
  }
  // The event's opening messages are read at once.
  h.controller = [](RaceHarness& r) {
    if (r.race() && r.race()->raceState == 4) r.game.engine()->clearWindow(true);
  };
  if (!h.runUntil(P::MAIN_STATE, 800)) {
    out.why = "never raced:";
    for (int st : h.states()) out.why += " " + std::to_string(st);
    return out;
  }
  SceneGame* s = h.race();
  AppEngine* e = h.game.engine();
  const size_t racing = h.trace.size();
  // The event's records are kept for the track it is raced on.
  out.track = e->getCurrentTrack();
  e->getCurrentEvent()->track = static_cast<signed char>(out.track);
  if (row.oldRecord > 0) e->career.bestRace[out.track] = row.oldRecord;
  decide(s, e, row.type, row.won);
  out.bounty = s->bountyScore;
  out.drift = s->stylePointStats.entries[1].value;
  h.controller = [&](RaceHarness& r) {
    SceneGame* g = r.race();
    if (!g) return;
    if (g->raceState == 11 && g->postRacePageState == 0) out.pages.push_back(g->postRacePage);
    if (e->pendingSceneId == AppEngine::SCENE_MENU) out.menuState = e->pendingSceneParam;
    r.passPages(2);
  };
  for (int i = 0; i < 3000 && h.race(); ++i) h.frame();
  out.movie = e->movieResId;
  for (size_t i = racing ? racing - 1 : 0; i < h.trace.size(); ++i)
    if (out.states.empty() || out.states.back() != h.trace[i].state) out.states.push_back(h.trace[i].state);
  out.ok = h.race() == nullptr && savedCareer(h, out.saved);
  if (!out.ok) out.why = h.race() ? "still racing" : "no saved career";
  return out;
}

}  // namespace

class EventTour : public ::testing::TestWithParam<Row> {};

TEST_P(EventTour, RacesToItsPagesAndHandsBackTheMenuState) {
  const Row& row = GetParam();
  const Outcome o = tour(row);
  ASSERT_TRUE(o.ok) << o.why;
  // Racing, the verdict's state, the pages, the retry question after a
  // loss, the leaving.
  const int verdict = row.won ? 8 : row.type == 3 || row.type == 5 ? 10 : 9;
  std::vector<int> states = {P::MAIN_STATE, verdict, 11, 12, 13, -100};
  if (row.won) states.erase(states.begin() + 3);
  EXPECT_EQ(o.states, states);
  EXPECT_EQ(o.pages, row.pages);
  EXPECT_EQ(o.menuState, row.menuState);
  // The movie page plays the event's movie; no other page plays one.
  const bool moviePage = std::find(row.pages.begin(), row.pages.end(), P::PAGE_MOVIE) != row.pages.end();
  EXPECT_EQ(o.movie == 539, moviePage);

  // The saved career: the prize plus a tenth of the style points, the
  // event cleared with its points, the best time or score.
  const CareerRecord& c = o.saved;
  const bool pays = row.won && row.career && row.type != 9;
  // The drift score is one of the style-point rows.
  const int points = pays ? kStylePoints + (row.type == 8 ? o.drift : 0) : 0;
  EXPECT_EQ(c.money, o.moneyBefore + (pays ? o.purse + points / 10 : 0));
  EXPECT_EQ(c.stylePoints, o.styleBefore + points);
  EXPECT_EQ(c.clearedStatus[o.sector][o.event], pays || row.type == 9);
  if (row.type == 6) {
    EXPECT_EQ(c.bestRace[o.track], o.bounty);
  } else if (row.type == 8) {
    EXPECT_EQ(c.driftScores[o.event], o.drift);
  } else {
    const int best = row.oldRecord > 0 && row.oldRecord < kCumulative ? row.oldRecord : kCumulative;
    EXPECT_EQ(c.bestRace[o.track], best);
  }
}

constexpr int R = P::PAGE_RESULTS, REC = P::PAGE_RECORD, STY = P::PAGE_STYLE, MSG = P::PAGE_MESSAGES,
              MOV = P::PAGE_MOVIE, SEC = P::PAGE_SECTOR, CAR = P::PAGE_CARS;

std::string rowName(const ::testing::TestParamInfo<Row>& i) { return i.param.name; }

// Career races from a career one event short of the sector (38 the next
// sector, 44 the last one, 12 the drift sector's end), or with events still
// open (35), and lost (35).
INSTANTIATE_TEST_SUITE_P(
    Career, EventTour,
    ::testing::Values(Row{"circuit_won", 0, true, true, {R, STY, MSG, SEC, CAR}, 38},
                      Row{"circuit_lost", 0, false, true, {R}, 35},
                      Row{"sprint_won", 1, true, true, {R, STY, SEC, CAR}, 38},
                      Row{"sprint_lost", 1, false, true, {R}, 35},
                      Row{"knockout_won", 2, true, true, {R, STY, SEC, CAR}, 38},
                      Row{"knockout_lost", 2, false, true, {R}, 35},
                      Row{"takeout_won", 3, true, true, {R, STY, MSG, SEC, CAR}, 38},
                      Row{"takeout_lost", 3, false, true, {R}, 35},
                      Row{"chasedown_won", 4, true, true, {R, STY, SEC, CAR}, 38},
                      Row{"chasedown_lost", 4, false, true, {R}, 35},
                      Row{"hotcar_won", 5, true, true, {R, STY, SEC, CAR}, 38},
                      Row{"hotcar_wrecked", 5, false, true, {R}, 35},
                      Row{"bounty_won", 6, true, true, {R, STY, SEC, CAR}, 38},
                      Row{"bounty_lost", 6, false, true, {R}, 35},
                      Row{"highway_won", 7, true, true, {R, STY, MSG, MOV, SEC, CAR}, 38},
                      Row{"highway_lost", 7, false, true, {R}, 35},
                      Row{"drift_won", 8, true, true, {R, STY, CAR}, 12},
                      Row{"drift_lost", 8, false, true, {R}, 35},
                      Row{"sprint_won_sector_open", 1, true, true, {R, STY, CAR}, 35, 2},
                      Row{"sprint_won_last_sector", 1, true, true, {R, STY, CAR}, 44, 0, 2}),
    rowName);

// Quick races, each type once (a few lost): no prize, nothing cleared, the
// records all the same, a record page only for a beaten record; back to the
// main menu (13), or to the first car's choice after a tutorial the player
// had no car for (7).
INSTANTIATE_TEST_SUITE_P(
    Quick, EventTour,
    ::testing::Values(Row{"circuit_won", 0, true, false, {R, STY, MSG}, 13},
                      Row{"circuit_won_record", 0, true, false, {R, REC, STY, MSG}, 13, 0, -1, true, 90000},
                      Row{"circuit_lost", 0, false, false, {R}, 13},
                      Row{"sprint_won", 1, true, false, {R, STY}, 13},
                      Row{"knockout_won", 2, true, false, {R, STY}, 13},
                      Row{"takeout_won", 3, true, false, {R, STY, MSG}, 13},
                      Row{"chasedown_won", 4, true, false, {R, STY}, 13},
                      Row{"hotcar_wrecked", 5, false, false, {R}, 13},
                      Row{"bounty_won", 6, true, false, {R, STY}, 13},
                      Row{"highway_won", 7, true, false, {R, STY, MSG, MOV}, 13},
                      Row{"drift_lost", 8, false, false, {R}, 13},
                      Row{"tutorial_won", 9, true, false, {MSG}, 13},
                      Row{"tutorial_won_without_a_car", 9, true, false, {MSG}, 7, 0, -1, false}),
    rowName);
