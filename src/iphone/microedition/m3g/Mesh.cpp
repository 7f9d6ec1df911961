/*
 * Keeps a mesh's vertex buffer and two parallel lists, index buffers and appearances, where the
 * same position in both describes one submesh. setSubmeshCount gives both lists the same number of
 * empty slots and the slot setters then replace entries, so the count has to be set first. commit
 * exchanges the buffers for their committed forms, records whether the mesh can be drawn and
 * clears m_editable, after which the setters change nothing.
 */
#include "iphone/microedition/m3g/Mesh.h"

namespace m3g {

MIDP_CLASS_IMPL(Mesh, MeshClass, "javax.microedition.m3g.Mesh", new Mesh())

namespace {

// Takes a reference on `next`, stores it in the slot, releases the old one.
template <class T>
void putSlot(midp::VectorSE<T>* list, int i, T* next) {
  // The new reference is taken before the old one is released: when `next` is already in the slot,
  // releasing first could delete the object about to be stored.
  if (next) next->_incRef();
  T* old = list->m_elementData[i];
  list->m_elementData[i] = next;
  if (old) midp::DECREF(old);
}

}  // namespace

Mesh::Mesh()
    : m_vertexBuffer(nullptr), m_indexBuffers(nullptr), m_appearances(nullptr), m_editable(true), m_drawable(true) {
  midp::setRef(m_indexBuffers, new midp::VectorSE<IndexBuffer>(10, 10));
  midp::setRef(m_appearances, new midp::VectorSE<Appearance>(10, 10));
}

Mesh::Mesh(VertexBuffer* vertices, IndexBuffer* indices, Appearance* appearance) : Mesh() {
  midp::setRef(m_vertexBuffer, vertices);
  setSubmeshCount(1);
  setIndexBuffer(0, indices);
  setAppearance(0, appearance);
}

Mesh::~Mesh() {
  midp::releaseRef(m_vertexBuffer);
  midp::releaseRef(m_indexBuffers);
  midp::releaseRef(m_appearances);
}

void Mesh::setVertexBuffer(VertexBuffer* vertices) {
  if (m_editable) midp::setRef(m_vertexBuffer, vertices);
}

void Mesh::setSubmeshCount(int count) {
  if (!m_editable) return;
  m_indexBuffers->removeAllElements();
  m_appearances->removeAllElements();
  for (int i = 0; i < count; ++i) {
    m_indexBuffers->addElement(nullptr);
    m_appearances->addElement(nullptr);
  }
}

void Mesh::setIndexBuffer(int submesh, IndexBuffer* indices) {
  if (m_editable && submesh >= 0 && submesh < getSubmeshCount()) putSlot(m_indexBuffers, submesh, indices);
}

void Mesh::setAppearance(int submesh, Appearance* appearance) {
  if (m_editable && submesh >= 0 && submesh < getSubmeshCount()) putSlot(m_appearances, submesh, appearance);
}

IndexBuffer* Mesh::getIndexBuffer(int submesh) const {
  if (submesh < 0 || submesh >= getSubmeshCount()) return nullptr;
  return m_indexBuffers->elementAt(submesh);
}

Appearance* Mesh::getAppearance(int submesh) const {
  if (submesh < 0 || submesh >= getSubmeshCount()) return nullptr;
  return m_appearances->elementAt(submesh);
}

void Mesh::duplicateTo(Object3D* target) const {
  Node::duplicateTo(target);
  Mesh* copy = static_cast<Mesh*>(target);
  int count = getSubmeshCount();
  copy->setSubmeshCount(count);
  if (m_vertexBuffer) copy->setVertexBuffer(m_vertexBuffer);
  for (int i = 0; i < count; ++i) {
    copy->setAppearance(i, m_appearances->elementAt(i));
    copy->setIndexBuffer(i, m_indexBuffers->elementAt(i));
  }
  // Copied last, because a duplicate of a committed mesh would otherwise be frozen before the
  // setters above could fill it. Such a duplicate shares the committed buffers, and commit on it
  // returns at once.
  copy->m_editable = m_editable;
  copy->m_drawable = m_drawable;
}

void Mesh::findReference(Object3DFinder& finder) const {
  Node::findReference(finder);
  searchReference(finder, m_vertexBuffer);
  int count = getSubmeshCount();
  for (int i = 0; i < count; ++i) searchReference(finder, m_appearances->elementAt(i));
  for (int i = 0; i < count; ++i) searchReference(finder, m_indexBuffers->elementAt(i));
}

int Mesh::getReferences(midp::array<Object3D*>& references) const {
  int n = Node::getReferences(references);
  int count = getSubmeshCount();
  // With one track and two complete submeshes over a vertex buffer, the result is 1 + 2 * 2 + 1 =
  // 6.
  for (int i = 0; i < count; ++i) {
    n = putReference(references, n, m_appearances->elementAt(i));
    n = putReference(references, n, m_indexBuffers->elementAt(i));
  }
  // Only a vertex buffer that exists: the animation pass visits every entry.
  return putReference(references, n, m_vertexBuffer);
}

void Mesh::commit() {
  if (!m_editable) return;
  if (m_vertexBuffer) {
    // Meshes sharing a buffer share its committed form; one whose block was
    // refused draws nothing.
    VertexBuffer* packed = m_vertexBuffer->committedForm();
    if (!packed) {
      m_drawable = false;
      m_editable = false;
      return;
    }
    midp::setRef(m_vertexBuffer, packed);
  }
  int vertexCount = m_vertexBuffer ? m_vertexBuffer->getVertexCount() : 0;
  bool drawable = m_vertexBuffer != nullptr;
  int count = getSubmeshCount();
  for (int i = 0; i < count; ++i) {
    IndexBuffer* indices = m_indexBuffers->elementAt(i);
    // An empty slot stays empty and does not by itself make the mesh undrawable.
    if (!indices) continue;
    putSlot(m_indexBuffers, i, indices->commitDuplicate());
    // Checked once here, so the renderer never reads past the arrays.
    if (!m_indexBuffers->elementAt(i)->drawsWithin(vertexCount)) drawable = false;
  }
  m_drawable = drawable;
  m_editable = false;
}

}  // namespace m3g
