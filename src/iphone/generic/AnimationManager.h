// 2D frame animations: the tables read from "animdata.bin", "image.bin" and
// "color.bin", the sub-image PNGs loaded on demand, and the drawing and
// measuring of one frame over midp::Graphics.
#pragma once

#include <atomic>
#include <mutex>

#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/Image.h"
#include "iphone/microedition/InputStream.h"
#include "iphone/microedition/array.h"

class AnimPlayer;
class ResourceManager;

// One rectangle of one of the sub-image PNGs.
struct AnimSubimage {
  unsigned short slot;  // index into AnimationManagerData::images
  unsigned short x;
  unsigned short y;
  unsigned short width;
  unsigned short height;
};

// The tables of every 2D animation. The engine holds one; the static
// AnimationManager functions work on the one last set up by
// constructAnimationManager.
class AnimationManagerData {
 public:
  static constexpr int PLAYER_COUNT = 48;
  static constexpr int ANIM_COUNT = 24;
  static constexpr int FRAME_CAPACITY = 189;
  static constexpr int WORD_CAPACITY = 1502;
  static constexpr int SUBIMAGE_COUNT = 56;
  static constexpr int IMAGE_COUNT = 11;

  // 48 null players, every other table empty.
  AnimationManagerData();
  // Deletes the players and releases the images.
  ~AnimationManagerData();
  AnimationManagerData(const AnimationManagerData&) = delete;
  AnimationManagerData& operator=(const AnimationManagerData&) = delete;

  midp::array<AnimPlayer*> players;
  // Colour i is bytes 3i, 3i + 1, 3i + 2 (red, green, blue).
  midp::array<signed char> palette;
  midp::array<signed char> frameCounts;
  midp::array<short> firstFrames;
  midp::array<short> durations;
  midp::array<signed char> primitiveCounts;
  midp::array<short> firstPrimitives;
  // Each primitive is its type word followed by its values.
  midp::array<short> primitiveWords;
  AnimSubimage subimages[SUBIMAGE_COUNT];
  // Slot i holds the image of ResourceManager::IMAGE_RES_IDS[i], referenced.
  // A loader thread fills slots while the frame thread draws: imageLock
  // covers every read and change of a slot, and a frame holds its own
  // reference to each image it draws, so an image unloaded meanwhile is
  // freed only once no frame uses it.
  midp::array<midp::Image*> images;
  std::mutex imageLock;
};

class AnimationManager {
 public:
  // Resources read by the loaders.
  static constexpr int ANIMDATA_RESOURCE = 3;
  static constexpr int COLOR_RESOURCE = 41;
  static constexpr int SUBIMAGE_RESOURCE = 46;

  // Primitive types.
  static constexpr int SUBIMAGE = 0;
  static constexpr int CLIP = 1;
  static constexpr int NOTHING = 2;
  static constexpr int DRAW_RECT = 3;
  static constexpr int FILL_RECT = 4;
  static constexpr int DRAW_ELLIPSE = 5;
  static constexpr int FILL_ELLIPSE = 6;
  static constexpr int POINT = 7;
  static constexpr int LINE = 8;
  static constexpr int EMPTY = 9;
  static constexpr int PALETTE_COLOR = 10;
  static constexpr int SUBIMAGE_MIRRORED = 11;
  static constexpr int TRIANGLE = 12;

  AnimationManager() = delete;

  // Words a primitive of `type` takes in memory, its type word included:
  // types 9 and above 12 carry no values and take one.
  static int wordCount(int type);

  // Makes the 48 players (deleting any made before), zeroes the tables at
  // their full sizes, empties the palette and the image slots, and makes
  // `data` the tables the static functions below use.
  static void constructAnimationManager(AnimationManagerData& data);
  // The tables the static functions use; null before any set-up.
  static AnimationManagerData* getData();

  // Read "image.bin", "animdata.bin" and "color.bin" through `rm`: false
  // when the file is missing or damaged (see the readers below).
  static bool loadSubimageFile(AnimationManagerData& data, ResourceManager& rm);
  static bool loadAnimFile(AnimationManagerData& data, ResourceManager& rm);
  static bool loadColorsFile(AnimationManagerData& data, ResourceManager& rm);
  // The readers of the three files, over an opened stream that the reader
  // takes over (it is released, and so deleted when nobody else holds it).
  // They return false for a null stream or a damaged file, which changes
  // nothing: a count or index out of range, or a short read, stops the
  // reader and the tables keep what they held before.
  static bool readSubimageFile(AnimationManagerData& data, midp::InputStream* in);
  static bool readAnimFile(AnimationManagerData& data, midp::InputStream* in);
  // Reads the stream to its end, however many reads that takes.
  static bool readColorsFile(AnimationManagerData& data, midp::InputStream* in);

  // Frames of `anim`; -1 outside 0..23 or before set-up.
  static int animGetNumFrames(int anim);
  // The display time of a frame in milliseconds; 0 outside the tables.
  static int animFrameGetDuration(int anim, int frame);

  // False when resourceId is not one of the 11 sub-image PNGs; otherwise
  // loads it into its slot unless the slot holds one, and returns true (also
  // when the image could not be loaded: the slot then stays empty).
  static bool loadImage(AnimationManagerData& data, ResourceManager& rm, int resourceId);
  // The same on the tables set up last; false before any set-up.
  static bool loadImage(ResourceManager& rm, int resourceId);
  // False when resourceId is not one of the 11; otherwise empties its slot
  // of the tables set up last, releasing the image.
  static bool unloadImage(int resourceId);

  // Draws a frame at (x, y); nothing for an animation or frame that does not
  // exist. The clip in force before is restored afterwards; a palette colour
  // set by the frame stays set.
  static void drawAnimFrame(midp::Graphics* g, int anim, int frame, int x, int y);
  // Draws the primitive whose type word is at `word` (clips, rectangles,
  // ellipses, lines, palette colours and triangles); returns 0.
  static int drawPrimitive(midp::Graphics* g, int x, int y, int word, int type);
  // The palette colour n; nothing for a colour the palette does not hold.
  static void setColor(midp::Graphics* g, int n);

  // Bounds of the primitive at `word`, relative to the frame's position.
  static int getPrimitiveX(int word);
  static int getPrimitiveY(int word);
  static int getPrimitiveWidth(int word);
  static int getPrimitiveHeight(int word);
  // Size of the frame's bounding box over its primitives that have a place
  // (palette colours and the empty types have none); 0 when none has.
  static int getAnimFrameWidth(int anim, int frame);
  static int getAnimFrameHeight(int anim, int frame);

 private:
  // The frame's index in the frame tables, or -1.
  static int frameIndex(const AnimationManagerData* d, int anim, int frame);
  static int frameExtent(int anim, int frame, bool vertical);
  // The primitive's x (y when vertical) and width (height).
  static int primitiveStart(int word, bool vertical);
  static int primitiveSpan(int word, bool vertical);
  static const AnimSubimage* subimageAt(const AnimationManagerData* d, int word);
  // The slot of a sub-image PNG's resource id, or -1.
  static int imageSlot(int resourceId);

  static std::atomic<AnimationManagerData*> s_data;
  friend class AnimationManagerData;
};
