/*
 * Checks a whole text bank, then builds its files in memory: a header, the text of each language
 * and, where needed, character maps. Each chunk becomes a block of offsets and encoded text per
 * language, and the block sizes go into the header, so the blocks are built first. With
 * chunkConfig 0 a language's blocks are joined in one file; with 1 each block gets its own. The
 * caller's file set is replaced only after everything has succeeded.
 */
#include "tools/text/TextBankWriter.h"

#include <algorithm>

#include "tools/text/WriteSupport.h"

namespace textdata {

namespace {

const int CODE_LENGTH = 5;
const int MAX_ISO_ENCODING = 6;  // higher bits of the mask would sign-extend

// Either top flag bit makes a chunk 16-bit in every language, whatever encoding the language has.
bool isUtfChunk(const BankChunk& c, const BankLanguage& l) { return (c.flags & 0xC0) != 0 || l.encoding == 0; }

// Offsets (count + 1) and text of one chunk in one language.
bool chunkBlock(const BankChunk& chunk, const std::vector<std::string>& strings, int encoding,
                const std::vector<CharMap>& maps, Bytes& block, int& textSize, std::string* error) {
  Bytes text;
  Bytes offsets;
  for (const std::string& s : strings) {
    // Each string starts where the text so far ends, and one more offset marks the end. "ab" and
    // "c" in a one-byte encoding give 0, 2, 3, so a string's length is the difference of two
    // neighbours. The size check after each append keeps the next offset within 16 bits.
    put16(offsets, static_cast<int>(text.size()));
    append(text, encodeText(utf8ToUtf16(s), encoding, maps));
    if (text.size() > 0xFFFF) return fail(error, "chunk text longer than 65535 bytes");
  }
  put16(offsets, static_cast<int>(text.size()));
  block = offsets;
  append(block, text);
  textSize = static_cast<int>(text.size());
  return true;
}

const std::vector<std::string>& chunkStrings(const BankChunk& c, size_t language) {
  return (c.flags & BankChunk::LANGUAGE_INDEPENDENT) ? c.strings[0] : c.strings[language];
}

std::string fileCode(const std::string& code) { return code.substr(0, std::min<size_t>(code.find(' '), CODE_LENGTH)); }

}  // namespace

std::u16string utf8ToUtf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits tell how many bytes follow; -1 marks a byte that cannot start a
    // character.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A bad lead byte, or a sequence cut off by the end of the string, gives one '?' and decoding
    // resumes at the very next byte.
    if (extra < 0 || s.size() - i <= static_cast<size_t>(extra)) {
      out.push_back(u'?');
      ++i;
      continue;
    }
    // The shift keeps just the lead byte's payload bits. For C3 A9, 0xC3 & 0x1F is 3, then (3 <<
    // 6) | 0x29 gives 0xE9. Characters above 0xFFFF become a single '?', not a surrogate pair.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp > 0xFFFF ? u'?' : static_cast<char16_t>(cp));
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

CharMap latin1Map(int encoding) {
  CharMap m;
  m.encoding = encoding;
  for (int i = 0; i < 128; ++i) m.unicode[static_cast<size_t>(i)] = static_cast<uint16_t>(128 + i);
  return m;
}

Bytes encodeText(const std::u16string& text, int encoding, const std::vector<CharMap>& maps) {
  Bytes out;
  if (encoding == 0) {
    for (char16_t c : text) put16(out, c);
    return out;
  }
  const CharMap* map = nullptr;
  // If several maps share an encoding the last one wins; the charmap file in writeTextBank follows
  // the same rule, so text and table agree.
  for (const CharMap& m : maps)
    if (m.encoding == encoding) map = &m;
  for (char16_t c : text) {
    if (c < 128) {
      put8(out, c);
      continue;
    }
    int code = '?';
    if (map && encoding >= 2) {
      // The binary search needs an ascending table, which writeTextBank checks beforehand. With
      // latin1Map's table, 0xE9 is found at index 105 and becomes code 233. Encoding 1 never gets
      // here, so its non-ASCII characters become '?'.
      auto it = std::lower_bound(map->unicode.begin(), map->unicode.end(), static_cast<uint16_t>(c));
      if (it != map->unicode.end() && *it == c) code = 128 + static_cast<int>(it - map->unicode.begin());
    }
    put8(out, code);
  }
  return out;
}

int encodingsMask(const TextBank& bank) {
  int mask = 0;
  bool utf = false;
  for (const BankLanguage& l : bank.languages) {
    // One bit per encoding in use. Header strings are written as 16-bit text whatever the
    // language's encoding, so they add bit 0: encoding 3 with header strings gives 8 | 1 = 9.
    mask |= 1 << l.encoding;
    if (!l.headerStrings.empty()) utf = true;
  }
  for (const BankChunk& c : bank.chunks)
    if (c.flags & 0xC0) utf = true;
  return utf ? mask | 1 : mask;
}

int firstTextId(const TextBank& bank, int chunk) {
  int id = bank.languages.empty() ? 0 : static_cast<int>(bank.languages[0].headerStrings.size());
  // Chunk numbers start at 1, and ids run on from the header strings. With 3 header strings and 10
  // strings in chunk 1, chunk 1 starts at 3 and chunk 2 at 13.
  for (int c = 1; c < chunk && c <= static_cast<int>(bank.chunks.size()); ++c)
    id += static_cast<int>(bank.chunks[static_cast<size_t>(c - 1)].strings[0].size());
  return id;
}

bool writeTextBank(const TextBank& bank, FileSet& out, std::string* error) {
  const size_t numLangs = bank.languages.size();
  const size_t numChunks = bank.chunks.size() + 1;
  // All checks on shape come first, because the code below indexes languages[0] and strings[0]
  // without testing.
  if (numLangs < 1 || numLangs > 127) return fail(error, "1 to 127 languages");
  if (numChunks > 127) return fail(error, "at most 126 chunks");
  if (bank.chunkConfig != 0 && bank.chunkConfig != 1) return fail(error, "chunk configuration 0 or 1");
  const size_t headerCount = bank.languages[0].headerStrings.size();
  for (const BankLanguage& l : bank.languages) {
    if (l.code.empty() || l.code.size() > CODE_LENGTH || l.code.find(' ') != std::string::npos)
      return fail(error, "language code of 1 to 5 characters without spaces");
    if (l.encoding < 0 || l.encoding > MAX_ISO_ENCODING) return fail(error, "encodings 0 to 6");
    if (l.headerStrings.size() != headerCount) return fail(error, "every language needs the same header strings");
    if (l.encoding >= 2 && std::none_of(bank.charMaps.begin(), bank.charMaps.end(),
                                        [&](const CharMap& m) { return m.encoding == l.encoding; }))
      return fail(error, "no character map for encoding " + std::to_string(l.encoding));
  }
  for (const CharMap& m : bank.charMaps)
    if (!std::is_sorted(m.unicode.begin(), m.unicode.end())) return fail(error, "character maps must be ascending");
  int maxSlot = 0;
  for (const BankChunk& c : bank.chunks) {
    bool independent = (c.flags & BankChunk::LANGUAGE_INDEPENDENT) != 0;
    // An independent chunk carries one string list and any other chunk one per language, as
    // chunkStrings expects.
    if (c.strings.size() != (independent ? 1 : numLangs)) return fail(error, "strings for each language of a chunk");
    for (const auto& s : c.strings)
      if (s.size() != c.strings[0].size() || s.size() > 32767) return fail(error, "one string count per chunk");
    if (c.slot < 0 || c.slot > 63 || static_cast<size_t>(c.slot) >= numChunks)
      return fail(error, "slot 0 to 63, below the chunk count");
    maxSlot = std::max(maxSlot, c.slot);
  }

  // Chunk blocks per language and chunk, and their sizes.
  std::vector<std::vector<Bytes> > blocks(numLangs, std::vector<Bytes>(numChunks));
  std::vector<std::vector<int> > sizes(numLangs, std::vector<int>(numChunks, 0));
  for (size_t c = 1; c < numChunks; ++c) {
    const BankChunk& chunk = bank.chunks[c - 1];
    for (size_t l = 0; l < numLangs; ++l) {
      bool independent = (chunk.flags & BankChunk::LANGUAGE_INDEPENDENT) != 0;
      // An independent chunk is read from the first language's file only.
      size_t from = independent ? 0 : l;
      // Encoding follows the language the strings come from, so every language gets the same block
      // and size for an independent chunk.
      int encoding = isUtfChunk(chunk, bank.languages[from]) ? 0 : bank.languages[from].encoding;
      if (!chunkBlock(chunk, chunkStrings(chunk, from), encoding, bank.charMaps, blocks[l][c], sizes[l][c], error))
        return false;
    }
  }

  // Header.
  Bytes hdr;
  int mask = encodingsMask(bank);
  put8(hdr, 0);
  put8(hdr, bank.chunkConfig);
  put8(hdr, mask >> 16);
  put8(hdr, mask >> 8);
  put8(hdr, mask);
  put16(hdr, static_cast<int>(headerCount));
  put8(hdr, static_cast<int>(numLangs));
  put8(hdr, maxSlot);  // slot count - 1
  put8(hdr, static_cast<int>(numChunks - 1));
  Bytes headerText;
  for (const BankLanguage& l : bank.languages) {
    std::string code = l.code;
    code.resize(CODE_LENGTH, ' ');
    for (char ch : code) put8(hdr, ch);
    put8(hdr, l.encoding);
    put8(hdr, l.flag);
    if (headerCount == 0) continue;
    for (const std::string& s : l.headerStrings) {
      // All languages share one header text, so offsets carry on from one to the next. Two
      // one-letter strings give 0, 2 and the end mark 4, and the next language starts at 4.
      put16(hdr, static_cast<int>(headerText.size()));
      append(headerText, encodeText(utf8ToUtf16(s), 0, bank.charMaps));
    }
    put16(hdr, static_cast<int>(headerText.size()));
    if (headerText.size() > 0xFFFF) return fail(error, "header strings longer than 65535 bytes");
  }
  append(hdr, headerText);
  for (size_t c = 1; c < numChunks; ++c) {
    const BankChunk& chunk = bank.chunks[c - 1];
    // The top two bits hold flags and the lower six the slot, hence the limit of 63 checked above.
    put8(hdr, (chunk.flags & 0xC0) | (chunk.slot & 0x3F));
    put16(hdr, static_cast<int>(chunk.strings[0].size()));
    // Only text bytes are counted. A block's full length is 2 * (strings + 1) plus this size: two
    // strings with 3 text bytes take 9.
    for (size_t l = 0; l < numLangs; ++l) put16(hdr, sizes[l][c]);
  }

  FileSet files;
  files["hdr"] = hdr;
  for (size_t l = 0; l < numLangs; ++l) {
    std::string base = "t_" + fileCode(bank.languages[l].code);
    for (size_t c = 1; c < numChunks; ++c) {
      // An independent chunk is stored with the first language alone, although the header lists
      // its size for each.
      if (l != 0 && (bank.chunks[c - 1].flags & BankChunk::LANGUAGE_INDEPENDENT)) continue;
      if (bank.chunkConfig == 0)
        append(files[base], blocks[l][c]);
      else
        files[base + std::to_string(c)] = blocks[l][c];
    }
    // Indexing the map creates an empty entry if no block was added.
    if (bank.chunkConfig == 0) files[base];  // present even without chunks
  }

  // Character maps: one 256-byte table per mask bit from 1 (ASCII) up.
  int highest = 0;
  for (int e = 2; e <= MAX_ISO_ENCODING; ++e)
    if (mask & (1 << e)) highest = e;
  if (highest >= 2) {
    Bytes charmap;
    // Tables follow each other without gaps for unused encodings: bits 1 and 3 give two tables,
    // 512 bytes. Encoding 1 is included only when a higher one makes the file necessary, and takes
    // the Latin-1 table unless the bank has its own.
    for (int e = 1; e <= highest; ++e) {
      if (!(mask & (1 << e))) continue;
      CharMap map = latin1Map(e);
      for (const CharMap& m : bank.charMaps)
        if (m.encoding == e) map = m;
      for (uint16_t u : map.unicode) put16(charmap, u);
    }
    files["charmap"] = charmap;
  }
  out = files;
  return true;
}

}  // namespace textdata
