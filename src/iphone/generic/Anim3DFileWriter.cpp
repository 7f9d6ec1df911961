#include "iphone/generic/Anim3DFileWriter.h"

#include "iphone/microedition/ByteArrayOutputStream.h"
#include "iphone/microedition/DataOutputStream.h"

void Anim3DFileWriter::addClip(int firstFrame, int lastFrame) { m_clips.push_back({firstFrame, lastFrame, {}}); }

void Anim3DFileWriter::addWindow(int firstFrame, int lastFrame, int flags) {
  if (!m_clips.empty()) m_clips.back().windows.push_back({firstFrame, lastFrame, flags});
}

midp::array<signed char> Anim3DFileWriter::toByteArray() const {
  auto* sink = new midp::ByteArrayOutputStream();
  sink->_incRef();
  {
    midp::DataOutputStream out(sink);
    out.writeShort(static_cast<int>(m_clips.size()));
    for (const Clip& c : m_clips) {
      out.writeShort(c.first);
      out.writeShort(c.last);
      out.writeShort(static_cast<int>(c.windows.size()));
      for (const Window& w : c.windows) {
        out.writeShort(w.first);
        out.writeShort(w.last);
        out.writeByte(static_cast<unsigned char>(w.flags));
      }
    }
  }
  midp::array<signed char> bytes = sink->toByteArray();
  midp::DECREF(sink);
  return bytes;
}
