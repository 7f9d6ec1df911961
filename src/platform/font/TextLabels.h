// Text labels over a GL view, drawn with FreeType from the installed DejaVu
// fonts: each label wraps its words in its box, aligns them, has a colour,
// an opacity and a drop shadow, and is turned by +90 degrees so that it
// reads upright in the landscape frame of a portrait view. A layer of
// labels is drawn into the view's framebuffer just before it is presented.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gl/GLES.h"
#include "platform/window/Geometry.h"

namespace platform::font {

// Faces: 0 and 2 Sans, 1 and 3 Sans Bold, 4 Serif, 5 Serif Bold; any other
// value Sans.
struct LabelStyle {
  int face = 0;
  float size = 12;
  float color[4] = {0, 0, 0, 1};
  float shadowOffset[2] = {0, 0};  // in the label's own axes
  float shadowColor[4] = {0, 0, 0, 0};
  int alignment = 0;  // 0 left, 1 centre, 2 right
};

class TextLabel {
 public:
  std::string text;  // UTF-8
  LabelStyle style;
  // In the view's coordinates (y down): the centre, and the box before the
  // turn (width along the text).
  Point center;
  float width = 0, height = 0;
  float alpha = 1;
  bool hidden = false;

 private:
  friend class LabelLayer;
  // Rasterised picture and what it was made from.
  std::vector<unsigned char> m_rgba;
  int m_w = 0, m_h = 0;
  std::string m_key;
  GLuint m_texture = 0;
  bool m_uploaded = false;
};

class LabelLayer {
 public:
  LabelLayer() = default;
  // Forgets its textures: the view's context goes with the view.
  ~LabelLayer() = default;
  LabelLayer(const LabelLayer&) = delete;
  LabelLayer& operator=(const LabelLayer&) = delete;

  // A label owned by the layer until removed.
  TextLabel* addLabel();
  void removeLabel(TextLabel* label);
  size_t labelCount() const { return m_labels.size(); }

  // The GL context of the textures went away: their names are forgotten.
  void contextLost();

  // Draws every shown label into the bound framebuffer of a view of
  // viewWidth x viewHeight points, over what is there. Leaves the GL state
  // it touches as it found it, except the bound texture.
  void draw(float viewWidth, float viewHeight);

 private:
  std::vector<std::unique_ptr<TextLabel>> m_labels;
  // Textures of removed labels, deleted at the next draw (when the view's
  // context is current).
  std::vector<GLuint> m_doomed;
};

// The size of the text's lines in a face and size, wrapped at word
// boundaries to boxWidth when it is above 0: (widest line, lines x line height).
Point measureText(const std::string& utf8, int face, float size, float boxWidth);
// False when the fonts cannot be loaded (labels then draw nothing).
bool fontsAvailable();

}  // namespace platform::font
