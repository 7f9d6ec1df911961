// Writes "quads.bin" in the format QuadEffectManager::loadQuadData reads.
// Values are stored as given (16-bit fields in their low 16 bits, 8-bit ones
// in their low 8), so a test can also write a damaged file.
#pragma once

#include <vector>

#include "iphone/microedition/array.h"

class QuadFileWriter {
 public:
  // One quad as stored: whole pixels and degrees; a negative width or
  // height counts from the screen's size (-1: the whole screen); anchor bits
  // 2 and 16 measure x and y from the screen's centre, 4 and 32 from its
  // right and bottom edges.
  struct Mesh {
    int group = 0;
    int texture = 0;
    int scope = 1;
    int layer = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int rotation = 0;
    int alpha = 1 << 16;  // 16.16
    int anchor = 0;
    bool visible = true;
  };
  // An animated attribute: quad index and attribute number (0 offset x,
  // 1 offset y, 2 width, 3 height, 4 alpha, 5 rotation).
  struct Track {
    int mesh;
    int attribute;
  };
  // Milliseconds to the next keyframe, then one 16.16 value per track.
  struct Keyframe {
    int duration;
    std::vector<int> values;
  };

  // The number of shared compositing modes (0 ALPHA, 1 ALPHA_ADD); 2 unless
  // set.
  void setCompositingModes(int count);
  // The next image: an index into QuadEffectManager::QUAD_TEXTURE. Each add
  // returns the new record's index.
  int addImage(int textureTableIndex);
  // A region of an image in its pixels; a span of 0 is the whole image, a
  // negative span mirrors it.
  int addTexture(int image, int compositing, int u, int v, int uSpan, int vSpan, int filter = 0);
  int addGroup(int parent, bool visible, int firstChild, int childCount, int firstMesh, int meshCount);
  int addMesh(const Mesh& mesh);
  // Keyframes carry as many values as there are tracks (missing ones are 0).
  int addAnimation(int id, const std::vector<Track>& tracks, const std::vector<Keyframe>& keyframes);

  midp::array<signed char> toByteArray() const;

 private:
  struct Texture {
    int image, compositing, filter, u, v, uSpan, vSpan;
  };
  struct Group {
    int parent;
    bool visible;
    int firstChild, childCount, firstMesh, meshCount;
  };
  struct Animation {
    int id;
    std::vector<Track> tracks;
    std::vector<Keyframe> keyframes;
  };

  int m_compositingModes = 2;
  std::vector<int> m_images;
  std::vector<Texture> m_textures;
  std::vector<Group> m_groups;
  std::vector<Mesh> m_meshes;
  std::vector<Animation> m_animations;
};
