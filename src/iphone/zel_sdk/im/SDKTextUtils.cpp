/*
 * Loads a bank of strings in several languages and serves strings, a character map and font
 * metrics from shared static state. loadTextHeader has to succeed first: it describes the
 * languages, the chunks and the slots that chunks share. loadStringsChunk then reads a chunk into
 * its slot, and getString turns a string id into a byte range of that slot. setCurrentLanguage
 * rereads the chunks being held and, when the encoding changes, the character map, which in turn
 * refreshes the current font.
 */
#include "iphone/zel_sdk/im/SDKTextUtils.h"

#include <cstring>
#include <string>

#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/DataInputStream.h"
#include "iphone/microedition/String.h"
#include "iphone/zel_sdk/im/SDKFont.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "platform/log/Log.h"

midp::array<SDKStringLanguage> SDKTextUtils::s_languageArray;
midp::array<SDKStringActualChunk> SDKTextUtils::s_actualChunkArray;
midp::array<SDKStringStorageChunk> SDKTextUtils::s_storageChunkArray;
midp::array<SDKStringGroup> SDKTextUtils::s_groupArray;
// One bit per encoding number; loadCharMap counts these bits to find a table in the charmap file.
int SDKTextUtils::s_textEncodings = 0;
signed char SDKTextUtils::s_numLangs = 0;
signed char SDKTextUtils::s_numStorageChunks = 0;
signed char SDKTextUtils::s_numActualChunks = 0;
// With 0 a language keeps its chunks one after another in a single file, with 1 each chunk has its
// own file. loadStringsChunk reads nothing for other values.
signed char SDKTextUtils::s_chunkConfig = 0;
signed char SDKTextUtils::s_langIndex = 0;
// Points into s_languageArray, so it must be set again whenever that array is replaced.
SDKStringLanguage* SDKTextUtils::s_currentLanguage = nullptr;
// Makes loadStringsChunk read a chunk its slot already holds, which is what a language change
// needs: same chunk number, different text.
bool SDKTextUtils::s_forceChunkLoad = false;
bool SDKTextUtils::s_hdrLoaded = false;
// Entry i is the character that byte 128 + i stands for. The entries must ascend, because utf2iso
// searches them by halving.
unsigned short SDKTextUtils::s_charMapISO[128] = {};
SDKFont* SDKTextUtils::s_currentFont = nullptr;
midp::array<unsigned short> SDKTextUtils::s_wrapOffsets;
SDKTextUtils::ResourceOpener SDKTextUtils::s_openResource = nullptr;

namespace {

const int LANGUAGE_CODE_LENGTH = 5;
const int CHARMAP_ENTRIES = 128;

// Skips exactly n bytes; false when the stream ends first.
bool skipFully(midp::InputStream& in, long n) {
  // A single skip may pass over fewer bytes than asked, so the remainder is requested again until
  // none is left or the stream stops advancing.
  while (n > 0) {
    long k = in.skip(n);
    if (k <= 0) return false;
    n -= k;
  }
  return true;
}

// Offsets of one string table: non-decreasing and within `textSize`.
bool offsetsValid(const midp::array<unsigned short>& offsets, int first, int count, int textSize) {
  for (int i = first; i < first + count; ++i) {
    if (offsets[i] > textSize) return false;
    // Equal neighbours are valid and mean an empty string. The entry before `first` belongs to
    // another language's table and is not compared.
    if (i > first && offsets[i] < offsets[i - 1]) return false;
  }
  return true;
}

}  // namespace

// ---- character maps ----------------------------------------------------------

int SDKTextUtils::getCodePos(const unsigned short* table, unsigned short code, int lo, int hi, int notFound) {
  // Halving search over ascending entries with both ends included; lo > hi gives notFound straight
  // away.
  while (lo <= hi) {
    int mid = (lo + hi) >> 1;
    if (table[mid] == code) return mid;
    if (code < table[mid])
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return notFound;
}

// Tests the middle entry, then searches only the half that can hold the code. A match at position
// p gives 128 + p, so 128 to 255. A code that is not in the map gives 128 + 128 = 256, which no
// byte can hold, so callers can tell it apart.
unsigned short SDKTextUtils::utf2iso(unsigned short ch) {
  const int middle = 63;
  if (ch == s_charMapISO[middle]) return 128 + middle;
  int pos = ch < s_charMapISO[middle] ? getCodePos(s_charMapISO, ch, 0, middle - 1, 128)
                                      : getCodePos(s_charMapISO, ch, middle + 1, 127, 128);
  return static_cast<unsigned short>(128 + pos);
}

void SDKTextUtils::loadCharMap(signed char encoding) {
  // The file holds tables only for encodings whose bit is set, in bit order. With bits 1 and 3
  // set, encoding 3 has one set bit below it, so its table is number 1 and starts at byte 256.
  int table = 0;
  for (int bit = 1; bit < encoding && bit < 32; ++bit)
    if (static_cast<unsigned int>(s_textEncodings) & (1u << bit)) ++table;

  if (midp::InputStream* stream = openResource("charmap")) {
    midp::DataInputStream in(stream);
    // Read into a local copy first, so that a file that ends early leaves the map in use intact.
    unsigned short map[CHARMAP_ENTRIES];
    if (skipFully(in, 256L * table))
      for (unsigned short& entry : map) entry = static_cast<unsigned short>(in.readShort());
    else
      in.m_error = true;
    in.close();
    if (!in.m_error) std::memcpy(s_charMapISO, map, sizeof map);
  }
  if (s_currentFont) s_currentFont->refreshISOOffsets();
}

// ---- resources ----------------------------------------------------------------

midp::InputStream* SDKTextUtils::openResource(const char* name) {
  if (s_openResource) return s_openResource(name);
  return midp::Class::getResourceAsStream(new midp::String(name));
}

// ---- header -------------------------------------------------------------------

int SDKTextUtils::loadTextHeader(const signed char* data, int length) {
  if (!data || length <= 0) return 0;
  midp::DataInputStream in(new midp::ByteArrayInputStream(const_cast<signed char*>(data), length));

  in.readByte();
  signed char config = in.readByte();
  unsigned int b2 = static_cast<unsigned int>(static_cast<int>(in.readByte()));
  unsigned int b3 = static_cast<unsigned int>(static_cast<int>(in.readByte()));
  unsigned int b4 = static_cast<unsigned int>(static_cast<int>(in.readByte()));
  int mask = static_cast<int>((b2 << 16) | (b3 << 8) | b4);
  int headerCount = in.readShort();
  int numLangs = in.readByte();
  // The byte leaves out slot 0, so a stored 3 means four slots. The same holds for chunks, and the
  // limit of 127 keeps both counts within signed char.
  int numSlots = in.readByte() + 1;
  int numChunks = in.readByte() + 1;
  if (in.m_error || headerCount < 0 || numLangs < 1 || numSlots < 1 || numSlots > 127 || numChunks < 1 ||
      numChunks > 127)
    return 0;
  // Every record must be there before anything is allocated for it.
  long perLanguage = LANGUAGE_CODE_LENGTH + 2 + (headerCount > 0 ? (headerCount + 1) * 2L : 0);
  // The fixed part takes 10 bytes. With 3 header strings, 2 languages and 3 chunks, a language
  // takes 7 + 8 = 15 bytes and a chunk record 3 + 4 = 7, so 10 + 30 + 14 = 54 bytes are needed.
  // The header text is not counted here; reading it past the end is caught later through m_error.
  long needed = 10 + numLangs * perLanguage + (numChunks - 1) * (3 + 2L * numLangs);
  if (needed > length) return 0;

  midp::array<SDKStringLanguage> languages(numLangs);
  midp::array<SDKStringGroup> groups(numChunks);
  midp::array<SDKStringActualChunk> chunks(numChunks);
  midp::array<SDKStringStorageChunk> slots(numSlots);
  // Chunk 0 has no record in the data: it stands for the header's own strings and stays in slot 0.
  chunks[0].stringCount = headerCount;
  chunks[0].flags = CHUNK_HEADER_STRINGS;
  chunks[0].slot = 0;

  SDKStringStorageChunk& header = slots[0];
  // Each language has one offset per string plus a closing one. With 3 strings the stride is 4,
  // and language 2 starts at entry 8.
  int stride = headerCount + 1;
  if (headerCount > 0) header.offsets = midp::array<unsigned short>(numLangs * stride);
  for (int l = 0; l < numLangs; ++l) {
    SDKStringLanguage& lang = languages[l];
    lang.code = midp::array<signed char>(LANGUAGE_CODE_LENGTH);
    lang.chunkSizes = midp::array<unsigned short>(numChunks);
    in.readFully(lang.code);
    lang.encoding = in.readByte();
    lang.flag = static_cast<unsigned char>(in.readUnsignedByte());
    if (headerCount > 0)
      for (int i = 0; i < stride; ++i)
        header.offsets[l * stride + i] = static_cast<unsigned short>(in.readUnsignedShort());
  }
  if (in.m_error) return 0;
  if (headerCount > 0) {
    // The tables of all languages index one shared text block, so the closing offset of the last
    // language is the size of the whole block.
    int textSize = header.offsets[numLangs * stride - 1];
    for (int l = 0; l < numLangs; ++l)
      if (!offsetsValid(header.offsets, l * stride, stride, textSize)) return 0;
    if (textSize > 0) {
      header.text = midp::array<signed char>(textSize);
      in.readFully(header.text);
    }
  }

  for (int c = 1; c < numChunks; ++c) {
    // The low six bits are the slot and the top two the flags: 0x43 is slot 3 with
    // CHUNK_LANGUAGE_INDEPENDENT.
    int flagsAndSlot = in.readUnsignedByte();
    int count = in.readShort();
    int slot = flagsAndSlot & 0x3F;
    // The slot number indexes both `slots` and `groups`, which differ in length, so it has to be
    // below both counts.
    if (in.m_error || count < 0 || slot >= numSlots || slot >= numChunks) return 0;
    chunks[c].stringCount = count;
    chunks[c].flags = static_cast<unsigned char>(flagsAndSlot & 0xC0);
    chunks[c].slot = static_cast<signed char>(slot);
    // Keeps the largest need of any chunk in any language, so a slot allocated once at this size
    // fits whichever of its chunks comes next.
    SDKStringGroup& group = groups[slot];
    if (count + 1 > group.maxOffsetCount) group.maxOffsetCount = static_cast<unsigned short>(count + 1);
    for (int l = 0; l < numLangs; ++l) {
      unsigned short size = static_cast<unsigned short>(in.readUnsignedShort());
      languages[l].chunkSizes[c] = size;
      if (size > group.maxTextSize) group.maxTextSize = size;
    }
  }
  if (in.m_error) return 0;
  in.close();

  // The shared state is untouched up to here, so each earlier return leaves the previous bank
  // usable.
  s_chunkConfig = config;
  s_textEncodings = mask;
  s_numLangs = static_cast<signed char>(numLangs);
  s_numStorageChunks = static_cast<signed char>(numSlots);
  s_numActualChunks = static_cast<signed char>(numChunks);
  s_languageArray = languages;
  s_groupArray = groups;
  s_actualChunkArray = chunks;
  s_storageChunkArray = slots;
  // The chosen language index survives a new header when it is still in range; otherwise language
  // 0 takes over.
  if (s_langIndex < 0 || s_langIndex >= numLangs) s_langIndex = 0;
  s_currentLanguage = &s_languageArray[s_langIndex];
  if (s_currentLanguage->encoding >= SDK_ENCODING_ISO)
    loadCharMap(static_cast<signed char>(s_currentLanguage->encoding));
  s_hdrLoaded = true;
  return numLangs;
}

// ---- chunks -------------------------------------------------------------------

namespace {

// Whether `slot` holds chunk `chunk`: it was loaded there, text bytes or not
// (every load allocates the slot's offsets).
bool slotHolds(const SDKStringStorageChunk& slot, const SDKStringGroup& group, int chunk) {
  return slot.offsets.length > 0 && group.chunk == chunk;
}

}  // namespace

void SDKTextUtils::loadStringsChunk(int chunk) {
  if (!s_hdrLoaded || chunk < 1 || chunk >= s_numActualChunks) return;
  const SDKStringActualChunk& info = s_actualChunkArray[chunk];
  SDKStringStorageChunk& slot = s_storageChunkArray[info.slot];
  SDKStringGroup& group = s_groupArray[info.slot];
  if (slotHolds(slot, group, chunk) && !s_forceChunkLoad) return;
  if (s_chunkConfig != 0 && s_chunkConfig != 1) return;

  bool independent = (info.flags & CHUNK_LANGUAGE_INDEPENDENT) != 0;
  // Language-independent chunks are stored only in the files of language 0.
  int language = independent ? 0 : s_langIndex;
  const SDKStringLanguage& lang = s_languageArray[language];

  std::string name = "t_";
  // The padding of the code ends the name: "en" followed by spaces gives "t_en", or "t_en3" for
  // chunk 3 with a file per chunk.
  for (int i = 0; i < LANGUAGE_CODE_LENGTH && lang.code[i] != ' ' && lang.code[i] != 0; ++i)
    name += static_cast<char>(lang.code[i]);
  if (s_chunkConfig == 1) name += std::to_string(chunk);

  midp::InputStream* stream = openResource(name.c_str());
  if (!stream) return;
  midp::DataInputStream in(stream);

  // In a single file the earlier chunks must be passed over, each taking its offsets and its text:
  // 10 strings with 200 text bytes take 11 * 2 + 200 = 222 bytes. Files of other languages leave
  // out the language-independent chunks, so those add nothing there.
  long before = 0;
  if (s_chunkConfig == 0)
    for (int c = 1; c < chunk; ++c) {
      const SDKStringActualChunk& earlier = s_actualChunkArray[c];
      if (language != 0 && (earlier.flags & CHUNK_LANGUAGE_INDEPENDENT)) continue;
      before += (earlier.stringCount + 1) * 2L + lang.chunkSizes[c];
    }
  int offsetCount = info.stringCount + 1;
  int size = lang.chunkSizes[chunk];
  // Reading goes into temporary arrays and is checked before the copy, so a bad file cannot leave
  // a slot half overwritten.
  midp::array<unsigned short> offsets(offsetCount);
  midp::array<signed char> text(size);
  if (skipFully(in, before)) {
    for (int i = 0; i < offsetCount; ++i) offsets[i] = static_cast<unsigned short>(in.readUnsignedShort());
    in.readFully(text);
  } else {
    in.m_error = true;
  }
  in.close();
  if (in.m_error || !offsetsValid(offsets, 0, offsetCount, size)) return;

  if (slot.offsets.length == 0) slot.offsets = midp::array<unsigned short>(group.maxOffsetCount);
  if (slot.text.length == 0 && group.maxTextSize > 0) slot.text = midp::array<signed char>(group.maxTextSize);
  // A slot the header sized for other text (slot 0) must still hold the chunk.
  if (offsetCount > slot.offsets.length || size > slot.text.length) return;
  std::memcpy(slot.offsets.elements(), offsets.elements(), sizeof(unsigned short) * offsetCount);
  if (size > 0) std::memcpy(slot.text.elements(), text.elements(), static_cast<size_t>(size));
  // Recorded only after the copy, since slotHolds relies on it to tell which chunk the slot
  // contains.
  group.chunk = static_cast<signed char>(chunk);
}

// ---- strings ------------------------------------------------------------------

SDKString* SDKTextUtils::getString(long id, SDKString* out) {
  if (!out) out = new SDKString();
  // Ids run through the chunks in order, header strings first. With counts 5, 10 and 20, id 17
  // becomes 12 after chunk 0 and 2 after chunk 1, so it is string 2 of chunk 2. The chunk must
  // have been loaded beforehand, as nothing is read from a file here.
  int chunk = -1;
  long local = id;
  if (s_hdrLoaded && id >= 0)
    for (int c = 0; c < s_numActualChunks; ++c) {
      if (local < s_actualChunkArray[c].stringCount) {
        chunk = c;
        break;
      }
      local -= s_actualChunkArray[c].stringCount;
    }
  if (chunk < 0) {
    out->setCharData(nullptr, 0, 0, SDK_ENCODING_UTF);
    return out;
  }
  const SDKStringActualChunk& info = s_actualChunkArray[chunk];
  const SDKStringStorageChunk& slot = s_storageChunkArray[info.slot];
  signed char encoding = (info.flags & (CHUNK_HEADER_STRINGS | CHUNK_LANGUAGE_INDEPENDENT))
                             ? SDK_ENCODING_UTF
                             : static_cast<signed char>(s_currentLanguage->encoding);
  // Also catches a slot that was never filled, whose offsets have length 0.
  if (local + 1 >= slot.offsets.length) {
    out->setCharData(nullptr, 0, 0, encoding);
    return out;
  }
  int from = slot.offsets[static_cast<int>(local)];
  int to = slot.offsets[static_cast<int>(local) + 1];
  if (from > to || to > slot.text.length) from = to = 0;
  out->setCharData(slot.text, from, to - from, encoding);
  return out;
}

SDKString* SDKTextUtils::getHeaderString(long language, long index, SDKString* out) {
  if (!s_hdrLoaded) return out;
  int headerCount = s_actualChunkArray[0].stringCount;
  if (index < 0 || index >= headerCount || language < 0 || language >= s_numLangs) return out;
  const SDKStringStorageChunk& slot = s_storageChunkArray[0];
  // With 3 header strings, language 2 and index 1 give 2 * 4 + 1 = 9, so the text lies between
  // offsets 9 and 10.
  int pos = static_cast<int>(language * (headerCount + 1) + index);
  if (pos + 1 >= slot.offsets.length) return out;
  if (!out) out = new SDKString();
  int from = slot.offsets[pos];
  int to = slot.offsets[pos + 1];
  if (from > to || to > slot.text.length) from = to = 0;
  out->setCharData(slot.text, from, to - from, SDK_ENCODING_UTF);
  return out;
}

int SDKTextUtils::setCurrentLanguage(int language) {
  int old = s_langIndex;
  int oldEncoding = s_currentLanguage ? s_currentLanguage->encoding : 0;
  if (s_languageArray.length > 0 && language >= 0 && language < s_numLangs) {
    s_langIndex = static_cast<signed char>(language);
    s_currentLanguage = &s_languageArray[language];
  }
  // The index is unchanged either because the language was already current (0) or because it was
  // rejected (1).
  if (s_langIndex == old) return old == language ? 0 : 1;

  s_forceChunkLoad = true;
  for (int c = 1; c < s_numActualChunks; ++c) {
    const SDKStringActualChunk& info = s_actualChunkArray[c];
    if (info.flags & CHUNK_LANGUAGE_INDEPENDENT) continue;
    // Only chunks that are in their slot now are read again; the others get the new language when
    // they are next loaded.
    if (slotHolds(s_storageChunkArray[info.slot], s_groupArray[info.slot], c)) loadStringsChunk(c);
  }
  s_forceChunkLoad = false;

  int encoding = s_currentLanguage->encoding;
  if (encoding != oldEncoding && encoding >= SDK_ENCODING_ISO) loadCharMap(static_cast<signed char>(encoding));
  return 0;
}

// ---- fonts --------------------------------------------------------------------

SDKFont* SDKTextUtils::loadFont(void* image, const signed char* data, int length, const char* file) {
  SDKFont* font = new SDKFont();
  font->image = image;
  if (!font->setFontData(data, length))
    platform::log("font descriptor %s (%d bytes): %s, the font draws no text", file ? file : "without a name",
                  data ? length : 0, data && length > 0 ? "damaged" : "missing");
  return font;
}

void SDKTextUtils::setFont(SDKFont* font) {
  s_currentFont = font;
  // loadCharMap refreshes only the font that is current at that time, so a font selected later may
  // still carry offsets for another encoding.
  if (font && s_languageArray.length > 0 && s_currentLanguage && s_currentLanguage->encoding >= SDK_ENCODING_ISO &&
      s_currentLanguage->encoding != font->isoEncoding)
    font->refreshISOOffsets();
}

int SDKTextUtils::getBaselinePosition() { return s_currentFont ? s_currentFont->baseline : 0; }

int SDKTextUtils::getLeadingSpacing() { return s_currentFont ? s_currentFont->leading : 0; }

int SDKTextUtils::getLineSize() { return s_currentFont ? s_currentFont->getLineSize() : 0; }

unsigned short SDKTextUtils::getCharOffset(const SDKString* s, unsigned short code) {
  if (!s_currentFont) return NO_GLYPH;
  if (s->encoding == SDK_ENCODING_UTF) return s_currentFont->getUTFCharOffset(code);
  // Codes up to 127 do not depend on the character map. Higher ones do, and only the map of the
  // current language is loaded, so a string in another encoding gets no glyph for them.
  if (code <= 127) return s_currentFont->getISOCharOffset(code);
  if (s_currentLanguage && s->encoding == s_currentLanguage->encoding) return s_currentFont->getISOCharOffset(code);
  return NO_GLYPH;
}
