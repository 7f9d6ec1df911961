/*
 * Tests what the classes derived from Object3D have in common: the track list, search by id,
 * listing of references, class ids, casts and copies. Each test builds a small graph and keeps its
 * root in Held, which adds one to the reference count, so an expected count is that one plus one
 * for each list entry or setter that took the object. A new object starts at 0, and objects given
 * to a parent stay reachable through bare pointers only while that parent holds them. Identity is
 * compared by pointer, since several objects share an id on purpose.
 */
#include <gtest/gtest.h>

#include <string>

#include "Held.h"
#include "Values.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/World.h"

using namespace m3g;

namespace {

// The track comes back with no holder, so the caller must pass it on, as to addAnimationTrack, or
// it leaks.
AnimationTrack* trackWithId(int id) {
  auto* t = new AnimationTrack();
  t->m_userID = id;
  return t;
}

}  // namespace

TEST(Object3D, TrackList) {
  Held<Group> g(new Group());
  Held<AnimationTrack> a(new AnimationTrack()), b(new AnimationTrack());
  EXPECT_EQ(g->getAnimationTrackCount(), 0);
  EXPECT_EQ(g->getAnimationTrack(0), nullptr);
  g->removeAnimationTrack(a);  // no list yet: nothing happens
  // A null track is ignored and takes no slot, so the count stays 0.
  g->addAnimationTrack(nullptr);
  EXPECT_EQ(g->getAnimationTrackCount(), 0);

  g->addAnimationTrack(a);
  g->addAnimationTrack(b);
  // The same track may be listed twice: the list is now a, b, a.
  g->addAnimationTrack(a);
  EXPECT_EQ(a->getRefCount(), 3);  // ours and two entries
  g->removeAnimationTrack(a);      // the first entry only
  // The list went from a, b, a to b, a: later entries move down to close the gap, and a's count
  // falls from 3 to 2.
  ASSERT_EQ(g->getAnimationTrackCount(), 2);
  EXPECT_EQ(g->getAnimationTrack(0), b.get());
  EXPECT_EQ(g->getAnimationTrack(1), a.get());
  EXPECT_EQ(g->getAnimationTrack(2), nullptr);
  EXPECT_EQ(g->getAnimationTrack(-1), nullptr);
  EXPECT_EQ(a->getRefCount(), 2);
}

TEST(Object3D, EleventhTrackKeepsOrder) {
  Held<Group> g(new Group());
  AnimationTrack* tracks[11];
  // The pointer is stored in the array before the call takes it, so slot i can be compared with
  // entry i later. The group is the tracks' only holder.
  for (int i = 0; i < 11; ++i) g->addAnimationTrack(tracks[i] = trackWithId(i));
  ASSERT_EQ(g->getAnimationTrackCount(), 11);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(g->getAnimationTrack(i), tracks[i]);
}

// The deleted track can't be read any more, so its end is seen through the sequence: the count
// drops from 2 to 1 when the track lets go.
TEST(Object3D, RemovingTheLastHolderDeletesTheTrack) {
  Held<Group> g(new Group());
  auto* t = new AnimationTrack();
  auto* seq = new KeyframeSequence();
  // This holder keeps the sequence alive after the track is gone; without it the last check would
  // read freed memory.
  Held<KeyframeSequence> holdSeq(seq);
  t->setKeyframeSequence(seq);
  g->addAnimationTrack(t);
  EXPECT_EQ(seq->getRefCount(), 2);
  g->removeAnimationTrack(t);  // the track goes and releases its sequence
  EXPECT_EQ(seq->getRefCount(), 1);
}

// Tree for the search:
//   root(100) tracks [t1(7) -> sequence(9)], children [a(10) [a1(7, then 8)], b(8, 100)]
TEST(Object3D, FindIsDepthFirstPreOrder) {
  Held<Group> root(new Group());
  root->m_userID = 100;
  auto* t1 = trackWithId(7);
  auto* seq = new KeyframeSequence();
  seq->m_userID = 9;
  t1->setKeyframeSequence(seq);
  root->addAnimationTrack(t1);
  auto* a = new Group();
  a->m_userID = 10;
  auto* a1 = new Group();
  // This id is shared with b, and the id of a1track with t1, so the results depend on the order of
  // the visit.
  a1->m_userID = 8;
  auto* a1track = trackWithId(7);
  a1->addAnimationTrack(a1track);
  a->addChild(a1);
  auto* b = new Group();
  b->m_userID = 8;
  auto* bb = new Group();
  // Repeats the root's id further down, so a search that looked below before testing the object
  // itself would return bb.
  bb->m_userID = 100;
  b->addChild(bb);
  root->addChild(a);
  root->addChild(b);

  struct Case {
    int id;
    Object3D* expected;
    const char* why;
  } cases[] = {
      {100, root.get(), "own id first, even when a node below has it"},
      {7, t1, "a track of the group before its children"},
      {8, a1, "an earlier child's subtree before a later child"},
      {10, a, "a child"},
      {9, nullptr, "a track searches only its own tracks, not its sequence"},
      {12345, nullptr, "no match"},
  };
  for (const Case& c : cases) EXPECT_EQ(root->find(c.id), c.expected) << c.why;
  // The search starts at the object it is called on, so t1, which also has id 7 but hangs on the
  // root, is not found from here.
  EXPECT_EQ(a1->find(7), a1track);
}

TEST(Object3D, GetReferences) {
  Held<Group> g(new Group());
  auto* t = new AnimationTrack();
  auto* c1 = new Group();
  auto* c2 = new Camera();
  g->addChild(c1);
  g->addAnimationTrack(t);
  // The track was added between the two children but is still reported at index 0.
  g->addChild(c2);

  midp::array<Object3D*> none;
  // With no room at all the call still returns the count, so a caller can ask for the size first
  // and allocate afterwards.
  EXPECT_EQ(g->getReferences(none), 3);
  midp::array<Object3D*> refs(5);
  EXPECT_EQ(g->getReferences(refs), 3);
  EXPECT_EQ(refs[0], t);  // tracks first, then the children in order
  EXPECT_EQ(refs[1], c1);
  EXPECT_EQ(refs[2], c2);
  EXPECT_EQ(refs[3], nullptr);

  // A track reports its tracks, then sequence and controller when set.
  Held<AnimationTrack> track(new AnimationTrack());
  EXPECT_EQ(track->getReferences(none), 0);
  auto* ctrl = new AnimationController();
  track->setController(ctrl);
  // A part that isn't set leaves no gap: with no sequence the controller moves up to index 0, and
  // later it ends at index 2.
  EXPECT_EQ(track->getReferences(refs), 1);
  EXPECT_EQ(refs[0], ctrl);
  auto* seq = new KeyframeSequence();
  track->setKeyframeSequence(seq);
  auto* inner = new AnimationTrack();
  track->addAnimationTrack(inner);
  EXPECT_EQ(track->getReferences(refs), 3);
  EXPECT_EQ(refs[0], inner);
  EXPECT_EQ(refs[1], seq);
  EXPECT_EQ(refs[2], ctrl);

  // An array too short for the count is filled as far as it goes.
  midp::array<Object3D*> one(1);
  // The result is the full count, 3, not the one entry stored, so a caller can tell that the array
  // was too short.
  EXPECT_EQ(g->getReferences(one), 3);
  EXPECT_EQ(one[0], t);
}

TEST(Object3D, ClassIdsNamesAndInstances) {
  // The expected name is that of the metaobject, which World shares with Group. Types that report
  // the Object3D name make no instances, so duplicate() gives null for them.
  struct Case {
    Object3D* object;
    int classID;
    const char* name;
    bool makesInstances;
  } cases[] = {
      {new Group(), 9, "javax.microedition.m3g.Group", true},
      {new World(), 22, "javax.microedition.m3g.Group", true},
      {new Camera(), 5, "javax.microedition.m3g.Object3D", false},
      {new Background(), 4, "javax.microedition.m3g.Object3D", false},
      {new AnimationController(), 1, "javax.microedition.m3g.Object3D", false},
      {new AnimationTrack(), 2, "javax.microedition.m3g.Object3D", false},
      {new KeyframeSequence(), 19, "javax.microedition.m3g.Object3D", false},
  };
  for (const Case& c : cases) {
    // Takes over the row's object, which is released at the end of this turn of the loop.
    Held<Object3D> held(c.object);
    EXPECT_EQ(c.object->getM3GUniqueClassID(), c.classID) << c.name;
    EXPECT_EQ(className(c.object), c.name) << c.classID;
    Object3D* copy = c.object->duplicate();
    EXPECT_EQ(copy != nullptr, c.makesInstances) << c.classID;
    if (copy) {
      EXPECT_EQ(copy->getM3GUniqueClassID(), 9) << "the metaobject decides the kind";
      // The copy has no holder yet, which is why it is deleted directly below.
      EXPECT_EQ(copy->getRefCount(), 0);
      delete copy;
    }
  }
}

TEST(Object3D, GroupMetaobjectIsOneStaticObject) {
  Held<Group> g(new Group());
  Held<World> w(new World());
  midp::Class* c = g->getClass();
  EXPECT_EQ(c, &s_class);
  EXPECT_EQ(w->getClass(), c);
  // One count is added and two are dropped, and DECREF still answers false both times, so an
  // unbalanced release doesn't destroy the static object.
  c->_incRef();
  EXPECT_FALSE(midp::DECREF(c));  // never deleted
  EXPECT_FALSE(midp::DECREF(c));
  midp::Object* made = c->newInstance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(static_cast<Group*>(made)->getChildCount(), 0);
  delete made;
}

TEST(Object3D, CastByClassId) {
  Held<Group> g(new Group());
  Held<World> w(new World());
  Held<Camera> cam(new Camera());
  // The pointers are typed as Object3D so that the answer has to come from the class id and not
  // from the static type.
  Object3D* group = g;
  Object3D* world = w;
  Object3D* camera = cam;
  const Object3D* constWorld = w;
  EXPECT_EQ(m3g_cast<Group>(group), g.get());
  // A World passes as a Group, but two lines on a Group does not pass as a World.
  EXPECT_EQ(m3g_cast<Group>(world), static_cast<Group*>(w.get()));
  EXPECT_EQ(m3g_cast<World>(world), w.get());
  EXPECT_EQ(m3g_cast<World>(group), nullptr);
  EXPECT_EQ(m3g_cast<Group>(camera), nullptr);
  EXPECT_EQ(m3g_cast<Group>(static_cast<Object3D*>(nullptr)), nullptr);
  EXPECT_EQ(m3g_cast<World>(static_cast<Object3D*>(nullptr)), nullptr);
  const Group* cg = m3g_cast<Group>(constWorld);
  EXPECT_EQ(cg, static_cast<const Group*>(w.get()));
}

TEST(Object3D, DuplicateSharesTracksAndCopiesUserId) {
  Held<Group> g(new Group());
  g->m_userID = 42;
  Held<AnimationTrack> t(new AnimationTrack());
  g->addAnimationTrack(t);
  EXPECT_EQ(t->getRefCount(), 2);
  Held<Object3D> copy(g->duplicate());
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_EQ(copy->m_userID, 42);
  ASSERT_EQ(copy->getAnimationTrackCount(), 1);
  EXPECT_EQ(copy->getAnimationTrack(0), t.get());
  // Held, the original's list and the copy's list make 3: the list is copied, the track in it is
  // shared.
  EXPECT_EQ(t->getRefCount(), 3);
}

TEST(Object3D, AnimationClassesCopyEveryFieldWhenAskedDirectly) {
  Held<KeyframeSequence> seq(new KeyframeSequence());
  seq->m_userID = 3;
  // Two keyframes of one component each; the valid range 0 to 1 and keyframe index 1 below depend
  // on this size.
  seq->setKeyframeSize(2, 1);
  seq->setInterpolation(KeyframeSequence::STEP);
  seq->setDuration(500);
  seq->setValidRange(0, 1);
  seq->m_repeatMode = KeyframeSequence::LOOP;
  midp::array<float> v(1);
  v[0] = 4.0f;
  seq->setKeyframe(1, 200, v);
  // The target is made by hand because duplicate() yields null for this class; duplicateTo fills
  // an object that already exists.
  Held<KeyframeSequence> seqCopy(new KeyframeSequence());
  seq->duplicateTo(seqCopy);
  float got = 0;
  EXPECT_EQ(seqCopy->getKeyframe(1, &got), 200);
  EXPECT_EQ(got, 4.0f);
  EXPECT_EQ(seqCopy->getKeyframeCount(), 2);
  EXPECT_EQ(seqCopy->getInterpolationType(), KeyframeSequence::STEP);
  EXPECT_EQ(seqCopy->getDuration(), 500);
  EXPECT_EQ(seqCopy->getValidRangeLast(), 1);
  EXPECT_EQ(seqCopy->m_repeatMode, KeyframeSequence::LOOP);
  EXPECT_EQ(seqCopy->m_userID, 3);
  seq->setKeyframe(1, 300, v);  // the copy's keyframes are its own
  EXPECT_EQ(seqCopy->getKeyframe(1, nullptr), 200);

  Held<AnimationController> ctrl(new AnimationController());
  ctrl->setActiveInterval(5, 6);
  ctrl->setPosition(7.0f, 8);
  // Speed is set at the same world time as the position, so sequence time 7 at world time 8 still
  // holds. At world time 10 both controllers give 7 + 2 x 2 = 11.
  ctrl->setSpeed(2.0f, 8);
  ctrl->m_weight = 0.25f;
  Held<AnimationController> ctrlCopy(new AnimationController());
  ctrl->duplicateTo(ctrlCopy);
  EXPECT_EQ(ctrlCopy->getActiveIntervalStart(), 5);
  EXPECT_EQ(ctrlCopy->getActiveIntervalEnd(), 6);
  EXPECT_EQ(ctrlCopy->getPosition(10), ctrl->getPosition(10));
  EXPECT_EQ(ctrlCopy->getWeight(), 0.25f);

  Held<AnimationTrack> track(new AnimationTrack());
  track->setKeyframeSequence(seq);
  track->setController(ctrl);
  track->setProperty(AnimationProperty::TRANSLATION);
  Held<AnimationTrack> trackCopy(new AnimationTrack());
  track->duplicateTo(trackCopy);
  EXPECT_EQ(trackCopy->getKeyframeSequence(), seq.get());
  EXPECT_EQ(trackCopy->getController(), ctrl.get());
  EXPECT_EQ(trackCopy->getProperty(), AnimationProperty::TRANSLATION);
  // Sequence and controller are shared, but each track has its own sample array, so sampling one
  // doesn't overwrite the other's values.
  EXPECT_NE(trackCopy->getSample().elements(), track->getSample().elements());
}
