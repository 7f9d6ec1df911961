// The race's map of the track: a world of its own holding the track as a
// grey ribbon with soft edges, up to two white lines across it and one arrow
// per track object, drawn every frame into a screen rectangle through a
// top-down parallel camera centred on a point and turned by a heading.
//
// Map units: world (x, z) in 16.16 becomes map (x, y) = (x >> 10, z >> 10)
// as shorts, that is 64 per world unit; tracks must lie within about 512
// world units of the origin. create runs once (loader thread); render and
// the markers' setters run on the frame thread.
#pragma once

#include "iphone/microedition/array.h"

class NonUniformSpline;
class TrackObject;
namespace midp {
class Graphics;
}
namespace m3g {
class Camera;
class Mesh;
class Transform;
class World;
}  // namespace m3g

class MiniMap {
 public:
  static constexpr int SAMPLES = 6;
  // The ribbon's cross-section from one side to the other: lateral offset
  // (16.16) and colour (ARGB).
  static const int LAT_SAMPLES[SAMPLES][2];
  // 960.0: the camera's scale at zoom 1.0.
  static constexpr int CAMERA_SCALE = 960 << 16;
  // The landscape display height used without an engine.
  static constexpr int DEFAULT_DISPLAY_HEIGHT = 320;

  // The world with its parallel camera and a background that clears
  // nothing.
  MiniMap();
  virtual ~MiniMap();
  MiniMap(const MiniMap&) = delete;
  MiniMap& operator=(const MiniMap&) = delete;

  // Builds the ribbon from the spline's nodes, the line at
  // firstLineDistance when showFirstLine, the one at secondLineDistance on
  // an open track, and one marker per object, given to the object's
  // MiniMapNode. Fewer than 2 nodes build no ribbon (the markers are still
  // made). Once per map.
  void create(NonUniformSpline* spline, bool openTrack, bool showFirstLine, int firstLineDistance,
              int secondLineDistance, const midp::array<TrackObject*>& objects);
  // Draws the map into the landscape rectangle (x, y, w, h) of g, centred
  // on world (cx, cz), turned by yaw (16.16 degrees), zoomed by scale
  // (16.16; more shows more track). The 3D viewport is restored after.
  void render(midp::Graphics* g, int scale, int cx, int cz, int yaw, int x, int y, int w, int h);

  // The ribbon's one strip over `nodes` nodes of six vertices each: per
  // segment 12 indices zig-zagging across the road, segments joined by 4
  // degenerate ones; 16m - 4 indices for m segments (n - 1 open, n closed),
  // none below two nodes.
  static midp::array<int> ribbonStrip(int nodes, bool openTrack);

  // The spline work arrays of create (position, tangent).
  static midp::array<int> s_tempInt4_1;
  static midp::array<int> s_tempInt4_2;

  m3g::World* world = nullptr;
  m3g::Camera* camera = nullptr;
  m3g::Transform* cameraTransform = nullptr;
  m3g::Mesh* roadMesh = nullptr;
  m3g::Mesh* firstLineMesh = nullptr;
  m3g::Mesh* secondLineMesh = nullptr;

 private:
  m3g::Mesh* lineMesh(NonUniformSpline* spline, int distance);
};
