// Writes text banks: the header "hdr", the chunk files "t_<code>[<chunk>]"
// and the character maps "charmap", in the formats the text loader reads.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace textdata {

using Bytes = std::vector<unsigned char>;
// File name -> contents.
using FileSet = std::map<std::string, Bytes>;

// UTF-8 to UTF-16 code units (characters outside the BMP become '?').
std::u16string utf8ToUtf16(const std::string& s);

// The Unicode values of the codes 128 to 255 of one 8-bit encoding, ascending.
struct CharMap {
  int encoding = 2;
  std::array<uint16_t, 128> unicode{};
};

// Latin-1 over the codes 128 to 255, as a map of `encoding`.
CharMap latin1Map(int encoding);

struct BankLanguage {
  std::string code;  // at most 5 characters, no spaces
  int encoding = 0;  // 0 UTF, 1 ASCII, 2 to 6 an 8-bit encoding with a CharMap
  int flag = 0;
  std::vector<std::string> headerStrings;  // UTF-8; the same count in every language
};

struct BankChunk {
  static const int LANGUAGE_INDEPENDENT = 0x40;
  int flags = 0;
  int slot = 1;  // storage slot, 0 to 63 and below the chunk count
  // UTF-8 strings per language (the same count in each); a language
  // independent chunk has only the first language's.
  std::vector<std::vector<std::string> > strings;
};

struct TextBank {
  int chunkConfig = 0;  // 0: one file per language; 1: one per language and chunk
  std::vector<BankLanguage> languages;
  std::vector<BankChunk> chunks;  // chunks 1, 2, ...
  std::vector<CharMap> charMaps;  // one per 8-bit encoding of 2 and above in use
};

// One string in an encoding; characters it cannot hold become '?'.
Bytes encodeText(const std::u16string& text, int encoding, const std::vector<CharMap>& maps);

// The encodings mask the header stores (bit e for encoding e).
int encodingsMask(const TextBank& bank);

// Builds every file of the bank; false (and a message) when the bank does not
// fit the format.
bool writeTextBank(const TextBank& bank, FileSet& out, std::string* error = nullptr);

// Text ids of the bank's strings: the header strings come first, then the
// strings of chunk 1, 2, ... in order.
int firstTextId(const TextBank& bank, int chunk);

}  // namespace textdata
