/*
 * Gathers animations, sub-images and colours in memory and turns each set into the big-endian
 * layout of its file. Animation data nests as animations, frames and primitives, with a count
 * before each inner list, and additions go to the most recently started parent. The two fixed-size
 * tables are padded to the size the reader expects.
 */
#include "iphone/generic/AnimationFileWriter.h"

#include "iphone/generic/AnimationManager.h"
#include "iphone/generic/BigEndianWriter.h"

void AnimDataFileWriter::addAnimation() { m_anims.emplace_back(); }

void AnimDataFileWriter::addFrame(int duration) {
  if (m_anims.empty()) addAnimation();
  m_anims.back().push_back(Frame{duration, {}});
}

void AnimDataFileWriter::addPrimitive(const std::vector<int>& words) {
  if (m_anims.empty() || m_anims.back().empty()) addFrame(0);
  m_anims.back().back().primitives.push_back(words);
}

midp::array<signed char> AnimDataFileWriter::toByteArray() const {
  BigEndianWriter out;
  // The reader asks for exactly ANIM_COUNT animations, so the missing ones are written as a frame
  // count of 0.
  for (int a = 0; a < AnimationManagerData::ANIM_COUNT || a < static_cast<int>(m_anims.size()); ++a) {
    if (a >= static_cast<int>(m_anims.size())) {
      out.u8(0);
      continue;
    }
    out.u8(static_cast<int>(m_anims[a].size()));
    for (const Frame& f : m_anims[a]) {
      out.u16(f.duration);
      out.u8(static_cast<int>(f.primitives.size()));
      for (const std::vector<int>& p : f.primitives) {
        int type = p.empty() ? 0 : p[0];
        auto value = [&p](int i) { return i < static_cast<int>(p.size()) ? p[i] : 0; };
        out.u8(type);
        if (type == AnimationManager::SUBIMAGE || type == AnimationManager::SUBIMAGE_MIRRORED) {
          // The index goes first in the file although it is last in memory: the words 0, 5, 6, 9
          // are written as 0, 9, 5, 6.
          out.u16(value(3));
          out.u16(value(1));
          out.u16(value(2));
        } else if (type == AnimationManager::PALETTE_COLOR) {
          out.u8(value(1));
        } else {
          for (int k = 1; k < AnimationManager::wordCount(type); ++k) out.u16(value(k));
        }
      }
    }
  }
  return out.toByteArray();
}

void SubimageFileWriter::addSubimage(int slot, int x, int y, int width, int height) {
  m_values.insert(m_values.end(), {slot, x, y, width, height});
}

midp::array<signed char> SubimageFileWriter::toByteArray() const {
  BigEndianWriter out;
  for (int v : m_values) out.u16(v);
  // A sub-image is five 16-bit values, so padding counts values rather than sub-images.
  for (size_t i = m_values.size(); i < 5u * AnimationManagerData::SUBIMAGE_COUNT; ++i) out.u16(0);
  return out.toByteArray();
}

void ColorFileWriter::addColor(int rgb) { m_colors.push_back(rgb); }

midp::array<signed char> ColorFileWriter::toByteArray() const {
  BigEndianWriter out;
  for (int c : m_colors) {
    // Each call keeps the low 8 bits, so 0x112233 yields 0x11, 0x22 and 0x33.
    out.u8(c >> 16);
    out.u8(c >> 8);
    out.u8(c);
  }
  return out.toByteArray();
}
