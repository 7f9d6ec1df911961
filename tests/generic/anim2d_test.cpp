/*
 * Builds animation, sub-image and colour files in memory with the writers, feeds them to
 * AnimationManager's readers and checks the resulting tables, the calls a frame draws and the
 * bounds it reports. AnimPlayer is then stepped over such tables to check frame, elapsed time and
 * the running flag. The fixture's data must be handed to the manager before anything else, because
 * many calls under test take no table argument. The last test goes through real files in a bundle
 * instead of streams.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingGraphics.h"
#include "iphone/generic/AnimPlayer.h"
#include "iphone/generic/AnimationFileWriter.h"
#include "iphone/generic/AnimationManager.h"
#include "iphone/generic/ResourceManager.h"
#include "support/AppFolders.h"
#include "support/BytesStream.h"
#include "support/PngBuilder.h"

namespace {

using testsupport::RecordingGraphics;
using Calls = std::vector<std::string>;

using testsupport::BytesStream;

// Gives at most one byte per block read.
class TrickleStream : public BytesStream {
 public:
  using midp::InputStream::read;
  using BytesStream::BytesStream;
  // Lengths below 1 are passed on unchanged. A reader that expects one block read to fill its
  // buffer would get only the first byte.
  int read(signed char* buffer, int length) override { return BytesStream::read(buffer, length < 1 ? length : 1); }
};

// No reference is taken here and no test keeps the pointer, so the stream is left to the reader it
// is passed to.
midp::InputStream* streamOf(const midp::array<signed char>& bytes) { return new BytesStream(bytes); }

// Copies all but the last drop bytes; drop must not exceed the length.
midp::array<signed char> cut(const midp::array<signed char>& bytes, int drop) {
  midp::array<signed char> out(bytes.length - drop);
  for (int i = 0; i < out.length; ++i) out[i] = bytes[i];
  return out;
}

// Copies n words starting at index first into a vector, so that a mismatch prints whole lists. The
// caller keeps first + n within the table.
std::vector<int> words(const AnimationManagerData& d, int first, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(d.primitiveWords[first + i]);
  return out;
}

class Anim2D : public ::testing::Test {
 protected:
  // Calls such as animGetNumFrames(0) name no tables yet are expected to answer from data, so this
  // has to run before them.
  void SetUp() override { AnimationManager::constructAnimationManager(data); }

  void load(const AnimDataFileWriter& anims) {
    // A failed ASSERT leaves only this helper: the test is marked as failed but carries on after
    // the call.
    ASSERT_TRUE(AnimationManager::readAnimFile(data, streamOf(anims.toByteArray())));
  }

  AnimationManagerData data;
};

// Types take different numbers of words, so one wrong step would shift everything after it. Frame
// 0 holds 4 words, frame 1 holds 2 + 5 + 4 = 11 and frame 2 holds 1 + 1 + 3 = 5.
TEST_F(Anim2D, LoaderKeepsSubimageLastAndStepsEachTypeByItsWords) {
  AnimDataFileWriter w;
  w.addAnimation();
  w.addFrame(120);
  w.addPrimitive({0, 10, 20, 5});
  w.addFrame(-7);
  w.addPrimitive({10, 200});
  w.addPrimitive({4, 1, 2, 3, 4});
  w.addPrimitive({11, -3, 4, 55});
  w.addAnimation();
  w.addFrame(40);
  w.addPrimitive({9});
  w.addPrimitive({13});
  w.addPrimitive({7, 8, 9});
  load(w);

  EXPECT_EQ(AnimationManager::animGetNumFrames(0), 2);
  EXPECT_EQ(AnimationManager::animGetNumFrames(1), 1);
  // Animation 2 has a place in the tables but no frames in the file, so it answers 0; 24 and -1
  // lie outside the tables and answer -1.
  EXPECT_EQ(AnimationManager::animGetNumFrames(2), 0);
  EXPECT_EQ(AnimationManager::animGetNumFrames(24), -1);
  EXPECT_EQ(AnimationManager::animGetNumFrames(-1), -1);
  EXPECT_EQ(AnimationManager::animFrameGetDuration(0, 1), -7);
  EXPECT_EQ(AnimationManager::animFrameGetDuration(1, 0), 40);
  // A frame past the animation's end has duration 0.
  EXPECT_EQ(AnimationManager::animFrameGetDuration(1, 1), 0);

  // Frames are numbered through all animations, so animation 1 starts at frame 2. In the same way
  // frame 1's words start at 4 and frame 2's at 4 + 11 = 15.
  EXPECT_EQ(data.firstFrames[1], 2);
  EXPECT_EQ(words(data, 0, 4), (std::vector<int>{0, 10, 20, 5}));
  EXPECT_EQ(data.firstPrimitives[1], 4);
  // The palette index 200 must come back as 200 and not as -56, while the coordinate -3 keeps its
  // sign.
  EXPECT_EQ(words(data, 4, 11), (std::vector<int>{10, 200, 4, 1, 2, 3, 4, 11, -3, 4, 55}));
  EXPECT_EQ(data.firstPrimitives[2], 15);
  EXPECT_EQ(words(data, 15, 5), (std::vector<int>{9, 13, 7, 8, 9}));
}

TEST_F(Anim2D, DamagedFilesLeaveTheTablesAsTheyWere) {
  AnimDataFileWriter good;
  // A frame added before any addAnimation belongs to animation 0, as the frame count checked below
  // shows.
  good.addFrame(100);
  good.addPrimitive({4, 0, 0, 30, 10});
  load(good);
  SubimageFileWriter images;
  images.addSubimage(3, 1, 2, 3, 4);
  ASSERT_TRUE(AnimationManager::readSubimageFile(data, streamOf(images.toByteArray())));

  AnimDataFileWriter tooManyFrames;  // 127 + 63 frames, the tables hold 189
  // The frames are split over two animations so that neither passes 127 and only the total of 190
  // can be refused.
  tooManyFrames.addAnimation();
  for (int i = 0; i < 127; ++i) tooManyFrames.addFrame(1);
  tooManyFrames.addAnimation();
  for (int i = 0; i < 63; ++i) tooManyFrames.addFrame(1);
  // 128 is one more than a signed byte holds, but fits the 189 frames of the tables, so only the
  // count within one animation can be refused.
  AnimDataFileWriter frameCount128;
  for (int i = 0; i < 128; ++i) frameCount128.addFrame(1);
  AnimDataFileWriter tooManyWords;  // 303 rectangles of 5 words, the table holds 1502
  // Three frames of 101 keep each below 128 primitives, so the refusal must come from the 303 * 5
  // = 1515 words.
  for (int f = 0; f < 3; ++f) {
    tooManyWords.addFrame(1);
    for (int i = 0; i < 101; ++i) tooManyWords.addPrimitive({3, 0, 0, 1, 1});
  }
  // Type 9 takes a single word, so these 128 primitives stay far below the word limit and only
  // their count is at fault.
  AnimDataFileWriter primitiveCount128;
  primitiveCount128.addFrame(1);
  for (int i = 0; i < 128; ++i) primitiveCount128.addPrimitive({9});
  // The loader test above accepts sub-image 55, so 56 is the first index to be refused.
  AnimDataFileWriter subimage56;
  subimage56.addFrame(1);
  subimage56.addPrimitive({0, 0, 0, 56});
  AnimDataFileWriter negativeSubimage;
  negativeSubimage.addFrame(1);
  negativeSubimage.addPrimitive({11, 0, 0, -1});
  SubimageFileWriter slot11;
  slot11.addSubimage(11, 0, 0, 1, 1);

  // The reader is a function pointer, so animation, sub-image and colour files can share one loop.
  struct Case {
    const char* name;
    bool (*reader)(AnimationManagerData&, midp::InputStream*);
    midp::array<signed char> bytes;
  };
  const Case cases[] = {
      {"animdata cut short", AnimationManager::readAnimFile, cut(good.toByteArray(), 1)},
      {"animdata empty", AnimationManager::readAnimFile, midp::array<signed char>()},
      {"190 frames", AnimationManager::readAnimFile, tooManyFrames.toByteArray()},
      {"128 frames in one animation", AnimationManager::readAnimFile, frameCount128.toByteArray()},
      {"1515 primitive words", AnimationManager::readAnimFile, tooManyWords.toByteArray()},
      {"128 primitives in one frame", AnimationManager::readAnimFile, primitiveCount128.toByteArray()},
      {"sub-image 56", AnimationManager::readAnimFile, subimage56.toByteArray()},
      {"sub-image -1", AnimationManager::readAnimFile, negativeSubimage.toByteArray()},
      {"image.bin cut short", AnimationManager::readSubimageFile, cut(images.toByteArray(), 1)},
      {"image slot 11", AnimationManager::readSubimageFile, slot11.toByteArray()},
      {"color.bin empty", AnimationManager::readColorsFile, midp::array<signed char>()},
  };
  // The cases share data, and each must leave the good tables standing: one frame in animation 0,
  // its box 30 wide, and sub-image 0 with slot 3 and height 4. A reader that stored values before
  // it had checked the whole file would fail here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.reader(data, streamOf(c.bytes)));
    EXPECT_EQ(AnimationManager::animGetNumFrames(0), 1);
    EXPECT_EQ(AnimationManager::getAnimFrameWidth(0, 0), 30);
    EXPECT_EQ(data.subimages[0].slot, 3);
    EXPECT_EQ(data.subimages[0].height, 4);
  }
  EXPECT_FALSE(AnimationManager::readAnimFile(data, nullptr));
}

TEST_F(Anim2D, PaletteIsReadWhateverTheStreamHandsOutPerRead) {
  ColorFileWriter colors;
  colors.addColor(0x102030);
  colors.addColor(0x405060);
  colors.addColor(0xFF80FE);
  ASSERT_TRUE(AnimationManager::readColorsFile(data, new TrickleStream(colors.toByteArray())));
  ASSERT_EQ(data.palette.length, 9);

  // Indexes 3 and -1 lie outside the three colours and make no call at all. 0xFF80FE must give 255
  // 128 254, so the palette's bytes count as unsigned.
  RecordingGraphics g;
  AnimationManager::setColor(&g, 2);
  AnimationManager::setColor(&g, 0);
  AnimationManager::setColor(&g, 3);
  AnimationManager::setColor(&g, -1);
  EXPECT_EQ(g.calls, (Calls{"setColor 255 128 254", "setColor 16 32 48"}));
}

// A damaged "color.bin" may end inside a colour: only whole colours are used.
TEST_F(Anim2D, PaletteColourNeedsAllThreeOfItsBytes) {
  struct Case {
    int length;
    Calls calls;  // setColor 0, then setColor 1
  };
  // Colour 1 uses bytes 3 to 5: with 5 bytes the last one is not there and nothing is set, with 6
  // it is whole.
  const Case cases[] = {
      {1, {}},
      {2, {}},
      {3, {"setColor 1 2 3"}},
      {5, {"setColor 1 2 3"}},
      {6, {"setColor 1 2 3", "setColor 4 5 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    midp::array<signed char> bytes(c.length);
    for (int i = 0; i < c.length; ++i) bytes[i] = static_cast<signed char>(i + 1);
    ASSERT_TRUE(AnimationManager::readColorsFile(data, streamOf(bytes)));
    // The reader accepts a length that is no multiple of three and keeps it; the incomplete colour
    // is passed over only when it is asked for.
    ASSERT_EQ(data.palette.length, c.length);
    RecordingGraphics g;
    AnimationManager::setColor(&g, 0);
    AnimationManager::setColor(&g, 1);
    EXPECT_EQ(g.calls, c.calls);
  }
}

// The frame is drawn at 100, 50, and each coordinate is relative to that: the sub-image at 10, 20
// lands on 110, 70. Types 2, 7, 9 and the unknown 200 add no call, but stand between others so
// that stepping over them by the wrong number of words would spoil the calls that follow.
TEST_F(Anim2D, FrameOfEveryTypeDrawsItsCallsAndRestoresTheClip) {
  ColorFileWriter colors;
  colors.addColor(0x000000);
  colors.addColor(0x0000FF);
  ASSERT_TRUE(AnimationManager::readColorsFile(data, streamOf(colors.toByteArray())));
  SubimageFileWriter subs;
  subs.addSubimage(0, 1, 2, 16, 8);
  subs.addSubimage(4, 3, 4, 5, 6);  // its slot stays empty
  ASSERT_TRUE(AnimationManager::readSubimageFile(data, streamOf(subs.toByteArray())));
  midp::array<int> pixels(32 * 16);
  // The width of 32 is what identifies this image in the recorded drawRegion lines; the empty slot
  // 4 shows as -1.
  midp::setRef(data.images[0], midp::Image::createRGBImage(pixels, 32, 16, false));

  AnimDataFileWriter w;
  w.addFrame(100);
  w.addPrimitive({10, 1});
  w.addPrimitive({0, 10, 20, 0});
  w.addPrimitive({11, -1, -2, 0});
  w.addPrimitive({0, 5, 5, 1});
  w.addPrimitive({1, 2, 3, 40, 50});
  w.addPrimitive({2, 9, 9, 9, 9});
  w.addPrimitive({3, 1, 2, 3, 4});
  w.addPrimitive({9});
  w.addPrimitive({4, 5, 6, 7, 8});
  w.addPrimitive({5, 1, 1, 10, 12});
  w.addPrimitive({200});
  w.addPrimitive({6, 2, 2, 20, 24});
  w.addPrimitive({7, 30, 30});
  w.addPrimitive({8, 0, 1, 2, 3});
  w.addPrimitive({12, 0, 0, 10, 8});
  load(w);

  RecordingGraphics g;
  g.setClip(0, 0, 480, 320);
  // setClip is recorded too, so the list is emptied before the frame is drawn.
  g.calls.clear();
  AnimationManager::drawAnimFrame(&g, 0, 0, 100, 50);
  EXPECT_EQ(g.calls, (Calls{
                         "setColor 0 0 255",
                         "drawRegion 32 1 2 16 8 0 110 70 9",
                         "drawRegion 32 1 2 16 8 2 99 48 9",
                         "drawRegion -1 3 4 5 6 0 105 55 9",
                         "clipRect 102 53 40 50",
                         "drawRect 101 52 3 4",
                         "fillRect 105 56 7 8",
                         "drawArc 101 51 10 12 0 360",
                         "fillArc 102 52 20 24 0 360",
                         "drawLine 100 51 102 53",
                         "fillTriangle 100 50 110 58 100 58",
                         "setClip 0 0 480 320",
                     }));
  // Only the clip is put back: the colour the frame chose stays set afterwards.
  EXPECT_EQ(g.getColor() & 0xFFFFFF, 0x0000FF);

  g.calls.clear();
  // An animation or frame that does not exist draws nothing, not even the closing setClip.
  AnimationManager::drawAnimFrame(&g, -1, 0, 0, 0);
  AnimationManager::drawAnimFrame(&g, 0, 1, 0, 0);
  AnimationManager::drawAnimFrame(&g, 24, 0, 0, 0);
  EXPECT_TRUE(g.calls.empty());
}

TEST_F(Anim2D, FrameBoundsCoverThePrimitivesThatHaveAPlace) {
  SubimageFileWriter subs;
  subs.addSubimage(0, 0, 0, 16, 8);
  ASSERT_TRUE(AnimationManager::readSubimageFile(data, streamOf(subs.toByteArray())));
  struct Case {
    const char* name;
    std::vector<std::vector<int>> primitives;
    int width, height;
  };
  // Bounds run from the smallest to the largest coordinate, with no regard to the frame's origin.
  // In the third case the 16 x 8 sub-image at -4, 2 and the point 20, 30 span -4 to 20 and 2 to
  // 30, which is 24 x 28. In the last case an unknown type counted as a point at 0, 0 would give
  // 15 instead of 10.
  const Case cases[] = {
      {"box and line", {{4, 0, 0, 30, 10}, {8, 40, 5, 35, 20}}, 40, 20},
      {"triangle", {{12, 0, 0, 10, 8}}, 10, 8},
      {"sub-image and point", {{11, -4, 2, 0}, {7, 20, 30}}, 24, 28},
      {"no primitives", {}, 0, 0},
      {"palette, empty and unknown types only", {{10, 3}, {9}, {77}}, 0, 0},
      {"unknown type before a box", {{77}, {4, 5, 5, 10, 10}}, 10, 10},
  };
  // All cases go into one file as frames of animation 0, so the case's index is also its frame
  // number.
  AnimDataFileWriter file;
  for (const Case& c : cases) {
    file.addFrame(1);
    for (const std::vector<int>& p : c.primitives) file.addPrimitive(p);
  }
  load(file);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(AnimationManager::getAnimFrameWidth(0, i), cases[i].width);
    EXPECT_EQ(AnimationManager::getAnimFrameHeight(0, i), cases[i].height);
  }
}

TEST_F(Anim2D, PlayerStepsOneFrameAnUpdateAndCarriesTheRest) {
  AnimDataFileWriter w;
  for (int i = 0; i < 3; ++i) w.addFrame(100);
  load(w);

  struct Step {
    int dt;
    int frame, elapsed;
    bool running;
  };
  struct Case {
    const char* name;
    bool loop;
    std::vector<Step> steps;
  };
  // A frame gives way only when elapsed exceeds its 100, and then by one frame an update. 250 goes
  // to frame 1 with 150 left, an update of 0 goes on to frame 2 with 50, and exactly 100 stays. A
  // one-shot past its last frame keeps that frame, takes off the 100 once more (151 + 60 - 100 =
  // 111) and stops, so the later 500 changes nothing.
  const Case cases[] = {
      {"carry", false, {{250, 1, 150, true}, {0, 2, 50, true}, {50, 2, 100, true}}},
      {"one-shot ends on its last frame",
       false,
       {{100, 0, 100, true}, {101, 1, 101, true}, {150, 2, 151, true}, {60, 2, 111, false}, {500, 2, 111, false}}},
      {"loop returns to frame 0", true, {{101, 1, 1, true}, {100, 2, 1, true}, {130, 0, 31, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimPlayer p;
    p.startAnim(0, true, c.loop);
    for (const Step& s : c.steps) {
      p.updateAnim(s.dt);
      EXPECT_EQ(p.frame, s.frame);
      EXPECT_EQ(p.elapsed, s.elapsed);
      EXPECT_EQ(p.running, s.running);
    }
  }
}

TEST_F(Anim2D, StartingTheSameAnimationResumesUnlessRestarted) {
  AnimDataFileWriter w;
  w.addAnimation();
  for (int i = 0; i < 3; ++i) w.addFrame(100);
  w.addAnimation();
  w.addFrame(100);
  load(w);

  AnimPlayer p;
  EXPECT_EQ(p.anim, -1);
  RecordingGraphics g;
  p.drawAnim(&g, 0, 0);
  EXPECT_TRUE(g.calls.empty());

  p.startAnim(0, false, false);
  p.updateAnim(130);
  // Starting the running animation again keeps frame 1 and the 30 left of 130, but still takes
  // over the new loop setting.
  p.startAnim(0, false, true);
  EXPECT_EQ(p.frame, 1);
  EXPECT_EQ(p.elapsed, 30);
  EXPECT_TRUE(p.loop);
  p.startAnim(0, true, false);
  EXPECT_EQ(p.frame, 0);
  EXPECT_EQ(p.elapsed, 0);

  p.updateAnim(130);
  p.startAnim(1, false, false);  // another animation starts over
  EXPECT_EQ(p.anim, 1);
  EXPECT_EQ(p.frame, 0);
  EXPECT_EQ(p.elapsed, 0);
  p.frame = 2;  // past the end of animation 1
  // Animation 1 has a single frame, so there is no frame 2 to resume and the start falls back to
  // frame 0.
  p.startAnim(1, false, false);
  EXPECT_EQ(p.frame, 0);
  EXPECT_TRUE(p.running && p.started);
}

// Joins the animation tables with a bundle folder on disk; put writes bytes under the file name
// that the resource table gives for an id.
class Anim2DFiles : public Anim2D, public testsupport::AppFolders {
 protected:
  bool put(int id, const midp::array<signed char>& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.elements());
    // An empty array may have no elements pointer, and then an empty file is written instead of
    // building a range from null.
    return testsupport::writeFile(bundle + "/" + ResourceManager::RESOURCE_FILENAMES_LIST[id],
                                  p ? testsupport::Bytes(p, p + bytes.length) : testsupport::Bytes());
  }
};

TEST_F(Anim2DFiles, TablesAndImagesComeThroughTheResourceTable) {
  ResourceManager rm;
  // Nothing has been written to the bundle yet, so each load must report failure.
  EXPECT_FALSE(AnimationManager::loadSubimageFile(data, rm));
  EXPECT_FALSE(AnimationManager::loadAnimFile(data, rm));
  EXPECT_FALSE(AnimationManager::loadColorsFile(data, rm));

  SubimageFileWriter subs;
  subs.addSubimage(1, 0, 0, 2, 2);
  AnimDataFileWriter anims;
  anims.addFrame(50);
  anims.addPrimitive({0, 0, 0, 0});
  ColorFileWriter colors;
  for (int i = 0; i < 134; ++i) colors.addColor(i);
  ASSERT_TRUE(put(46, subs.toByteArray()));
  ASSERT_TRUE(put(3, anims.toByteArray()));
  ASSERT_TRUE(put(41, colors.toByteArray()));
  ASSERT_TRUE(testsupport::writeFile(bundle + "/padlock.png",
                                     testsupport::rgbaPng({{0xFF0000FF, 0x00FF00FF}, {0x0000FFFF, 0xFFFFFFFF}})));
  EXPECT_TRUE(AnimationManager::loadSubimageFile(data, rm));
  EXPECT_TRUE(AnimationManager::loadAnimFile(data, rm));
  EXPECT_TRUE(AnimationManager::loadColorsFile(data, rm));
  // 134 colours of three bytes each make 402.
  EXPECT_EQ(data.palette.length, 402);
  EXPECT_EQ(AnimationManager::animFrameGetDuration(0, 0), 50);

  // "padlock.png" is resource 58, slot 1.
  EXPECT_TRUE(AnimationManager::loadImage(rm, 58));
  midp::Image* loaded = data.images[1];
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->getWidth(), 2);
  // The slot is already filled, so a second load succeeds and keeps the same image object.
  EXPECT_TRUE(AnimationManager::loadImage(data, rm, 58));
  EXPECT_EQ(data.images[1], loaded);
  RecordingGraphics g;
  AnimationManager::drawAnimFrame(&g, 0, 0, 0, 0);
  EXPECT_EQ(g.calls[0], "drawRegion 2 0 0 2 2 0 0 0 9");

  // Success here means that the resource has an image slot, not that a picture was read. Resource
  // 59 has no slot, so loading and unloading it both fail.
  EXPECT_TRUE(AnimationManager::loadImage(rm, 328));  // "title.png" is not there
  EXPECT_EQ(data.images[0], nullptr);
  EXPECT_FALSE(AnimationManager::loadImage(rm, 59));
  EXPECT_FALSE(AnimationManager::unloadImage(59));
  EXPECT_TRUE(AnimationManager::unloadImage(58));
  EXPECT_EQ(data.images[1], nullptr);
}

}  // namespace
