#include "iphone/generic/QuadFileWriter.h"

#include "iphone/microedition/ByteArrayOutputStream.h"

namespace {

class Bytes {
 public:
  Bytes() : m_sink(new midp::ByteArrayOutputStream()) { m_sink->_incRef(); }
  ~Bytes() { midp::DECREF(m_sink); }
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;

  void i8(int v) { m_sink->write(static_cast<unsigned char>(v)); }
  void i16(int v) {
    i8(v >> 8);
    i8(v);
  }
  void i32(int v) {
    i16(v >> 16);
    i16(v);
  }
  midp::array<signed char> result() const { return m_sink->toByteArray(); }

 private:
  midp::ByteArrayOutputStream* m_sink;
};

}  // namespace

void QuadFileWriter::setCompositingModes(int count) { m_compositingModes = count; }

int QuadFileWriter::addImage(int textureTableIndex) {
  m_images.push_back(textureTableIndex);
  return static_cast<int>(m_images.size()) - 1;
}

int QuadFileWriter::addTexture(int image, int compositing, int u, int v, int uSpan, int vSpan, int filter) {
  m_textures.push_back(Texture{image, compositing, filter, u, v, uSpan, vSpan});
  return static_cast<int>(m_textures.size()) - 1;
}

int QuadFileWriter::addGroup(int parent, bool visible, int firstChild, int childCount, int firstMesh, int meshCount) {
  m_groups.push_back(Group{parent, visible, firstChild, childCount, firstMesh, meshCount});
  return static_cast<int>(m_groups.size()) - 1;
}

int QuadFileWriter::addMesh(const Mesh& mesh) {
  m_meshes.push_back(mesh);
  return static_cast<int>(m_meshes.size()) - 1;
}

int QuadFileWriter::addAnimation(int id, const std::vector<Track>& tracks, const std::vector<Keyframe>& keyframes) {
  m_animations.push_back(Animation{id, tracks, keyframes});
  return static_cast<int>(m_animations.size()) - 1;
}

midp::array<signed char> QuadFileWriter::toByteArray() const {
  Bytes out;
  out.i8(m_compositingModes);
  out.i16(static_cast<int>(m_images.size()));
  for (int image : m_images) out.i16(image);
  out.i16(static_cast<int>(m_textures.size()));
  for (const Texture& t : m_textures) {
    for (int v : {t.image, t.compositing, t.filter, t.u, t.v, t.uSpan, t.vSpan}) out.i16(v);
  }
  out.i16(static_cast<int>(m_groups.size()));
  for (const Group& g : m_groups) {
    out.i16(g.parent);
    out.i8(g.visible ? 1 : 0);
    for (int v : {g.firstChild, g.childCount, g.firstMesh, g.meshCount}) out.i16(v);
  }
  out.i16(static_cast<int>(m_meshes.size()));
  for (const Mesh& m : m_meshes) {
    for (int v : {m.group, m.texture, m.scope, m.layer, m.x, m.y, m.width, m.height, m.rotation}) out.i16(v);
    out.i32(m.alpha);
    out.i8(m.anchor);
    out.i8(m.visible ? 1 : 0);
  }
  out.i16(static_cast<int>(m_animations.size()));
  for (const Animation& a : m_animations) {
    out.i16(a.id);
    out.i8(static_cast<int>(a.tracks.size()));
    for (const Track& t : a.tracks) {
      out.i16(t.mesh);
      out.i8(t.attribute);
    }
    out.i8(static_cast<int>(a.keyframes.size()));
    for (const Keyframe& k : a.keyframes) {
      out.i32(k.duration);
      for (size_t i = 0; i < a.tracks.size(); ++i) out.i32(i < k.values.size() ? k.values[i] : 0);
    }
  }
  return out.result();
}
