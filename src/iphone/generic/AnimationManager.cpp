/*
 * Keeps the 2D animations in flat tables and draws or measures single frames from them. An
 * animation points to its first frame and a frame to its first primitive word; primitives then
 * follow one another as a type word and its values, so every walk over a frame steps by wordCount.
 * constructAnimationManager has to run before the files are read, since it replaces the tables,
 * and it publishes them through s_data for the static queries. The image slots have their own
 * lock, so images can be loaded or unloaded while a frame is being drawn.
 */
#include "iphone/generic/AnimationManager.h"

#include <climits>
#include <cstring>
#include <utility>

#include "iphone/generic/AnimPlayer.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/ByteArrayOutputStream.h"
#include "iphone/microedition/DataInputStream.h"

// Null until a data object is constructed and again after that object is destroyed, so the queries
// test it before use.
std::atomic<AnimationManagerData*> AnimationManager::s_data{nullptr};

AnimationManagerData::AnimationManagerData() : players(PLAYER_COUNT), subimages() {}

AnimationManagerData::~AnimationManagerData() {
  AnimationManagerData* self = this;
  // Withdraws the pointer only if it still refers to this object, so destroying an old one leaves
  // a newer one published. The local copy is needed because a failed exchange overwrites its first
  // argument.
  AnimationManager::s_data.compare_exchange_strong(self, nullptr);
  for (int i = 0; i < players.length; ++i) {
    delete players[i];
    players[i] = nullptr;
  }
  std::lock_guard<std::mutex> hold(imageLock);
  for (int i = 0; i < images.length; ++i) midp::releaseRef(images[i]);
}

namespace {

// A data reader over a stream it takes over; releasing the reader releases
// the stream.
struct Reader {
  explicit Reader(midp::InputStream* stream) : in(new midp::DataInputStream(stream)) { in->_incRef(); }
  ~Reader() { midp::DECREF(in); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  midp::DataInputStream* operator->() const { return in; }
  bool failed() const { return in->m_error; }

  midp::DataInputStream* in;
};

// The primitive's type when its words lie inside the table, else -1.
int typeAt(const AnimationManagerData* d, int word) {
  if (!d || word < 0 || word >= d->primitiveWords.length) return -1;
  int type = static_cast<unsigned short>(d->primitiveWords[word]);
  // The whole primitive has to fit, not just its type word, so callers can read its values without
  // further checks.
  return word + AnimationManager::wordCount(type) <= d->primitiveWords.length ? type : -1;
}

// Types without a position are left out of measurements. The -1 from typeAt fails here too, which
// lets callers skip a separate test for missing data.
bool hasPlace(int type) {
  return type >= AnimationManager::SUBIMAGE && type <= AnimationManager::TRIANGLE && type != AnimationManager::EMPTY &&
         type != AnimationManager::PALETTE_COLOR;
}

int abs32(int v) { return v < 0 ? -v : v; }

}  // namespace

// The count includes the type word itself. Reader, writer and drawing code all depend on it, so a
// changed count alters both the file layout and the step to the next primitive. An unknown type
// takes one word.
int AnimationManager::wordCount(int type) {
  switch (type) {
    case SUBIMAGE:
    case SUBIMAGE_MIRRORED:
      return 4;
    case CLIP:
    case NOTHING:
    case DRAW_RECT:
    case FILL_RECT:
    case DRAW_ELLIPSE:
    case FILL_ELLIPSE:
    case LINE:
    case TRIANGLE:
      return 5;
    case POINT:
      return 3;
    case PALETTE_COLOR:
      return 2;
    default:
      return 1;
  }
}

void AnimationManager::constructAnimationManager(AnimationManagerData& data) {
  for (int i = 0; i < data.players.length; ++i) {
    // Players from an earlier construction are freed first, which allows the same data object to
    // be constructed again.
    delete data.players[i];
    data.players[i] = new AnimPlayer();
  }
  data.palette = midp::array<signed char>();
  data.frameCounts = midp::array<signed char>(AnimationManagerData::ANIM_COUNT);
  data.firstFrames = midp::array<short>(AnimationManagerData::ANIM_COUNT);
  data.durations = midp::array<short>(AnimationManagerData::FRAME_CAPACITY);
  data.primitiveCounts = midp::array<signed char>(AnimationManagerData::FRAME_CAPACITY);
  data.firstPrimitives = midp::array<short>(AnimationManagerData::FRAME_CAPACITY);
  data.primitiveWords = midp::array<short>(AnimationManagerData::WORD_CAPACITY);
  std::memset(data.subimages, 0, sizeof data.subimages);
  {
    std::lock_guard<std::mutex> hold(data.imageLock);
    // The old references have to be released before the array is replaced by one of empty slots,
    // or they would be lost.
    for (int i = 0; i < data.images.length; ++i) midp::releaseRef(data.images[i]);
    data.images = midp::array<midp::Image*>(AnimationManagerData::IMAGE_COUNT);
  }
  // Published last, so a query that finds the pointer also finds the tables allocated.
  s_data.store(&data);
}

AnimationManagerData* AnimationManager::getData() { return s_data.load(); }

bool AnimationManager::loadSubimageFile(AnimationManagerData& data, ResourceManager& rm) {
  return readSubimageFile(data, rm.loadBinaryFile(SUBIMAGE_RESOURCE));
}

bool AnimationManager::loadAnimFile(AnimationManagerData& data, ResourceManager& rm) {
  return readAnimFile(data, rm.loadBinaryFile(ANIMDATA_RESOURCE));
}

bool AnimationManager::loadColorsFile(AnimationManagerData& data, ResourceManager& rm) {
  return readColorsFile(data, rm.loadBinaryFile(COLOR_RESOURCE));
}

bool AnimationManager::readSubimageFile(AnimationManagerData& data, midp::InputStream* stream) {
  if (!stream) return false;
  Reader in(stream);
  // Read into a local table first, so a short or invalid file leaves the present sub-images
  // untouched.
  AnimSubimage read[AnimationManagerData::SUBIMAGE_COUNT];
  for (AnimSubimage& s : read) {
    s.slot = static_cast<unsigned short>(in->readUnsignedShort());
    s.x = static_cast<unsigned short>(in->readUnsignedShort());
    s.y = static_cast<unsigned short>(in->readUnsignedShort());
    s.width = static_cast<unsigned short>(in->readUnsignedShort());
    s.height = static_cast<unsigned short>(in->readUnsignedShort());
    // Rejecting a slot outside the image table here keeps bad indices out of the drawing code.
    if (in.failed() || s.slot >= AnimationManagerData::IMAGE_COUNT) return false;
  }
  std::memcpy(data.subimages, read, sizeof read);
  return true;
}

bool AnimationManager::readAnimFile(AnimationManagerData& data, midp::InputStream* stream) {
  if (!stream) return false;
  Reader in(stream);
  // The tables are built aside and replace the present ones only after the last animation has been
  // read, so a failure on the way changes nothing.
  midp::array<signed char> frameCounts(AnimationManagerData::ANIM_COUNT);
  midp::array<short> firstFrames(AnimationManagerData::ANIM_COUNT);
  midp::array<short> durations(AnimationManagerData::FRAME_CAPACITY);
  midp::array<signed char> primitiveCounts(AnimationManagerData::FRAME_CAPACITY);
  midp::array<short> firstPrimitives(AnimationManagerData::FRAME_CAPACITY);
  midp::array<short> words(AnimationManagerData::WORD_CAPACITY);
  int f = 0, w = 0;
  for (int a = 0; a < AnimationManagerData::ANIM_COUNT; ++a) {
    int frames = in->readUnsignedByte();
    // Counts are kept in signed bytes, so 128 or more would turn negative. The frame capacity is
    // shared by all animations, hence the comparison with what is left after f.
    if (in.failed() || frames > SCHAR_MAX || frames > AnimationManagerData::FRAME_CAPACITY - f) return false;
    frameCounts[a] = static_cast<signed char>(frames);
    // Frames are numbered across animations: with counts of 3 and 2, the first frames are 0 and 3.
    firstFrames[a] = static_cast<short>(f);
    for (int i = 0; i < frames; ++i, ++f) {
      durations[f] = in->readShort();
      int primitives = in->readUnsignedByte();
      if (in.failed() || primitives > SCHAR_MAX) return false;
      primitiveCounts[f] = static_cast<signed char>(primitives);
      // Likewise a running position, in words: a rectangle at word 0 takes 5, so the next
      // primitive begins at word 5.
      firstPrimitives[f] = static_cast<short>(w);
      for (int p = 0; p < primitives; ++p) {
        int type = in->readUnsignedByte();
        int n = wordCount(type);
        // Checked before any word is stored, because the values below are written without further
        // bounds tests.
        if (in.failed() || n > AnimationManagerData::WORD_CAPACITY - w) return false;
        words[w] = static_cast<short>(type);
        if (type == SUBIMAGE || type == SUBIMAGE_MIRRORED) {
          // Stored as sub-image, x, y; kept as x, y, sub-image.
          words[w + 3] = in->readShort();
          words[w + 1] = in->readShort();
          words[w + 2] = in->readShort();
          // The index is checked on loading, so a file naming a sub-image that does not exist is
          // refused as a whole.
          if (words[w + 3] < 0 || words[w + 3] >= AnimationManagerData::SUBIMAGE_COUNT) return false;
        } else if (type == PALETTE_COLOR) {
          // Read unsigned, so palette indices from 128 to 255 stay positive.
          words[w + 1] = static_cast<short>(in->readUnsignedByte());
        } else {
          for (int k = 1; k < n; ++k) words[w + k] = in->readShort();
        }
        if (in.failed()) return false;
        w += n;
      }
    }
  }
  data.frameCounts = frameCounts;
  data.firstFrames = firstFrames;
  data.durations = durations;
  data.primitiveCounts = primitiveCounts;
  data.firstPrimitives = firstPrimitives;
  data.primitiveWords = words;
  return true;
}

bool AnimationManager::readColorsFile(AnimationManagerData& data, midp::InputStream* stream) {
  if (!stream) return false;
  Reader in(stream);
  midp::ByteArrayOutputStream* bytes = new midp::ByteArrayOutputStream();
  bytes->_incRef();
  signed char chunk[512];
  for (;;) {
    // Both the end of the stream and a failed read end the loop, and what was read up to then is
    // kept.
    int n = in->read(chunk, static_cast<int>(sizeof chunk));
    if (n <= 0) break;
    bytes->write(chunk, n);
  }
  // Unlike the other two readers, this one replaces the present data even when nothing was read;
  // the result then is false and the palette empty.
  data.palette = bytes->toByteArray();
  midp::DECREF(bytes);
  return data.palette.length > 0;
}

int AnimationManager::animGetNumFrames(int anim) {
  AnimationManagerData* d = getData();
  // -1 marks an unknown animation, as distinct from 0 for one without frames. AnimPlayer's
  // comparisons treat both as past the end.
  if (!d || anim < 0 || anim >= d->frameCounts.length) return -1;
  return d->frameCounts[anim];
}

// Turns an animation and a frame within it into an index into the frame tables, or -1 when either
// is out of range. The drawing, duration and extent functions rely on it for their bounds checks.
int AnimationManager::frameIndex(const AnimationManagerData* d, int anim, int frame) {
  if (!d || anim < 0 || anim >= d->frameCounts.length || frame < 0 || frame >= d->frameCounts[anim]) return -1;
  int f = d->firstFrames[anim] + frame;
  return f < d->durations.length ? f : -1;
}

int AnimationManager::animFrameGetDuration(int anim, int frame) {
  AnimationManagerData* d = getData();
  int f = frameIndex(d, anim, frame);
  return f < 0 ? 0 : d->durations[f];
}

int AnimationManager::imageSlot(int resourceId) {
  // The position of the resource id in the list is also its slot in the image table, so the order
  // of that list must match the slots used by the sub-image file.
  for (int i = 0; i < AnimationManagerData::IMAGE_COUNT; ++i)
    if (ResourceManager::IMAGE_RES_IDS[i] == resourceId) return i;
  return -1;
}

bool AnimationManager::loadImage(AnimationManagerData& data, ResourceManager& rm, int resourceId) {
  int slot = imageSlot(resourceId);
  if (slot < 0) return false;
  {
    std::lock_guard<std::mutex> hold(data.imageLock);
    // An occupied slot is left alone, which makes repeated loading cheap.
    if (slot >= data.images.length || data.images[slot]) return true;
  }
  // Decoded outside the lock; published only into a slot still empty.
  midp::Image* image = rm.loadImage(resourceId);
  // The result says whether the id belongs to an animation image, not whether decoding worked, so
  // a missing image still gives true.
  if (!image) return true;
  // Holds the image for the length of this function; if it is not published, the release at the
  // end gives it up.
  image->_incRef();
  if (image->getWidth() > 0 && image->getHeight() > 0) {
    std::lock_guard<std::mutex> hold(data.imageLock);
    // The slot is tested again because another thread may have filled it while this one was
    // decoding.
    if (slot < data.images.length && !data.images[slot]) midp::setRef(data.images[slot], image);
  }
  midp::DECREF(image);
  return true;
}

bool AnimationManager::loadImage(ResourceManager& rm, int resourceId) {
  AnimationManagerData* d = getData();
  return d && loadImage(*d, rm, resourceId);
}

bool AnimationManager::unloadImage(int resourceId) {
  int slot = imageSlot(resourceId);
  if (slot < 0) return false;
  AnimationManagerData* d = getData();
  if (!d) return true;
  midp::Image* old = nullptr;
  {
    std::lock_guard<std::mutex> hold(d->imageLock);
    // The image is only taken out under the lock and released after it, which keeps the locked
    // section short.
    if (slot < d->images.length) std::swap(old, d->images[slot]);
  }
  // A frame drawing it holds its own reference.
  if (old) midp::DECREF(old);
  return true;
}

const AnimSubimage* AnimationManager::subimageAt(const AnimationManagerData* d, int word) {
  // The word must be the start of a sub-image primitive that lies inside the table, as typeAt has
  // established for the callers here.
  int index = d->primitiveWords[word + 3];
  if (index < 0 || index >= AnimationManagerData::SUBIMAGE_COUNT) return nullptr;
  return &d->subimages[index];
}

void AnimationManager::drawAnimFrame(midp::Graphics* g, int anim, int frame, int x, int y) {
  AnimationManagerData* d = getData();
  int f = frameIndex(d, anim, frame);
  if (!g || f < 0) return;
  // Clip primitives narrow the clip for those that follow in the frame, so the caller's clip is
  // saved here and put back at the end. The colour is not: a palette primitive's choice outlasts
  // the call.
  int clipX = g->getClipX(), clipY = g->getClipY();
  int clipW = g->getClipWidth(), clipH = g->getClipHeight();
  int w = d->firstPrimitives[f];
  for (int p = 0; p < d->primitiveCounts[f]; ++p) {
    int type = typeAt(d, w);
    if (type < 0) break;
    if (type == SUBIMAGE || type == SUBIMAGE_MIRRORED) {
      const AnimSubimage* s = subimageAt(d, w);
      if (s) {
        midp::Image* image = nullptr;
        {
          std::lock_guard<std::mutex> hold(d->imageLock);
          if (s->slot < d->images.length) image = d->images[s->slot];
          // The reference is taken while the lock is held, so unloadImage cannot free the image
          // between the lookup and the drawing.
          if (image) image->_incRef();
        }
        // Transform 2 is the MIDP mirror about the vertical axis, 0 draws the region unchanged.
        g->drawRegion(image, s->x, s->y, s->width, s->height, type == SUBIMAGE ? 0 : 2, x + d->primitiveWords[w + 1],
                      y + d->primitiveWords[w + 2], 9);
        if (image) midp::DECREF(image);
      }
    } else if (type != NOTHING && type != POINT) {
      drawPrimitive(g, x, y, w, type);
    }
    // Types that draw nothing still occupy their words and must be stepped over.
    w += wordCount(type);
  }
  g->setClip(clipX, clipY, clipW, clipH);
}

int AnimationManager::drawPrimitive(midp::Graphics* g, int x, int y, int word, int type) {
  AnimationManagerData* d = getData();
  // Repeats the range check, so the function does not depend on the caller having used typeAt.
  if (!g || !d || word < 0 || word + wordCount(type) > d->primitiveWords.length) return 0;
  // Points past the type word, so v[0] is the primitive's first value.
  const short* v = d->primitiveWords.elements() + word + 1;
  switch (type) {
    case CLIP:
      g->clipRect(x + v[0], y + v[1], v[2], v[3]);
      break;
    case DRAW_RECT:
      g->drawRect(x + v[0], y + v[1], v[2], v[3]);
      break;
    case FILL_RECT:
      g->fillRect(x + v[0], y + v[1], v[2], v[3]);
      break;
    case DRAW_ELLIPSE:
      g->drawArc(x + v[0], y + v[1], v[2], v[3], 0, 360);
      break;
    case FILL_ELLIPSE:
      g->fillArc(x + v[0], y + v[1], v[2], v[3], 0, 360);
      break;
    case LINE:
      g->drawLine(x + v[0], y + v[1], x + v[2], y + v[3]);
      break;
    case PALETTE_COLOR:
      setColor(g, v[0]);
      break;
    case TRIANGLE:
      // Two stored points give a right-angled triangle whose third corner takes x from the first
      // and y from the second: (0, 0) and (10, 20) add (0, 20).
      g->fillTriangle(x + v[0], y + v[1], x + v[2], y + v[3], x + v[0], y + v[3]);
      break;
    default:
      break;
  }
  return 0;
}

void AnimationManager::setColor(midp::Graphics* g, int n) {
  AnimationManagerData* d = getData();
  // A colour is three bytes, and an incomplete one at the end does not count: 7 bytes hold colours
  // 0 and 1.
  if (!g || !d || n < 0 || n >= d->palette.length / 3) return;
  const signed char* c = d->palette.elements() + 3 * n;
  // The bytes are signed, so the mask turns -1 back into 255.
  g->setColor(c[0] & 0xff, c[1] & 0xff, c[2] & 0xff);
}

int AnimationManager::primitiveStart(int word, bool vertical) {
  AnimationManagerData* d = getData();
  int type = typeAt(d, word);
  if (!hasPlace(type)) return 0;
  // The values alternate between x and y, so an offset of one lets the same code serve both axes:
  // v[0] is the start and v[2] the size or second point.
  const short* v = d->primitiveWords.elements() + word + 1 + (vertical ? 1 : 0);
  // A line may be stored from either end, so its start is the smaller coordinate: from 8 to 3 it
  // starts at 3 and spans 5.
  return type == LINE ? (v[0] < v[2] ? v[0] : v[2]) : v[0];
}

int AnimationManager::primitiveSpan(int word, bool vertical) {
  AnimationManagerData* d = getData();
  int type = typeAt(d, word);
  // A point has a place but no size, so it can still widen a frame's extent through its start.
  if (!hasPlace(type) || type == POINT) return 0;
  if (type == SUBIMAGE || type == SUBIMAGE_MIRRORED) {
    const AnimSubimage* s = subimageAt(d, word);
    // The size comes from the sub-image table, since the primitive stores only a position and an
    // index.
    return s ? (vertical ? s->height : s->width) : 0;
  }
  const short* v = d->primitiveWords.elements() + word + 1 + (vertical ? 1 : 0);
  if (type == LINE) return abs32(v[2] - v[0]);
  if (type == TRIANGLE) return v[2] - v[0];
  return v[2];
}

int AnimationManager::getPrimitiveX(int word) { return primitiveStart(word, false); }

int AnimationManager::getPrimitiveY(int word) { return primitiveStart(word, true); }

int AnimationManager::getPrimitiveWidth(int word) { return primitiveSpan(word, false); }

int AnimationManager::getPrimitiveHeight(int word) { return primitiveSpan(word, true); }

// Measures from the lowest start to the highest end among the primitives that have a place. Clips
// and primitives that draw nothing count as well.
int AnimationManager::frameExtent(int anim, int frame, bool vertical) {
  AnimationManagerData* d = getData();
  int f = frameIndex(d, anim, frame);
  if (f < 0) return 0;
  long long low = 0, high = 0;
  bool measured = false;
  int w = d->firstPrimitives[f];
  for (int p = 0; p < d->primitiveCounts[f]; ++p) {
    int type = typeAt(d, w);
    if (type < 0) break;
    if (hasPlace(type)) {
      long long start = primitiveStart(w, vertical);
      long long end = start + primitiveSpan(w, vertical);
      // The first measured primitive sets both bounds, so the initial 0 does not stretch the
      // result: 2 to 10 alone gives 8, and adding -5 to 3 gives 15.
      if (!measured || start < low) low = start;
      if (!measured || end > high) high = end;
      measured = true;
    }
    w += wordCount(type);
  }
  return measured ? static_cast<int>(high - low) : 0;
}

int AnimationManager::getAnimFrameWidth(int anim, int frame) { return frameExtent(anim, frame, false); }

int AnimationManager::getAnimFrameHeight(int anim, int frame) { return frameExtent(anim, frame, true); }
