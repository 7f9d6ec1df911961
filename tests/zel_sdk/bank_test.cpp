/*
 * Builds small text banks in memory, loads them through SDKTextUtils and checks which string a
 * text id gives and how often each file is opened. installBank writes the files and loads the
 * header, loadStringsChunk fills a slot from a chunk file, and stringById reads the slot back, so
 * a test has to keep that order. The bank, the current language and the character map are static
 * state, which the fixture resets around each test. The damage tests break header or chunk bytes
 * on purpose and check that what was loaded before still answers. The last test goes through real
 * files instead of the memory opener.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "TextFixtures.h"
#include "support/AppFolders.h"

using textdata::BankChunk;
using textdata::TextBank;
using texttest::installBank;
using texttest::MemoryFiles;
using texttest::text;

namespace {

// Takes UTF-8 bytes, so accented expectations can be written as escapes and don't depend on the
// source file's encoding.
std::u16string u16(const std::string& s) { return textdata::utf8ToUtf16(s); }

// en (ASCII), fr (Latin-1 as encoding 2); chunk 1 in slot 1, chunk 2 shared
// by every language in slot 2, chunk 3 in slot 1 again.
TextBank threeChunkBank(int config) {
  // With two header strings per language the text ids are 0-1 for the header, 2-4 for chunk 1, 5-6
  // for chunk 2 and 7-8 for chunk 3. The tests below rely on these numbers.
  TextBank bank;
  bank.chunkConfig = config;
  bank.languages = {{"en", 1, 0, {"English", "Hello"}},
                    {"fr",
                     2,
                     0,
                     {"Fran\xC3\xA7"
                      "ais",
                      "Bonjour"}}};
  // Only fr needs a map. Language en has encoding 1, plain ASCII, and loads none.
  bank.charMaps = {textdata::latin1Map(2)};
  BankChunk c1;
  c1.slot = 1;
  c1.strings = {{"one", "two", "three"}, {"un", "deux", "trois"}};
  BankChunk c2;
  c2.flags = BankChunk::LANGUAGE_INDEPENDENT;
  c2.slot = 2;
  // A language-independent chunk has one string list instead of one per language.
  c2.strings = {{"Zel", "\xE2\x82\xAC"}};  // the euro sign needs UTF
  BankChunk c3;
  c3.slot = 1;
  c3.strings = {{"car", "race"}, {"voiture", "course \xC3\xA9pique"}};
  bank.chunks = {c1, c2, c3};
  return bank;
}

// With a null target getString makes a new string, which the caller owns. The text is copied out
// before the unique_ptr deletes it.
std::u16string stringById(long id) {
  std::unique_ptr<SDKString> s(SDKTextUtils::getString(id, nullptr));
  return text(s.get());
}

using BankTest = texttest::TextTest;

TEST_F(BankTest, TextIdsCountThroughTheChunks) {
  ASSERT_EQ(installBank(threeChunkBank(0)), 2);
  for (int c = 1; c <= 3; ++c) SDKTextUtils::loadStringsChunk(c);  // chunk 3 replaces chunk 1 in slot 1
  EXPECT_EQ(stringById(0), u"English");                            // header strings come first
  EXPECT_EQ(stringById(1), u"Hello");
  EXPECT_EQ(stringById(5), u"Zel");
  EXPECT_EQ(stringById(6), u"\u20AC");
  EXPECT_EQ(stringById(7), u"car");
  EXPECT_EQ(stringById(8), u"race");
  // A slot holding another chunk gives that chunk's string at the same index.
  EXPECT_EQ(stringById(2), u"car");
  // The last id is 8, from 2 header strings + 3 + 2 + 2. Ids outside the bank give an empty
  // string, not null.
  EXPECT_EQ(stringById(9), u"");  // past the bank
  EXPECT_EQ(stringById(-1), u"");

  // The shared chunk is stored as UTF, encoding 0, whatever the language, while a chunk of its own
  // language carries that language's encoding, 1 for en.
  std::unique_ptr<SDKString> independent(SDKTextUtils::getString(5, nullptr));
  EXPECT_EQ(independent->encoding, 0);
  std::unique_ptr<SDKString> dependent(SDKTextUtils::getString(7, nullptr));
  EXPECT_EQ(dependent->encoding, 1);
}

TEST_F(BankTest, WithoutHeaderStringsTextZeroIsInChunkOne) {
  TextBank bank;
  bank.languages = {{"en", 1, 0, {}}};
  BankChunk c1;
  c1.strings = {{}};
  // Makes "s0" to "s299". With 300 strings the index no longer fits in one byte.
  for (int i = 0; i < 300; ++i) c1.strings[0].push_back(std::to_string(i).insert(0, 1, 's'));
  bank.chunks = {c1};
  ASSERT_EQ(installBank(bank), 1);
  SDKTextUtils::loadStringsChunk(1);
  // Entry 0 of the chunk array stands for the header strings. It is there even when it counts
  // none, so chunk 1 then starts at id 0.
  EXPECT_EQ(SDKTextUtils::s_actualChunkArray[0].stringCount, 0);
  EXPECT_EQ(stringById(0), u"s0");
  EXPECT_EQ(stringById(299), u"s299");

  // Two header strings move each chunk id up by two: "s0" goes from 0 to 2 and "s299" from 299 to
  // 301.
  bank.languages[0].headerStrings = {"a", "b"};
  ASSERT_EQ(installBank(bank), 1);
  SDKTextUtils::loadStringsChunk(1);
  EXPECT_EQ(stringById(2), u"s0");
  EXPECT_EQ(stringById(301), u"s299");
}

TEST_F(BankTest, HeaderStringsOfEveryLanguageStayLoaded) {
  ASSERT_EQ(installBank(threeChunkBank(0)), 2);
  std::unique_ptr<SDKString> s(SDKTextUtils::getHeaderString(1, 0, nullptr));
  ASSERT_NE(s, nullptr);
  // Header strings are UTF, encoding 0, even for fr, whose chunks use encoding 2. They can be
  // shown before that language's map is loaded.
  EXPECT_EQ(s->encoding, 0);
  EXPECT_EQ(text(s.get()), u16("Fran\xC3\xA7"
                               "ais"));
  SDKTextUtils::getHeaderString(1, 1, s.get());
  EXPECT_EQ(text(s.get()), u"Bonjour");
  // An index past the header strings returns the target untouched, so a caller that reuses a
  // string keeps the old text. With a null target the result is null, and a caller has to check
  // for it.
  EXPECT_EQ(SDKTextUtils::getHeaderString(1, 2, s.get()), s.get());
  EXPECT_EQ(text(s.get()), u"Bonjour");  // unchanged
  EXPECT_EQ(SDKTextUtils::getHeaderString(0, 2, nullptr), nullptr);
  EXPECT_EQ(SDKTextUtils::getHeaderString(2, 0, nullptr), nullptr);
  EXPECT_EQ(MemoryFiles::totalOpens(), 0);  // no chunk file is read for them
}

TEST_F(BankTest, ChunkFilesAndSkippingPerLanguage) {
  // Config 0 keeps a language's chunks in one file, such as t_en. Config 1 gives each chunk a file
  // of its own, such as t_en3. The strings read must be the same either way.
  for (int config : {0, 1}) {
    SCOPED_TRACE(config);
    texttest::resetTextState();
    ASSERT_EQ(installBank(threeChunkBank(config)), 2);
    SDKTextUtils::loadStringsChunk(3);
    EXPECT_EQ(stringById(7), u"car");
    ASSERT_EQ(SDKTextUtils::setCurrentLanguage(1), 0);
    EXPECT_EQ(stringById(8), u16("course \xC3\xA9pique"));
    std::unique_ptr<SDKString> iso(SDKTextUtils::getString(8, nullptr));
    EXPECT_EQ(iso->encoding, 2);
    // The é is at index 7 of "course épique", after six letters and a space. charCodeAt gives its
    // Unicode value, found through the fr map.
    EXPECT_EQ(iso->charCodeAt(7), 0xE9);
    SDKTextUtils::loadStringsChunk(2);  // independent: always the first language's file
    EXPECT_EQ(stringById(6), u"\u20AC");
    if (config == 0) {
      // The first open of t_en is for chunk 3 in English, the second for the shared chunk 2,
      // although fr is current by then. The switch itself reads chunk 3 from t_fr.
      EXPECT_EQ(MemoryFiles::opens()["t_en"], 2);
      EXPECT_EQ(MemoryFiles::opens()["t_fr"], 1);
    } else {
      EXPECT_EQ(MemoryFiles::opens()["t_en3"], 1);
      EXPECT_EQ(MemoryFiles::opens()["t_fr3"], 1);
      EXPECT_EQ(MemoryFiles::opens()["t_en2"], 1);
      // The writer makes no fr file for the shared chunk, so a loader that looked for one would
      // find nothing.
      EXPECT_EQ(MemoryFiles::files().count("t_fr2"), 0u);
    }
  }
}

TEST_F(BankTest, ChunksAreReadAgainOnlyAfterALanguageSwitch) {
  ASSERT_EQ(installBank(threeChunkBank(0)), 2);
  SDKTextUtils::loadStringsChunk(1);
  SDKTextUtils::loadStringsChunk(2);
  EXPECT_EQ(MemoryFiles::opens()["t_en"], 2);
  SDKTextUtils::loadStringsChunk(1);
  SDKTextUtils::loadStringsChunk(2);
  EXPECT_EQ(MemoryFiles::opens()["t_en"], 2);  // already held

  // setCurrentLanguage returns 0 on success and 1 for an index outside the bank. Neither a refused
  // index nor the current one may open a file.
  EXPECT_EQ(SDKTextUtils::setCurrentLanguage(0), 0);  // current: nothing reloads
  EXPECT_EQ(SDKTextUtils::setCurrentLanguage(2), 1);  // no such language
  EXPECT_EQ(SDKTextUtils::setCurrentLanguage(-1), 1);
  EXPECT_EQ(MemoryFiles::totalOpens(), 2);

  EXPECT_EQ(SDKTextUtils::setCurrentLanguage(1), 0);
  // Chunk 1 comes again from fr, the shared chunk 2 stays, and fr's map loads.
  EXPECT_EQ(MemoryFiles::opens()["t_fr"], 1);
  EXPECT_EQ(MemoryFiles::opens()["t_en"], 2);
  EXPECT_EQ(MemoryFiles::opens()["charmap"], 1);
  EXPECT_EQ(stringById(2), u"un");
  EXPECT_EQ(stringById(5), u"Zel");
  SDKTextUtils::loadStringsChunk(1);
  // The switch has already read chunk 1 for fr, so asking for it again opens nothing.
  EXPECT_EQ(MemoryFiles::opens()["t_fr"], 1);

  EXPECT_EQ(SDKTextUtils::setCurrentLanguage(0), 0);
  // Only chunk 1 is read again on the way back, which takes t_en from 2 opens to 3. The shared
  // chunk still stays.
  EXPECT_EQ(MemoryFiles::opens()["t_en"], 3);
  EXPECT_EQ(MemoryFiles::opens()["charmap"], 1);  // back to ASCII: no map
  EXPECT_EQ(stringById(2), u"one");
}

// A chunk of empty strings has no text bytes in any language: once loaded it
// is held all the same, and read again only for a language switch.
TEST_F(BankTest, AChunkWithoutTextBytesIsReadOnce) {
  TextBank bank = threeChunkBank(0);
  // Chunk 1 now has two strings instead of three, so its ids are 2 and 3.
  bank.chunks[0].strings = {{"", ""}, {"", ""}};
  bank.chunks[0].slot = 3;  // a slot no chunk with text shares
  ASSERT_EQ(installBank(bank), 2);
  SDKTextUtils::loadStringsChunk(1);
  SDKTextUtils::loadStringsChunk(1);
  EXPECT_EQ(MemoryFiles::opens()["t_en"], 1);
  EXPECT_EQ(stringById(2), u"");
  EXPECT_EQ(stringById(3), u"");

  EXPECT_EQ(SDKTextUtils::setCurrentLanguage(1), 0);
  // Chunk 1 is the only chunk loaded, so the switch opens t_fr once.
  EXPECT_EQ(MemoryFiles::opens()["t_fr"], 1);
  SDKTextUtils::loadStringsChunk(1);
  EXPECT_EQ(MemoryFiles::opens()["t_fr"], 1);
  EXPECT_EQ(MemoryFiles::opens()["t_en"], 1);
}

TEST_F(BankTest, CharMapOffsetsFollowTheMaskBits) {
  TextBank bank;
  textdata::CharMap two = textdata::latin1Map(2);
  textdata::CharMap four;
  four.encoding = 4;
  for (int i = 0; i < 128; ++i) four.unicode[static_cast<size_t>(i)] = static_cast<uint16_t>(0x400 + i);
  bank.languages = {{"en", 1, 0, {}}, {"pl", 4, 0, {}}, {"fr", 2, 0, {}}};
  // The maps are listed as 4 then 2 on purpose: their place in the file follows the encoding
  // number, not this order.
  bank.charMaps = {four, two};
  BankChunk c1;
  c1.strings = {{"a"}, {"b"}, {"c"}};
  bank.chunks = {c1};
  ASSERT_EQ(installBank(bank), 3);
  // One bit per encoding in use: 1 << 1, 1 << 2 and 1 << 4 give 2 + 4 + 16 = 0x16. A table is 128
  // entries of two bytes, 256 bytes, and encoding 3, whose bit is clear, takes no room, so three
  // tables make 768.
  EXPECT_EQ(SDKTextUtils::s_textEncodings, 0x16);
  // ASCII takes the first table, so encoding 2 starts at 256 and 4 at 512.
  const textdata::Bytes& file = MemoryFiles::files()["charmap"];
  ASSERT_EQ(file.size(), 768u);
  EXPECT_EQ((file[256] << 8) | file[257], 0x80);
  EXPECT_EQ((file[512] << 8) | file[513], 0x400);

  // The loader finds them there, whoever wrote the file.
  textdata::Bytes marked(768);
  // Each entry tells where it was read from: the high byte is the table number from 1, the low
  // byte the entry index. At i = 512 that is 3 and 0, or 0x0300, and the last entry of that table
  // is 0x037F.
  for (size_t i = 0; i < marked.size(); i += 2) {
    marked[i] = static_cast<unsigned char>(i / 256 + 1);
    marked[i + 1] = static_cast<unsigned char>((i % 256) / 2);
  }
  // Replacing the file after the header is loaded works because the map is read at the language
  // switch.
  MemoryFiles::files()["charmap"] = marked;
  SDKTextUtils::setCurrentLanguage(1);
  EXPECT_EQ(SDKTextUtils::s_charMapISO[0], 0x0300);
  EXPECT_EQ(SDKTextUtils::s_charMapISO[127], 0x037F);
  SDKTextUtils::setCurrentLanguage(2);
  EXPECT_EQ(SDKTextUtils::s_charMapISO[0], 0x0200);
}

TEST_F(BankTest, LanguageIndexIsCheckedAgainstANewHeader) {
  TextBank bank = threeChunkBank(0);
  ASSERT_EQ(installBank(bank), 2);
  ASSERT_EQ(SDKTextUtils::setCurrentLanguage(1), 0);
  // Index 1 was current and the new bank has only language 0, so keeping the old index would point
  // past its languages. The shared chunk keeps its single list.
  bank.languages.pop_back();
  for (BankChunk& c : bank.chunks)
    if (c.strings.size() > 1) c.strings.pop_back();
  ASSERT_EQ(installBank(bank), 1);
  EXPECT_EQ(SDKTextUtils::s_langIndex, 0);
  EXPECT_EQ(SDKTextUtils::s_currentLanguage, &SDKTextUtils::s_languageArray[0]);
  SDKTextUtils::loadStringsChunk(1);
  EXPECT_EQ(stringById(2), u"one");
}

// One way to spoil a file's bytes, with the name that a failing check prints.
struct Damage {
  const char* name;
  std::function<void(textdata::Bytes&)> apply;
};

// Writes the high byte first, as the bank files store their numbers: 0x4000 becomes 0x40, 0x00.
void set16(textdata::Bytes& b, size_t at, int v) {
  b[at] = static_cast<unsigned char>(v >> 8);
  b[at + 1] = static_cast<unsigned char>(v);
}

TEST_F(BankTest, DamagedHeaderLoadsNothing) {
  TextBank good = threeChunkBank(0);
  textdata::FileSet files;
  ASSERT_TRUE(textdata::writeTextBank(good, files));
  const textdata::Bytes header = files["hdr"];
  // Languages from byte 10 (13 bytes each), then the header text, then three
  // chunk records of 7 bytes.
  const size_t recordsAt = header.size() - 3 * 7;
  const Damage damages[] = {
      {"no languages", [](textdata::Bytes& h) { h[7] = 0; }},
      {"negative header count", [](textdata::Bytes& h) { set16(h, 5, 0xFFFF); }},
      {"header count larger than the data", [](textdata::Bytes& h) { set16(h, 5, 400); }},
      {"more chunks than records", [](textdata::Bytes& h) { h[9] = 9; }},
      {"slot count below zero", [](textdata::Bytes& h) { h[8] = 0xFF; }},
      {"header offsets going back", [](textdata::Bytes& h) { set16(h, 10 + 7 + 2, 30); }},
      {"header offset past the text", [](textdata::Bytes& h) { set16(h, 10 + 7 + 2, 0x7000); }},
      {"slot past the slots", [=](textdata::Bytes& h) { h[recordsAt] = 0x05; }},
      {"negative string count", [=](textdata::Bytes& h) { set16(h, recordsAt + 1, 0x8000); }},
  };
  // The edits above poke fixed positions. If the writer's layout moved, they would spoil other
  // fields, so the test stops here instead of passing for the wrong reason.
  ASSERT_EQ(header[recordsAt], 0x01);  // chunk 1 in slot 1: the layout assumed above
  ASSERT_EQ((header[recordsAt + 1] << 8) | header[recordsAt + 2], 3);

  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    texttest::resetTextState();
    // A sound bank with chunk 1 loaded goes in first, so the checks after the failed load can tell
    // whether it survived.
    ASSERT_EQ(installBank(threeChunkBank(0)), 2);
    SDKTextUtils::loadStringsChunk(1);
    textdata::Bytes bad = header;
    d.apply(bad);
    EXPECT_EQ(SDKTextUtils::loadTextHeader(reinterpret_cast<signed char*>(bad.data()), static_cast<int>(bad.size())),
              0);
    EXPECT_EQ(SDKTextUtils::s_numLangs, 2);  // the bank loaded before is still there
    EXPECT_EQ(stringById(2), u"one");
  }
  // Tries each length from 0 to one byte short of the whole header. Every one must be refused,
  // starting from a state with no bank.
  for (size_t cut = 0; cut < header.size(); ++cut) {
    texttest::resetTextState();
    textdata::Bytes shortHeader(header.begin(), header.begin() + static_cast<long>(cut));
    ASSERT_EQ(SDKTextUtils::loadTextHeader(reinterpret_cast<signed char*>(shortHeader.data()),
                                           static_cast<int>(shortHeader.size())),
              0)
        << cut;
    EXPECT_FALSE(SDKTextUtils::s_hdrLoaded);
  }
}

TEST_F(BankTest, DamagedChunkFileLeavesTheSlotAsItWas) {
  const Damage damages[] = {
      {"missing file", [](textdata::Bytes& f) { f.clear(); }},
      {"cut short", [](textdata::Bytes& f) { f.resize(f.size() - 1); }},
      {"offset past the text", [](textdata::Bytes& f) { set16(f, 2, 0x4000); }},
      {"offsets going back", [](textdata::Bytes& f) { set16(f, 4, 1); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    texttest::resetTextState();
    // Config 1 gives chunk 3 its own file, so spoiling it leaves chunk 1 readable. Both use slot
    // 1, which makes chunk 1 the content at risk.
    ASSERT_EQ(installBank(threeChunkBank(1)), 2);
    SDKTextUtils::loadStringsChunk(1);
    textdata::Bytes& file = MemoryFiles::files()["t_en3"];
    d.apply(file);
    // An emptied file is removed from the map, so the opener returns null as for a missing file,
    // not an empty stream.
    if (file.empty()) MemoryFiles::files().erase("t_en3");
    SDKTextUtils::loadStringsChunk(3);
    EXPECT_EQ(SDKTextUtils::s_groupArray[1].chunk, 1);
    EXPECT_EQ(stringById(2), u"one");
    // Chunk 3 has only two strings, so a third one still being there shows that the slot's count
    // and offsets are chunk 1's.
    EXPECT_EQ(stringById(4), u"three");
  }
}

// Slot 0 already holds the header strings, and a chunk sent there has to fit the space they take.
// Here that is one string of two bytes: "x" fits, while the three long strings are refused and
// "ab" stays.
TEST_F(BankTest, ChunkInTheHeaderSlotMustFitIt) {
  TextBank bank;
  bank.languages = {{"en", 1, 0, {"ab"}}};
  BankChunk small;
  small.slot = 0;
  small.strings = {{"x"}};
  BankChunk big;
  big.slot = 0;
  big.strings = {{"far too long for the header text", "and more strings", "than it has offsets"}};
  bank.chunks = {small, big};
  ASSERT_EQ(installBank(bank), 1);
  SDKTextUtils::loadStringsChunk(2);
  std::unique_ptr<SDKString> header(SDKTextUtils::getHeaderString(0, 0, nullptr));
  EXPECT_EQ(text(header.get()), u"ab");
  SDKTextUtils::loadStringsChunk(1);  // fits: replaces the header strings
  EXPECT_EQ(stringById(1), u"x");
}

}  // namespace

namespace {

TEST(BankFiles, ChunksAndMapsAreOpenedAsResources) {
  texttest::resetTextState();
  // Has to come after resetTextState, which installs the memory opener.
  SDKTextUtils::s_openResource = nullptr;  // the real lookup
  testsupport::AppFolders folders;
  textdata::FileSet files;
  ASSERT_TRUE(textdata::writeTextBank(threeChunkBank(0), files));
  for (auto& [name, bytes] : files) ASSERT_TRUE(testsupport::writeFile(folders.bundle + "/" + name, bytes));
  textdata::Bytes& hdr = files["hdr"];
  ASSERT_EQ(SDKTextUtils::loadTextHeader(reinterpret_cast<signed char*>(hdr.data()), static_cast<int>(hdr.size())), 2);
  SDKTextUtils::loadStringsChunk(1);
  EXPECT_EQ(stringById(3), u"two");
  ASSERT_EQ(SDKTextUtils::setCurrentLanguage(1), 0);
  EXPECT_EQ(stringById(3), u"deux");
  // The map covers the codes from 0x80 up, so é, 0xE9 in Latin-1, is entry 0xE9 - 0x80 = 0x69.
  EXPECT_EQ(SDKTextUtils::s_charMapISO[0x69], 0xE9);
  texttest::resetTextState();
  SDKTextUtils::s_openResource = nullptr;
}

}  // namespace
