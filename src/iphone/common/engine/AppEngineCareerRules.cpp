// The career's rules: progression through the sectors, the current race,
// prize money and records, the garage and dealer, and the parameters of the
// car now racing.
#include <climits>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/MathExt.h"

// Per career sector (rows) and event (columns): the events of the same
// sector that must all be cleared first (bit i = event i).
const int AppEngine::CAREER_PROGRESSION[4 * 8] = {
    0x0, 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40,  //
    0x0, 0x1, 0x2, 0x4, 0x8, 0x8,  0x8,  0x70,  //
    0x0, 0x1, 0x1, 0x1, 0xe, 0x10, 0x20, 0x40,  //
    0x0, 0x1, 0x2, 0x4, 0x8, 0x0,  0x0,  0x0,
};

namespace {

// Only awardCareerPrizeMoney applies this cap. Car purchases and sales are held to the range of an
// int alone.
constexpr int MONEY_CAP = 99999999;
// The event whose clearing ends the quarter purses of repeats.
constexpr int FULL_PURSE_SECTOR = 2;
constexpr int FULL_PURSE_EVENT = 7;
// The LAN race's event.
constexpr int LAN_SECTOR = 4;

// Sums are formed in long long and narrowed here, so a result outside the int range stops at the
// limit instead of wrapping to the other sign.
int clampToInt(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

}  // namespace

// ---- Progression ----

bool AppEngine::eventExists(int s, int e) const {
  // The bounds come from the career's cleared table, not from sectors. The order of the tests
  // matters: s must be proven valid before its row is measured.
  return s >= 0 && s < career.clearedStatus.length && e >= 0 && e < career.clearedStatus[s].length;
}

int AppEngine::getEventClearedStatus(int s, int e) const { return eventExists(s, e) && career.clearedStatus[s][e] ? 1 : 0; }

// Prerequisites are looked up within the event's own sector only. Sector 1, event 7 has mask 0x70,
// that is events 4, 5 and 6: with events 0 to 5 cleared the bits are 0x3f, the common part is
// 0x30, and the event stays locked until event 6 is cleared too.
bool AppEngine::isEventUnlocked(int s, int e) const {
  if (!eventExists(s, e)) return false;
  // A cleared event stays open whatever its prerequisites say.
  if (career.clearedStatus[s][e]) return true;
  // The table covers 4 sectors of 8 events. Anything past it gets mask 0 and is open from the
  // start.
  const int mask = s < 4 && e < 8 ? CAREER_PROGRESSION[s * 8 + e] : 0;
  if (mask == 0) return true;
  const midp::array<bool>& row = career.clearedStatus[s];
  int cleared = 0;
  for (int i = (row.length < 8 ? row.length : 8) - 1; i >= 0; --i)
    if (row[i]) cleared |= 1 << i;
  return (cleared & mask) == mask;
}

// A sector without events counts as completed, one out of range does not.
bool AppEngine::eventsCompletedInSector(int s) const {
  if (s < 0 || s >= career.clearedStatus.length) return false;
  const midp::array<bool>& row = career.clearedStatus[s];
  for (int e = 0; e < row.length; ++e)
    if (!row[e]) return false;
  return true;
}

int AppEngine::getEventClearedCount() const {
  int n = 0;
  for (int s = 0; s < getNumSectorsInCareer() && s < career.clearedStatus.length; ++s)
    for (int e = 0; e < career.clearedStatus[s].length; ++e)
      if (career.clearedStatus[s][e]) ++n;
  return n;
}

// Gives the index of the first uncleared event, not a tally: with events 0, 1 and 3 cleared the
// result is 2. A fully cleared row gives its last index, so 7 for 8 events, and a missing or empty
// row gives 0.
int AppEngine::getEventClearedCount(int s) const {
  if (s < 0 || s >= career.clearedStatus.length) return 0;
  const midp::array<bool>& row = career.clearedStatus[s];
  if (row.length == 0) return 0;
  for (int e = 0; e < row.length; ++e)
    if (!row[e]) return e;
  return row.length - 1;
}

short AppEngine::getTotalEvents() const {
  int n = 0;
  for (int s = 0; s < getNumSectorsInCareer(); ++s) n += getEventCount(s);
  return static_cast<short>(n);
}

// Unlike getTotalEvents, this also adds the events of the bonus sectors.
short AppEngine::getTotalEventsAndDrift() const {
  int n = 0;
  for (int s = 0; s < getNumSectorsInCareerIncludingBonuses(); ++s) n += getEventCount(s);
  return static_cast<short>(n);
}

// When no uncleared event is found, the result is one past the last sector index. isCarUnlocked
// relies on that, as it then compares greater than any sector before it.
int AppEngine::getCurrentIncompleteSectorIndex() const {
  const int last = getNumSectorsInCareerIncludingBonuses();
  for (int s = 0; s < last && s < career.clearedStatus.length; ++s)
    for (int e = 0; e < career.clearedStatus[s].length; ++e)
      if (!career.clearedStatus[s][e]) return s;
  return last;
}

// Each mask in CAREER_PROGRESSION names only lower-numbered events, so the first uncleared event
// is already unlocked and the last index is returned only for a fully cleared row. A mask naming a
// later event would change that. A missing or empty row gives -1.
int AppEngine::getFirstIncompleteEventIndex(int s) const {
  if (s < 0 || s >= career.clearedStatus.length || career.clearedStatus[s].length == 0) return -1;
  const midp::array<bool>& row = career.clearedStatus[s];
  for (int e = 0; e < row.length; ++e)
    if (!row[e] && isEventUnlocked(s, e)) return e;
  return row.length - 1;
}

// Style points are added on every call, also for an event cleared before, and the career is saved
// at once. An event that does not exist changes nothing and saves nothing.
void AppEngine::setEventCleared(int s, int e, int stylePoints) {
  if (!eventExists(s, e)) return;
  career.clearedStatus[s][e] = true;
  career.stylePoints = clampToInt(static_cast<long long>(career.stylePoints) + stylePoints);
  saveRMSGameData();
}

// ---- The current race ----

void AppEngine::setCurrentRaceSectorIndex(int s) {
  if (s < 0 || s >= sectors.length) return;
  career.currentRaceSector = static_cast<signed char>(s);
  // The pair stays a real event: an event the new sector lacks becomes 0.
  if (career.currentRaceEvent >= sectors[s].events.length) career.currentRaceEvent = 0;
}

// The index is checked against the sector already selected, so the sector must be set first. An
// index that sector lacks is ignored.
void AppEngine::setCurrentRaceEventIndex(int e) {
  const int s = career.currentRaceSector;
  if (s < 0 || s >= sectors.length || e < 0 || e >= sectors[s].events.length) return;
  career.currentRaceEvent = static_cast<signed char>(e);
}

// Picks among the cleared events of the non-bonus sectors by drawing a position r and walking the
// table until r cleared events have been passed. With (0,0), (0,1) and (1,0) cleared, r = 2
// selects (1,0). With none cleared, sector 0, event 0 is used and nextInt is not called with a
// bound of 0.
void AppEngine::setRandomCurrentRaceEvent() {
  const int n = getEventClearedCount();
  if (n == 0 || getNumSectorsInCareer() <= 0) {
    career.currentRaceSector = 0;
    career.currentRaceEvent = 0;
    return;
  }
  int r = random.nextInt(n);
  for (int s = 0; s < getNumSectorsInCareer() && s < career.clearedStatus.length; ++s)
    for (int e = 0; e < career.clearedStatus[s].length; ++e) {
      if (!career.clearedStatus[s][e]) continue;
      if (r == 0) {
        career.currentRaceSector = static_cast<signed char>(s);
        career.currentRaceEvent = static_cast<signed char>(e);
        return;
      }
      --r;
    }
}

// Writes into the loaded event table itself, so the opponent stays there after the call. Slots
// outside the event's list and unknown cars are ignored.
void AppEngine::setMultiplayerOpponent(int slot, int car) {
  if (LAN_SECTOR >= sectors.length || sectors[LAN_SECTOR].events.length == 0 || !carTable.has(car)) return;
  midp::array<int>& cars = sectors[LAN_SECTOR].events[0].opponentCars;
  if (slot >= 0 && slot < cars.length) cars[slot] = car;
}

// ---- Money ----

int AppEngine::getEventPurse(int s, int e) const {
  // Ask for the purse before setEventCleared: once the event is marked cleared it counts as a
  // repeat.
  if (!eventExists(s, e) || e >= sectors[s].events.length) return 0;
  const int p = sectors[s].events[e].prizeMoney;
  if (!career.clearedStatus[s][e] || getEventClearedStatus(FULL_PURSE_SECTOR, FULL_PURSE_EVENT)) return p;
  // 0x4000 is a quarter in 16.16 fixed point, so a prize of 1000 pays 250.
  return MathExt::Fmul(p, 0x4000);
}

// The sum is cut to the cap before it is stored: 99999990 plus 500 leaves 99999999.
void AppEngine::awardCareerPrizeMoney(int amount) {
  const long long sum = static_cast<long long>(career.money) + amount;
  career.money = clampToInt(sum > MONEY_CAP ? MONEY_CAP : sum);
}

// ---- Records ----

bool AppEngine::isRecordBeaten(int type, int oldRecord, int newRecord) {
  // A negative old record means there is none, which is what getRecordForEvent returns as -1, so a
  // first result does not count as beating anything.
  if (oldRecord < 0 || type < 0 || type > 8) return false;
  // Types 6 and 8 are won by the higher value, the others by the lower. An equal value beats
  // nothing.
  if (type == 6 || type == 8) return oldRecord < newRecord;
  return oldRecord > newRecord;
}

int AppEngine::getRecordForEvent(int s, int e) const {
  const Event* ev = getEvent(s, e);
  // The address is compared, not the contents: getEvent hands out defaultEvent itself when it has
  // no event for the pair.
  if (ev == &defaultEvent) return -1;
  const int t = ev->track;
  switch (ev->type) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: {
      // The record belongs to the track, so events of these types on the same track share it.
      const int best = t >= 0 && t < career.bestRace.length ? career.bestRace[t] : 0;
      return best > 0 ? best : -1;
    }
    case 8: {
      // Drift scores are kept per event of the drift sector, not per track.
      if (s != CareerRecord::DRIFT_SECTOR || e >= career.driftScores.length) return -1;
      return career.driftScores[e] > 0 ? career.driftScores[e] : -1;
    }
    default:
      return -1;
  }
}

void AppEngine::submitBestLapTime(int ms) {
  const int t = currentTrack;
  if (t < 0 || t >= career.bestLap.length) return;
  if (career.bestLap[t] <= 0 || career.bestLap[t] > ms) career.bestLap[t] = ms;
}

void AppEngine::submitBestRaceTime(int ms) {
  const int t = currentTrack;
  if (t < 0 || t >= career.bestRace.length) return;
  // Zero marks an empty slot. Without that test no positive time could ever be stored, as 0 is
  // never greater than ms.
  if (career.bestRace[t] == 0 || career.bestRace[t] > ms) career.bestRace[t] = ms;
}

// Uses the same bestRace slot as submitBestRaceTime, but here the larger value wins.
void AppEngine::submitBestRaceSpeed(int value) {
  const int t = currentTrack;
  if (t < 0 || t >= career.bestRace.length) return;
  if (career.bestRace[t] == 0 || career.bestRace[t] < value) career.bestRace[t] = value;
}

void AppEngine::submitStylepoints(int points) {
  const int t = currentTrack;
  if (t < 0 || t >= career.biggestStyle.length) return;
  if (career.biggestStyle[t] == 0 || career.biggestStyle[t] < points) career.biggestStyle[t] = points;
}

// Works on the race now selected, so the current sector and event must still be those of the drift
// event when the score arrives.
void AppEngine::submitDriftEventScore(int score) {
  const int i = career.currentRaceEvent;
  if (career.currentRaceSector != CareerRecord::DRIFT_SECTOR || i < 0 || i >= career.driftScores.length) return;
  if (score > career.driftScores[i]) career.driftScores[i] = score;
}

int AppEngine::rmsGetTrackBestLapTime(int t) const {
  return t >= 0 && t < career.bestLap.length ? career.bestLap[t] : 0;
}

int AppEngine::rmsGetTrackBestRaceTime(int t) const {
  return t >= 0 && t < career.bestRace.length ? career.bestRace[t] : 0;
}

int AppEngine::rmsGetTrackBiggestStylepoints(int t) const {
  return t >= 0 && t < career.biggestStyle.length ? career.biggestStyle[t] : 0;
}

// An index out of range gives -1 here, where the three track getters above give 0.
int AppEngine::rmsGetDriftEventScore(int i) const {
  return i >= 0 && i < career.driftScores.length ? career.driftScores[i] : -1;
}

// ---- The garage and dealer ----

bool AppEngine::careerCarOwned(signed char car) const { return indexOf(car, career.garage) >= 0; }

int AppEngine::getNthOwnedCar(signed char n) const {
  return n >= 0 && n < career.garage.length ? career.garage[n] : -1;
}

int AppEngine::getNumCarsBuyable() const {
  int n = 0;
  for (int c = 0; c < carTable.count(); ++c)
    if (carTable.flags[c] & CarTable::FLAG_BUYABLE) ++n;
  return n;
}

// Style points and progress must both suffice. For a car with unlock sector 1 and event 3,
// clearing events 0 to 3 of that sector makes the count 4, which passes, while clearing 0 to 2
// gives 3, which does not. If the event is the sector's last, clearing the whole sector moves k on
// and k > u decides.
bool AppEngine::isCarUnlocked(int c) const {
  if (!carTable.has(c)) return false;
  if (career.stylePoints < carTable.requiredStylePoints[c]) return false;
  const int k = getCurrentIncompleteSectorIndex();
  const int u = carTable.unlockSector[c];
  if (k != u) return k > u;
  return getEventClearedCount(k) > carTable.unlockEvent[c];
}

// Relies on the buyable cars filling the front of the car table: with 20 of them, cars 0 to 19 are
// looked at.
int AppEngine::numCarsUnlocked() const {
  int n = 0;
  for (int c = 0, b = getNumCarsBuyable(); c < b; ++c)
    if (isCarUnlocked(c)) ++n;
  return n;
}

// The list keeps its length: later entries move down and -1 fills the end, so free slots stay at
// the tail. Removing 9 from {4, 9, 2, -1} leaves {4, 2, -1, -1}.
void AppEngine::removeCarFromList(midp::array<short>& list, signed char car) {
  int i = list.length - 1;
  while (i >= 0 && list[i] != car) --i;
  if (i < 0) return;
  for (int j = i; j < list.length - 1; ++j) list[j] = list[j + 1];
  list[list.length - 1] = -1;
}

void AppEngine::purchaseCareerCar(signed char car) {
  const int slot = indexOf(-1, career.garage);
  // Every check comes before the first change, so a refused purchase leaves the career as it was.
  // Negative cars are refused because -1 marks an empty slot. The price is not compared with the
  // balance here.
  if (car < 0 || !carTable.has(car) || indexOf(car, career.dealer) < 0 || slot < 0) return;
  career.money = clampToInt(static_cast<long long>(career.money) - carTable.price[car]);
  career.garage[slot] = car;
  removeCarFromList(career.dealer, car);
  if (car < career.carColor.length) career.carColor[car] = carTable.defaultColor[car];
  UpgradeGroup* wheels = tunershop::group(upgradeTypes, tunershop::TYPE_VISUAL, tunershop::GROUP_WHEELS);
  if (wheels && car < wheels->levels.length) wheels->levels[car] = 0;
  career.ownedCount = static_cast<signed char>(career.ownedCount + 1);
}

void AppEngine::sellCareerCar(signed char car) {
  const int slot = indexOf(-1, career.dealer);
  if (car < 0 || !careerCarOwned(car) || slot < 0) return;
  // The worth must be taken before the levels below are cleared, as it includes the fitted
  // upgrades.
  career.money = clampToInt(static_cast<long long>(career.money) + getCareerCarWorth(car));
  career.dealer[slot] = car;
  removeCarFromList(career.garage, car);
  for (int t = 0; t < upgradeTypes.length; ++t)
    for (int g = 0; g < upgradeTypes[t].groups.length; ++g) {
      midp::array<signed char>& levels = upgradeTypes[t].groups[g].levels;
      if (car < levels.length) levels[car] = 0;
    }
  career.ownedCount = static_cast<signed char>(career.ownedCount - 1);
}

// Half of the car's price, its fitted performance upgrades and its body kit. A price of 20000 with
// upgrades of 1000 and 2500 and a kit of 3000 gives 26500 >> 1 = 13250. Other visual parts add
// nothing.
int AppEngine::getCareerCarWorth(int c) const {
  if (!carTable.has(c)) return 0;
  long long sum = 0;
  if (tunershop::TYPE_PERFORMANCE < upgradeTypes.length) {
    const midp::array<UpgradeGroup>& groups = upgradeTypes[tunershop::TYPE_PERFORMANCE].groups;
    for (int g = 0; g < groups.length; ++g) {
      const int level = tunershop::level(upgradeTypes, c, tunershop::TYPE_PERFORMANCE, g);
      // A level stands for all items up to it: level 2 adds the costs of items 0 and 1.
      for (int i = 0; i < level && i < groups[g].items.length; ++i) sum += groups[g].items[i].cost;
    }
  }
  const UpgradeGroup* kit = tunershop::group(upgradeTypes, tunershop::TYPE_VISUAL, tunershop::GROUP_BODY_KIT);
  if (kit && kit->items.length > 0 && tunershop::level(upgradeTypes, c, tunershop::TYPE_VISUAL, 0) >= 1)
    sum += kit->items[0].cost;
  return clampToInt((carTable.price[c] + sum) >> 1);
}

// ---- The car now racing ----

void AppEngine::setRaceParameters(int mode) {
  career.raceMode = mode;
  setCarNowRacingParameters();
}

// Works out the values once from the active car, its upgrades and the current event type, so it
// has to run again after any of these changes. An unknown car gets zero steering.
void AppEngine::setCarNowRacingParameters() {
  const int c = career.activeCar;
  const bool known = carTable.has(c);
  nowRacingSteeringInc = known ? carTable.steeringInc[c] : 0;
  nowRacingSteeringRecentreInc = known ? carTable.steeringRecentreInc[c] : 0;
  nowRacingSteeringMax = known ? carTable.steeringMax[c] : 0;
  // ONE is the neutral factor, so these values leave the car's own figures unchanged unless
  // upgrades replace them below.
  nowRacingNitroExtra = tunershop::ONE;
  int topSpeed = tunershop::ONE, accel = tunershop::ONE;
  // In a hot-car event the player drives the event's car: the upgrades of
  // their own car do not apply.
  if (getCurrentEventType() != eventdata::TYPE_HOT_CAR) {
    nowRacingSteeringInc = MathExt::Fmul(nowRacingSteeringInc, getCareerAccessoryAdjustment(tunershop::GROUP_HANDLING, c));
    nowRacingNitroExtra = getCareerAccessoryAdjustment(tunershop::GROUP_NITRO, c);
    topSpeed = getCareerAccessoryAdjustment(tunershop::GROUP_TOP_SPEED, c);
    accel = getCareerAccessoryAdjustment(tunershop::GROUP_ACCELERATION, c);
  }
  // The upgraded gear tables; the race builds its gearbox from the car
  // table, so these only follow the upgrades.
  const midp::array<int> a = getCarGearAccelData(c), m = getCarGearMaxSpeedData(c);
  // The scaled values go into newly made arrays, separate from the gear data they are computed
  // from.
  nowRacingGearAccel = midp::array<int>(a.length);
  for (int g = 0; g < a.length; ++g) nowRacingGearAccel[g] = MathExt::Fmul(a[g], accel);
  nowRacingGearMaxSpeed = midp::array<int>(m.length);
  for (int g = 0; g < m.length; ++g) nowRacingGearMaxSpeed[g] = MathExt::Fmul(m[g], topSpeed);
  // The minimum speeds are taken over unscaled; the top speed upgrade affects only the maximum
  // speeds.
  nowRacingGearMinSpeed = getCarGearMinSpeedData(c);
}

// Reads the player's own car even in a hot-car event; getCarNowRacingNitroLevel adds that check
// for nitro.
signed char AppEngine::getCarNowRacingAccessoryLevel(int group) const {
  return getCarAccessoryLevel(career.activeCar, tunershop::TYPE_PERFORMANCE, group);
}

signed char AppEngine::getCarNowRacingNitroLevel() const {
  if (getCurrentEventType() == eventdata::TYPE_HOT_CAR) return 0;
  return getCarNowRacingAccessoryLevel(tunershop::GROUP_NITRO);
}

// Takes a level instead of a car, so the effect of a level that is not fitted can be asked for as
// well.
int AppEngine::getUpgradeAdjustment(int group, int level) const { return tunershop::adjustment(upgradeTypes, group, level); }
