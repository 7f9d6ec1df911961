// Test helpers: a renderer that records what Graphics3D asks of it, and a
// Graphics3D that gives every target one of them.
#pragma once

#include <string>
#include <vector>

#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/m3g/iphone/Graphics3DIPhone.h"
#include "iphone/microedition/m3g/renderer/Renderer.h"

// One flat record serves all the operations. A field that an operation does not fill keeps its
// default, so a null pointer or a zero in a record may simply mean "not part of this call".
struct RecordedCall {
  std::string op;  // "bind", "release", "camera", "push", "pop", "viewport", "clear", "render"
  // The pointers are borrowed and hold no reference, so compare them only while the scene that was
  // rendered is still alive.
  const m3g::VertexBuffer* vertices = nullptr;
  const m3g::IndexBuffer* indices = nullptr;
  const m3g::AppearanceBase* appearance = nullptr;
  const m3g::Background* background = nullptr;
  float alpha = 0.0f;
  // A viewport fills x, y, width and height. A bind puts its width and height in the first two and
  // leaves the others 0.
  int args[4] = {0, 0, 0, 0};
  m3g::Transform matrix;   // push: the model; camera: the projection
  m3g::Transform matrix2;  // camera: the view
};

class RecordingRenderer : public m3g::Renderer {
 public:
  std::vector<RecordedCall> calls;

  // Only the submesh draws, in order.
  std::vector<RecordedCall> draws() const {
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : calls)
      if (c.op == "render") out.push_back(c);
    return out;
  }
  // The model transform in force at each draw.
  std::vector<m3g::Transform> drawTransforms() const {
    std::vector<m3g::Transform> out;
    // Tracks the latest push only; a pop does not bring back the transform before it. With push A,
    // push B, pop, render, the draw is reported under B. A draw before any push gets a default
    // Transform.
    m3g::Transform current;
    for (const RecordedCall& c : calls) {
      if (c.op == "push") current = c.matrix;
      if (c.op == "render") out.push_back(current);
    }
    return out;
  }

  // The matrices are copied into the record, so it still shows the values of this call after the
  // caller reuses its transforms.
  void setProjectionAndViewTransform(const m3g::Transform* projection, const m3g::Transform* view) override {
    RecordedCall c;
    c.op = "camera";
    c.matrix.set(projection);
    c.matrix2.set(view);
    calls.push_back(c);
  }
  void pushModelTransform(const m3g::Transform* model) override {
    RecordedCall c;
    c.op = "push";
    c.matrix.set(model);
    calls.push_back(c);
  }
  void popModelTransform() override { calls.push_back(op("pop")); }
  void setViewport(int x, int y, int width, int height) override {
    RecordedCall c = op("viewport");
    c.args[0] = x;
    c.args[1] = y;
    c.args[2] = width;
    c.args[3] = height;
    calls.push_back(c);
  }
  void clear(const m3g::Background* background) override {
    RecordedCall c = op("clear");
    c.background = background;
    calls.push_back(c);
  }
  void bind(int width, int height) override {
    RecordedCall c = op("bind");
    c.args[0] = width;
    c.args[1] = height;
    calls.push_back(c);
  }
  void release() override { calls.push_back(op("release")); }
  void render(const m3g::VertexBuffer* vertices, const m3g::IndexBuffer* indices, const m3g::AppearanceBase* appearance,
              float alphaFactor) override {
    RecordedCall c = op("render");
    c.vertices = vertices;
    c.indices = indices;
    c.appearance = appearance;
    c.alpha = alphaFactor;
    calls.push_back(c);
  }
  // Kept under an op of its own and without arguments, so draws() and drawTransforms(), which look
  // for "render", leave skinned draws out.
  void render(const m3g::VertexBuffer*, const m3g::VertexArray*, const m3g::VertexArray*,
              const midp::array<m3g::Transform*>&, const m3g::IndexBuffer*, const m3g::AppearanceBase*,
              float) override {
    calls.push_back(op("skinned"));
  }

 private:
  static RecordedCall op(const char* name) {
    RecordedCall c;
    c.op = name;
    return c;
  }
};

class RecordingGraphics3D : public m3g::Graphics3DIPhone {
 public:
  // Lists the renderers in order of creation, including those whose target is no longer bound.
  // This class never deletes them through the list.
  std::vector<RecordingRenderer*> made;

  // The bound target's renderer.
  RecordingRenderer* recorder() const { return static_cast<RecordingRenderer*>(getRenderer()); }

 protected:
  // Ignores the target and makes nothing but RecordingRenderers, which is what the static_cast in
  // recorder() relies on.
  m3g::Renderer* createRenderer(midp::Object*) override {
    made.push_back(new RecordingRenderer());
    return made.back();
  }
};
