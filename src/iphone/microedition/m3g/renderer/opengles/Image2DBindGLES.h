// The GL texture of an Image2D: made and uploaded on first use, then bound
// with only the changed filter and wrap parameters set again.
#pragma once

namespace m3g {

class Image2D;

// Binds the image's texture to `target` with the given filters and wraps
// (GL enums), creating and uploading it first when it has none: each mip
// level in order, levels wider or taller than 1024 skipped and the rest
// numbered from GL level 0. The levels below the base go up only with a
// minification filter that samples them, at the first bind that has one
// (GL builds them from the base when an immutable image's pixels are gone by
// then). An immutable image drops its pixels after its first upload. ATC and
// PVRTC levels go to GL as they are when the GL extension string offers the
// format, else decoded on the CPU to RGBA.
void Image2DBindGLES(Image2D* image, int target, int magFilter, int minFilter, int wrapS, int wrapT);

// Whether the current GL context lists `name` in its extension string.
bool glesHasExtension(const char* name);

}  // namespace m3g
