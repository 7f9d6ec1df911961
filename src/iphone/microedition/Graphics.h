// The 2D drawing interface handed to a canvas's paint: colour, translation,
// clip and the drawing primitives.
#pragma once

#include "iphone/microedition/Object.h"

namespace midp {

class Font;
class Image;
class String;

class Graphics : public Object {
 public:
  // Opaque white, no translation, the default font.
  Graphics();
  ~Graphics() override;
  // A member-wise copy would duplicate the font pointer without taking a reference, and both
  // destructors would then release it.
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // Each getClass call creates a new metaobject with count 0, so the caller has to take charge of
  // it.
  MIDP_OBJECT_CLASS

  virtual void clipRect(int x, int y, int width, int height) = 0;
  virtual void copyArea(int xSrc, int ySrc, int width, int height, int xDest, int yDest, int anchor) = 0;
  virtual void drawArc(int x, int y, int width, int height, int startAngle, int arcAngle) = 0;
  virtual void drawChar(char c, int x, int y, int anchor) = 0;
  virtual void drawChars(char* data, int offset, int length, int x, int y, int anchor) = 0;
  virtual void drawImage(const Image* img, int x, int y, int anchor) = 0;
  virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
  virtual void drawRect(int x, int y, int width, int height) = 0;
  virtual void drawRegion(const Image* img, int xSrc, int ySrc, int width, int height, int transform, int xDest,
                          int yDest, int anchor) = 0;
  virtual void drawRGB(const int* rgb, int offset, int scanlength, int x, int y, int width, int height,
                       bool processAlpha) = 0;
  virtual void drawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight) = 0;
  virtual void drawString(String* s, int x, int y, int anchor) = 0;
  virtual void drawSubstring(String* s, int offset, int length, int x, int y, int anchor) = 0;
  virtual void fillArc(int x, int y, int width, int height, int startAngle, int arcAngle) = 0;
  virtual void fillRect(int x, int y, int width, int height) = 0;
  virtual void fillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight) = 0;
  virtual void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) = 0;
  virtual int getAlphaComponent() const { return alpha; }
  virtual int getBlueComponent() const { return blue; }
  virtual int getClipHeight() const = 0;
  virtual int getClipWidth() const = 0;
  virtual int getClipX() const = 0;
  virtual int getClipY() const = 0;
  // (alpha << 24) | (red << 16) | (green << 8) | blue.
  virtual int getColor() const;
  virtual int getDisplayColor(int color) const = 0;
  virtual int getGrayScale() const = 0;
  virtual int getGreenComponent() const { return green; }
  virtual int getRedComponent() const { return red; }
  virtual int getStrokeStyle() const = 0;
  virtual int getTranslateX() const { return translateX; }
  virtual int getTranslateY() const { return translateY; }
  virtual void setClip(int x, int y, int width, int height) = 0;
  // The top byte is ignored: the colour becomes opaque.
  virtual void setColor(int rgb);
  // Forwards with alpha 255, so an alpha set earlier is lost.
  virtual void setColor(int red, int green, int blue);
  // Puts the same value in all three channels and makes the colour opaque; 300 is stored as 44
  // because only the low 8 bits are kept.
  virtual void setGrayScale(int value);
  virtual void setStrokeStyle(int style) = 0;
  // Adds to the current offset: translate(5, 0) followed by translate(3, 0) leaves 8. Passing the
  // negated getTranslateX and getTranslateY values returns to the origin.
  virtual void translate(int dx, int dy);
  // Each component is kept to its low 8 bits.
  virtual void setColor(int red, int green, int blue, int alpha);
  // Marks the 2D GL state stale: the next drawing call re-establishes it.
  virtual void bind2D() = 0;

 protected:
  // The setters keep all four channels within 0..255; code in a derived class that writes them
  // directly must do the same, or getColor mixes neighbouring channels.
  int red;
  int green;
  int blue;
  int alpha;
  int translateX;
  int translateY;
  // Owned through setRef and releaseRef. The default font arrives with count 0, so the
  // constructor's setRef makes this object its holder.
  Font* font;
};

MIDP_METACLASS(GraphicsClass)

}  // namespace midp
