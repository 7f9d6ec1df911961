// 2D graphics over OpenGL ES 1.1 on the context shared with the 3D renderer,
// in logical landscape coordinates (480x320, origin top-left, y down).
#pragma once

#include <cstdint>

#include "iphone/microedition/Graphics.h"

namespace midp {

class DisplayIPhone;
class ImageIPhone;

class GraphicsIPhoneGLES : public Graphics {
 public:
  explicit GraphicsIPhoneGLES(DisplayIPhone* display);
  ~GraphicsIPhoneGLES() override;

  void clipRect(int x, int y, int width, int height) override;
  void copyArea(int xSrc, int ySrc, int width, int height, int xDest, int yDest, int anchor) override {}
  void drawArc(int x, int y, int width, int height, int startAngle, int arcAngle) override;
  void drawChar(char c, int x, int y, int anchor) override {}
  void drawChars(char* data, int offset, int length, int x, int y, int anchor) override {}
  void drawImage(const Image* img, int x, int y, int anchor) override;
  void drawLine(int x1, int y1, int x2, int y2) override;
  void drawRect(int x, int y, int width, int height) override;
  void drawRegion(const Image* img, int xSrc, int ySrc, int width, int height, int transform, int xDest, int yDest,
                  int anchor) override;
  void drawRGB(const int* rgb, int offset, int scanlength, int x, int y, int width, int height,
               bool processAlpha) override {}
  void drawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight) override {}
  // Text is drawn with the bitmap fonts, never here.
  void drawString(String* s, int x, int y, int anchor) override;
  void drawSubstring(String* s, int offset, int length, int x, int y, int anchor) override;
  void fillArc(int x, int y, int width, int height, int startAngle, int arcAngle) override;
  void fillRect(int x, int y, int width, int height) override;
  void fillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight) override {}
  void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) override;
  int getClipHeight() const override { return clipHeight; }
  int getClipWidth() const override { return clipWidth; }
  int getClipX() const override { return clipX; }
  int getClipY() const override { return clipY; }
  int getDisplayColor(int color) const override { return color; }
  int getGrayScale() const override { return 0; }
  int getStrokeStyle() const override { return 0; }
  void setClip(int x, int y, int width, int height) override;
  void setStrokeStyle(int style) override {}
  void translate(int dx, int dy) override;
  void setColor(int red, int green, int blue, int alpha) override;
  // Marks the GL state stale and starts again from no translation; a
  // translate made before the next drawing call is kept.
  void bind2D() override;
  using Graphics::setColor;

  // Re-establishes the 2D GL state when it is stale.
  void actualBind2D();
  // Sets up unit 0 to draw the image's texture.
  void enableTexture(const ImageIPhone* img);

 private:
  void untextured();
  void disableTextureUnits();
  void drawFloats(unsigned int mode, const float* xy, int count);

  DisplayIPhone* display;
  // Serial of the image whose texture and texture matrix are set up; 0 none.
  uint64_t lastImage;
  bool textureEnabled;
  bool stale;
  int clipX;
  int clipY;
  int clipWidth;
  int clipHeight;
};

}  // namespace midp
