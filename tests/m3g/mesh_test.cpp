/*
 * Checks what a mesh holds before and after commit(), which swaps its vertex buffer for a packed
 * one and its strips for plain triangle lists, then locks its structure. The source buffers are
 * left editable and lose the mesh's reference, so many tests compare reference counts as well as
 * contents. Pieces are created with a count of zero: a Held or an owning mesh takes the first
 * reference, and the last one to let go deletes them. Duplicates share the pieces of their source,
 * and whether a mesh can be drawn is decided when it commits.
 */
#include "iphone/microedition/m3g/Mesh.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "Held.h"
#include "Values.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"

using namespace m3g;

namespace {

using Bytes = std::vector<unsigned char>;

// getReferences is called twice: with an empty array it only tells how many objects there are,
// then it fills an array of that size. The pointers are borrowed and carry no reference of their
// own.
std::vector<Object3D*> references(const Object3D* o) {
  midp::array<Object3D*> none;
  int n = o->getReferences(none);
  midp::array<Object3D*> refs(n);
  o->getReferences(refs);
  return std::vector<Object3D*>(refs.elements(), refs.elements() + n);
}

// Four vertices of short positions and RGB byte colours.
VertexBuffer* quadVertices(int vertices = 4) {
  auto* vb = new VertexBuffer();
  auto* pos = new VertexArray(vertices, 3, VertexArray::SHORT);
  auto* col = new VertexArray(vertices, 3, VertexArray::BYTE);
  for (int v = 0; v < vertices; ++v) {
    // The values make byte order and sign visible once packed: -1 becomes 0xFF 0xFF, and 0x100 * v
    // puts v in the high byte, so z of vertex 1 is stored as 0, 1.
    short p[3] = {static_cast<short>(v), static_cast<short>(-v), static_cast<short>(0x100 * v)};
    // -1 is the byte 0xFF, full green. The red of 10 * v fits a signed byte up to vertex 12.
    signed char c[3] = {static_cast<signed char>(10 * v), static_cast<signed char>(-1), 0};
    pos->set(v, 1, p);
    col->set(v, 1, c);
  }
  const float bias[3] = {0, 0, 0};
  vb->setPositions(pos, 1.0f, bias);
  vb->setColors(col);
  return vb;
}

}  // namespace

TEST(Mesh, CommitsToTheInterleavedBlockAndTriangleLists) {
  if (std::endian::native != std::endian::little) GTEST_SKIP() << "expected bytes are little-endian";
  Held<VertexBuffer> vb(quadVertices());
  Held<TriangleStripArray> implicitStrips(new TriangleStripArray(0, ints({4})));
  // The lengths use six of the seven indices: 3, 2, 1, 0 is a strip of two triangles, and 0, 1 is
  // too short to make one. The trailing 9 belongs to no strip, so it must not fail the range check
  // although there are only four vertices.
  Held<TriangleStripArray> explicitStrips(new TriangleStripArray(ints({3, 2, 1, 0, 0, 1, 9}), ints({4, 2})));
  Held<Appearance> look(new Appearance());
  // This mesh is never committed. It stays a second holder of the pieces, which the reference
  // counts at the end rely on.
  Held<Mesh> mesh(new Mesh(vb, implicitStrips, look));
  Held<Mesh> shape(new Mesh());  // the same mesh built through the setters
  shape->setVertexBuffer(vb);
  // The count has to be set before the submeshes are filled, since a setter ignores an index
  // outside the current count.
  shape->setSubmeshCount(2);
  shape->setIndexBuffer(0, implicitStrips);
  shape->setIndexBuffer(1, explicitStrips);
  shape->setAppearance(0, look);
  shape->setAppearance(1, look);
  shape->commit();

  // Positions 0-5, padding 6-7 (0), colours 8-10, 0xFF at 11: stride 12.
  const Bytes expected = {
      0, 0, 0,    0,    0, 0, 0, 0, 0,  0xFF, 0, 0xFF,  // vertex 0: (0, 0, 0), (0, 255, 0)
      1, 0, 0xFF, 0xFF, 0, 1, 0, 0, 10, 0xFF, 0, 0xFF,  // vertex 1: (1, -1, 256), (10, 255, 0)
      2, 0, 0xFE, 0xFF, 0, 2, 0, 0, 20, 0xFF, 0, 0xFF,  // vertex 2
      3, 0, 0xFD, 0xFF, 0, 3, 0, 0, 30, 0xFF, 0, 0xFF,  // vertex 3
  };
  const VertexBuffer* packed = shape->getVertexBuffer();
  ASSERT_NE(packed, vb.get());
  EXPECT_FALSE(packed->isEditable());
  EXPECT_EQ(packed->getInterleavedStride(), 12);
  const midp::array<unsigned char>& block = packed->getInterleavedBlock();
  EXPECT_EQ(Bytes(block.elements(), block.elements() + block.length), expected);
  // The arrays of the packed buffer are views into its block rather than copies: positions start
  // at byte 0 and colours at byte 8, so they are valid only while the block lives.
  EXPECT_EQ(packed->getPositions(nullptr)->getData(), block.elements());
  EXPECT_EQ(packed->getColors()->getData(), block.elements() + 8);

  // Each strip gives two triangles, and the second has its last two corners swapped to keep the
  // winding: 0, 1, 2, 3 becomes (0, 1, 2) and (1, 3, 2), while 3, 2, 1, 0 becomes (3, 2, 1) and
  // (2, 0, 1).
  struct Case {
    int submesh;
    std::vector<int> triangles;
  } cases[] = {{0, {0, 1, 2, 1, 3, 2}}, {1, {3, 2, 1, 2, 0, 1}}};
  for (const Case& c : cases) {
    IndexBuffer* ib = shape->getIndexBuffer(c.submesh);
    EXPECT_EQ(ib->getM3GUniqueClassID(), 27);
    EXPECT_EQ(ib->getPrimitiveType(), 8);
    // Implicit and explicit strips end up in the same form: a list of indices with no first index
    // and no strip lengths.
    EXPECT_EQ(ib->getFirstIndex(), -1);
    EXPECT_EQ(ib->getStripLengths().length, 0);
    EXPECT_EQ(list(ib->getIndices()), c.triangles) << c.submesh;
    EXPECT_EQ(ib->getPrimitiveCount(), 2);
  }
  EXPECT_TRUE(shape->isDrawable());

  // The shared pieces are untouched and the strip arrays are no longer held.
  EXPECT_TRUE(vb->isEditable());
  // The block belongs to the packed copy. The source gets none, so it can be edited and committed
  // again for another mesh.
  EXPECT_EQ(vb->getInterleavedBlock().length, 0);
  EXPECT_EQ(implicitStrips->getRefCount(), 2);  // ours and `mesh`'s
  EXPECT_EQ(explicitStrips->getRefCount(), 1);
  // One reference is ours, one is from `mesh` and two are from `shape`, which counts the
  // appearance once for each submesh.
  EXPECT_EQ(look->getRefCount(), 4);
}

TEST(Mesh, SubmeshAccessAndSetters) {
  Held<VertexBuffer> vb(quadVertices());
  Held<TriangleStripArray> strips(new TriangleStripArray(0, ints({4})));
  Held<Appearance> look(new Appearance()), other(new Appearance());
  Held<Mesh> mesh(new Mesh(vb, strips, look));
  EXPECT_EQ(mesh->getSubmeshCount(), 1);
  EXPECT_EQ(mesh->getVertexBuffer(), vb.get());
  EXPECT_EQ(mesh->getIndexBuffer(0), strips.get());
  EXPECT_EQ(mesh->getAppearance(0), look.get());
  // The only valid submesh index is 0. Reading outside the range gives null.
  EXPECT_EQ(mesh->getAppearance(1), nullptr);
  EXPECT_EQ(mesh->getIndexBuffer(-1), nullptr);
  mesh->setAppearance(1, other);
  mesh->setIndexBuffer(-1, strips);
  // Writing outside the range is ignored and must not take a reference either, or the object would
  // leak.
  EXPECT_EQ(other->getRefCount(), 1);
  EXPECT_EQ(strips->getRefCount(), 2);
  mesh->setAppearance(0, look);  // the object already held
  // Setting the object already held leaves the count at 2, ours and the mesh's.
  EXPECT_EQ(look->getRefCount(), 2);

  // Setting the count starts over with empty submeshes: even submesh 0, which exists before and
  // after, loses its pieces and their references.
  mesh->setSubmeshCount(2);
  EXPECT_EQ(mesh->getSubmeshCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(mesh->getIndexBuffer(i), nullptr);
    EXPECT_EQ(mesh->getAppearance(i), nullptr);
  }
  EXPECT_EQ(strips->getRefCount(), 1);
  EXPECT_EQ(look->getRefCount(), 1);
  // A negative count is taken as zero.
  mesh->setSubmeshCount(-4);
  EXPECT_EQ(mesh->getSubmeshCount(), 0);

  Held<Mesh> empty(new Mesh());
  EXPECT_EQ(empty->getVertexBuffer(), nullptr);
  EXPECT_EQ(empty->getSubmeshCount(), 0);
  EXPECT_TRUE(empty->isEditable());
  EXPECT_EQ(empty->getM3GUniqueClassID(), 14);
}

TEST(Mesh, CommittedStructureIgnoresSetters) {
  Held<VertexBuffer> vb(quadVertices()), otherVb(quadVertices());
  Held<TriangleStripArray> strips(new TriangleStripArray(0, ints({4})));
  Held<Appearance> look(new Appearance()), other(new Appearance());
  Held<Mesh> mesh(new Mesh(vb, strips, look));
  mesh->commit();
  VertexBuffer* packed = mesh->getVertexBuffer();
  IndexBuffer* triangles = mesh->getIndexBuffer(0);
  // Each entry is one attempt to change the mesh. Lambdas without captures convert to plain
  // function pointers, so all of them take the same four arguments and leave unnamed those they
  // don't need.
  struct Case {
    const char* what;
    void (*change)(Mesh*, VertexBuffer*, Appearance*, IndexBuffer*);
  } cases[] = {
      {"setAppearance", [](Mesh* m, VertexBuffer*, Appearance* a, IndexBuffer*) { m->setAppearance(0, a); }},
      {"setAppearance null", [](Mesh* m, VertexBuffer*, Appearance*, IndexBuffer*) { m->setAppearance(0, nullptr); }},
      {"setIndexBuffer", [](Mesh* m, VertexBuffer*, Appearance*, IndexBuffer* ib) { m->setIndexBuffer(0, ib); }},
      {"setSubmeshCount", [](Mesh* m, VertexBuffer*, Appearance*, IndexBuffer*) { m->setSubmeshCount(3); }},
      {"setVertexBuffer", [](Mesh* m, VertexBuffer* vb, Appearance*, IndexBuffer*) { m->setVertexBuffer(vb); }},
      {"commit again", [](Mesh* m, VertexBuffer*, Appearance*, IndexBuffer*) { m->commit(); }},
  };
  // The attempts run one after another on the same mesh, so an effect of an earlier one would show
  // in the later rounds too.
  for (const Case& c : cases) {
    c.change(mesh, otherVb, other, strips);
    EXPECT_FALSE(mesh->isEditable()) << c.what;
    EXPECT_EQ(mesh->getSubmeshCount(), 1) << c.what;
    EXPECT_EQ(mesh->getVertexBuffer(), packed) << c.what;
    EXPECT_EQ(mesh->getIndexBuffer(0), triangles) << c.what;
    EXPECT_EQ(mesh->getAppearance(0), look.get()) << c.what;
  }
  // The ignored setters took no reference, so ours is the only one left on each of the objects
  // they were offered.
  EXPECT_EQ(other->getRefCount(), 1);
  EXPECT_EQ(otherVb->getRefCount(), 1);
  // What the mesh refers to stays writable.
  look->setLayer(2);
  // Only the links of the mesh are frozen. The default colour is a property of the packed buffer,
  // which the mesh reaches by pointer, so the change shows through it.
  packed->setDefaultColor(0x00FF00FF);
  EXPECT_EQ(mesh->getAppearance(0)->getLayer(), 2);
  EXPECT_EQ(mesh->getVertexBuffer()->getDefaultColor(), 0x00FF00FF);
}

// Two meshes start from the same vertex buffer and strips and end with separate objects of equal
// content, while the sources stay as they were.
TEST(Mesh, MeshesSharingBuffersCommitPrivateCopies) {
  Held<VertexBuffer> vb(quadVertices());
  Held<TriangleStripArray> strips(new TriangleStripArray(0, ints({4})));
  Held<Mesh> a(new Mesh(vb, strips, nullptr)), b(new Mesh(vb, strips, nullptr));
  a->commit();
  b->commit();
  EXPECT_NE(a->getVertexBuffer(), b->getVertexBuffer());
  EXPECT_NE(a->getVertexBuffer(), vb.get());
  EXPECT_NE(a->getIndexBuffer(0), b->getIndexBuffer(0));
  EXPECT_EQ(list(a->getIndexBuffer(0)->getIndices()), list(b->getIndexBuffer(0)->getIndices()));
  EXPECT_TRUE(vb->isEditable());
  // Both meshes gave up the source when they committed, so just our own reference is left.
  EXPECT_EQ(vb->getRefCount(), 1);
  EXPECT_EQ(strips->getRefCount(), 1);
  EXPECT_EQ(list(strips->getStripLengths()), (std::vector<int>{4}));
  // The packed buffer belongs to this mesh alone.
  EXPECT_EQ(a->getVertexBuffer()->getRefCount(), 1);
  // A plain index buffer is its own committed form and stays shared.
  Held<IndexBuffer> plain(new IndexBuffer(8, 1, ints({0, 1, 2})));
  Held<Mesh> c(new Mesh(vb, plain, nullptr));
  c->commit();
  EXPECT_EQ(c->getIndexBuffer(0), plain.get());
}

// Runs once with an editable source and once with a committed one. A duplicate copies the mesh's
// own properties and its state, but refers to the same buffers and appearance.
TEST(Mesh, DuplicatesShareData) {
  for (bool committed : {false, true}) {
    auto* source = new Mesh(quadVertices(), new TriangleStripArray(0, ints({4})), new Appearance());
    // The count goes from 0 to 1 by hand, so that the release further down deletes the source at a
    // chosen moment.
    source->_incRef();
    source->m_userID = 5;
    source->setTranslation(1, 2, 3);
    if (committed) source->commit();
    auto* copy = static_cast<Mesh*>(source->duplicate());
    copy->_incRef();
    EXPECT_EQ(copy->m_userID, 5);
    EXPECT_EQ(copy->getTranslation()[2], 3.0f);
    EXPECT_EQ(copy->isEditable(), !committed);
    EXPECT_EQ(copy->getVertexBuffer(), source->getVertexBuffer());
    EXPECT_EQ(copy->getIndexBuffer(0), source->getIndexBuffer(0));
    EXPECT_EQ(copy->getAppearance(0), source->getAppearance(0));
    // The source and the copy hold one reference each. Nobody else does, since the pieces were
    // created in the constructor call.
    EXPECT_EQ(copy->getVertexBuffer()->getRefCount(), 2);
    if (!committed) {
      // Committing the copy later gives it packed copies of its own.
      copy->commit();
      EXPECT_NE(copy->getVertexBuffer(), source->getVertexBuffer());
      EXPECT_TRUE(source->isEditable());
    }
    // The copy outlives its source; its arrays still view a live block.
    midp::DECREF(source);
    VertexArray* colors = copy->getVertexBuffer()->getColors();
    signed char c[3];
    colors->get(3, 1, c);
    // The red of vertex 3 is 10 * 3 = 30, read through the view into the packed block.
    EXPECT_EQ(c[0], 30);
    EXPECT_TRUE(copy->isDrawable());
    midp::DECREF(copy);
  }
}

TEST(Mesh, DuplicatedGroupCopiesItsMeshes) {
  Held<Group> g(new Group());
  Mesh* m = new Mesh(quadVertices(), new TriangleStripArray(0, ints({4})), nullptr);
  g->addChild(m);
  m->commit();
  Held<Group> copy(static_cast<Group*>(g->duplicate()));
  ASSERT_EQ(copy->getChildCount(), 1);
  Mesh* mc = m3g_cast<Mesh>(static_cast<Object3D*>(copy->getChild(0)));
  ASSERT_NE(mc, nullptr);
  EXPECT_NE(mc, m);
  // Duplicating the group makes a new mesh object for the child, yet the vertex data under it is
  // shared and not packed again.
  EXPECT_EQ(mc->getVertexBuffer(), m->getVertexBuffer());
  EXPECT_EQ(m3g_cast<Mesh>(static_cast<Object3D*>(g)), nullptr);
  EXPECT_EQ(m3g_cast<Mesh>(static_cast<const Object3D*>(m)), m);

  midp::Class* meta = m->getClass();
  meta->_incRef();
  midp::String* name = meta->getName();
  EXPECT_EQ(std::string(name->c_str()), "javax.microedition.m3g.Mesh");
  // The name is a string that the caller has to delete. The class object is released by count
  // instead.
  delete name;
  midp::DECREF(meta);
}

TEST(Mesh, ReferencesAndFind) {
  Held<VertexBuffer> vb(quadVertices());
  Held<TriangleStripArray> strips(new TriangleStripArray(0, ints({4})));
  Held<Appearance> look(new Appearance());
  Held<Mesh> mesh(new Mesh(vb, strips, look));
  // The order is appearance, index buffer, vertex buffer, which differs from the order find()
  // searches in.
  EXPECT_EQ(references(mesh), (std::vector<Object3D*>{look, strips, vb}));

  Held<AnimationTrack> track(new AnimationTrack());
  mesh->addAnimationTrack(track);
  mesh->setSubmeshCount(2);
  mesh->setIndexBuffer(1, strips);
  mesh->setAppearance(0, look);
  // Submesh 0 has only an appearance and submesh 1 only an index buffer. The empty places are left
  // out, and the animation track comes before the mesh's own pieces.
  EXPECT_EQ(references(mesh), (std::vector<Object3D*>{track, look, strips, vb}));

  // Without a vertex buffer nothing null is listed, so animate has only
  // real objects to visit.
  Held<Mesh> bare(new Mesh(nullptr, strips, nullptr));
  EXPECT_EQ(references(bare), (std::vector<Object3D*>{strips}));
  bare->animate(0);

  // Vertex buffer first, then the appearances, then the index buffers.
  vb->m_userID = 1;
  look->m_userID = 1;
  strips->m_userID = 1;
  // All three pieces carry the same ID, so the result shows which is searched first. Clearing the
  // ID of each winner brings out the next one.
  EXPECT_EQ(mesh->find(1), vb.get());
  vb->m_userID = 0;
  EXPECT_EQ(mesh->find(1), look.get());
  look->m_userID = 0;
  EXPECT_EQ(mesh->find(1), strips.get());
  mesh->m_userID = 1;
  // The strips still carry ID 1 as well, so this shows the mesh tests itself before its index
  // buffers.
  EXPECT_EQ(mesh->find(1), mesh.get());
}

TEST(Mesh, IndicesAreCheckedOnceAtCommit) {
  // Four vertices allow indices 0 to 3. A strip of four starting at 1 reaches 4 and fails, as does
  // an explicit 4. In the case that is cut, lengths 3 and 3 ask for six indices from a list of
  // three: the second strip is dropped and the first still draws.
  struct Case {
    const char* what;
    int vertices;
    IndexBuffer* indices;
    bool withVertices;
    bool drawable;
  } cases[] = {
      {"strips inside", 4, new TriangleStripArray(0, ints({4})), true, true},
      {"implicit strips past the vertices", 4, new TriangleStripArray(1, ints({4})), true, false},
      {"an explicit index at the count", 4, new TriangleStripArray(ints({0, 1, 4}), ints({3})), true, false},
      {"explicit strips past their list are cut", 4, new TriangleStripArray(ints({0, 1, 2}), ints({3, 3})), true, true},
      {"triangles past the vertices", 3, new IndexBuffer(8, 1, ints({0, 1, 3})), true, false},
      {"no vertex buffer", 4, new TriangleStripArray(0, ints({3})), false, false},
      {"no index buffer", 4, nullptr, true, true},
  };
  for (const Case& c : cases) {
    // The table's index buffers have no holder yet. This takes the first reference, so each is
    // deleted at the end of its round; the null entry passes through as well.
    Held<IndexBuffer> held(c.indices);
    Held<VertexBuffer> vb(c.withVertices ? quadVertices(c.vertices) : nullptr);
    Held<Mesh> mesh(new Mesh(vb, c.indices, nullptr));
    EXPECT_TRUE(mesh->isDrawable()) << c.what << ": unchecked before commit";
    mesh->commit();
    // With no index buffer there is no index to be out of range, so the mesh counts as drawable.
    // Indices without a vertex buffer do not.
    EXPECT_EQ(mesh->isDrawable(), c.drawable) << c.what;
    Held<Mesh> copy(static_cast<Mesh*>(mesh->duplicate()));
    // A duplicate of a committed mesh gives the same answer without a commit of its own.
    EXPECT_EQ(copy->isDrawable(), c.drawable) << c.what;
  }
}
