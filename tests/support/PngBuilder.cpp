/*
 * Assembles a PNG in memory by appending to one byte vector. The constructor writes the signature
 * and header, and idat and end add their parts through chunk, which frames whatever it is given
 * without checking it. Calls must therefore come in file order, with end last.
 */
#include "PngBuilder.h"

#include <zlib.h>

namespace testsupport {

namespace {

void put32(std::vector<unsigned char>& out, uint32_t v) {
  // Most significant byte first, as PNG stores integers; a pixel 0xRRGGBBAA thus comes out as R,
  // G, B, A.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

}  // namespace

PngBuilder::PngBuilder(uint32_t width, uint32_t height, int bitDepth, int colourType, int interlace) {
  const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  m_bytes.assign(signature, signature + 8);
  std::vector<unsigned char> ihdr;
  put32(ihdr, width);
  put32(ihdr, height);
  ihdr.push_back(static_cast<unsigned char>(bitDepth));
  ihdr.push_back(static_cast<unsigned char>(colourType));
  ihdr.push_back(0);  // compression
  ihdr.push_back(0);  // filter method
  ihdr.push_back(static_cast<unsigned char>(interlace));
  chunk("IHDR", ihdr);
}

PngBuilder& PngBuilder::chunk(const std::string& type, const std::vector<unsigned char>& data) {
  put32(m_bytes, static_cast<uint32_t>(data.size()));
  // The CRC covers type and data but the length counts data alone: an empty IEND has length 0 and
  // takes 12 bytes.
  std::vector<unsigned char> body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  m_bytes.insert(m_bytes.end(), body.begin(), body.end());
  put32(m_bytes, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  return *this;
}

PngBuilder& PngBuilder::idat(const std::vector<std::vector<unsigned char> >& rows) {
  std::vector<unsigned char> raw;
  for (const auto& row : rows) {
    // Each row starts with its filter byte, so two RGBA pixels take 9 bytes.
    raw.push_back(0);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(size);
  // On entry size is the buffer's capacity, on return the packed length, hence the resize.
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(size);
  return chunk("IDAT", packed);
}

PngBuilder& PngBuilder::end() { return chunk("IEND", {}); }

std::vector<unsigned char> rgbaPng(const std::vector<std::vector<uint32_t> >& rows) {
  std::vector<std::vector<unsigned char> > raw;
  for (const auto& row : rows) {
    std::vector<unsigned char> bytes;
    for (uint32_t v : row) put32(bytes, v);
    raw.push_back(bytes);
  }
  // The first row sets the width, so all rows must be equally long.
  uint32_t width = rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size());
  return PngBuilder(width, static_cast<uint32_t>(rows.size()), 8, 6).idat(raw).end().bytes();
}

}  // namespace testsupport
