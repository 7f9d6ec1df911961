/*
 * Collects overlay records in memory, then writes them out section by section in one pass. An add
 * call returns the record's position in its list, and other records refer to it by that number, so
 * the order of adding fixes the indices. Nothing is checked, and writing leaves the lists
 * unchanged, so more records can follow.
 */
#include "iphone/generic/QuadFileWriter.h"

#include "iphone/generic/BigEndianWriter.h"

void QuadFileWriter::setCompositingModes(int count) { m_compositingModes = count; }

int QuadFileWriter::addImage(int textureTableIndex) {
  m_images.push_back(textureTableIndex);
  return static_cast<int>(m_images.size()) - 1;
}

// The filter is the last parameter but is stored third, before u.
int QuadFileWriter::addTexture(int image, int compositing, int u, int v, int uSpan, int vSpan, int filter) {
  m_textures.push_back(Texture{image, compositing, filter, u, v, uSpan, vSpan});
  return static_cast<int>(m_textures.size()) - 1;
}

// Children and quads may be named before they are added, since only their numbers are kept.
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
  BigEndianWriter out;
  out.u8(m_compositingModes);
  out.u16(static_cast<int>(m_images.size()));
  for (int image : m_images) out.u16(image);
  out.u16(static_cast<int>(m_textures.size()));
  for (const Texture& t : m_textures) {
    for (int v : {t.image, t.compositing, t.filter, t.u, t.v, t.uSpan, t.vSpan}) out.u16(v);
  }
  out.u16(static_cast<int>(m_groups.size()));
  for (const Group& g : m_groups) {
    out.u16(g.parent);
    out.u8(g.visible ? 1 : 0);
    for (int v : {g.firstChild, g.childCount, g.firstMesh, g.meshCount}) out.u16(v);
  }
  out.u16(static_cast<int>(m_meshes.size()));
  for (const Mesh& m : m_meshes) {
    // Negative values keep their low 16 bits: a width of -1 goes out as 0xFFFF.
    for (int v : {m.group, m.texture, m.scope, m.layer, m.x, m.y, m.width, m.height, m.rotation}) out.u16(v);
    // Full alpha, 1 << 16, needs 17 bits; a 16-bit field would store it as 0.
    out.u32(m.alpha);
    out.u8(m.anchor);
    out.u8(m.visible ? 1 : 0);
  }
  out.u16(static_cast<int>(m_animations.size()));
  for (const Animation& a : m_animations) {
    out.u16(a.id);
    out.u8(static_cast<int>(a.tracks.size()));
    for (const Track& t : a.tracks) {
      out.u16(t.mesh);
      out.u8(t.attribute);
    }
    out.u8(static_cast<int>(a.keyframes.size()));
    for (const Keyframe& k : a.keyframes) {
      out.u32(k.duration);
      // Runs over the tracks, not the values, so keyframes of one animation have equal size: with
      // two tracks, {5} is written as 5, 0, and a third value is dropped.
      for (size_t i = 0; i < a.tracks.size(); ++i) out.u32(i < k.values.size() ? k.values[i] : 0);
    }
  }
  return out.toByteArray();
}
