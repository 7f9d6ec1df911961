/*
 * Collects clips and their windows in memory, then writes them in one pass in the order added,
 * each list preceded by its count so a reader knows how many entries follow.
 */
#include "iphone/generic/Anim3DFileWriter.h"

#include "iphone/generic/BigEndianWriter.h"

void Anim3DFileWriter::addClip(int firstFrame, int lastFrame) { m_clips.push_back({firstFrame, lastFrame, {}}); }

void Anim3DFileWriter::addWindow(int firstFrame, int lastFrame, int flags) {
  if (!m_clips.empty()) m_clips.back().windows.push_back({firstFrame, lastFrame, flags});
}

midp::array<signed char> Anim3DFileWriter::toByteArray() const {
  BigEndianWriter out;
  out.u16(static_cast<int>(m_clips.size()));
  for (const Clip& c : m_clips) {
    out.u16(c.first);
    out.u16(c.last);
    out.u16(static_cast<int>(c.windows.size()));
    for (const Window& w : c.windows) {
      out.u16(w.first);
      out.u16(w.last);
      out.u8(w.flags);
    }
  }
  return out.toByteArray();
}
