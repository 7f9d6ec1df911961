// A race of one demo event, loaded on the generated bundle: the engine can
// be changed before the race starts, and the scene just before its car
// models are built (the track's placements are read by then).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/TrackObject.h"
#include "support/RaceHarness.h"

namespace fieldtest {

using testsupport::RaceHarness;

// Makes the first event of `type` current, on its own track.
inline bool pickEvent(AppEngine* e, int type) {
  if (!testsupport::pickEventOfType(e, type)) return false;
  e->loadTrack(e->getCurrentEvent()->track);
  return true;
}

struct FieldRace {
  // The first demo event of `type`; `edit` runs on the engine once the
  // event is current, `beforeCars` on the scene before loading step 7.
  explicit FieldRace(int type, const std::function<void(AppEngine*)>& edit = {},
                     const std::function<void(SceneGame*)>& beforeCars = {}) {
    bool picked = false;
    launched = h.launch([&](AppEngine* engine) {
      picked = pickEvent(engine, type);
      if (edit) edit(engine);
    });
    EXPECT_TRUE(launched && picked) << "event type " << type;
    e = h.game.engine();
    s = h.race();
    if (!s) return;
    if (beforeCars)
      s->beforeLoadStep = [this, beforeCars](int step) {
        if (step == 7) beforeCars(s);
      };
    loaded = h.load();
    EXPECT_TRUE(loaded) << "event type " << type;
  }

  // Runs frames until the race has started (the fly-by or later).
  bool start(int limit = 300) {
    for (int i = 0; i < limit && s && h.race() == s; ++i) {
      if (s->raceState >= 3 && s->raceState != 13) return true;
      h.frame();
    }
    return s && h.race() == s && s->raceState >= 3 && s->raceState != 13;
  }

  const Event* event() const { return e->getCurrentEvent(); }

  RaceHarness h;
  AppEngine* e = nullptr;
  SceneGame* s = nullptr;
  bool launched = false, loaded = false;
};

// Replaces the track's placements with objects of these types that no
// section shows (their pool models are what count).
inline void setPlacements(SceneGame* s, const std::vector<signed char>& types) {
  const int n = static_cast<int>(types.size());
  s->placementType = midp::array<signed char>(n);
  s->placementSection = midp::array<short>(n);
  s->placementYaw = midp::array<short>(n);
  s->placementDistance = midp::array<int>(n);
  s->placementLateral = midp::array<int>(n);
  s->placementUsed = midp::array<bool>(n);
  for (int i = 0; i < n; ++i) {
    s->placementType[i] = types[static_cast<size_t>(i)];
    s->placementSection[i] = -1;
    s->placementYaw[i] = 0;
    s->placementDistance[i] = s->placementLateral[i] = 0;
    s->placementUsed[i] = false;
  }
}

inline std::vector<CarModel*> models(midp::VectorSE<CarModel>* pool) {
  std::vector<CarModel*> out;
  for (int i = 0; pool && i < pool->size(); ++i) out.push_back(pool->elementAt(i));
  return out;
}

// The pool objects in use, in pool order, that pass `keep`.
inline std::vector<TrackObject*> objects(SceneGame* s, const std::function<bool(TrackObject*)>& keep) {
  std::vector<TrackObject*> out;
  for (int i = 0; i < s->trackObjects.length; ++i) {
    TrackObject* o = s->trackObjects[i];
    if (o && o->isInitialised() && keep(o)) out.push_back(o);
  }
  return out;
}

inline std::vector<TrackObject*> opponents(SceneGame* s) {
  return objects(s, [](TrackObject* o) { return !o->isPlayerCar() && o->getFlags(TrackObject::FLAG_RACER); });
}

}  // namespace fieldtest
