/*
 * Decodes PNG streams to premultiplied 8-bit RGBA and encodes RGBA to PNG in memory, both through
 * libpng with callbacks for input and output. Errors inside libpng or the callbacks go to
 * on_error, which jumps back to the setjmp of the running function; that branch frees everything
 * and returns 0. On success the malloc'd result passes to the caller.
 */
#include "platform/image/png_codec.h"

#include <png.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

typedef struct source {
  png_codec_read_fn read;
  void* info;
} source;

static void on_error(png_structp png, png_const_charp message) {
  (void)message; /* failures are reported by the result alone */
  /* libpng requires that an error handler never returns, so this jump is what ends the failed
     call. */
  png_longjmp(png, 1);
}

static void on_warning(png_structp png, png_const_charp message) {
  (void)png;
  (void)message;
}

/* libpng wants exactly `length` bytes: keep reading until they are there. */
static void read_data(png_structp png, png_bytep data, size_t length) {
  source* s = (source*)png_get_io_ptr(png);
  while (length > 0) {
    unsigned long ask = length > 0x10000000ul ? 0x10000000ul : (unsigned long)length;
    unsigned long got = s->read(s->info, data, ask);
    /* An early end, or a reader claiming more than was asked for, ends the decode; the second
       would otherwise make length wrap below zero. */
    if (got == 0 || got > ask) png_error(png, "truncated");
    data += got;
    length -= got;
  }
}

/* Scales c by a / 255, rounded to nearest: c = 200 with a = 128 gives (25600 + 127) / 255 = 100. */
static unsigned char premultiply(unsigned int c, unsigned int a) { return (unsigned char)((c * a + 127u) / 255u); }

int png_codec_decode(png_codec_read_fn read, void* info, const png_codec_limits* limits, int bottom_row_first,
                     int* width, int* height, unsigned char** pixels) {
  png_structp png;
  png_infop pinfo = NULL;
  source src;
  /* Both are set after setjmp and read after a longjmp, so they must be volatile to keep their
     values. Starting as NULL lets the error branch free them at any stage. */
  unsigned char* volatile buffer = NULL;
  png_bytep* volatile rows = NULL;
  png_uint_32 w, h, y;
  size_t row_bytes, i, count;
  int bit_depth, colour_type;

  *width = 0;
  *height = 0;
  *pixels = NULL;
  if (!read) return 0;
  src.read = read;
  src.info = info;

  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, on_error, on_warning);
  if (!png) return 0;
  pinfo = png_create_info_struct(png);
  if (!pinfo) {
    png_destroy_read_struct(&png, NULL, NULL);
    return 0;
  }
  if (setjmp(png_jmpbuf(png))) {
    free(rows);
    free(buffer);
    png_destroy_read_struct(&png, &pinfo, NULL);
    return 0;
  }

  png_set_user_limits(png, limits->max_width, limits->max_height);
  png_set_chunk_malloc_max(png, limits->max_chunk_bytes);
  png_set_chunk_cache_max(png, 128);
  png_set_read_fn(png, &src, read_data);
  png_read_info(png, pinfo);

  w = png_get_image_width(png, pinfo);
  h = png_get_image_height(png, pinfo);
  bit_depth = png_get_bit_depth(png, pinfo);
  colour_type = png_get_color_type(png, pinfo);

  /* Everything becomes 8-bit RGBA. */
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, pinfo, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bit_depth == 16) png_set_strip_16(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  /* Adds an opaque alpha byte to pictures that have no alpha by now; those with an alpha channel
     or tRNS keep theirs. */
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, pinfo);

  row_bytes = png_get_rowbytes(png, pinfo);
  /* The loops below step 4 bytes a pixel, so any other row size is refused before memory is
     allocated. */
  if (w == 0 || h == 0 || row_bytes != (size_t)w * 4u) png_error(png, "unexpected layout");
  if ((size_t)h > SIZE_MAX / row_bytes) png_error(png, "too large");

  buffer = (unsigned char*)malloc(row_bytes * h);
  rows = (png_bytep*)malloc(sizeof(png_bytep) * h);
  if (!buffer || !rows) png_error(png, "out of memory");
  /* Only the row pointers decide the orientation: with h = 4 and bottom_row_first set, decoded row
     0 lands in buffer row 3. */
  for (y = 0; y < h; ++y) rows[y] = buffer + row_bytes * (bottom_row_first ? h - 1 - y : y);
  png_read_image(png, rows);
  /* Reads on to the end of the PNG, so a stream cut off after its pixels still fails. */
  png_read_end(png, NULL);

  count = (size_t)w * h;
  for (i = 0; i < count; ++i) {
    unsigned char* p = buffer + i * 4;
    unsigned int a = p[3];
    if (a == 255) continue;
    p[0] = premultiply(p[0], a);
    p[1] = premultiply(p[1], a);
    p[2] = premultiply(p[2], a);
  }

  free(rows);
  png_destroy_read_struct(&png, &pinfo, NULL);
  *width = (int)w;
  *height = (int)h;
  *pixels = buffer;
  return 1;
}

typedef struct sink {
  unsigned char* data;
  size_t size;
  size_t capacity;
  int failed;
} sink;

static void write_data(png_structp png, png_bytep data, size_t length) {
  sink* s = (sink*)png_get_io_ptr(png);
  if (s->failed) return;
  if (length > s->capacity - s->size) {
    size_t capacity = s->capacity ? s->capacity : 4096;
    unsigned char* grown;
    /* Doubles until the new bytes fit: with 4000 of 4096 bytes used and 5000 more to come, 8192
       leaves 4192, too few, so the capacity becomes 16384. */
    while (length > capacity - s->size) {
      if (capacity > SIZE_MAX / 2) {
        s->failed = 1;
        png_error(png, "out of memory");
      }
      capacity *= 2;
    }
    grown = (unsigned char*)realloc(s->data, capacity);
    /* A failed realloc leaves the old block in s->data, and the encoder's error branch frees it. */
    if (!grown) {
      s->failed = 1;
      png_error(png, "out of memory");
    }
    s->data = grown;
    s->capacity = capacity;
  }
  memcpy(s->data + s->size, data, length);
  s->size += length;
}

static void flush_data(png_structp png) { (void)png; }

int png_codec_encode(const unsigned char* rgba, int width, int height, size_t stride, unsigned char** out,
                     size_t* out_size) {
  png_structp png;
  png_infop pinfo = NULL;
  sink* dst; /* on the heap: it changes between setjmp and a longjmp */
  int y;

  *out = NULL;
  *out_size = 0;
  /* stride is the distance between row starts in bytes and may exceed width * 4; the extra bytes
     are skipped. */
  if (!rgba || width <= 0 || height <= 0 || stride < (size_t)width * 4u) return 0;
  dst = (sink*)calloc(1, sizeof *dst);
  if (!dst) return 0;

  png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, on_error, on_warning);
  if (!png) {
    free(dst);
    return 0;
  }
  pinfo = png_create_info_struct(png);
  if (!pinfo) {
    png_destroy_write_struct(&png, NULL);
    free(dst);
    return 0;
  }
  if (setjmp(png_jmpbuf(png))) {
    free(dst->data);
    free(dst);
    png_destroy_write_struct(&png, &pinfo);
    return 0;
  }
  png_set_write_fn(png, dst, write_data, flush_data);
  png_set_IHDR(png, pinfo, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, pinfo);
  for (y = 0; y < height; ++y) png_write_row(png, (png_const_bytep)(rgba + stride * (size_t)y));
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &pinfo);

  *out = dst->data;
  *out_size = dst->size;
  free(dst);
  return 1;
}
