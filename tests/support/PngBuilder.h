// Builds PNG files byte by byte (chunks, CRCs, zlib data), so tests can make
// any colour type and any kind of damage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class PngBuilder {
 public:
  // Starts a file with the signature and an IHDR chunk.
  PngBuilder(uint32_t width, uint32_t height, int bitDepth, int colourType, int interlace = 0);

  // Appends a chunk of the given four-letter type.
  PngBuilder& chunk(const std::string& type, const std::vector<unsigned char>& data);
  // Appends IDAT with the rows (each row's bytes without the filter byte),
  // filter type 0, compressed as one zlib stream.
  PngBuilder& idat(const std::vector<std::vector<unsigned char> >& rows);
  PngBuilder& end();  // IEND

  const std::vector<unsigned char>& bytes() const { return m_bytes; }

 private:
  std::vector<unsigned char> m_bytes;
};

// An 8-bit RGBA file from rows of 0xRRGGBBAA values, top row first.
std::vector<unsigned char> rgbaPng(const std::vector<std::vector<uint32_t> >& rows);

}  // namespace testsupport
