// The module's labels on the platform's FreeType label layer of its view.
#include <memory>

#include "MoreGames/Source/App/MoreGames_AppEvents.h"
#include "MoreGames/Source/Core/Core_Fonts.h"
#include "platform/font/TextLabels.h"

namespace moregames {

namespace {

// Keeps its own text and style and writes both into the layer's label on each change, while
// centre, bounds and alpha go straight to that label. Without a layer m_label is null and the
// setters show nothing.
class PlatformLabel : public Core_Label {
 public:
  // m_layer is declared before m_label and so is set first; m_label has to be made from the
  // member, as the parameter has been moved from by then.
  PlatformLabel(std::shared_ptr<platform::font::LabelLayer> layer)
      : m_layer(std::move(layer)), m_label(m_layer ? m_layer->addLabel() : nullptr) {}
  // The shared pointer keeps the layer alive up to here, even when the view has let go of it.
  ~PlatformLabel() override {
    if (m_layer) m_layer->removeLabel(m_label);
  }
  void setText(const std::string& utf8) override { m_text = utf8, apply(); }
  // Font id -1 becomes face 0, the same choice as in measure, so drawn and measured text agree.
  void setFont(int fontId, float size) override { m_style.face = fontId < 0 ? 0 : fontId, m_style.size = size, apply(); }
  void setTextColor(float r, float g, float b, float a) override {
    m_style.color[0] = r, m_style.color[1] = g, m_style.color[2] = b, m_style.color[3] = a;
    apply();
  }
  void setShadow(float dx, float dy, float r, float g, float b, float a) override {
    m_style.shadowOffset[0] = dx, m_style.shadowOffset[1] = dy;
    m_style.shadowColor[0] = r, m_style.shadowColor[1] = g, m_style.shadowColor[2] = b, m_style.shadowColor[3] = a;
    apply();
  }
  void setAlignment(int alignment) override { m_style.alignment = alignment, apply(); }
  void setCenter(float x, float y) override {
    if (m_label) m_label->center = {x, y};
  }
  void setBounds(float width, float height) override {
    if (m_label) m_label->width = width, m_label->height = height;
  }
  void setAlpha(float alpha) override {
    if (m_label) m_label->alpha = alpha;
  }

 private:
  void apply() {
    if (!m_label) return;
    m_label->text = m_text;
    m_label->style = m_style;
  }
  std::shared_ptr<platform::font::LabelLayer> m_layer;
  platform::font::TextLabel* m_label;
  std::string m_text;
  platform::font::LabelStyle m_style;
};

class PlatformBackend : public Core_LabelBackend {
 public:
  // A null view, or one of another class, makes the cast give null and the label is made without a
  // layer. The caller owns the result.
  Core_Label* createLabel(platform::View* view) override {
    auto* gl = dynamic_cast<MoreGames_EAGLView*>(view);
    return new PlatformLabel(gl ? gl->labelLayer() : nullptr);
  }
  platform::Point measure(const std::string& utf8, int fontId, float size, float boxWidth) override {
    return platform::font::measureText(utf8, fontId < 0 ? 0 : fontId, size, boxWidth);
  }
  float standardFontSize() const override { return 17.0f; }
};

}  // namespace

Core_LabelBackend* Core_PlatformLabelBackend() {
  // Built on the first call and kept until the program exits; callers must not delete it.
  static PlatformBackend backend;
  return &backend;
}

}  // namespace moregames
