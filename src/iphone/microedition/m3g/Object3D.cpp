/*
 * Gives scene objects a user id, a list of animation tracks and the walks over the objects they
 * refer to. Subclasses extend three virtual methods, calling the base version first: getReferences
 * lists direct references for animate, findReference passes them to the recursive id search, and
 * duplicateTo fills the instance that duplicate makes. The track list is created with the first
 * track, so loops go through getAnimationTrackCount, which gives 0 while there is none.
 */
#include "iphone/microedition/m3g/Object3D.h"

#include <atomic>
#include <vector>

#include "iphone/microedition/Number.h"
#include "iphone/microedition/m3g/AnimationTrack.h"

namespace m3g {

MIDP_CLASS_IMPL(Object3D, Object3DClass, "javax.microedition.m3g.Object3D", nullptr)

namespace {
// Atomic so that objects made on different threads get different serials. Relaxed order is enough
// because no other data is published through the counter.
std::atomic<uint64_t> s_nextSerial{1};
}  // namespace

Object3D::Object3D()
    : m_userID(0), m_animationTracks(nullptr), m_serial(s_nextSerial.fetch_add(1, std::memory_order_relaxed)) {}

Object3D::~Object3D() {
  midp::releaseRef(m_animationTracks);
  m_references = midp::array<Object3D*>();
}

void Object3D::updateAnimationProperty(int, const midp::array<float>&) {}

void Object3D::updateAnimationProperty(int, const midp::array<int>&) {}

void Object3D::duplicateTo(Object3D* target) const {
  target->m_userID = m_userID;
  int n = getAnimationTrackCount();
  // The copy shares the tracks themselves, and they are appended to whatever tracks the target
  // already holds.
  for (int i = 0; i < n; ++i) target->addAnimationTrack(m_animationTracks->elementAt(i));
}

void Object3D::findReference(Object3DFinder& finder) const {
  int n = getAnimationTrackCount();
  for (int i = 0; i < n && !finder.result; ++i) searchReference(finder, m_animationTracks->elementAt(i));
}

int Object3D::getReferences(midp::array<Object3D*>& references) const {
  int n = 0;
  int count = getAnimationTrackCount();
  for (int i = 0; i < count; ++i) n = putReference(references, n, m_animationTracks->elementAt(i));
  return n;
}

int Object3D::putReference(midp::array<Object3D*>& references, int n, const Object3D* ref) {
  if (!ref) return n;
  // Entries that do not fit are still counted, so a call with an empty array measures the size
  // needed: two tracks and length 0 give 2 with nothing written.
  if (n < references.length) references[n] = const_cast<Object3D*>(ref);
  return n + 1;
}

void Object3D::searchReference(Object3DFinder& finder, const Object3D* ref) {
  // Calls find on the reference, which searches that object's own references in turn. Once a
  // result is set the later calls do nothing, so the first match in search order wins.
  if (ref && !finder.result) finder.result = ref->find(finder.userID);
}

Object3D* Object3D::find(int userID) const {
  if (m_userID == userID) return const_cast<Object3D*>(this);
  Object3DFinder finder{userID, nullptr};
  findReference(finder);
  return finder.result;
}

void Object3D::addAnimationTrack(AnimationTrack* track) {
  if (!track) return;
  if (!m_animationTracks) midp::setRef(m_animationTracks, new midp::VectorSE<AnimationTrack>(10, 10));
  m_animationTracks->addElement(track);
}

void Object3D::removeAnimationTrack(AnimationTrack* track) {
  if (m_animationTracks && track) m_animationTracks->removeElement(track);
}

int Object3D::getAnimationTrackCount() const { return m_animationTracks ? m_animationTracks->size() : 0; }

AnimationTrack* Object3D::getAnimationTrack(int index) const {
  if (index < 0 || index >= getAnimationTrackCount()) return nullptr;
  return m_animationTracks->elementAt(index);
}

Object3D* Object3D::duplicate() const {
  midp::Class* meta = getClass();
  meta->_incRef();
  // The scene graph's metaobjects make only scene-graph objects.
  Object3D* copy = static_cast<Object3D*>(meta->newInstance());
  if (copy) duplicateTo(copy);
  midp::DECREF(meta);
  return copy;
}

// Everything referred to is animated before the object itself, depth first,
// with a stack of its own so that deep trees do not recurse.
int Object3D::animate(int worldTime) {
  static midp::array<Object3D*> s_noStorage;  // only counted into, never written
  struct Visit {
    Object3D* object;
    int next;
    int count;
    int result;
  };
  std::vector<Visit> path;
  auto enter = [&path](Object3D* o) {
    int count = o->getReferences(s_noStorage);
    if (count > 0) {
      // The array is kept between calls and only grows. If 5 references become 3, the last two
      // slots keep old entries, which is why the walk is bounded by `count` and not by the array's
      // length.
      if (o->m_references.length < count) o->m_references = midp::array<Object3D*>(count);
      o->getReferences(o->m_references);
    }
    path.push_back({o, 0, count, midp::Integer::MAX_VALUE});
  };
  enter(this);
  for (;;) {
    // This reference is good for one pass only: enter pushes onto `path`, which may move its
    // elements, so the loop fetches it again after each descent.
    Visit& v = path.back();
    if (v.next < v.count) {
      enter(v.object->m_references[v.next++]);
      continue;
    }
    // Reached once the references are done: a mesh referring to A and then B, neither with
    // references, applies the tracks of A, B and the mesh in that order. The fields are copied out
    // because pop_back ends the life of `v`.
    Object3D* o = v.object;
    int result = v.result;
    int tracks = o->getAnimationTrackCount();
    for (int i = 0; i < tracks; ++i) {
      AnimationTrack* track = o->m_animationTracks->elementAt(i);
      // A sample that wrote nothing is not applied again.
      if (track->updateSample(worldTime)) o->updateAnimationProperty(track->getProperty(), track->getSample());
    }
    path.pop_back();
    if (path.empty()) return result;
    if (result < path.back().result) path.back().result = result;
  }
}

}  // namespace m3g
