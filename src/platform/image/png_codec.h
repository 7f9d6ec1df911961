/* PNG decoding and encoding over libpng, in C: libpng reports errors with
 * longjmp, so no frame between its calls and the setjmp may own a C++ object.
 * Used through platform/image/Png.h. */
#ifndef PLATFORM_IMAGE_PNG_CODEC_H
#define PLATFORM_IMAGE_PNG_CODEC_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads up to `count` bytes into `buffer`; returns the number read, 0 at the end. */
typedef unsigned long (*png_codec_read_fn)(void* info, void* buffer, unsigned long count);

typedef struct png_codec_limits {
  unsigned int max_width;
  unsigned int max_height;
  unsigned long max_chunk_bytes; /* largest ancillary chunk kept in memory */
} png_codec_limits;

/* Decodes a whole PNG stream into premultiplied RGBA (4 bytes a pixel, rows of
 * width * 4 bytes), the bottom row first when `bottom_row_first` is set.
 * Returns 1 with *pixels from malloc (free it with free), 0 on any failure:
 * not a PNG, damaged, truncated, or larger than the limits. */
int png_codec_decode(png_codec_read_fn read, void* info, const png_codec_limits* limits, int bottom_row_first,
                     int* width, int* height, unsigned char** pixels);

/* Encodes `width` x `height` RGBA pixels (rows of `stride` bytes, top row
 * first) as an 8-bit RGBA PNG. Returns 1 with *out from malloc, 0 on failure. */
int png_codec_encode(const unsigned char* rgba, int width, int height, size_t stride, unsigned char** out,
                     size_t* out_size);

#ifdef __cplusplus
}
#endif

#endif
