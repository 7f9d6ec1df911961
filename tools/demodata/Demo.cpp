// The demo's data: the world (.m3g), the text bank, a bitmap font made from
// DejaVu Sans, the overlay ("quads.bin" and its image) and a short sound.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Areas.h"
#include "DemoWorld.h"
#include "app/DemoData.h"
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/QuadFileWriter.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "platform/audio/AudioFile.h"
#include "tools/text/FontWriter.h"
#include "tools/text/TextBankWriter.h"

namespace demodata {
namespace {

using textdata::Bytes;

// Set by writeDemo before the first writer runs. The writeFile helpers and writeSound dereference
// it without a null test, so none of them may run earlier. It points at the caller's bundle and
// takes no copy.
const Bundle* g_bundle = nullptr;

bool writeFile(const std::string& name, const Bytes& b) { return g_bundle->write(name, b.data(), b.size()); }

bool writeFile(const std::string& name, const midp::array<signed char>& a) { return g_bundle->write(name, a); }

bool writeText() {
  textdata::TextBank bank;
  bank.chunkConfig = 1;
  bank.languages.push_back({"EN", 2, 0, {"English"}});
  textdata::BankChunk chunk;
  chunk.slot = 1;
  chunk.strings.push_back({"Street racer \xC2\xB7 synthetic demo data", "Tilt to turn \xC2\xB7 tap the speaker"});
  bank.chunks.push_back(chunk);
  bank.charMaps.push_back(textdata::latin1Map(2));
  // The id is worked out from the finished bank, so adding or reordering chunks or strings can
  // move the title. Checking here stops the run before any text file is written.
  if (textdata::firstTextId(bank, demodata::TEXT_CHUNK) != demodata::TITLE_TEXT_ID) {
    std::fprintf(stderr, "make_demo_data: the title is not text %d\n", demodata::TITLE_TEXT_ID);
    return false;
  }
  textdata::FileSet files;
  std::string error;
  if (!textdata::writeTextBank(bank, files, &error)) {
    std::fprintf(stderr, "make_demo_data: text bank: %s\n", error.c_str());
    return false;
  }
  // The set is keyed by file name, so the header is looked up under its resource's name, before
  // the loop writes anything.
  if (!files.count(resourceName(demodata::TEXT_HEADER_RESOURCE))) {
    std::fprintf(stderr, "make_demo_data: the text bank has no header\n");
    return false;
  }
  // The first failed write ends the loop; files already written stay in the bundle.
  for (const auto& [name, bytes] : files)
    if (!writeFile(name, bytes)) return false;
  return true;
}

bool writeFont() {
  textdata::GlyphFontOptions options;
  options.pixelSize = 18;
  options.characters = textdata::latinCharacters();
  textdata::GeneratedFont font;
  std::string error;
  Bytes descriptor, png;
  // The steps run left to right and stop at the first failure. The image step takes no error
  // string, so an empty one is reported as a missing glyph image.
  if (!textdata::generateGlyphFont(options, font, &error) || !font.descriptor(descriptor, &error) ||
      !font.png(0xFFFFFF, png)) {
    std::fprintf(stderr, "make_demo_data: font: %s\n", error.empty() ? "no glyph image" : error.c_str());
    return false;
  }
  return writeFile(resourceName(demodata::FONT_DESCRIPTOR_RESOURCE), descriptor) &&
         writeFile(resourceName(demodata::FONT_IMAGE_RESOURCE), png);
}

// The sound button: its image as a one-image .m3g file (the picture's bottom
// row first, as overlay images are stored) and "quads.bin" placing it in the
// bottom right corner.
bool writeOverlay() {
  int tableIndex = -1;
  // The quad writer wants the position in the texture table, not the resource number. The loop
  // runs to the end, so the last match would win if the resource were listed twice.
  for (int i = 0; i < QuadEffectManager::TEXTURE_TABLE_SIZE; ++i)
    if (QuadEffectManager::QUAD_TEXTURE[i] == demodata::BUTTON_IMAGE_RESOURCE) tableIndex = i;
  if (tableIndex < 0) {
    std::fprintf(stderr, "make_demo_data: resource %d is not an overlay image\n", demodata::BUTTON_IMAGE_RESOURCE);
    return false;
  }
  const int size = demodata::BUTTON_SIZE;
  const std::vector<uint32_t> pixels = demodata::soundButtonPixels(size);
  std::vector<unsigned char> rgba;
  // Each pixel is split from its top byte down: 0x11223344 becomes 11, 22, 33, 44, the byte order
  // the RGBA image takes.
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x)
      for (int s = 24; s >= 0; s -= 8) rgba.push_back(static_cast<unsigned char>(pixels[y * size + x] >> s));
  auto* image = new m3g::Image2D();
  // This reference holds the image across the write; the DECREF below gives it back once the
  // file's bytes exist.
  image->_incRef();
  image->set(m3g::Image2D::RGBA, size, size);
  image->commit(rgba.data());
  const midp::array<signed char> imageFile = m3g::M3GWriter::write({image});
  midp::DECREF(image);

  QuadFileWriter quads;
  const int imageIndex = quads.addImage(tableIndex);
  const int texture = quads.addTexture(imageIndex, 0, 0, 0, 0, 0);
  quads.addGroup(-1, true, 0, 0, demodata::BUTTON_QUAD, 1);
  QuadFileWriter::Mesh button;
  button.group = demodata::BUTTON_GROUP;
  button.texture = texture;
  button.width = button.height = size;
  // From the bottom right corner.
  button.x = demodata::BUTTON_X - 480;
  // Both offsets count from the corner at (480, 320), so a button inside the screen gets negative
  // ones: a BUTTON_Y of 300 would give -20.
  button.y = demodata::BUTTON_Y - 320;
  button.anchor = 4 | 32;
  quads.addMesh(button);
  return writeFile(resourceName(demodata::BUTTON_IMAGE_RESOURCE), imageFile) &&
         writeFile(resourceName(QuadEffectManager::QUADS_RESOURCE), quads.toByteArray());
}

// A quarter-second two-tone chime, fading out.
bool writeSound() {
  // Integer division gives 5512 frames; the first 1837 carry the 880 Hz tone, the rest 1320 Hz.
  const int rate = 22050, frames = rate / 4;
  std::vector<int16_t> samples(frames);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate, fade = 1.0 - static_cast<double>(i) / frames;
    const double tone = i < frames / 3 ? std::sin(2 * M_PI * 880 * t) : std::sin(2 * M_PI * 1320 * t);
    // Squaring the fade makes the sound die away faster: halfway through, the peak is 9000 * 0.25
    // = 2250. The largest value, 9000, fits 16 bits.
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(9000 * fade * fade * tone));
  }
  const std::string path = g_bundle->path(resourceName(demodata::SOUND_RESOURCE));
  if (platform::audio::writeSoundFile(path, platform::audio::FileKind::Wave, platform::audio::SampleEncoding::Signed16,
                                      1, rate, samples.data(), frames))
    return true;
  std::fprintf(stderr, "make_demo_data: cannot write %s\n", path.c_str());
  return false;
}

// Written last: the build takes its presence for a complete bundle.
bool writeWorld() {
  m3g::World* world = demodata::buildWorld();
  world->_incRef();
  const midp::array<signed char> file = m3g::M3GWriter::write({world}, m3g::M3GWriter::ZLIB);
  midp::DECREF(world);
  return writeFile(demodata::WORLD_FILE, file);
}

}  // namespace

// Each writer runs only if those before it succeeded, so a failure leaves the world unwritten by
// this call. Earlier output is not removed.
bool writeDemo(const Bundle& bundle) {
  g_bundle = &bundle;
  return writeText() && writeFont() && writeOverlay() && writeSound() && writeWorld();
}

}  // namespace demodata
