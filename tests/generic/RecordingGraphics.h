// A midp::Graphics that draws nothing and writes down every drawing call, in
// order, as one line of text each; it keeps its clip like a real target.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/Image.h"

namespace testsupport {

// Each override turns its call into text through log and appends it to calls, so a test can
// compare what was drawn, and in which order, with a list of strings. Clip and colour are kept as
// real state, the clip in fields here and the colour in the base class, so drawing code can read
// the clip and put it back. Clearing calls leaves both as they are.
class RecordingGraphics : public midp::Graphics {
 public:
  RecordingGraphics() = default;

  midp::Class* getClass() const override { return nullptr; }

  void clipRect(int x, int y, int w, int h) override {
    // The right and bottom edges come from the old clip, so they are worked out before clipX and
    // clipY move. From 0 0 480 320, clipRect(102, 53, 40, 50) gets the edges 142 and 103 and
    // leaves 102 53 40 50.
    int x2 = std::min(clipX + clipW, x + w), y2 = std::min(clipY + clipH, y + h);
    clipX = std::max(clipX, x);
    clipY = std::max(clipY, y);
    // A rectangle that misses the clip would give a negative size here, so the size stops at 0.
    clipW = std::max(0, x2 - clipX);
    clipH = std::max(0, y2 - clipY);
    // The line holds the arguments, not the intersection.
    log("clipRect", {x, y, w, h});
  }
  void setClip(int x, int y, int w, int h) override {
    clipX = x, clipY = y, clipW = w, clipH = h;
    log("setClip", {x, y, w, h});
  }
  int getClipX() const override { return clipX; }
  int getClipY() const override { return clipY; }
  int getClipWidth() const override { return clipW; }
  int getClipHeight() const override { return clipH; }

  void setColor(int rgb) override {
    // The base call comes first because the log line reads the components it stores. Both
    // overloads therefore write the same form: 0x0000FF becomes "setColor 0 0 255".
    midp::Graphics::setColor(rgb);
    log("setColor", {red, green, blue});
  }
  void setColor(int r, int g, int b) override {
    midp::Graphics::setColor(r, g, b);
    log("setColor", {red, green, blue});
  }

  void drawArc(int x, int y, int w, int h, int a0, int a1) override { log("drawArc", {x, y, w, h, a0, a1}); }
  void fillArc(int x, int y, int w, int h, int a0, int a1) override { log("fillArc", {x, y, w, h, a0, a1}); }
  void drawLine(int x1, int y1, int x2, int y2) override { log("drawLine", {x1, y1, x2, y2}); }
  void drawRect(int x, int y, int w, int h) override { log("drawRect", {x, y, w, h}); }
  void fillRect(int x, int y, int w, int h) override { log("fillRect", {x, y, w, h}); }
  void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) override {
    log("fillTriangle", {x1, y1, x2, y2, x3, y3});
  }
  // The image is written as its width (-1 for none).
  void drawRegion(const midp::Image* img, int xs, int ys, int w, int h, int t, int xd, int yd, int a) override {
    log("drawRegion", {img ? img->getWidth() : -1, xs, ys, w, h, t, xd, yd, a});
  }

  // The calls from here to fillRoundRect are written by name alone, so their arguments cannot be
  // checked.
  void copyArea(int, int, int, int, int, int, int) override { log("copyArea", {}); }
  void drawChar(char, int, int, int) override { log("drawChar", {}); }
  void drawChars(char*, int, int, int, int, int) override { log("drawChars", {}); }
  void drawImage(const midp::Image*, int, int, int) override { log("drawImage", {}); }
  void drawRGB(const int*, int, int, int, int, int, int, bool) override { log("drawRGB", {}); }
  void drawRoundRect(int, int, int, int, int, int) override { log("drawRoundRect", {}); }
  void drawString(midp::String*, int, int, int) override { log("drawString", {}); }
  void drawSubstring(midp::String*, int, int, int, int, int) override { log("drawSubstring", {}); }
  void fillRoundRect(int, int, int, int, int, int) override { log("fillRoundRect", {}); }
  int getDisplayColor(int c) const override { return c; }
  int getGrayScale() const override { return 0; }
  int getStrokeStyle() const override { return 0; }
  void setStrokeStyle(int) override {}
  void bind2D() override {}

  std::vector<std::string> calls;

 private:
  // A space goes before each number and none after the last; with no arguments the line is just
  // the name.
  void log(const char* name, std::initializer_list<int> args) {
    std::string s = name;
    for (int v : args) {
      s += ' ';
      s += std::to_string(v);
    }
    calls.push_back(s);
  }

  int clipX = 0, clipY = 0, clipW = 480, clipH = 320;
};

}  // namespace testsupport
