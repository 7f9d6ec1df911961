// The stretch of track around the player: the sections a window along the
// spline touches are shown and populated, the others hidden and emptied;
// and every pool object's nodes and minimap marker kept in step.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/MiniMapNode.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/m3g/Group.h"

void SceneGame::updateTrackVisibility() {
  if (!spline || numTrackSections <= 0 || trackSectionGroups.length < numTrackSections) return;
  int d = cameraAnchorDistance;
  // An anchor of -1 means none is set, and the window then follows the player's car.
  if (d == -1) {
    if (!playerCar) return;
    d = playerCar->getSplineDistance();
  }
  // A focus target with a negative distance lies behind the player, so the window's rear length is
  // chosen for looking back.
  const bool lookingBack = zoomFocusActive && zoomFocusTarget && zoomFocusTarget->getDistanceFromPlayerF() < 0;
  const int behind = lookingBack ? VISIBLE_BEHIND_ZOOM : VISIBLE_BEHIND;
  const int from = spline->normaliseDistance(d - behind);
  const int to = spline->normaliseDistance(d + VISIBLE_AHEAD);
  const int first = spline->getSectionAtNode(spline->getNodeAtDistance(from));
  const int last = spline->getSectionAtNode(spline->getNodeAtDistance(to));
  // A window running over the end of the numbering starts inside. Of 10 sections with first 8 and
  // last 1, sections 0 and 1 are shown, 2 to 7 hidden, 8 and 9 shown. The last section is included
  // because inside is cleared after it is handled.
  bool inside = first > last;
  for (int s = 0; s < numTrackSections; ++s) {
    if (s == first) inside = true;
    m3g::Group* group = trackSectionGroups[s];
    // The group's rendering flag doubles as the record of what is populated, so objects are made
    // or removed once per change and not on each call.
    if (group && group->isRenderingEnabled() != inside) {
      group->setRenderingEnable(inside);
      if (inside)
        showTrackSection(s);
      else
        hideTrackSection(s);
    }
    if (s == last) inside = false;
  }
}

void SceneGame::showTrackSection(int section) {
  const int count = placementSection.length;
  for (int j = 0; j < count; ++j) {
    if (placementSection[j] != section) continue;
    const int type = placementType[j];
    const int flags = engine->getObjectFlags(type);
    if (flags & 32) continue;
    // Objects with flag 4 are made at most once per loaded track, and not at all while nw_id is
    // set or in events 3 and 4. Others return whenever their section does.
    if ((flags & 4) && (placementUsed[j] || nw_id.load() != -1 || eventType == 3 || eventType == 4)) continue;
    TrackObject* o = createObject(type, -1, placementDistance[j], placementLateral[j]);
    // With no object made the placement stays unused, so even a flag 4 one is tried again when the
    // section is next shown.
    if (!o) continue;
    o->setObjectRefId(static_cast<short>(j));
    o->setObjectYaw(placementYaw[j] << 16);
    placementUsed[j] = true;
    if (type == TrackObject::TYPE_ATTACKER_FIRST && o->getCarModel()) o->getCarModel()->setVisibilityBodykit(true);
  }
  const bool lappedEvent = eventType == 0 || eventType == 2 || eventType == 8;
  // The return keeps a start line and a finish line from both being made in one pass. A negative
  // lap count falls through to the finish test.
  if (section == raceStartSection && lappedEvent && playerCar && playerCar->getNumLapsCompleted() >= 0 &&
      raceStartDistance != -1) {
    createObject(START_LINE_TYPE, -1, raceStartDistance, 0);
    return;
  }
  if (section == raceEndSection && spline && raceEndDistance != spline->getMaxDistance() && raceEndDistance != -1)
    createObject(START_LINE_TYPE, -1, raceEndDistance, 0);
}

void SceneGame::hideTrackSection(int section) {
  for (int i = 0; i < trackObjects.length; ++i) {
    TrackObject* o = trackObjects[i];
    // Destroyed objects stay in the pool array, so uninitialised slots must be passed over.
    if (!o || !o->isInitialised()) continue;
    bool destroy = false;
    if (o->getFlags(TrackObject::FLAG_OBSTACLE)) {
      const int r = o->getObjectRefId();
      // A line made for the start or the finish has no placement: it goes
      // with the section it stands on.
      if (r >= 0)
        destroy = r < placementSection.length && placementSection[r] == section;
      else
        destroy = o->getSplineSection() == section;
    }
    // Effects go by where they stand now, not by a placement. Objects with neither flag, whatever
    // their section, are left alone.
    if (o->getFlags(TrackObject::FLAG_EFFECT) && o->getSplineSection() == section) destroy = true;
    if (destroy) o->destroy();
  }
}

void SceneGame::updateAllNodes() {
  for (int i = 0; i < trackObjects.length; ++i) {
    TrackObject* o = trackObjects[i];
    if (!o) continue;
    // A slot out of use may still own a marker, which would otherwise stay on the map.
    if (!o->isInitialised()) {
      if (MiniMapNode* marker = o->getMiniMapNode()) marker->setRenderingEnable(false);
      continue;
    }
    if (!o->isPlayerCar()) o->updateNodes();
    o->updateMiniMapNodes();
  }
}
