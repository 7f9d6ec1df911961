// The career map (state 34), the event select (35), the movie before a race
// (36) and the race start of every race mode.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/microedition/MathExt.h"

namespace {

// A sector's nine quad ids (Sector::mapQuads).
constexpr int kMapGroup = 0;
constexpr int kSelectGroup = 1;
constexpr int kZoomAnim = 2;
constexpr int kMapAnim = 3;
constexpr int kSelectAnim = 4;
constexpr int kHighlightIncomplete = 5;
constexpr int kHighlightCleared = 6;
constexpr int kLoopAnimA = 7;
constexpr int kLoopAnimB = 8;
// An event's four quad ids (Event::eventQuads).
constexpr int kStartPoint = 0;
constexpr int kTrackMesh = 1;
constexpr int kMarker = 2;
constexpr int kMarkerSelected = 3;

constexpr int kMapGroupA = 21;
constexpr int kMapGroupB = 33;
constexpr int kSelectPageGroup = 34;
constexpr int kNextEventMarker = 167;
constexpr int kNextEventPulseAnim = 74;
constexpr int kFlickerA = 282;
constexpr int kFlickerB = 283;
constexpr int kMapSlideAnim = 81;
constexpr int kTrackAnim = 91;
constexpr int kPrizeMesh = 230;
constexpr int kLockedTexture = 116;
constexpr int kClearedIcon = 115;
constexpr int kIncompleteIcon = 109;
constexpr int kAnchorCentre = 18;

constexpr int kSoundZoomIn = 9;
constexpr int kSoundBackToMap = 12;
constexpr int kSoundSectorOpen = 11;
constexpr int kSoundPulse = 13;

// Distance factors (16.16) of the track's length to miles and kilometres.
constexpr int kMilesFactor = 296;
constexpr int kKmFactor = 477;

// Bits of one mask, so a row set is built with | and tested with &. The order on screen comes from
// the tests in renderEventSelect, not from the bit values.
enum Row : int {
  ROW_TITLE = 1,
  ROW_EVENT = 2,
  ROW_DISTANCE = 4,
  ROW_LAPS = 8,
  ROW_BEST_TIME = 16,
  ROW_BEST_RACE = 32,
  ROW_BEST_LAP = 64,
  ROW_PRIZE = 128,
  ROW_COUNT = 256,
  ROW_TARGET_MONEY = 512,
  ROW_RECORD_MONEY = 1024,
  ROW_DRIFT_TARGET = 2048,
  ROW_DRIFT_SCORE = 4096,
};

int rowsOfType(int type) {
  switch (type) {
    case 0:
      return ROW_DISTANCE | ROW_LAPS | ROW_BEST_RACE | ROW_BEST_LAP;
    case 1:
      return ROW_DISTANCE | ROW_BEST_RACE;
    case 2:
      return ROW_DISTANCE | ROW_BEST_RACE | ROW_BEST_LAP;
    case 3:
      return ROW_BEST_TIME | ROW_COUNT;
    case 4:
    case 5:
    case 7:
      return ROW_BEST_TIME;
    case 6:
      return ROW_TARGET_MONEY | ROW_RECORD_MONEY;
    case 8:
      return ROW_DRIFT_TARGET | ROW_DRIFT_SCORE;
    default:
      return 0;
  }
}

void clear(SDKStringZel& s) {
  if (s.data) s.data->setLength(0);
}

}  // namespace

// Integer division opens a further sector with each full group of cleared events. Were the group 4
// events, 9 cleared would give 2 and open sectors 0 to 2. initMapScreen repeats this quotient, so
// change both together.
bool SceneMenu::sectorOpen(int sector) const {
  return sector >= 0 && sector <= engine->getEventClearedCount() / EVENTS_PER_SECTOR_GROUP;
}

// Returns a pointer into eventPerSector so the caller can also store through it. It is null
// outside the array and must be checked.
int* SceneMenu::rememberedEvent(int sector) {
  if (sector < 0 || sector >= eventPerSector.length) return nullptr;
  return &eventPerSector[sector];
}

// ---- The map ----

void SceneMenu::initMapScreen() {
  QuadEffectManager& quads = engine->quadEffectManager;
  const int k = engine->getEventClearedCount() / EVENTS_PER_SECTOR_GROUP;
  // The two meshes go one at a time as k grows: 165 is hidden from 1 on and 166 from 2 on.
  quads.setMeshVisible(165, k < 1);
  quads.setMeshVisible(166, k < 2);
  const int backdrop = k < 1 ? 89 : k == 1 ? 90 : 91;
  quads.setMeshTexture(163, backdrop);
  quads.setMeshTexture(285, backdrop);
  // Hidden first, so the marker stays off when the loop finds no incomplete event for it.
  quads.setMeshVisible(kNextEventMarker, false);
  const int careerSectors = engine->getNumSectorsInCareer();
  for (int i = 0; i < engine->getNumSectorsInCareerIncludingBonuses(); ++i) {
    Sector* sector = engine->getSector(i);
    const bool open = i <= k;
    quads.setGroupVisible(sector->mapQuads[kMapGroup], open);
    if (!open) continue;
    const int bonus = i == BONUS_SECTOR ? 1 : 0;
    for (int j = 0; j < sector->events.length; ++j) {
      const Event& event = sector->events[j];
      int start, icon;
      // Locked is tested before cleared, so a locked event shows the lock texture whatever its
      // cleared status.
      if (!engine->isEventUnlocked(i, j)) {
        start = icon = kLockedTexture;
      } else if (engine->getEventClearedStatus(i, j)) {
        icon = kClearedIcon;
        start = QUAD_STARTPOINT_CLEARED[bonus];
      } else {
        icon = kIncompleteIcon;
        start = QUAD_STARTPOINT_INCOMPLETE[bonus];
      }
      quads.setMeshTexture(event.eventQuads[kStartPoint], start);
      quads.setMeshTexture(event.eventQuads[kMarker], start);
      quads.setMeshTexture(event.eventQuads[kMarkerSelected], icon);
      // The start texture doubles as the test for an unlocked, unfinished event. Each match moves
      // the marker again, so the last matching career sector wins. With mapX 100 and mapWidth 61
      // the centre is 130, then shifted to 16.16.
      if (i < careerSectors && start == QUAD_STARTPOINT_INCOMPLETE[0]) {
        quads.setMeshPosition(kNextEventMarker, (sector->mapX + sector->mapWidth / 2) << 16,
                              (sector->mapY + sector->mapHeight / 2) << 16, kAnchorCentre);
        quads.setMeshVisible(kNextEventMarker, true);
      }
    }
  }
}

void SceneMenu::initSectorSelect() {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.setGroupVisible(kMapGroupA, true);
  quads.setGroupVisible(kMapGroupB, true);
  engine->setRaceParameters(2);
  careerStep = 0;
  // From 13 the camera moves first and the map slides in later, in updateSectorSelect. From 35 the
  // sector's map animation runs backwards, and phase 0 there waits for it to end.
  if (prevState == 13) {
    cameraMoveToFixedPoint(2, false);
    if (engine->mediaManager) engine->mediaManager->playMedia(SOUND_GROUP, kSoundZoomIn, 100);
  } else if (prevState == 35) {
    quads.playAnimReverse(engine->getCurrentSector()->mapQuads[kMapAnim], AnimPlayerQuad::RESTART);
    if (engine->mediaManager) engine->mediaManager->playMedia(SOUND_GROUP, kSoundBackToMap, 100);
  }
  state = 34;
}

// Phase 0 waits for the arrival animation, phase 1 runs just the ambient animations here, and
// phase 2 plays the exit that belongs to nextState. Each wait is an early return, repeated per
// frame until its animation stops.
void SceneMenu::updateSectorSelect(int dt) {
  QuadEffectManager& quads = engine->quadEffectManager;
  const Sector* sector = engine->getCurrentSector();
  quads.setMeshAlpha(kFlickerA, engine->rand(1, 4) * 2048);
  quads.setMeshAlpha(kFlickerB, engine->rand(1, 4) * 1024);
  quads.updateAnim(79, dt);
  quads.updateAnim(80, dt);
  const bool arrived = !cameraMovingToMap();
  // The pulse waits for the camera. It is restarted here when it ends, instead of looping, so that
  // the sound plays once per pulse.
  if (arrived && quads.getMeshVisible(kNextEventMarker)) {
    if (!engine->isQuadAnimPlaying(kNextEventPulseAnim)) {
      quads.playAnim(kNextEventPulseAnim, AnimPlayerQuad::RESTART);
      if (engine->mediaManager) engine->mediaManager->playMedia(SOUND_GROUP, kSoundPulse, 80);
    }
    quads.updateAnim(kNextEventPulseAnim, dt);
  }
  auto active = [&] {
    phase = 1;
    stateTime = 0;
    setupSoftkeys();
  };
  if (phase == 0) {
    if (!arrived && garageReady()) updateCarSelect(dt);
    if (prevState == 13) {
      if (!arrived) return;
      // careerStep makes the slide start once, on the first frame after arrival.
      if (careerStep == 0) {
        quads.playAnim(kMapSlideAnim, AnimPlayerQuad::RESTART);
        careerStep = 1;
      }
      quads.updateAnim(kMapSlideAnim, dt);
      if (engine->isQuadAnimPlaying(kMapSlideAnim)) return;
      active();
      checkSmsMessage(5);
    } else if (prevState == 35) {
      quads.updateAnim(sector->mapQuads[kMapAnim], dt);
      if (engine->isQuadAnimPlaying(sector->mapQuads[kMapAnim])) return;
      active();
    } else {
      active();
      checkSmsMessage(5);
    }
  } else if (phase == 2) {
    if (nextState == 35) {
      // Two animations run in turn, with careerStep telling them apart. It has to be 0 when
      // leaving begins, since another value goes straight to the second.
      if (careerStep == 0) {
        quads.updateAnim(sector->mapQuads[kZoomAnim], dt);
        if (engine->isQuadAnimPlaying(sector->mapQuads[kZoomAnim])) return;
        quads.playAnim(sector->mapQuads[kMapAnim], AnimPlayerQuad::RESTART);
        if (engine->mediaManager) engine->mediaManager->playMedia(SOUND_GROUP, kSoundSectorOpen, 100);
        careerStep = 1;
        return;
      }
      quads.updateAnim(sector->mapQuads[kMapAnim], dt);
      if (engine->isQuadAnimPlaying(sector->mapQuads[kMapAnim])) return;
      // kMapGroupA stays visible because the event select uses it as well; the last branch hides
      // both.
      quads.setGroupVisible(kMapGroupB, false);
      stateTransitionIn();
    } else if (nextState == 43) {
      quads.updateAnim(SMS_PAGE_ANIM, dt);
      if (engine->isQuadAnimPlaying(SMS_PAGE_ANIM)) return;
      engine->setSoftKeys(0, 0);
      if (!engine->isSoftKeysAnimating()) stateTransitionIn();
    } else {
      quads.updateAnim(kMapSlideAnim, dt);
      if (engine->isQuadAnimPlaying(kMapSlideAnim)) return;
      quads.setGroupVisible(kMapGroupA, false);
      quads.setGroupVisible(kMapGroupB, false);
      stateTransitionIn();
    }
  }
}

// ---- The event select ----

void SceneMenu::initEventSelect() {
  QuadEffectManager& quads = engine->quadEffectManager;
  const int s = engine->getCurrentRaceSectorIndex();
  int* remembered = rememberedEvent(s);
  // -1 means no event is remembered for this sector. The first incomplete one is then stored, so
  // the next entry finds it. A sector outside the array gets the same choice without it being
  // stored.
  int e = remembered ? *remembered : -1;
  if (e == -1) {
    e = engine->getFirstIncompleteEventIndex(s);
    if (remembered) *remembered = e;
  }
  // Has to precede the two display calls below, which read the current event.
  engine->setCurrentRaceEventIndex(e);
  const Sector* sector = engine->getCurrentSector();
  careerStep = 0;
  quads.setGroupVisible(kMapGroupA, true);
  quads.setGroupVisible(kSelectPageGroup, true);
  quads.setGroupVisible(sector->mapQuads[kSelectGroup], true);
  setEventSelectWindowValues();
  resetEventSelectTrackDisplay();
  if (prevState == 13) {
    cameraMoveToFixedPoint(2, false);
    if (engine->mediaManager) engine->mediaManager->playMedia(SOUND_GROUP, kSoundZoomIn, 100);
  } else if (prevState == 34) {
    if (engine->mediaManager) engine->mediaManager->playMedia(SOUND_GROUP, kSoundSectorOpen, 100);
  }
  // updateEventSelect waits for this animation on the same two previous states, so the two
  // conditions must agree.
  if (prevState == 13 || prevState == 34) quads.playAnim(sector->mapQuads[kSelectAnim], AnimPlayerQuad::RESTART);
}

void SceneMenu::updateEventSelect(int dt) {
  QuadEffectManager& quads = engine->quadEffectManager;
  const Sector* sector = engine->getCurrentSector();
  quads.setMeshAlpha(kFlickerA, engine->rand(1, 4) * 2048);
  quads.setMeshAlpha(kFlickerB, engine->rand(1, 4) * 1024);
  quads.updateAnim(79, dt);
  quads.updateAnim(80, dt);
  quads.updateAnim(kTrackAnim, dt);
  quads.updateAnim(sector->mapQuads[kLoopAnimB], dt);
  // Loop A is restarted by hand so that each cycle comes with its sound; loop B is just advanced.
  if (!engine->isQuadAnimPlaying(sector->mapQuads[kLoopAnimA])) {
    quads.playAnim(sector->mapQuads[kLoopAnimA], AnimPlayerQuad::RESTART);
    if (engine->mediaManager) engine->mediaManager->playMedia(SOUND_GROUP, kSoundPulse, 80);
  }
  quads.updateAnim(sector->mapQuads[kLoopAnimA], dt);
  if (garageReady()) updateCarSelect(dt);
  const int selectAnim = sector->mapQuads[kSelectAnim];
  if (phase == 0) {
    if (prevState == 34 || prevState == 13) {
      if (cameraMovingToMap()) return;
      quads.updateAnim(selectAnim, dt);
      if (engine->isQuadAnimPlaying(selectAnim)) return;
    }
    phase = 1;
    stateTime = 0;
    setupSoftkeys();
    checkSmsMessage(5);
  } else if (phase == 2) {
    // The select animation covers the way to 34 or 13. Another target plays the message page
    // instead and then waits for the soft keys and the fade.
    if (nextState == 34 || nextState == 13) {
      quads.updateAnim(selectAnim, dt);
      if (engine->isQuadAnimPlaying(selectAnim)) return;
    } else {
      quads.updateAnim(SMS_PAGE_ANIM, dt);
      if (engine->isQuadAnimPlaying(SMS_PAGE_ANIM)) return;
      engine->setSoftKeys(0, 0);
      if (engine->isFading() || engine->isSoftKeysAnimating()) return;
    }
    // Undoes what initEventSelect and resetEventSelectTrackDisplay switched on, and gives the
    // event its plain marker back. It comes before stateTransitionIn, while the current sector and
    // event are still those shown.
    quads.setGroupVisible(kMapGroupA, false);
    quads.setGroupVisible(kSelectPageGroup, false);
    quads.setGroupVisible(sector->mapQuads[kSelectGroup], false);
    quads.setGroupVisible(sector->mapQuads[kHighlightIncomplete], false);
    quads.setGroupVisible(sector->mapQuads[kHighlightCleared], false);
    const Event* event = engine->getCurrentEvent();
    quads.setMeshVisible(event->eventQuads[kTrackMesh], false);
    quads.setMeshVisible(event->eventQuads[kMarker], true);
    quads.setMeshVisible(event->eventQuads[kMarkerSelected], false);
    stateTransitionIn();
  }
}

void SceneMenu::resetEventSelectTrackDisplay() {
  QuadEffectManager& quads = engine->quadEffectManager;
  const Sector* sector = engine->getCurrentSector();
  const Event* event = engine->getCurrentEvent();
  const int track = event->eventQuads[kTrackMesh];
  // -1 stands for an event without a track mesh. Otherwise the one shared track animation is
  // pointed at this event's mesh.
  if (track != -1) {
    quads.setMeshVisible(track, true);
    if (AnimPlayerQuad* anim = engine->quadAnim(kTrackAnim))
      if (QuadMesh* mesh = quads.getMesh(track)) anim->setMesh(mesh);
  }
  const int marker = event->eventQuads[kMarker];
  // Both highlight groups are moved to the marker, then exactly one is shown, by cleared status.
  // Mesh coordinates are whole pixels and group positions 16.16, hence the shift.
  const int x = quads.getMeshX(marker) << 16;
  const int y = quads.getMeshY(marker) << 16;
  const int incomplete = sector->mapQuads[kHighlightIncomplete];
  const int cleared = sector->mapQuads[kHighlightCleared];
  quads.setGroupPosition(incomplete, x, y, kAnchorCentre);
  quads.setGroupPosition(cleared, x, y, kAnchorCentre);
  const bool done =
      engine->getEventClearedStatus(engine->getCurrentRaceSectorIndex(), engine->getCurrentRaceEventIndex()) != 0;
  quads.setGroupVisible(cleared, done);
  quads.setGroupVisible(incomplete, !done);
  quads.setMeshVisible(marker, false);
  quads.setMeshVisible(event->eventQuads[kMarkerSelected], true);
}

void SceneMenu::setEventSelectWindowValues() {
  const int s = engine->getCurrentRaceSectorIndex();
  const int e = engine->getCurrentRaceEventIndex();
  const Event* event = engine->getCurrentEvent();
  // Several of the steps below append, so text left from the last event would stay in front. Price
  // and money are filled elsewhere and keep their text.
  for (int i = 0; i < TEXT_BUFFERS; ++i)
    if (i != PRICE_TEXT && i != MONEY_TEXT) clear(textBuffers[i]);
  SDKStringZel& line = textBuffers[0];
  engine->appendString(line, 128);
  engine->appendString(line, " ");
  engine->appendInt(line, e + 1);
  engine->appendString(line, 111);
  engine->appendInt(line, engine->getEventCount(s));
  if (event->type != eventdata::TYPE_DRIFT) {
    engine->appendString(line, 107);
    engine->appendString(line, " ");
    engine->appendString(line, AppEngine::getEventName(event->type));
  }
  engine->intToSDKString(event->laps, false, textBuffers[1]);
  auto timeOrNone = [&](int ms, SDKStringZel& out) {
    if (ms > 0)
      engine->timeToSDKString(ms, 1, out);
    else
      engine->copyString(out, AppEngine::TEXT_NO_RECORD);
  };
  const int bestRace = engine->rmsGetTrackBestRaceTime(event->track);
  // One figure fills two buffers because the best time and best race rows read different ones.
  // Further down it is also formatted as money for the money events.
  timeOrNone(bestRace, textBuffers[2]);
  timeOrNone(bestRace, textBuffers[3]);
  timeOrNone(engine->rmsGetTrackBestLapTime(event->track), textBuffers[4]);
  // The product is 16.16, and the laps multiply it before it is split so that the fraction carries
  // over. A length of 2.5 (163840) with 3 laps is 491520, giving 7 and then 32768 * 10 >> 16 = 5.
  // The digit is cut off, not rounded, and 0 laps leaves the single length.
  int d = MathExt::Fmul(engine->getTrackDistance(event->track), engine->areUnitsMiles() ? kMilesFactor : kKmFactor);
  if (event->laps > 0) d *= event->laps;
  SDKStringZel& distance = textBuffers[5];
  engine->intToSDKString(d >> 16, false, distance);
  engine->appendString(distance, 108);
  engine->appendInt(distance, ((d & 0xFFFF) * 10) >> 16);
  engine->appendString(distance, " ");
  engine->moneyToSDKString(engine->getEventPurse(s, e), textBuffers[7]);
  engine->intToSDKString(event->countValue, false, textBuffers[8]);
  engine->moneyToSDKString(event->target, textBuffers[9]);
  if (bestRace > 0)
    engine->moneyToSDKString(bestRace, textBuffers[10]);
  else
    engine->copyString(textBuffers[10], AppEngine::TEXT_NO_RECORD);
}

void SceneMenu::renderEventSelect(midp::Graphics* g) {
  QuadEffectManager& quads = engine->quadEffectManager;
  const int s = engine->getCurrentRaceSectorIndex();
  const Sector* sector = engine->getCurrentSector();
  const Event* event = engine->getCurrentEvent();
  quads.render(g);
  // Defaults for the left layout. Sectors 1 and 2 move the text block to the right with another
  // title anchor, and the bonus sector has its own place.
  int labelX = 10, valueX = 133, y = 104, prizeY = 222, titleX = 10, titleAnchor = 65;
  if (s == 1 || s == 2) {
    labelX = 288;
    valueX = 410;
    titleX = 470;
    titleAnchor = 68;
  } else if (s == BONUS_SECTOR) {
    labelX = 185;
    valueX = 315;
    y = 48;
    prizeY = 147;
    titleX = 185;
  }
  engine->drawString(g, sector->nameText, 10, s == BONUS_SECTOR ? 64 : 6, 295, 65);
  const int rows = ROW_TITLE | ROW_EVENT | (quads.getMeshVisible(kPrizeMesh) ? ROW_PRIZE : 0) | rowsOfType(event->type);
  // Each call moves y down by 16, so absent rows leave no gap. A type 0 event from y 104 has its
  // event line at 120, distance at 136, laps at 152, best lap at 168 and best race at 184.
  auto row = [&](int label, SDKStringZel& value) {
    engine->drawString(g, label, 1, labelX, y, 65);
    engine->drawString(g, value, 1, valueX, y, 65);
    y += 16;
  };
  engine->drawString(g, event->titleText, 9, titleX, y - 2, titleAnchor);
  y += 16;
  engine->drawString(g, textBuffers[0], 1, labelX, y, 65);
  y += 16;
  if (rows & ROW_COUNT) row(431, textBuffers[8]);
  if (rows & ROW_DISTANCE) {
    // The unit is appended to a pooled copy, because adding it to textBuffers[5] would lengthen
    // that text on every draw.
    SDKStringZel* shown = AppEngine::getStringBuffer();
    if (shown) {
      engine->appendString(*shown, textBuffers[5]);
      engine->appendString(*shown, engine->areUnitsMiles() ? 467 : 468);
      row(19, *shown);
      AppEngine::releaseStringBuffer(*shown);
    }
  }
  if (rows & ROW_TARGET_MONEY) row(373, textBuffers[9]);
  if (rows & ROW_RECORD_MONEY) row(103, textBuffers[10]);
  if (rows & ROW_LAPS) row(36, textBuffers[1]);
  if (rows & ROW_BEST_LAP) row(99, textBuffers[4]);
  if (rows & ROW_BEST_TIME) row(104, textBuffers[2]);
  if (rows & ROW_BEST_RACE) row(100, textBuffers[3]);
  if (rows & (ROW_DRIFT_TARGET | ROW_DRIFT_SCORE)) {
    SDKStringZel* value = AppEngine::getStringBuffer();
    if (value) {
      if (rows & ROW_DRIFT_TARGET) {
        engine->intToSDKString(event->target, true, *value);
        row(116, *value);
      }
      if (rows & ROW_DRIFT_SCORE) {
        // A negative score means no record, so 0 is a real score here, unlike the times, where 0
        // counts as none.
        const int score = engine->rmsGetDriftEventScore(engine->getCurrentRaceEventIndex());
        if (score < 0)
          engine->copyString(*value, AppEngine::TEXT_NO_RECORD);
        else
          engine->intToSDKString(score, true, *value);
        row(123, *value);
      }
      AppEngine::releaseStringBuffer(*value);
    }
  }
  if (rows & ROW_PRIZE) {
    // The prize sits at a fixed height, however many rows came before.
    y = prizeY;
    row(35, textBuffers[7]);
  }
  // Drawn after the text so that this scope lies on top of it.
  quads.render(g, MAP_OVERLAY_SCOPE);
}

// A video that is already running has to end first. Then the cutscene is requested and the race
// start is set going behind it, and the last branch leaves once no video is playing.
void SceneMenu::updateEventSelectPlayMovie(int) {
  if (phase == 0) {
    phase = 1;
    stateTime = 0;
  } else if (phase == 1) {
    if (engine->isVideoPlaying()) return;
    engine->checkPlayCutsceneVideo(6, true);
    startRace(2, false);
  } else if (!engine->isVideoPlaying()) {
    stateTransitionIn();
  }
}

// ---- The race start ----

void SceneMenu::startRace(int type, bool) {
  next_race.store(0);
  nw_id.store(-1);
  if (type == 1) {
    engine->setRandomCurrentRaceEvent();
  } else if (type == 3) {
    // Type 3 calls shutMeDown and startMeUp before sendReady, then returns early: state 41 is set
    // with no track loaded here.
    shutMeDown();
    startMeUp();
    const int active = engine->rmsGetActiveCarIndex();
    // An active index outside the colour array, such as -1, sends colour 0.
    const int colour = active >= 0 && active < engine->career.carColor.length ? engine->career.carColor[active] : 0;
    sendReady(garage.shownCar, colour, engine->rmsGetCurrentCarWheelIndex(), engine->getTunershopCurrentGroupLevel(1, 2),
              engine->getTunershopCurrentGroupLevel(1, 4), engine->rmsGetCurrentCarBodyKit(),
              engine->rmsGetCurrentCarSusHeight());
    state = 41;
    setupSoftkeys();
    return;
  } else if (type == 0) {
    // Saved before the active car is overwritten, since the old index would otherwise be lost.
    engine->savedCar = engine->rmsGetActiveCarIndex();
    engine->rmsSetActiveCarIndex(PROLOGUE_CAR);
    engine->setCurrentRaceSectorIndex(PROLOGUE_SECTOR);
    engine->setCurrentRaceEventIndex(0);
  }
  // Read after the branches, as types 0 and 1 change the current event; type 2 races the one
  // already chosen.
  const Event* event = engine->getCurrentEvent();
  engine->setRaceParameters(type);
  engine->setNextRaceNumLaps(event->laps);
  engine->loadTrack(event->track);
  if (type == 2) {
    // The flag is set before saving so that the stored game records the race as in progress.
    engine->rmsSetRaceInProgress(true);
    engine->saveRMSGameData();
  }
  stateTransitionOut(39);
}
