// The bundle's data areas in writing order. Each area adds one line here and
// one source file beside it.
#include "Areas.h"

namespace demodata {

const std::vector<Area>& areas() {
  static const std::vector<Area> list = {
      {"engine", writeEngine},
      {"cars", writeCars},
      {"tracks", writeTracks},
      {"tunershop", writeTunershop},
      {"events", writeEvents},
      {"appearances", writeAppearances},
      {"media", writeMedia},
      {"enginesounds", writeEngineSounds},
      {"anim3d", writeAnim3D},
      {"cars3d", writeCars3D},
      {"racedata", writeRaceData},
      {"racecamera", writeRaceCamera},
      {"racefx", writeRaceFx},
      {"racetracks", writeRaceTracks},
      {"garage", writeGarage},
      {"overlay", writeOverlay},
      {"anim2d", writeAnim2D},
      {"pictures", writePictures},
      {"text", writeText},
      {"moregames", writeMoreGames},
      {"menu", writeMenuData},
  };
  return list;
}

}  // namespace demodata
