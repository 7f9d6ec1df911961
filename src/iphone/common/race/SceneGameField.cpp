// The field of one start: the player and the event's opponents on the
// starting grid, the camera shots of the event type and the traffic
// spawners' first budgets.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"

void SceneGame::gridSlot(int slot, int* distance, int* lateral) const {
  const int row = slot / 4;
  const int column = (slot + 1) % 4;
  *distance = raceStartDistance - (row + 1) * 65536;
  *lateral = 58982 - 39321 * column;
}

void SceneGame::createTrackObjects() {}
