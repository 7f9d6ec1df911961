// The race scene's own 3D files as plain stand-ins: the start lights, the
// camera rig, the eight lightning frames and their textures, and the health
// bar's texture (the object and sky-dome files come with the tracks). Nodes
// are groups with the user ids the race looks up; each texture is a small
// flat image. RaceCamera.cpp writes the real start lights, rig and
// lightning over them; RaceFx.cpp the helicopter and the rain.
#include <vector>

#include "Areas.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/M3GWriter.h"

namespace demodata {

namespace {

// A group (count 0) with children carrying the given user ids.
m3g::Group* group(int userId, std::initializer_list<int> children = {}) {
  auto* g = new m3g::Group();
  g->m_userID = userId;
  for (int id : children) {
    auto* c = new m3g::Group();
    c->m_userID = id;
    g->addChild(c);
  }
  return g;
}

// An 8x8 image of one colour (count 0).
m3g::Image2D* flatImage(unsigned int rgb) {
  std::vector<unsigned char> px(8 * 8 * 3);
  for (size_t i = 0; i < px.size(); i += 3) {
    px[i] = static_cast<unsigned char>(rgb >> 16);
    px[i + 1] = static_cast<unsigned char>(rgb >> 8);
    px[i + 2] = static_cast<unsigned char>(rgb);
  }
  auto* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGB, 8, 8);
  image->commit(px.data());
  return image;
}

bool write(const Bundle& bundle, int id, std::vector<m3g::Object3D*> roots) {
  midp::array<m3g::Object3D*> list(static_cast<int>(roots.size()));
  for (size_t i = 0; i < roots.size(); ++i) {
    roots[i]->_incRef();
    list[static_cast<int>(i)] = roots[i];
  }
  const midp::array<signed char> file = m3g::M3GWriter::write(list);
  for (int i = 0; i < list.length; ++i) midp::DECREF(list[i]);
  return bundle.writeResource(id, file);
}

}  // namespace

bool writeRaceData(const Bundle& bundle) {
  bool ok = true;
  ok &= write(bundle, 2, {group(1)});            // start lights
  ok &= write(bundle, 4, {group(1, {10, 11})});  // camera rig: target, eye
  for (int id = 47; id <= 54; ++id) ok &= write(bundle, id, {group(id)});
  // The merged object and sky files are written with the tracks.
  ok &= write(bundle, 66, {flatImage(0xD02020)});   // start lights
  ok &= write(bundle, 120, {flatImage(0x20C020)});  // health bar
  ok &= write(bundle, 289, {flatImage(0xE0E0FF)});  // lightning frames
  ok &= write(bundle, 290, {flatImage(0xA0A0FF)});
  return ok;
}

}  // namespace demodata
