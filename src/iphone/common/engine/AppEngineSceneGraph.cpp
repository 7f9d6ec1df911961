// Small scene-graph operations the scenes and the car models share: 16.16
// forwarders, a look-at transform, points between nodes, the landscape
// world-to-screen transform, the shared appearance library and operations
// on every mesh below a node.
//
// Loader threads apply appearances and textures while the frame thread
// paints meshes that share them: every change below takes the scene-graph
// lock, which paint holds for the whole frame, and a node taken out of its
// group is released only after the next painted frame.
#include <cmath>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"
#include "iphone/microedition/m3g/VertexBuffer.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Calls f on every mesh below n (n included), children in order.
template <class F>
void eachMesh(m3g::Node* n, const F& f) {
  if (!n) return;
  // A mesh ends the descent, and nodes that are neither mesh nor group are passed over. The
  // callers hold the scene-graph lock during the walk where f changes shared objects.
  if (m3g::Mesh* mesh = m3g::m3g_cast<m3g::Mesh>(n)) {
    f(mesh);
    return;
  }
  if (m3g::Group* group = m3g::m3g_cast<m3g::Group>(n)) {
    for (int i = 0; i < group->getChildCount(); ++i) eachMesh(group->getChild(i), f);
  }
}

// Checks the class id before casting, so null and objects of other classes both give null.
m3g::Appearance* asAppearance(m3g::Object3D* o) {
  return o && o->getM3GUniqueClassID() == m3g::ClassID::APPEARANCE ? static_cast<m3g::Appearance*>(o) : nullptr;
}

// Submesh 0's appearance becomes a, carrying over the old one's unit-0
// texture.
void applyToMesh(m3g::Mesh* mesh, m3g::Appearance* a) {
  if (mesh->getSubmeshCount() < 1) return;
  // The texture is read before setAppearance, which may drop the last reference to the old
  // appearance. Because a can be shared, the texture set here shows on every mesh that uses it,
  // and the last mesh visited decides.
  if (m3g::Appearance* old = mesh->getAppearance(0)) a->setTexture(0, old->getTexture(0));
  mesh->setAppearance(0, a);
}

// Library entry i of the running engine, or null.
m3g::Appearance* libraryEntry(int i) {
  AppEngine* engine = AppEngine::getCanvas();
  if (!engine || i < 0 || i >= engine->appearanceLibrary.length) return nullptr;
  return engine->appearanceLibrary[i];
}

}  // namespace

// Recursive, so a thread that already holds it, such as one painting, can call the helpers below.
// The static inside the function is created on first use, whichever thread comes first.
std::recursive_mutex& AppEngine::sceneGraphLock() {
  static std::recursive_mutex lock;
  return lock;
}

// ---- Forwarders ----

void AppEngine::postRotatex(m3g::Transform* t, int angle, int ax, int ay, int az) { t->postRotatex(angle, ax, ay, az); }

void AppEngine::postTranslatex(m3g::Transform* t, int x, int y, int z) { t->postTranslatex(x, y, z); }

void AppEngine::postScalex(m3g::Transform* t, int sx, int sy, int sz) { t->postScalex(sx, sy, sz); }

void AppEngine::setScalex(m3g::Transformable* o, int s) { o->setScalex(s, s, s); }

// Accepts null, unlike setScalex, which needs a real object.
void AppEngine::setScaleSafex(m3g::Transformable* o, int s) {
  if (o) o->setScalex(s, s, s);
}

void AppEngine::setScalex(m3g::Transformable* o, int sx, int sy, int sz) { o->setScalex(sx, sy, sz); }

void AppEngine::setOrientationx(m3g::Transformable* o, int angle, int ax, int ay, int az) {
  o->setOrientationx(angle, ax, ay, az);
}

void AppEngine::setTranslationx(m3g::Transformable* o, int x, int y, int z) { o->setTranslationx(x, y, z); }

void AppEngine::setPerspectivex(m3g::Camera* c, int fovy, int aspect, int near, int far) {
  c->setPerspectivex(fovy, aspect, near, far);
}

void AppEngine::setScaleSafeByJSR184_CAR_SCALE(m3g::Transformable* o) {
  if (o) o->setScalex(CAR_SCALE, CAR_SCALE, CAR_SCALE);
}

// ---- Maths ----

void AppEngine::helperCreateLookAtTransform(m3g::Transform* t, int ex, int ey, int ez, int tx, int ty, int tz) {
  if (!t) return;
  const float eye[3] = {MathExt::fixed16ToFloat(ex), MathExt::fixed16ToFloat(ey), MathExt::fixed16ToFloat(ez)};
  float f[3] = {MathExt::fixed16ToFloat(tx) - eye[0], MathExt::fixed16ToFloat(ty) - eye[1],
                MathExt::fixed16ToFloat(tz) - eye[2]};
  const float len = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  // When eye and target coincide, the direction stays zero instead of being divided by zero.
  if (len > 0.0f)
    for (float& c : f) c /= len;
  // The side: forward x world up. Looking straight up or down has none;
  // the x axis stands in.
  float s[3] = {1.0f, 0.0f, 0.0f};
  const float flat = std::sqrt(f[0] * f[0] + f[2] * f[2]);
  if (flat > 0.0f) {
    // For a view along -z, f is (0, 0, -1) and the side comes out as (1, 0, 0), which with the
    // next step gives an up of (0, 1, 0).
    s[0] = -f[2] / flat;
    s[2] = f[0] / flat;
  }
  const float u[3] = {-f[1] * s[2], f[0] * s[2] - f[2] * s[0], f[1] * s[0]};
  // The rows are side, up and backward, because a camera looks along its own -z. This matrix turns
  // world directions into camera directions.
  const float m[16] = {s[0], 0.0f, s[2], 0.0f, u[0], u[1], u[2], 0.0f, -f[0], -f[1], -f[2], 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  t->set(m);
  t->postTranslate(-eye[0], -eye[1], -eye[2]);
  // Up to here t takes the world to the camera. Inverting it gives the transform that places a
  // camera at the eye, facing the target.
  t->invert();
}

// Transforms the first four values in place and leaves a shorter array alone. There is no division
// by w, so after a projection the caller has to do that.
void AppEngine::transformx(m3g::Transform* t, midp::array<int>& v) {
  if (!t || v.length < 4) return;
  float f[4];
  for (int i = 0; i < 4; ++i) f[i] = MathExt::fixed16ToFloat(v[i]);
  t->transform(f, 4);
  for (int i = 0; i < 4; ++i) v[i] = MathExt::floatToFixed16(f[i]);
}

// v is x, y, z, w in 16.16. For a point w must be 65536; with 0 the translation between the nodes
// would drop out and only a direction would be turned.
void AppEngine::getTransformedPointx(m3g::Node* from, m3g::Node* to, midp::array<int>& v) {
  if (!from || !to) return;
  m3g::Transform t;
  from->getTransformTo(to, &t);
  transformx(&t, v);
}

void AppEngine::helperWorldToScreenPrepTrans(m3g::Camera* cam, m3g::Transform* camTransform, m3g::Transform* out) {
  if (!cam || !camTransform || !out) return;
  cam->getProjection(out);
  // Works on a copy, so the caller's camera transform is unchanged.
  m3g::Transform view(camTransform);
  // Turns the view a quarter about z for the landscape screen. After the inversion a point at (1,
  // 0, 0) before the camera's turn ends at (0, 1, 0).
  view.postRotate(-90.0f, 0.0f, 0.0f, 1.0f);
  view.invert();
  // Multiplied on the right of the projection, so points pass through the view first.
  out->postMultiply(&view);
}

// ---- The appearance library ----

void AppEngine::initAppearanceLibrary() {
  AppEngine* engine = getCanvas();
  if (!engine) return;
  midp::array<m3g::Object3D*> roots = engine->resourceManager.loadM3GFile(APPEARANCE_LIBRARY_RESOURCE);
  const int cars = engine->getNumCars();
  // The loaded entries serve car 0, and each further car gets room for its own copies behind them.
  const int size = roots.length + 4 * (cars > 1 ? cars - 1 : 0);
  midp::array<m3g::Appearance*> library(size);
  // The library takes over the loader's references; what is not an
  // appearance stays out.
  for (int i = 0; i < roots.length; ++i) {
    if (m3g::Appearance* a = asAppearance(roots[i]))
      library[i] = a;
    else if (roots[i])
      midp::DECREF(roots[i]);
  }
  for (int c = 1; c < cars; ++c) {
    for (int e = CAR_APPEARANCE_FIRST; e < CAR_APPEARANCE_FIRST + CAR_APPEARANCES; ++e) {
      // Car c finds its copy of entry e at e + CAR_APPEARANCES * c, the same sum
      // helperApplyCarAppearance uses. This needs the car entries to be the last in the file,
      // since otherwise copies would land on loaded entries.
      const int at = e + CAR_APPEARANCES * c;
      if (e >= roots.length || !library[e] || at >= size) continue;
      m3g::Appearance* copy = asAppearance(library[e]->duplicate());
      // The library takes its own reference to the copy, matching the one releaseAppearanceLibrary
      // gives back.
      if (copy) copy->_incRef();
      library[at] = copy;
    }
  }
  // The old library goes only once the new one is complete, and its references are released before
  // the array is replaced.
  engine->releaseAppearanceLibrary();
  engine->appearanceLibrary = library;
}

void AppEngine::releaseAppearanceLibrary() {
  for (int i = 0; i < appearanceLibrary.length; ++i) midp::releaseRef(appearanceLibrary[i]);
  // With the array empty, a second call does nothing and libraryEntry returns null for any index.
  appearanceLibrary = midp::array<m3g::Appearance*>();
}

// Lets go of the textures of both units but keeps the entries, so the library stays usable and the
// next apply sets a texture again.
void AppEngine::flushAppearanceLibrary() {
  AppEngine* engine = getCanvas();
  if (!engine) return;
  Lock hold(sceneGraphLock());
  for (int i = 0; i < engine->appearanceLibrary.length; ++i) {
    if (m3g::Appearance* a = engine->appearanceLibrary[i]) {
      a->setTexture(0, nullptr);
      a->setTexture(1, nullptr);
    }
  }
}

// ---- Appearances ----

void AppEngine::helperApplyAppearance(m3g::Node* n, m3g::Appearance* a) {
  // A null appearance leaves the meshes as they are. The index overload relies on this: an index
  // outside the library changes nothing.
  if (!a) return;
  Lock hold(sceneGraphLock());
  eachMesh(n, [a](m3g::Mesh* mesh) { applyToMesh(mesh, a); });
}

void AppEngine::helperApplyAppearance(m3g::Node* n, int index) { helperApplyAppearance(n, libraryEntry(index)); }

void AppEngine::helperApplyCarAppearance(m3g::Node* n, int index, int car) {
  // The shared range is the same for all cars and is not offset. For other entries car 0 uses the
  // index as given and car 2 adds twice CAR_APPEARANCES.
  const bool shared = index >= CAR_SHARED_FIRST && index <= CAR_SHARED_LAST;
  helperApplyAppearance(n, shared ? index : index + CAR_APPEARANCES * car);
}

// Makes one copy for the whole subtree, not one per mesh: meshes below n share it, while users of
// the library entry are unaffected.
void AppEngine::helperApplyUniqueAppearance(m3g::Node* n, int index) {
  m3g::Appearance* entry = libraryEntry(index);
  if (!entry) return;
  m3g::Appearance* copy = asAppearance(entry->duplicate());
  if (!copy) return;
  // This reference keeps the copy alive while it is handed out. Once it is dropped, the meshes
  // that took the copy hold it; if none did, it goes away.
  copy->_incRef();
  helperApplyAppearance(n, copy);
  midp::DECREF(copy);
}

// Picks the library entry from the blending the mesh already has, so the look of its material is
// kept. No compositing mode counts as opaque, and a blending other than the three tested leaves
// the mesh untouched.
void AppEngine::helperApplyObjectAppearance(m3g::Node* n) {
  Lock hold(sceneGraphLock());
  eachMesh(n, [](m3g::Mesh* mesh) {
    if (mesh->getSubmeshCount() < 1) return;
    m3g::Appearance* old = mesh->getAppearance(0);
    const m3g::CompositingMode* mode = old ? old->getCompositingMode() : nullptr;
    int entry;
    if (!mode || mode->getBlending() == m3g::CompositingMode::REPLACE)
      entry = OBJECT_APPEARANCE_OPAQUE;
    else if (mode->getBlending() == m3g::CompositingMode::ALPHA_ADD)
      entry = OBJECT_APPEARANCE_ADDITIVE;
    else if (mode->getBlending() == m3g::CompositingMode::ALPHA)
      entry = OBJECT_APPEARANCE_ALPHA;
    else
      return;
    m3g::Appearance* a = libraryEntry(entry);
    if (!a) return;
    // Sets null when there was no old appearance, so a texture left in the shared entry by another
    // mesh does not show up here.
    a->setTexture(0, old ? old->getTexture(0) : nullptr);
    mesh->setAppearance(0, a);
  });
}

// ---- Mesh operations ----

void AppEngine::helperApplyColor(m3g::Node* n, int colour) {
  Lock hold(sceneGraphLock());
  eachMesh(n, [colour](m3g::Mesh* mesh) {
    // The default colour belongs to the vertex buffer, so meshes that share the buffer change
    // together, and it shows only where there are no per-vertex colours.
    if (m3g::VertexBuffer* vb = mesh->getVertexBuffer()) vb->setDefaultColor(colour);
  });
}

// The factor sits on the mesh, not on its appearance, so other meshes using the same library entry
// keep their own alpha.
void AppEngine::helperApplyAlphax(m3g::Node* n, int alpha) {
  Lock hold(sceneGraphLock());
  eachMesh(n, [alpha](m3g::Mesh* mesh) { mesh->setAlphaFactorx(alpha); });
}

void AppEngine::helperApplyFog(m3g::Node* n, m3g::Fog* fog) {
  Lock hold(sceneGraphLock());
  eachMesh(n, [fog](m3g::Mesh* mesh) {
    for (int i = 0; i < mesh->getSubmeshCount(); ++i) {
      m3g::Appearance* a = mesh->getAppearance(i);
      if (!a) continue;
      const m3g::CompositingMode* mode = a->getCompositingMode();
      // Additive surfaces are left out, since fog would add its own colour to what lies behind
      // them. The fog goes on the appearance, so it reaches other meshes that share it.
      if (mode && mode->getBlending() == m3g::CompositingMode::ALPHA_ADD) continue;
      a->setFog(fog);
    }
  });
}

void AppEngine::helperApplyTexture(m3g::Node* n, m3g::Texture2D* tex) {
  Lock hold(sceneGraphLock());
  eachMesh(n, [tex](m3g::Mesh* mesh) {
    if (mesh->getSubmeshCount() < 1) return;
    // An appearance is created only when there is a texture to put in it. With a null texture the
    // call just clears unit 0 where an appearance exists.
    if (!mesh->getAppearance(0) && tex) mesh->setAppearance(0, new m3g::Appearance());
    if (m3g::Appearance* a = mesh->getAppearance(0)) a->setTexture(0, tex);
  });
}

void AppEngine::helperApplyTexture(m3g::Node* n, m3g::Image2D* img) {
  if (!img) {
    // The cast selects the texture overload; a bare nullptr would fit both.
    helperApplyTexture(n, static_cast<m3g::Texture2D*>(nullptr));
    return;
  }
  m3g::Texture2D* tex = new m3g::Texture2D(img);
  // Held until the texture has been handed out, as in helperApplyUniqueAppearance. All meshes
  // below n share this one texture.
  tex->_incRef();
  tex->setBlending(m3g::Texture2D::FUNC_MODULATE);
  tex->setFiltering(m3g::Texture2D::FILTER_NEAREST, m3g::Texture2D::FILTER_LINEAR);
  helperApplyTexture(n, tex);
  midp::DECREF(tex);
}

// Puts tex in unit 1 and feeds the normals in as its coordinates. A mesh without an appearance is
// skipped, and normals that are not bytes leave the coordinates of unit 1 as they were.
void AppEngine::helperApplyHemisphereMappedTexture(m3g::Node* n, m3g::Texture2D* tex) {
  Lock hold(sceneGraphLock());
  eachMesh(n, [tex](m3g::Mesh* mesh) {
    m3g::Appearance* a = mesh->getSubmeshCount() > 0 ? mesh->getAppearance(0) : nullptr;
    if (!a) return;
    a->setTexture(1, tex);
    m3g::VertexBuffer* vb = mesh->getVertexBuffer();
    m3g::VertexArray* normals = vb ? vb->getNormals() : nullptr;
    if (normals && normals->getComponentType() == m3g::VertexArray::BYTE) {
      // The byte range onto about -1 to 1.
      const float bias[3] = {1.0f / 255.0f, 1.0f / 255.0f, 1.0f / 255.0f};
      // A byte b becomes (2b + 1) / 255, so 127 maps to exactly 1 and -128 to exactly -1.
      vb->setTexCoords(1, normals, 2.0f / 255.0f, bias);
    }
  });
}

// Builds a texture matrix from the rotation in t, which is copied and not changed. The halving and
// the offset of 0.5 together take a normal's -1, 0 and 1 to 0, 0.5 and 1.
void AppEngine::helperTransformHemisphereMap(m3g::Texture2D* tex, m3g::Transform* t) {
  if (!tex || !t) return;
  m3g::Transform scaled(t);
  scaled.postScale(0.5f, 0.5f, 0.5f);
  float m[16];
  scaled.get(m);
  // s and t from the x and z of the turned normal, -1..1 onto 0..1.
  m[3] = 0.5f;
  // The matrix is stored by rows: the z row moves into the second row, which yields the t
  // coordinate. This has to happen before the loop below clears the z row.
  m[4] = m[8];
  m[5] = m[9];
  m[6] = m[10];
  m[7] = 0.5f;
  for (int i = 8; i < 12; ++i) m[i] = 0.0f;
  m3g::Transform map;
  map.set(m);
  Lock hold(sceneGraphLock());
  tex->setTransform(&map);
}

// The offset replaces the texture's earlier translation rather than adding to it, so a caller that
// scrolls passes the running total. Meshes that share the texture move together.
void AppEngine::helperAdjustTextureCoords(m3g::Node* n, float offset) {
  Lock hold(sceneGraphLock());
  eachMesh(n, [offset](m3g::Mesh* mesh) {
    m3g::Appearance* a = mesh->getSubmeshCount() > 0 ? mesh->getAppearance(0) : nullptr;
    if (m3g::Texture2D* tex = a ? a->getTexture(0) : nullptr) tex->setTranslation(0.0f, offset, 0.0f);
  });
}

void AppEngine::helperCommitMesh(m3g::Node* n) {
  Lock hold(sceneGraphLock());
  // One model's vertex data within one budget: a damaged file cannot commit
  // more than that.
  m3g::CommitBudget budget;
  eachMesh(n, [](m3g::Mesh* mesh) { mesh->commit(); });
}

// Returns n in all cases, also when it has no parent, so calls can be chained.
m3g::Node* AppEngine::helperOrphan(m3g::Node* n) {
  if (!n) return n;
  m3g::Group* parent = m3g::m3g_cast<m3g::Group>(n->getParent());
  if (!parent) return n;
  // The group's reference may be the last: the node is kept until after the
  // next painted frame, so that the caller can place it elsewhere.
  AppEngine* engine = getCanvas();
  // This must come before removeChild: once the group has let go, n might already be gone.
  if (engine) engine->releaseLater(n);
  Lock hold(sceneGraphLock());
  parent->removeChild(n);
  return n;
}

// Uses its own lock, so a node can be queued without waiting for a frame that is being painted.
void AppEngine::releaseLater(midp::Object* o) {
  if (!o) return;
  std::lock_guard<std::mutex> hold(laterLock);
  laterReleases.addElement(o);
}

// Objects may be destroyed while laterLock is held. The mutex is not recursive, so a destructor
// run from here must not call releaseLater.
void AppEngine::releaseDeferred() {
  std::lock_guard<std::mutex> hold(laterLock);
  laterReleases.removeAllElements();
}
