// Feeds "events.bin" to the sector and event reader, opened as the engine
// opens it, and walks every sector, event, opponent and cut-scene step.
#include <cstddef>
#include <cstdint>

#include "GameDataFuzz.h"
#include "iphone/common/engine/EventData.h"

// Parses the input into sectors and, when the reader accepts it, descends from sector to event to
// opponents and cut-scene steps, passing each value to one running sum. Along the way it traps if
// the arrays of an event do not have the lengths that belong together.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  midp::array<Sector> sectors;
  if (!readEventData(fuzzsupport::openAsResource(eventdata::RESOURCE_ID, data, size), sectors)) return 0;
  fuzzsupport::Touch touch;
  for (int s = 0; s < sectors.length; ++s) {
    const Sector& sector = sectors[s];
    touch(sector.nameText, sector.mapX, sector.mapY, sector.mapWidth, sector.mapHeight);
    for (short q : sector.mapQuads) touch(q);
    for (int e = 0; e < sector.events.length; ++e) {
      const Event& ev = sector.events[e];
      touch(ev.titleText, ev.type, ev.track, ev.laps, ev.prizeMoney, ev.hotCarHealthLimit, ev.playerCar);
      touch(ev.playerCarColor, ev.target, ev.timeLimit, ev.skill, ev.countValue, ev.opponentSpreadStart,
            ev.opponentSpreadEnd, ev.raceSetting1, ev.raceSetting2, ev.raceSetting3);
      // The type is handed on without a range check here; the small seed has an event whose type
      // is TYPE_COUNT.
      touch(eventdata::eventName(ev.type), (eventdata::isRaceEvent(ev.type) ? 1 : 0));
      for (short q : ev.eventQuads) touch(q);
      const int opponents = ev.opponentCars.length;
      // One opponent is spread over three parallel arrays, so unequal lengths would send the loop
      // below past the end of one.
      if (opponents != ev.opponentDifficulty.length || opponents != ev.opponentSpoiler.length) __builtin_trap();
      for (int o = 0; o < opponents; ++o) touch(ev.opponentCars[o], ev.opponentDifficulty[o], ev.opponentSpoiler[o]);
      // The slot count is fixed, and a slot with no steps simply skips the inner loop.
      if (ev.cutscenes.length != Event::CUTSCENE_SLOTS) __builtin_trap();
      for (int k = 0; k < ev.cutscenes.length; ++k) {
        const midp::array<CutsceneStep>& steps = ev.cutscenes[k].steps;
        for (int i = 0; i < steps.length; ++i)
          touch(steps[i].kind, steps[i].nextPortrait, steps[i].text, steps[i].shown);
      }
    }
  }
  return touch.sum == 0x7FFFFFFFFFFFULL ? 1 : 0;
}
