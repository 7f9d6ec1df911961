// Software decoders of the ATC and PVRTC texture formats, used when the GL
// implementation does not offer them (Mesa has neither): each level is
// decoded on the CPU to 8-bit RGBA and uploaded as such.
//
// Every decoder reads at most `size` bytes of `blocks`; blocks past the end
// of the data decode as if they were all zeros. `rgba` receives width x
// height pixels of 4 bytes, rows top first.
#pragma once

namespace m3g {

// ATC: 4x4 blocks of 8 bytes (two end colours and 2-bit indices); with
// explicit alpha each block is preceded by 8 bytes of 4-bit alpha values.
void decodeATC(const unsigned char* blocks, int size, int width, int height, bool explicitAlpha, unsigned char* rgba);

// PVRTC: blocks of 8 bytes in twiddled order, 4x4 pixels at 4 bits a pixel
// or 8x4 at 2 bits; two colours a block, bilinearly upscaled across blocks
// and blended per pixel by the modulation bits.
void decodePVRTC(const unsigned char* blocks, int size, int width, int height, bool twoBitsPerPixel,
                 unsigned char* rgba);

// The twiddled (interleaved-bit) index of block (x, y) in a grid of
// blocksX x blocksY blocks, both powers of two.
int pvrtcBlockIndex(int x, int y, int blocksX, int blocksY);

}  // namespace m3g
