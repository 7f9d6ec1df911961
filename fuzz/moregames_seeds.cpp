// Seeds of moregames_fuzz: the bundle's catalogue, string banks, texture
// pack and card images, and small files of each kind from the writers.
#include "MoreGames/Source/App/MoreGames_DataWriter.h"
#include "SeedSupport.h"

// Copies files from the bundle, then writes small ones built in memory. A failure clears ok and
// makes the exit code 1, but the remaining seeds are still written, because each call stands to
// the left of "&& ok".
int main(int argc, char** argv) {
  namespace w = moregames::writer;
  std::string dir = fuzzsupport::seedFolder(argc, argv, "moregames_seeds");
  bool ok = true;
  for (const char* name : {"mgtoc.dat", "mgstrbnken.dat", "mgstrbnkde.dat", "mgtexture.dat", "mgimagez.dat",
                           "mgimagey.dat", "mgimagew.dat"})
    ok = fuzzsupport::copyBundleFile(std::string("moregames/") + name, dir + "/bundle-" + name) && ok;

  std::vector<w::CatalogueEntry> entries(2);
  entries[0].title = u"A";
  entries[0].playLink = "a.mov";
  entries[1].title = u"B";
  // 4 is also one of the three language masks moregames_fuzz passes to the catalogue parser.
  entries[1].languages = 4;
  entries[1].flags = 3;
  ok = fuzzsupport::writeFile(dir + "/toc.dat", w::catalogue(entries, 8)) && ok;
  // Covers an empty string and characters that take two and three bytes in UTF-8.
  ok = fuzzsupport::writeFile(dir + "/bank.dat", w::stringBank({u"x", u"", u"\u00e9\u20ac"})) && ok;
  w::PackTexture raw{"a", 2, 8, 2, 2, std::vector<uint8_t>(8, 0xF0), false};
  w::PackTexture packed{"B", 0, 4, 4, 1, std::vector<uint8_t>(16, 0x11), true};
  ok = fuzzsupport::writeFile(dir + "/pack.dat", w::texturePack({raw, packed})) && ok;
  // One value per pixel: 3 x 2 takes six, and 4 x 4 below takes sixteen.
  ok = fuzzsupport::writeFile(dir + "/card.dat", w::cardImage(3, 2, {1, 2, 3, 4, 5, 6}, false)) && ok;
  ok = fuzzsupport::writeFile(dir + "/card-packed.dat", w::cardImage(4, 4, std::vector<uint16_t>(16, 0x4242), true)) &&
       ok;
  // A run of three equal bytes, then two that do not repeat.
  ok = fuzzsupport::writeFile(dir + "/rle.dat", w::compress(std::vector<uint8_t>{7, 7, 7, 1, 2})) && ok;
  return ok ? 0 : 1;
}
