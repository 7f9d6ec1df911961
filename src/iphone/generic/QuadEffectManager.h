// The overlay layer: the records of "quads.bin" turned on demand into a
// private scene of textured screen-space quads (the HUD, menus, buttons,
// bars, windows), drawn over the frame through a parallel camera.
//
// Groups, quads and animations are addressed by their index in the file.
// An index outside the file (and -1) makes an operation do nothing (a query
// answers 0 or false), so a missing or damaged file leaves a working, empty
// overlay.
//
// Threads: the frame thread renders and animates; loader threads load and
// free groups and add raw nodes meanwhile. A byte spin-lock serialises every
// change of the scene (children added or removed, quads rebuilt, textures
// swapped, visibility) against the whole of each render. No operation that
// holds the lock calls another that takes it.
#pragma once

#include <atomic>

#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/generic/QuadRecords.h"
#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/InputStream.h"
#include "iphone/microedition/array.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/IndexBuffer.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/World.h"

class ResourceManager;

class QuadEffectManager {
 public:
  static constexpr int QUADS_RESOURCE = 61;
  static constexpr int TEXTURE_TABLE_SIZE = 189;
  // Blending of compositing mode i: ALPHA, ALPHA_ADD.
  static const short QUAD_BLENDING[2];
  static const short QUAD_FILTER[1];
  // Resource ids of the overlay image files.
  static const short QUAD_TEXTURE[TEXTURE_TABLE_SIZE];

  // Anchor bits of the placement operations: the edge that x or y names.
  static constexpr int LEFT = 1;
  static constexpr int RIGHT = 4;
  static constexpr int TOP = 8;
  static constexpr int BOTTOM = 32;

  // Empty; images are loaded through `resources` when quads need them.
  explicit QuadEffectManager(ResourceManager& resources);
  // Deletes the players and releases the scene and every record's objects.
  ~QuadEffectManager();
  QuadEffectManager(const QuadEffectManager&) = delete;
  QuadEffectManager& operator=(const QuadEffectManager&) = delete;

  // Reads "quads.bin" from the stream, which it takes over, and builds the
  // overlay scene. The screen is screenWidth x screenHeight landscape pixels
  // (the engine passes its canvas's height and width, read before the
  // display turns to landscape). Every count and index is checked; a short
  // read or a bad value stops the reader and leaves the records as they were
  // (empty at start-up): false. The scene is built either way.
  bool loadQuadData(midp::InputStream* in, int screenWidth, int screenHeight);

  // Loads the group (after any unloaded ancestor), its unloaded quads in
  // order, then its child groups.
  void loadQuads(int group);
  // The same, but stops loading quads once `budget` has dropped to 0; a quad
  // counts when it had to read a new image file. Children are loaded only
  // while budget remains. True when done, false when the caller must call
  // again.
  bool loadQuads(int group, int budget);
  // Frees the child groups, the quads (and textures no quad uses any more),
  // then the group itself.
  void freeQuads(int group);
  // A foreign node as a direct child of the overlay world.
  void addRawChild(m3g::Node* node);
  void removeRawChild(m3g::Node* node);

  void setGroupVisible(int group, bool visible);
  void setMeshVisible(int mesh, bool visible);
  // The node's rendering enable; false while not loaded.
  bool getGroupVisible(int group);
  bool getMeshVisible(int mesh);

  // Placement, 16.16 pixels. The anchor names the edges x and y lie on:
  // LEFT or RIGHT, TOP or BOTTOM; without them the centre.
  void setMeshPosition(int mesh, int x, int y, int anchor);
  // The same for each loaded quad among the group's own.
  void setGroupPosition(int group, int x, int y, int anchor);
  void setMeshBounds(int mesh, int x, int y, int w, int h, int anchor);
  void setMeshAlpha(int mesh, int alpha);

  // The record (null outside the file); changes take effect at the next
  // rebuild.
  QuadMesh* getMesh(int mesh);
  // Whole pixels.
  int getMeshX(int mesh);
  int getMeshY(int mesh);
  int getMeshWidth(int mesh);
  int getMeshHeight(int mesh);
  int getMeshLeft(int mesh);
  int getMeshRight(int mesh);
  int getMeshTop(int mesh);
  int getMeshBottom(int mesh);

  // Shows another texture region on a quad. The new texture is loaded
  // outside the lock and swapped in under it.
  void setMeshTexture(int mesh, int texture);
  // Whether the whole-pixel point lies in the loaded, shown quad grown by
  // the pads on each side (edges included; rotation ignored).
  bool isPointWithinMesh(int mesh, int x, int y, int padX, int padY);

  // Draws the quads whose scope shares a bit with `scope` (1 by default)
  // over g's frame, holding the lock for the whole render.
  void render(midp::Graphics* g);
  void render(midp::Graphics* g, int scope);

  // The animation players by index.
  void playAnim(int anim, int flags);
  void playAnimReverse(int anim, int flags);
  void playAnimTo(int anim, int keyframe);
  void playAnimAcross(int anim, int flags, int a, int b);
  void updateAnim(int anim, int dt);
  // Stops where it is.
  void stopAnim(int anim);

  // Rebuilds a loaded quad's node from its record and clears `dirty`.
  void updateMesh(QuadMesh* mesh);

  std::atomic<unsigned char> lock;
  m3g::World* world;
  m3g::Camera* camera;
  midp::array<m3g::CompositingMode*> compositingModes;
  midp::array<QuadImage> images;
  midp::array<QuadTexture> textures;
  midp::array<QuadGroup> groups;
  midp::array<QuadMesh> meshes;
  midp::array<AnimPlayerQuad*> players;
  m3g::PolygonMode* polygonMode;
  m3g::VertexArray* quadPositions;
  m3g::IndexBuffer* quadIndices;

 private:
  struct Held;

  bool isGroup(int g) const { return g >= 0 && g < groups.length; }
  bool isMesh(int m) const { return m >= 0 && m < meshes.length; }
  bool isAnim(int a) const { return a >= 0 && a < players.length; }
  void buildScene();
  void releaseRecords();
  void loadGroup(int group);
  void loadMesh(int mesh);
  void freeMesh(int mesh);
  void ensureTextureLoaded(QuadTexture& texture);
  void freeTexture(int texture);
  // Sets the node's transform and alpha from the record (no lock).
  static void placeNode(m3g::Mesh* node, const QuadMesh& mesh);

  ResourceManager* m_resources;
};
