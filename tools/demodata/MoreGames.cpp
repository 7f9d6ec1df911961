// The promotion module's folder "moregames/": the catalogue, the English and
// German string banks, the texture pack of the interface and one card image
// per image id, each card in its own colour with its number drawn large.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Areas.h"
#include "MoreGames/Source/App/MoreGames_DataWriter.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/MovieWriter.h"

namespace demodata {

namespace {

using moregames::writer::Bytes;
using moregames::writer::CatalogueEntry;
using moregames::writer::PackTexture;

uint16_t rgb565(int r, int g, int b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// 3 x 5 digits, rows top first, bit 2 the left column.
const uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// A card: a colour from the id, a light frame and the id's number in the
// middle, as tall as half the card. Rows are stored bottom first. Every
// colour has equal bytes, so runs of it compress well.
std::vector<uint16_t> drawCard(uint32_t id, int width, int height) {
  static const uint8_t kFills[10] = {0x52, 0x8A, 0x34, 0xC6, 0x19, 0xA3, 0x6D, 0x2B, 0xE1, 0x47};
  const uint16_t fill = static_cast<uint16_t>(kFills[id % 10] * 0x101), frame = 0xDEDE, ink = 0xFFFF;
  std::vector<uint16_t> top(static_cast<size_t>(width) * height, fill);
  const int border = std::max(2, width / 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (x < border || y < border || x >= width - border || y >= height - border) top[y * width + x] = frame;
  const std::string number = std::to_string(id);
  const int scale = std::max(1, std::min(height / 2 / 5, width * 3 / 4 / (4 * static_cast<int>(number.size()))));
  const int textWidth = (4 * static_cast<int>(number.size()) - 1) * scale, textHeight = 5 * scale;
  const int x0 = (width - textWidth) / 2, y0 = (height - textHeight) / 2;
  for (size_t c = 0; c < number.size(); ++c) {
    const uint8_t* rows = kDigits[number[c] - '0'];
    for (int ry = 0; ry < 5; ++ry)
      for (int rx = 0; rx < 3; ++rx) {
        if (!(rows[ry] >> (2 - rx) & 1)) continue;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) {
            const int x = x0 + (static_cast<int>(c) * 4 + rx) * scale + dx, y = y0 + ry * scale + dy;
            if (x >= 0 && x < width && y >= 0 && y < height) top[y * width + x] = ink;
          }
      }
  }
  std::vector<uint16_t> stored(top.size());
  for (int y = 0; y < height; ++y)
    std::copy(top.begin() + y * width, top.begin() + (y + 1) * width, stored.begin() + (height - 1 - y) * width);
  return stored;
}

void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// Pixels of a size x size texture from a function of (x, y) giving
// (r, g, b, a) in 0..255, in the pack format's layout.
template <typename F>
Bytes drawTexture(int format, int size, F colour) {
  // Rows bottom first: the module draws the first stored row at the bottom.
  Bytes out;
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) {
      int c[4];
      colour(x, y, c);
      switch (format) {
        case 0:
          for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(c[i]));
          break;
        case 1:
          put16(out, static_cast<uint16_t>((c[0] >> 3) << 11 | (c[1] >> 3) << 6 | (c[2] >> 3) << 1 | (c[3] >= 128)));
          break;
        case 2:
          put16(out, static_cast<uint16_t>((c[0] >> 4) << 12 | (c[1] >> 4) << 8 | (c[2] >> 4) << 4 | (c[3] >> 4)));
          break;
        case 3:
          out.push_back(static_cast<uint8_t>((c[0] + c[1] + c[2]) / 3));
          out.push_back(static_cast<uint8_t>(c[3]));
          break;
        default:
          put16(out, rgb565(c[0], c[1], c[2]));
          break;
      }
    }
  return out;
}

std::vector<PackTexture> interfaceTextures() {
  std::vector<PackTexture> list;
  auto add = [&](const char* name, int16_t format, uint16_t flags, int size, bool compress, auto colour) {
    PackTexture t;
    t.name = name;
    t.format = format;
    t.flags = flags;
    t.width = t.height = static_cast<uint16_t>(size);
    t.pixels = drawTexture(format, size, colour);
    t.compress = compress;
    list.push_back(std::move(t));
  };
  // A grey card with a darker frame: what a card without its image shows.
  add("default", 4, 8, 64, true, [](int x, int y, int* c) {
    // Grey levels whose RGB 565 bytes are equal compress well.
    const bool edge = x < 4 || y < 4 || x >= 60 || y >= 60;
    c[0] = c[1] = edge ? 0x52 : 0x94;
    c[2] = edge ? 0x94 : 0xA5;
    c[3] = 255;
  });
  // A white disc fading out to the edge.
  add("glow", 0, 8, 32, true, [](int x, int y, int* c) {
    const double d = std::hypot(x - 15.5, y - 15.5) / 16.0;
    c[0] = c[1] = c[2] = 255;
    c[3] = d >= 1.0 ? 0 : static_cast<int>(255 * (1.0 - d) * (1.0 - d));
  });
  // A triangle pointing right.
  add("arrow", 2, 8, 32, false, [](int x, int y, int* c) {
    const bool in = x >= 8 && x <= 24 && std::abs(y - 16) <= (x - 8) / 2 + 1 && std::abs(y - 16) <= (24 - x) + 1;
    c[0] = c[1] = c[2] = 255;
    c[3] = in ? 255 : 0;
  });
  // A green disc with a white triangle.
  add("play", 1, 8, 32, true, [](int x, int y, int* c) {
    const double d = std::hypot(x - 15.5, y - 15.5);
    const bool tri = x >= 11 && x <= 22 && std::abs(y - 16) <= (22 - x) / 2;
    c[0] = tri ? 255 : 30;
    c[1] = tri ? 255 : 170;
    c[2] = tri ? 255 : 60;
    c[3] = d <= 15 ? 255 : 0;
  });
  // A light disc with a dark "i".
  add("info", 3, 4, 32, false, [](int x, int y, int* c) {
    const double d = std::hypot(x - 15.5, y - 15.5);
    const bool stem = x >= 14 && x <= 17 && ((y >= 7 && y <= 9) || (y >= 12 && y <= 24));
    c[0] = c[1] = c[2] = stem ? 40 : 230;
    c[3] = d <= 15 ? 255 : 0;
  });
  // A red square with a white cross.
  add("exit", 2, 8, 32, true, [](int x, int y, int* c) {
    const bool cross = (std::abs(x - y) <= 2 || std::abs(x + y - 31) <= 2) && x >= 6 && x <= 25 && y >= 6 && y <= 25;
    c[0] = 255;
    c[1] = c[2] = cross ? 255 : 40;
    c[3] = 255;
  });
  return list;
}

}  // namespace

bool writeMoreGames(const Bundle& bundle) {
  const std::vector<CatalogueEntry> entries = {
      {u"Neon Drift", u"Slide through a city of lights and chase the perfect line.", 1, 1, 0, 1,
       "http://example.invalid/neon-drift", "", "trailer.mov"},
      {u"Harbour Run", u"Deliver the goods before the tide turns \u2026 and the cops arrive.", 1, 3, 2, 3,
       "https://example.invalid/harbour-run", "", "http://example.invalid/harbour-run/play"},
      {u"Sky Courier", u"Fly parcels over the rooftops.", 1 | 4, 0, 4, 0, "http://example.invalid/sky-courier", "",
       ""},
      {u"Bergpass", u"Kurven, Schnee und Gl\u00fcck am Pass.", 4, 0, 5, 0, "http://example.invalid/bergpass", "", ""},
      {u"Rallye de Nuit", u"Course de nuit dans les collines.", 8 | 16, 0, 6, 0, "http://example.invalid/rallye", "",
       "trailer.mov"},
      {u"Pocket Circuit", u"Tiny cars, big races.", 1, 1, 7, 26, "http://example.invalid/pocket-circuit", "",
       "http://example.invalid/pocket-circuit/play"},
  };
  bool ok = bundle.write("moregames/mgtoc.dat", moregames::writer::catalogue(entries, 0));
  ok = ok && bundle.write("moregames/mgstrbnken.dat",
                          moregames::writer::stringBank({u"More Games", u"Play", u"Info", u"Back"}));
  ok = ok && bundle.write("moregames/mgstrbnkde.dat",
                          moregames::writer::stringBank({u"Mehr Spiele", u"Spielen", u"Info", u"Zur\u00fcck"}));
  ok = ok && bundle.write("moregames/mgtexture.dat", moregames::writer::texturePack(interfaceTextures()));
  // Compressed cards are full size; the raw ones are small to keep the
  // bundle small (the extents scale them to the card).
  struct Card {
    uint32_t id;
    int width, height;
    bool compress;
  };
  const Card cards[] = {{0, 160, 240, true}, {1, 64, 96, false},  {2, 160, 240, true},
                        {3, 240, 160, true}, {4, 64, 96, false},  {5, 160, 240, true},
                        {6, 64, 96, false},  {7, 160, 240, true}, {26, 64, 96, false}};
  for (const Card& c : cards) {
    if (!ok) break;
    ok = bundle.write("moregames/" + moregames::writer::cardImageFileName(c.id),
                      moregames::writer::cardImage(static_cast<uint16_t>(c.width), static_cast<uint16_t>(c.height),
                                                   drawCard(c.id, c.width, c.height), c.compress));
  }
  // The trailer the first entry's play button shows: a second of colours.
  if (ok) {
    platform::media::MovieContent movie;
    movie.frames = 10;
    movie.fps = 10;
    movie.colours = {0x5252A0, 0xA05252, 0x52A052, 0xDEDEDE};
    ok = platform::fs::createFolders(bundle.path("moregames/Movies")) &&
         platform::media::writeMovie(bundle.path("moregames/Movies/trailer.mov"), movie);
  }
  return ok || fail("cannot write the promotion module's files");
}

}  // namespace demodata
