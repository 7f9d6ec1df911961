// The records "quads.bin" describes: images, texture regions, groups and
// quads. Positions, sizes, offsets, alpha and rotation are 16.16 in landscape
// screen pixels (x right, y down); a quad's position is its centre.
#pragma once

#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"

// One texture image file. The manager releases what the record holds.
struct QuadImage {
  m3g::Image2D* image;  // null until needed; one reference
  int resourceId;
  int useCount;      // loaded textures made from it
  float texelScale;  // 1 / maxSide; 0 until first loaded
  int maxSide;       // -1 until first loaded
  int repeatX;       // maxSide / width
  int repeatY;       // maxSide / height
};

// One region of an image.
struct QuadTexture {
  m3g::Texture2D* texture;      // made on first use; one reference
  m3g::VertexArray* texCoords;  // 4 vertices of 2 shorts; one reference
  int image;
  int useCount;  // loaded quads using it
  int compositing;
  int filter;
  int u;
  int v;
  int uSpan;  // 0: the whole width; negative: mirrored left to right
  int vSpan;  // 0: the whole height; negative: mirrored top to bottom
};

struct QuadGroup {
  m3g::Group* group;  // null while not loaded; held by its parent node
  int parent;         // -1: a child of the overlay world
  bool visible;
  int firstChild;
  int childCount;
  int firstMesh;
  int meshCount;
};

struct QuadMesh {
  // The animated attributes by number.
  static constexpr int OFFSET_X = 0;
  static constexpr int OFFSET_Y = 1;
  static constexpr int WIDTH = 2;
  static constexpr int HEIGHT = 3;
  static constexpr int ALPHA = 4;
  static constexpr int ROTATION = 5;
  static constexpr int ATTRIBUTE_COUNT = 6;

  // The attribute numbered 0-5; null for any other number.
  int* attribute(int n) {
    switch (n) {
      case OFFSET_X:
        return &offsetX;
      case OFFSET_Y:
        return &offsetY;
      case WIDTH:
        return &width;
      case HEIGHT:
        return &height;
      case ALPHA:
        return &alpha;
      case ROTATION:
        return &rotation;
      default:
        return nullptr;
    }
  }

  m3g::Mesh* mesh;                  // null while not loaded; held by its group's node
  m3g::VertexBuffer* vertexBuffer;  // the mesh's, null while not loaded
  int group;
  int texture;                 // the region shown now
  QuadTexture* textureRecord;  // the region the file gave
  int scope;
  int layer;
  int x;
  int y;
  int offsetX;
  int offsetY;
  int width;
  int height;
  int alpha;     // 1.0 opaque
  int rotation;  // degrees about the screen normal
  bool visible;
  bool dirty;  // an attribute changed since the last rebuild
};
