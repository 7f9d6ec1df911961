/*
 * Parses a big-endian clip table into five parallel arrays, where index c describes the same clip
 * in each. Loading opens the resource and hands the stream to the reader, which fills local tables
 * first and replaces the members only once the whole table has been read. A failure at any point
 * therefore leaves the previous clips usable.
 */
#include "iphone/generic/AnimationManager3D.h"

#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/DataInputStream.h"

bool AnimationManager3D::loadAnimFile(ResourceManager& resources) {
  midp::InputStream* in = resources.loadBinaryFile(RESOURCE_ID);
  if (!in) return false;
  return readAnimFile(in);
}

bool AnimationManager3D::readAnimFile(midp::InputStream* stream) {
  if (!stream) return false;
  auto* in = new midp::DataInputStream(stream);
  in->_incRef();
  int n = in->readShort();
  // Each clip takes at least 6 bytes, each window 5: counts the bytes left
  // cannot hold are damage, found before anything is allocated for them.
  bool ok = !in->m_error && n >= 0 && n <= in->available() / 6;
  midp::array<short> starts, ends;
  midp::array<midp::array<short> > wStarts, wEnds;
  midp::array<midp::array<signed char> > wFlags;
  if (ok) {
    starts = midp::array<short>(n);
    ends = midp::array<short>(n);
    wStarts = midp::array<midp::array<short> >(n);
    wEnds = midp::array<midp::array<short> >(n);
    wFlags = midp::array<midp::array<signed char> >(n);
  }
  for (int c = 0; ok && c < n; ++c) {
    starts[c] = in->readShort();
    ends[c] = in->readShort();
    int w = in->readShort();
    // One check covers the three reads above; with 12 bytes left, w may be at most 12 / 5 = 2.
    if (in->m_error || w < 0 || w > in->available() / 5) {
      ok = false;
      break;
    }
    // A clip without windows keeps the empty inner arrays it was created with.
    if (w == 0) continue;
    midp::array<short> ws(w), we(w);
    midp::array<signed char> wf(w);
    for (int i = 0; i < w && !in->m_error; ++i) {
      ws[i] = in->readShort();
      we[i] = in->readShort();
      wf[i] = in->readByte();
    }
    ok = !in->m_error;
    wStarts[c] = ws;
    wEnds[c] = we;
    wFlags[c] = wf;
  }
  // Released before the result is tested, so success and failure both drop the reference taken
  // above.
  midp::DECREF(in);
  if (!ok) return false;
  clipStarts = starts;
  clipEnds = ends;
  windowStarts = wStarts;
  windowEnds = wEnds;
  windowFlags = wFlags;
  return true;
}
