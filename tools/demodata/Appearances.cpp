// "appearance_library.m3g": the 33 shared appearances the engine keeps by
// index. 1 is the car shadow; 15, 16 and 17 are the track objects' opaque,
// additive and translucent looks; 18-24 the looks all cars share in a
// reflection model (wheels, vinyl, spoiler, chassis, parts, part 20, body
// kit); 25-28 the wheels, default wheels, spoiler and vinyl; 29-32 car 0's
// chassis, parts, part 20 and body kit (every further car gets copies); the
// rest plain track materials.
#include <vector>

#include "Areas.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/microedition/m3g/PolygonMode.h"

namespace demodata {

namespace {

constexpr int kEntries = 33;

// The blending of each entry (-1: no compositing mode) and its layer.
struct Look {
  int blending;
  int layer;
  bool twoSided;
};

Look look(int entry) {
  using CM = m3g::CompositingMode;
  switch (entry) {
    case AppEngine::OBJECT_APPEARANCE_OPAQUE:
      return {CM::REPLACE, 0, false};
    case AppEngine::OBJECT_APPEARANCE_ADDITIVE:
      return {CM::ALPHA_ADD, 1, true};
    case AppEngine::OBJECT_APPEARANCE_ALPHA:
      return {CM::ALPHA, 1, true};
    case 1:  // car shadow
      return {CM::ALPHA, 1, false};
    case 4:   // rain streaks
    case 10:  // the helicopter's rotors
      return {CM::ALPHA, 1, true};
    case 11:  // the helicopter's searchlight beam
      return {CM::ALPHA_ADD, 1, true};
    case 5:  // the menu's alley and garage sets: drawn after the car, their
    case 6:  // floors let its mirror image show through
      return {CM::ALPHA, 1, false};
    case 7:  // the garage's lamps
      return {CM::ALPHA_ADD, 1, true};
    case 8:  // the garage's animated add-on
      return {CM::REPLACE, 0, true};
    case 19:  // vinyl decal of a reflection model
    case 28:  // vinyl decal
      return {CM::ALPHA, 1, false};
    case 18:  // a reflection model's wheels, spoiler, chassis, parts, body kit:
    case 20:  // mirrored, so both faces are drawn
    case 21:
    case 22:
    case 23:
    case 24:
      return {CM::REPLACE, 0, true};
    default:
      // Opaque: tyres, rims, bodies, road and buildings.
      return {entry % 3 == 0 ? -1 : CM::REPLACE, 0, entry % 5 == 0};
  }
}

}  // namespace

bool writeAppearances(const Bundle& bundle) {
  midp::array<m3g::Object3D*> roots(kEntries);
  for (int i = 0; i < kEntries; ++i) {
    const Look l = look(i);
    auto* a = new m3g::Appearance();
    a->_incRef();
    a->setLayer(l.layer);
    if (l.blending >= 0) {
      auto* mode = new m3g::CompositingMode();
      mode->setBlending(l.blending);
      mode->setDepthWriteEnable(l.layer == 0);
      a->setCompositingMode(mode);
    }
    if (l.twoSided) {
      auto* polygons = new m3g::PolygonMode();
      polygons->setCulling(m3g::PolygonMode::CULL_NONE);
      a->setPolygonMode(polygons);
    }
    roots[i] = a;
  }
  const midp::array<signed char> file = m3g::M3GWriter::write(roots);
  for (int i = 0; i < kEntries; ++i) midp::DECREF(roots[i]);
  return bundle.writeResource(AppEngine::APPEARANCE_LIBRARY_RESOURCE, file);
}

}  // namespace demodata
