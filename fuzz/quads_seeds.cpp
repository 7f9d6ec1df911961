// Seeds of quads_fuzz: the bundle's "quads.bin" and a small tree with every
// anchor, negative sizes and an animation of every attribute.
#include "SeedSupport.h"
#include "iphone/generic/QuadFileWriter.h"
#include "iphone/generic/QuadRecords.h"

// Builds a tree of four groups and five meshes whose parts refer to each other by index, counted
// in the order of the add calls, so moving a call changes what the indices mean.
int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "quads_seeds");
  bool ok = fuzzsupport::copyBundleFile("quads.bin", dir + "/bundle-quads.bin");

  QuadFileWriter w;
  w.addImage(0);
  w.addImage(1);
  w.addTexture(0, 0, 0, 0, 0, 0);
  w.addTexture(1, 1, 8, 4, -16, -8);
  // Group 0 is the root, 1 and 2 are its children, and 3 is a child of 1.
  w.addGroup(-1, true, 1, 2, 0, 2);
  w.addGroup(0, true, 3, 1, 2, 1);
  w.addGroup(0, false, 0, 0, 3, 1);
  w.addGroup(1, true, 0, 0, 4, 1);
  int anchors[] = {0, 2 | 16, 4 | 32, 2, 32};
  for (int m = 0; m < 5; ++m) {
    QuadFileWriter::Mesh q;
    // Has to agree with the mesh ranges given to addGroup: meshes 0 and 1 are in group 0, then 2,
    // 3 and 4 in groups 1, 2 and 3.
    q.group = m < 2 ? 0 : m - 1;
    q.texture = m & 1;
    q.x = 10 * m - 20;
    q.y = 5 * m;
    q.width = m == 3 ? -1 : 16 + m;
    q.height = m == 4 ? -21 : 9;
    q.rotation = 45 * m;
    q.anchor = anchors[m];
    w.addMesh(q);
  }
  std::vector<QuadFileWriter::Track> tracks;
  // One track per attribute, dealt round the five meshes.
  for (int a = 0; a < QuadMesh::ATTRIBUTE_COUNT; ++a) tracks.push_back({a % 5, a});
  w.addAnimation(3, tracks, {{100, {0, 0, 1 << 16, 1 << 16, 1 << 16, 0}}, {50, {1 << 20, -(1 << 20), 0, 0, 0, 90 << 16}},
                            {0, {0, 0, 1 << 16, 1 << 16, 1 << 15, 0}}});
  w.addAnimation(4, {{0, 4}}, {{10, {0}}, {0, {1 << 16}}});
  ok = fuzzsupport::writeFile(dir + "/tree.bin", w.toByteArray()) && ok;
  return ok ? 0 : 1;
}
