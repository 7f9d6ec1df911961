// Committing meshes of a hostile file: many meshes over one large vertex
// buffer share one committed block, and a budget bounds what one scene's
// commits may take.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Held.h"
#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Loader.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/World.h"

using namespace m3g;

namespace {

// Packed at 8 bytes a vertex this makes 32767 x 8 = 262136 bytes, 8 short of 256 KB. The budgets
// below are worked out from that size.
constexpr int VERTICES = 32767;

// A buffer of 32767 short positions (a stride of 8 bytes once committed).
VertexBuffer* bigBuffer() {
  auto* positions = new VertexArray(VERTICES, 3, VertexArray::SHORT);
  std::vector<short> values(3 * VERTICES);
  // The index runs up to 98300, past what a short holds, so the cast wraps: 32768 becomes -32768.
  // Vertex 0 is (0, 1, 2), and its leading 0 is what a later test reads back.
  for (int i = 0; i < 3 * VERTICES; ++i) values[static_cast<size_t>(i)] = static_cast<short>(i);
  positions->set(0, VERTICES, values.data());
  auto* vb = new VertexBuffer();
  vb->setPositions(positions, 1.0f, static_cast<const float*>(nullptr));
  // No reference is taken here, so the caller has to hold the buffer or hand it to a mesh.
  return vb;
}

// One implicit strip over vertices 0 to 3, which is two triangles, so the index data stays tiny
// beside the vertex block.
IndexBuffer* strip() {
  midp::array<int> lengths(1);
  lengths[0] = 4;
  return new TriangleStripArray(0, lengths);
}

// The result is empty unless there is exactly one root and it is a group. The pointers are
// borrowed from the tree, so they last only as long as the roots do.
std::vector<Mesh*> meshesOf(const midp::array<Object3D*>& roots) {
  std::vector<Mesh*> meshes;
  const Group* group = roots.length == 1 ? m3g_cast<Group>(static_cast<const Node*>(roots[0])) : nullptr;
  for (int i = 0; group && i < group->getChildCount(); ++i)
    if (Mesh* m = m3g_cast<Mesh>(group->getChild(i))) meshes.push_back(m);
  return meshes;
}

TEST(MeshCommit, MeshesSharingABufferShareOneCommittedBlockFromAFile) {
  constexpr int MESHES = 2000;
  midp::array<signed char> file;
  {
    Held<VertexBuffer> vb(bigBuffer());
    Held<IndexBuffer> indices(strip());
    Held<Group> group(new Group());
    for (int i = 0; i < MESHES; ++i) group->addChild(new Mesh(vb, indices, nullptr));
    file = M3GWriter::write({group.get()}, M3GWriter::ZLIB);
  }
  EXPECT_LT(file.length, 256 * 1024);  // a small file that asked for 2000 blocks of 256 KB
  midp::array<Object3D*> roots = Loader::load(new midp::ByteArrayInputStream(file));
  std::vector<Mesh*> meshes = meshesOf(roots);
  ASSERT_EQ(meshes.size(), static_cast<size_t>(MESHES));
  const VertexBuffer* source = meshes[0]->getVertexBuffer();
  // The writer and the loader have to keep the sharing: if each mesh came back with its own
  // buffer, the commits below would have no common source to share a block by.
  for (Mesh* m : meshes) ASSERT_EQ(m->getVertexBuffer(), source);

  {
    // The budget is not passed to commit(). It counts while it is in scope, so the commits have to
    // run inside these braces.
    CommitBudget budget(4 << 20);  // room for one block of 32767 x 8 bytes, not for 2000
    for (Mesh* m : meshes) m->commit();
    EXPECT_EQ(budget.refused(), 0);
    // 2000 commits are charged for one block: 4194304 - 262136 = 3932168 bytes remain.
    EXPECT_EQ(budget.left(), (4 << 20) - VERTICES * 8);
  }
  const unsigned char* block = meshes[0]->getVertexBuffer()->getInterleavedBlock().elements();
  ASSERT_NE(block, nullptr);
  for (Mesh* m : meshes) {
    ASSERT_TRUE(m->isDrawable());
    ASSERT_EQ(m->getVertexBuffer()->getInterleavedBlock().elements(), block);
  }
  // Each mesh keeps a buffer of its own: a colour given to one stays there.
  EXPECT_NE(meshes[0]->getVertexBuffer(), meshes[1]->getVertexBuffer());
  meshes[0]->getVertexBuffer()->setDefaultColor(static_cast<int>(0xFF00FF00u));
  EXPECT_EQ(meshes[1]->getVertexBuffer()->getDefaultColor(), static_cast<int>(0xFFFFFFFFu));
  // This comes last because the pointers in `meshes` are borrowed from the tree that these roots
  // keep alive.
  for (int i = 0; i < roots.length; ++i) midp::DECREF(roots[i]);
}

// The block of an earlier commit may be reused only while the source arrays still hold what was
// packed. Three meshes over one buffer commit with a change between them: first a position, then
// just the default colour.
TEST(MeshCommit, ABufferChangedAfterACommitIsPackedAnew) {
  Held<VertexBuffer> vb(bigBuffer());
  Held<IndexBuffer> indices(strip());
  Held<Mesh> first(new Mesh(vb, indices, nullptr));
  Held<Mesh> second(new Mesh(vb, indices, nullptr));
  Held<Mesh> third(new Mesh(vb, indices, nullptr));
  first->commit();
  const short one[3] = {7, 8, 9};
  // Vertex 0 goes from (0, 1, 2) to (7, 8, 9) in the source. The first mesh has to keep its 0, and
  // the second commit has to notice the change and pack a new block.
  vb->getPositions(nullptr)->set(0, 1, one);
  second->commit();
  vb->setDefaultColor(0x12345678);
  third->commit();
  const auto* a = first->getVertexBuffer()->getInterleavedBlock().elements();
  const auto* b = second->getVertexBuffer()->getInterleavedBlock().elements();
  const auto* c = third->getVertexBuffer()->getInterleavedBlock().elements();
  EXPECT_NE(a, b);
  EXPECT_EQ(b, c);  // a new colour needs no new block
  short got[3];
  first->getVertexBuffer()->getPositions(nullptr)->get(0, 1, got);
  EXPECT_EQ(got[0], 0);
  second->getVertexBuffer()->getPositions(nullptr)->get(0, 1, got);
  EXPECT_EQ(got[0], 7);
  // The default colour is taken over at commit time, although the block under it is the second
  // mesh's.
  EXPECT_EQ(third->getVertexBuffer()->getDefaultColor(), 0x12345678);
}

TEST(MeshCommit, BlocksPastTheBudgetAreRefusedAndTheirMeshesDrawNothing) {
  constexpr int BUFFERS = 10;
  std::vector<Held<Mesh>*> meshes;
  Held<IndexBuffer> indices(strip());
  for (int i = 0; i < BUFFERS; ++i) {
    // The ten buffers hold equal values but are separate objects, and each one is charged for a
    // block: sharing goes by buffer, not by content.
    Held<VertexBuffer> vb(bigBuffer());
    meshes.push_back(new Held<Mesh>(new Mesh(vb, indices, nullptr)));
  }
  // The capture spans the whole life of the budget, so the single line with the total is caught
  // whether it is written during the commits or when the scope ends.
  testing::internal::CaptureStderr();
  {
    // Exactly three blocks, 786408 bytes. The third one takes the last byte and must still be
    // granted, which leaves 0.
    CommitBudget budget(3 * VERTICES * 8);
    for (Held<Mesh>* m : meshes) (*m)->commit();
    EXPECT_EQ(budget.refused(), BUFFERS - 3);
    EXPECT_EQ(budget.left(), 0);
  }
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("7 block(s)"), std::string::npos) << said;
  for (int i = 0; i < BUFFERS; ++i) {
    SCOPED_TRACE(i);
    Mesh* m = meshes[static_cast<size_t>(i)]->get();
    // A refused mesh is committed all the same: it can no longer be edited, it just isn't
    // drawable. Blocks are granted in the order of the commits, so meshes 0 to 2 get theirs.
    EXPECT_FALSE(m->isEditable());
    EXPECT_EQ(m->isDrawable(), i < 3);
    delete meshes[static_cast<size_t>(i)];
  }

  // Without a budget, only a single block past the cap is refused.
  Held<Mesh> plain(new Mesh(bigBuffer(), strip(), nullptr));
  // The budget's scope has ended, so the bytes it ran out of no longer count against this commit.
  plain->commit();
  EXPECT_TRUE(plain->isDrawable());
}

}  // namespace
