// Root of the scene-graph types: user id, animation tracks, references,
// search by user id, duplication and class ids.
#pragma once

#include <cstdint>
#include <type_traits>

#include "iphone/microedition/VectorSE.h"

namespace m3g {

class AnimationTrack;
class Object3D;
class Group;
class World;
class Mesh;
class Image2D;
class Node;

// Object types of the .m3g format. A class's id (getM3GUniqueClassID) is the
// type its objects have in a file; the types without a class are listed for
// the loader.
struct ClassID {
  static constexpr int HEADER = 0;
  static constexpr int ANIMATION_CONTROLLER = 1;
  static constexpr int ANIMATION_TRACK = 2;
  static constexpr int APPEARANCE = 3;
  static constexpr int BACKGROUND = 4;
  static constexpr int CAMERA = 5;
  static constexpr int COMPOSITING_MODE = 6;
  static constexpr int FOG = 7;
  static constexpr int POLYGON_MODE = 8;
  static constexpr int GROUP = 9;
  static constexpr int IMAGE2D = 10;
  static constexpr int TRIANGLE_STRIP_ARRAY = 11;
  static constexpr int LIGHT = 12;  // no class
  static constexpr int MATERIAL = 13;
  static constexpr int MESH = 14;
  static constexpr int MORPHING_MESH = 15;  // no class
  static constexpr int SKINNED_MESH = 16;   // no class; m3g_cast<Mesh> accepts it
  static constexpr int TEXTURE2D = 17;
  static constexpr int SPRITE3D = 18;  // no class
  static constexpr int KEYFRAME_SEQUENCE = 19;
  static constexpr int VERTEX_ARRAY = 20;
  static constexpr int VERTEX_BUFFER = 21;
  static constexpr int WORLD = 22;
  static constexpr int INDEX_BUFFER = 27;
  static constexpr int EXTERNAL_REFERENCE = 255;
};

// Property ids that animation tracks write.
struct AnimationProperty {
  static constexpr int ALPHA = 256;
  static constexpr int ORIENTATION = 268;
  static constexpr int SCALE = 270;
  static constexpr int TRANSLATION = 275;
  static constexpr int VISIBILITY = 276;
};

// The state of one search by user id.
struct Object3DFinder {
  int userID;
  Object3D* result;
};

class Object3D : public midp::Object {
 public:
  Object3D();
  Object3D(const Object3D&) = delete;
  Object3D& operator=(const Object3D&) = delete;
  ~Object3D() override;

  // Object3DClass: named "javax.microedition.m3g.Object3D", makes no instances.
  MIDP_OBJECT_CLASS

  // Writes an animation sample into the property named; ignored here.
  virtual void updateAnimationProperty(int property, const midp::array<float>& value);
  virtual void updateAnimationProperty(int property, const midp::array<int>& value);
  // Copies this object's state into `target`, a fresh object of the same kind.
  // Overrides call their base's first.
  virtual void duplicateTo(Object3D* target) const;
  // Continues a search through the objects referred to, in their order.
  // Overrides call their base's first, then searchReference on each of theirs.
  virtual void findReference(Object3DFinder& finder) const;
  // Counts the referred objects and, where `references` has room, writes them
  // from index 0. Overrides take n from their base, then putReference each.
  virtual int getReferences(midp::array<Object3D*>& references) const;
  virtual int getM3GUniqueClassID() const = 0;

  // This object when its user id matches, else the first match depth first
  // through its references, else null.
  Object3D* find(int userID) const;

  void addAnimationTrack(AnimationTrack* track);
  void removeAnimationTrack(AnimationTrack* track);
  int getAnimationTrackCount() const;
  AnimationTrack* getAnimationTrack(int index) const;

  // A new object of the kind the metaobject makes, with this object's state;
  // count 0. Null when the class makes no instances.
  Object3D* duplicate() const;

  // Applies the animation at worldTime to this object and everything it
  // refers to. Returns 2147483647.
  int animate(int worldTime);

  // Written by the loader and by duplication.
  int m_userID;

  // This object's place in the order objects were made (from 1, never
  // reused): the render queue orders state by it, so frames are the same on
  // every run wherever the objects were allocated.
  uint64_t getSerial() const { return m_serial; }

 protected:
  // Counts `ref` (when not null) as reference n and writes it when the array
  // has room; returns the new count.
  static int putReference(midp::array<Object3D*>& references, int n, const Object3D* ref);
  // One step of findReference: searches `ref` unless it is null or a result
  // is already found.
  static void searchReference(Object3DFinder& finder, const Object3D* ref);

 private:
  midp::VectorSE<AnimationTrack>* m_animationTracks;
  midp::array<Object3D*> m_references;  // scratch of animate
  const uint64_t m_serial;
};

MIDP_METACLASS(Object3DClass)

// Which class ids an object must have to be viewed as T.
template <class T>
struct CastClassIDs;

template <>
struct CastClassIDs<Node> {
  static bool accepts(int id) {
    return id == ClassID::CAMERA || id == ClassID::GROUP || id == ClassID::LIGHT || id == ClassID::MESH ||
           id == ClassID::MORPHING_MESH || id == ClassID::SKINNED_MESH || id == ClassID::SPRITE3D ||
           id == ClassID::WORLD;
  }
};
template <>
struct CastClassIDs<Group> {
  static bool accepts(int id) { return id == ClassID::GROUP || id == ClassID::WORLD; }
};
template <>
struct CastClassIDs<World> {
  static bool accepts(int id) { return id == ClassID::WORLD; }
};
template <>
struct CastClassIDs<Mesh> {
  static bool accepts(int id) { return id == ClassID::MESH || id == ClassID::SKINNED_MESH; }
};
template <>
struct CastClassIDs<Image2D> {
  static bool accepts(int id) { return id == ClassID::IMAGE2D; }
};

// Down-cast by class id: `o` as T when its class id is one T accepts, else
// null (and null for null). T's header must be included where it is used.
template <class T>
T* m3g_cast(Object3D* o) {
  if (!o || !CastClassIDs<std::remove_const_t<T> >::accepts(o->getM3GUniqueClassID())) return nullptr;
  return static_cast<T*>(o);
}

template <class T>
const T* m3g_cast(const Object3D* o) {
  if (!o || !CastClassIDs<std::remove_const_t<T> >::accepts(o->getM3GUniqueClassID())) return nullptr;
  return static_cast<const T*>(o);
}

}  // namespace m3g
