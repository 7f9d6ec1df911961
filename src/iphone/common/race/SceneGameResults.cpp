// Results and event over: the style-point rows, the result rows by event
// type, and the end-of-event bookkeeping (prize, clearing, records, the
// record page, the save).
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"

namespace {

// Ids are in row order: init() gives row i the i-th id, while getResultStats and eventOver pick
// row 1 by index as the type 8 score. Moving an id without its row's users would put a label on
// the wrong value.
constexpr int kStyleLabels[SceneGame::StylePointStats::ROWS] = {365, 359, 367, 366, 360, 361, 363, 362};

bool isLapRace(int type) { return type == 0 || type == 1 || type == 2; }

}  // namespace

void SceneGame::StylePointStats::init(int eventType) {
  // The array is made once; a later init() reuses it and overwrites the fields of each row.
  if (entries.length != ROWS) entries = midp::array<StatEntry>(ROWS);
  for (int i = 0; i < ROWS; ++i) {
    StatEntry& e = entries[i];
    e.labelTextId = kStyleLabels[i];
    e.value = 0;
    e.format = StatEntry::FORMAT_POINTS;
    e.state = StatEntry::FREE;
    e.timeAdded = 0;
    e.text = SDKStringZel();
    bool listed = true;
    // Rows 0 and 2 are listed for types 0 to 2, row 3 for types 0 and 2, the rest for every type.
    // So type 1 lacks just row 3, and type 3 lacks rows 0, 2 and 3.
    if (i == 0 || i == 2) listed = isLapRace(eventType);
    if (i == 3) listed = eventType == 0 || eventType == 2;
    e.visible = listed ? 1 : 0;
  }
  tallied = 0;
  tallyIndex = 0;
  tallyDelay = 750;
}

int SceneGame::StylePointStats::listedCount() const {
  int n = 0;
  for (int i = 0; i < entries.length; ++i)
    if (entries[i].visible) ++n;
  return n;
}

// A hidden row adds nothing even if its value is not 0, so the flags must be right when eventOver
// takes the points.
int SceneGame::StylePointStats::listedSum() const {
  int sum = 0;
  for (int i = 0; i < entries.length; ++i)
    if (entries[i].visible) sum += entries[i].value;
  return sum;
}

// Hides rows but never lists one again. listedSum() stays the same, since the rows hidden here
// hold 0; listedCount() may fall.
void SceneGame::StylePointStats::unlistEmpty() {
  for (int i = 0; i < entries.length; ++i)
    if (entries[i].value == 0) entries[i].visible = 0;
}

void SceneGame::getResultStats(int titleTextId, bool won) {
  const TrackObject* p = playerCar;
  const int duration = getRaceDuration();
  // The count can be below 0 before the first crossing of the line: trackObjectFinishedLap allows
  // for an increment that brings it just to 0.
  int laps = p ? p->getNumLapsCompleted() : 0;
  if (laps < 0) laps = 0;
  // Race positions count from 0 for the leader, so position 0 is shown as 1; with no player car
  // the row also shows 1.
  const int position = p ? p->getRacePos() + 1 : 1;
  // The row shows the purse alone. The share of style points that eventOver pays on top in a
  // career race is not part of it.
  const int prize =
      won ? engine->getEventPurse(engine->getCurrentRaceSectorIndex(), engine->getCurrentRaceEventIndex()) : 0;
  const Event* event = engine->getCurrentEvent();
  // Five is the exact maximum: four rows for types 0 and 2 plus the prize row of a win. add() does
  // not check the bound, so another row needs a larger buffer.
  StatEntry rows[5];
  int n = 0;
  const auto add = [&](int label, int value, int format) { rows[n++] = StatEntry(label, value, format); };
  switch (eventType) {
    case 0:
    case 2:
      add(243, position, StatEntry::FORMAT_NUMBER);
      add(244, duration, StatEntry::FORMAT_TIME);
      add(99, bestLapTime, StatEntry::FORMAT_TIME);
      add(245, laps, StatEntry::FORMAT_NUMBER);
      break;
    case 1:
      add(243, position, StatEntry::FORMAT_NUMBER);
      add(244, duration, StatEntry::FORMAT_TIME);
      break;
    case 3:
      add(240, takedowns, StatEntry::FORMAT_NUMBER);
      if (won) add(244, duration, StatEntry::FORMAT_TIME);
      break;
    case 6:
      add(247, bountyScore, StatEntry::FORMAT_MONEY);
      add(248, bountyHits, StatEntry::FORMAT_NUMBER);
      if (won) add(244, duration, StatEntry::FORMAT_TIME);
      break;
    case 7:
      add(244, duration, StatEntry::FORMAT_TIME);
      break;
    case 8:
      add(244, duration, StatEntry::FORMAT_TIME);
      // Row 1 is the value eventOver submits as the drift score, shown here beside the target it
      // is measured against.
      add(256, stylePointStats.entries[1].value, StatEntry::FORMAT_NUMBER);
      add(116, event ? event->target : 0, StatEntry::FORMAT_NUMBER);
      break;
    default:
      if (won) add(244, duration, StatEntry::FORMAT_TIME);
      break;
  }
  if (won) add(242, prize, StatEntry::FORMAT_MONEY);
  // Sized to the rows really added, so the length of resultStats is also the number of rows to
  // show.
  resultStats = midp::array<StatEntry>(n);
  for (int i = 0; i < n; ++i) resultStats[i] = rows[i];
  resultTitleTextId = titleTextId;
}

void SceneGame::eventOver(bool won) {
  const int sector = engine->getCurrentRaceSectorIndex();
  const int event = engine->getCurrentRaceEventIndex();
  driftNeedle = 0;
  // The flag goes off before the save, so that the stored data no longer marks this race as under
  // way.
  engine->rmsSetRaceInProgress(false);
  engine->saveRMSGameData();
  // A retry that beats no record shows no record page of an earlier race.
  newRecordStats = midp::array<StatEntry>();

  const int track = engine->getCurrentTrack();
  // Both old bests must be read before anything is submitted below; the same two getters are read
  // again near the end, and the differences decide the record page.
  const int oldRecord = engine->getRecordForEvent(sector, event);
  const int oldStyle = engine->rmsGetTrackBiggestStylepoints(track);
  const TrackObject* p = playerCar;
  const int cumulative = p ? p->getCumulativeLapTimes() : 0;

  // Type 9 submits its times, marks the event cleared with 0 points whatever `won` says, and
  // leaves: no result rows, prize or record page.
  if (eventType == 9) {
    engine->submitBestLapTime(bestLapTime);
    engine->submitBestRaceTime(cumulative);
    engine->setEventCleared(sector, event, 0);
    return;
  }

  int title = 0;
  const bool first = p && p->getRacePos() == 0;
  switch (eventType) {
    case 0:
    case 1:
    case 2:
      // For types 0 to 2 the title goes by the player's position, not by `won`; without a player
      // car it is 267.
      title = first ? 266 : 267;
      break;
    case 3:
      title = won ? 228 : 229;
      break;
    case 4:
    case 6:
    case 7:
    case 8:
      title = won ? 266 : 267;
      break;
    case 5:
      // `wrecked` is set by updateEventRules when health falls below the event's limit, which
      // gives that loss a title of its own.
      title = won ? 228 : wrecked ? 498 : 229;
      break;
    default:
      break;
  }
  getResultStats(title, won);

  if (won && engine->isCurrentRaceCareer()) {
    // Points already tallied count together with those in the listed rows: 300 tallied and 459
    // listed make 759, which adds 75 to the purse after integer division.
    const int points = stylePointStats.tallied + stylePointStats.listedSum();
    eventPrize = engine->getEventPurse(sector, event);
    engine->awardCareerPrizeMoney(eventPrize + points / 10);
    // Must be read before setEventCleared, so that sectorCompleted is set by the win that
    // completes the sector and not by a replay in a sector already complete.
    const bool completeBefore = engine->eventsCompletedInSector(sector);
    engine->setEventCleared(sector, event, points);
    if (engine->eventsCompletedInSector(sector) && !completeBefore) sectorCompleted = true;
    if ((eventType == 3 || eventType == 4 || eventType == 7) && p) engine->submitBestRaceTime(p->getCurrentLapTime());
    const int n = engine->numCarsUnlocked();
    // With 5 cars unlocked at the start and 7 now, the result is 2; an unchanged count leaves the
    // field alone.
    if (n != carsUnlockedAtStart) carsNewlyUnlocked = n - carsUnlockedAtStart;
    engine->setEventTypeHintShown(eventType);
  }

  engine->submitStylepoints(raceStylePoints);
  if (eventType == 6) {
    // For type 6 the race-speed record carries the bounty score, so its value is points and not a
    // speed.
    engine->submitBestRaceSpeed(bountyScore);
  } else if (eventType == 8) {
    engine->submitDriftEventScore(stylePointStats.entries[1].value);
  } else if (raceLaps >= 0) {
    engine->submitBestLapTime(bestLapTime);
    engine->submitBestRaceTime(cumulative);
  }

  const int newRecord = engine->getRecordForEvent(sector, event);
  const int newStyle = engine->rmsGetTrackBiggestStylepoints(track);
  const bool recordBeaten = AppEngine::isRecordBeaten(eventType, oldRecord, newRecord);
  // A negative old record keeps the style page away even if the style points rose, and sector 3
  // never gets one.
  const bool styleBeaten = oldRecord >= 0 && newStyle > oldStyle && sector != 3;
  if (recordBeaten && styleBeaten) {
    newRecordTitleTextId = 504;
    newRecordStats = midp::array<StatEntry>(4);
    newRecordStats[0] = StatEntry(505, oldRecord, StatEntry::FORMAT_NUMBER);
    newRecordStats[1] = StatEntry(506, newRecord, StatEntry::FORMAT_NUMBER);
    newRecordStats[2] = StatEntry(507, oldStyle, StatEntry::FORMAT_NUMBER);
    newRecordStats[3] = StatEntry(508, newStyle, StatEntry::FORMAT_NUMBER);
  } else if (recordBeaten) {
    newRecordTitleTextId = 502;
    newRecordStats = midp::array<StatEntry>(2);
    newRecordStats[0] = StatEntry(505, oldRecord, StatEntry::FORMAT_NUMBER);
    newRecordStats[1] = StatEntry(506, newRecord, StatEntry::FORMAT_NUMBER);
  } else if (styleBeaten) {
    newRecordTitleTextId = 503;
    newRecordStats = midp::array<StatEntry>(2);
    newRecordStats[0] = StatEntry(507, oldStyle, StatEntry::FORMAT_NUMBER);
    newRecordStats[1] = StatEntry(508, newStyle, StatEntry::FORMAT_NUMBER);
  }
  // This second save follows the prize, the clearing and the submitted records, none of which had
  // been set at the first.
  engine->saveRMSGameData();
}
