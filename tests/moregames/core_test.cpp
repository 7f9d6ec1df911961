// The module's pool, file loads, movies and string utilities.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "ModuleFixture.h"
#include "MoreGames/Source/Core/Core_FileIO.h"
#include "MoreGames/Source/Core/Core_Movie.h"
#include "MoreGames/Source/Core/Core_Networking.h"
#include "MoreGames/Source/Core/Core_Utils.h"
#include "platform/media/MoviePlayer.h"
#include "platform/thread/NativeThread.h"
#include "support/FakeMainLoop.h"
#include "support/MovieFile.h"

namespace {

using namespace moregames;
using mgtest::ModuleTest;

// The fatal alert goes to the standard output: the death tests look at
// the standard error, so it is sent there.
void toStderr() { dup2(2, 1); }

// EXPECT_EXIT runs the block in a child process, so redirecting its output leaves the test
// runner's own alone. A fatal alert ends the program with status 0, not with an error status.
TEST(MoreGamesFatal, WritesTheTextAndExitsWithZero) {
  EXPECT_EXIT(
      {
        toStderr();
        Core_FatalAlert("Something broke.");
      },
      ::testing::ExitedWithCode(0), "^Fatal Alert: Something broke\\.\n");
}

TEST(MoreGamesPool, TheBudgetsLastByteIsGivenAndOneMoreEndsTheProgram) {
  Core_MemoryMgr pool(4096);
  void* a = pool.MemAlloc(1000);
  ASSERT_NE(a, nullptr);
  // A block costs its size plus a header of 16 bytes, so the first takes 1016 of the 4096. That
  // leaves 4096 - 1016 - 16 = 3064 for the second, which brings the count to the full budget.
  const size_t rest = 4096 - pool.inUse() - Core_MemoryMgr::kHeaderSize;
  void* b = pool.MemAlloc(rest);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pool.inUse(), 4096u);
  // b is given back first, so that the next request fails by a single byte: 1016 + 3065 + 16 =
  // 4097.
  pool.MemFree(b);
  EXPECT_EXIT(
      {
        toStderr();
        pool.MemAlloc(rest + 1);
      },
      ::testing::ExitedWithCode(0), "^Fatal Alert: MemAlloc: memory management problem\\.\n");
  pool.MemFree(a);
  EXPECT_EQ(pool.inUse(), 0u);
}

TEST(MoreGamesPool, BlocksAreFilledAlignedAndCounted) {
  Core_MemoryMgr pool(1 << 20);
  // None of these sizes is a multiple of 16, which shows that alignment doesn't leak into the
  // counts: a 3-byte block is reported as 3 and charged as 3 + 16.
  for (size_t size : {1u, 3u, 12u, 17u, 100u, 4099u}) {
    auto* p = static_cast<unsigned char*>(pool.MemAlloc(size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 7) << "byte " << i << " of " << size;
    EXPECT_EQ(pool.GetMemSize(p), size);
    EXPECT_EQ(pool.inUse(), size + Core_MemoryMgr::kHeaderSize);
    pool.MemFree(p);
    EXPECT_EQ(pool.inUse(), 0u);
  }
}

TEST(MoreGamesPool, SizesThatOverflowOrPassTheBudgetFromDataAreRefusedQuietly) {
  mgtest::fatals().clear();
  // With the recording handler in place MemAlloc returns after an alert instead of ending the
  // program, so its null result can be checked in this process.
  Core_FatalHandler old = Core_SetFatalHandler(mgtest::recordFatal);
  Core_MemoryMgr pool(1 << 20);
  EXPECT_EQ(pool.MemAlloc(SIZE_MAX), nullptr);
  // The smallest size whose sum with the header wraps: SIZE_MAX - 15 + 16 comes to 0, which would
  // pass a plain comparison with the budget.
  EXPECT_EQ(pool.MemAlloc(SIZE_MAX - Core_MemoryMgr::kHeaderSize + 1), nullptr);
  EXPECT_TRUE(mgtest::fatals().empty());
  // One byte over the budget: 1048561 + 16 = 1048577. MemTryAlloc answers null without raising the
  // alert.
  EXPECT_EQ(pool.MemTryAlloc((1 << 20) - Core_MemoryMgr::kHeaderSize + 1), nullptr);
  EXPECT_EQ(pool.MemTryAlloc(0xFFFFFFF0u), nullptr);
  EXPECT_TRUE(mgtest::fatals().empty());
  EXPECT_EQ(pool.inUse(), 0u);
  // The same sizes through the fatal path.
  EXPECT_EQ(pool.MemAlloc((1 << 20) - Core_MemoryMgr::kHeaderSize + 1), nullptr);
  EXPECT_EQ(mgtest::fatals(), std::vector<std::string>{"MemAlloc: memory management problem."});
  Core_SetFatalHandler(old);
}

TEST(MoreGamesPool, ReturningMoreThanIsInUseIsFatal) {
  mgtest::fatals().clear();
  Core_FatalHandler old = Core_SetFatalHandler(mgtest::recordFatal);
  Core_MemoryMgr a(1 << 20), b(1 << 20);
  void* small = b.MemAlloc(8);
  void* big = a.MemAlloc(64);
  b.MemFree(big);  // b has 24 bytes in use, the block says 80
  EXPECT_EQ(mgtest::fatals(), std::vector<std::string>{"MemFree: memory management problem."});
  // The refused call left the block and both counts as they were, so the owning pool can still
  // take it back and both end at 0.
  a.MemFree(big);
  b.MemFree(small);
  EXPECT_EQ(a.inUse() + b.inUse(), 0u);
  Core_SetFatalHandler(old);
}

class MoreGamesFiles : public ModuleTest {};

Core_FileIOResult g_result;
int g_calls = 0;
// The callback receives nothing but the result, so the outcome is kept in globals, and g_calls has
// to be zeroed before calls are counted.
void recordResult(Core_FileIOResult r) {
  g_result = r;
  ++g_calls;
}

TEST_F(MoreGamesFiles, ReportsExactShortAndMissingReads) {
  put("four.dat", {1, 2, 3, 4});
  struct Case {
    const char* name;
    size_t size;
    Core_FileIOResult result;
    int bytesRead;
  };
  // A file shorter than the request is a failure even though its bytes are delivered: asking for 6
  // of 4 bytes gives Failed with 4 written. A longer file is no failure, and the read stops at the
  // requested size. A path with a .. part fails although it leads to an existing file.
  for (const Case& c : {Case{"moregames/four.dat", 4, Core_FileIO_Complete, 4},
                        Case{"moregames/four.dat", 6, Core_FileIO_Failed, 4},
                        Case{"moregames/four.dat", 2, Core_FileIO_Complete, 2},
                        Case{"moregames/none.dat", 4, Core_FileIO_Failed, 0},
                        Case{"moregames/../moregames/four.dat", 4, Core_FileIO_Failed, 0},
                        Case{"", 4, Core_FileIO_Failed, 0}}) {
    unsigned char buffer[8];
    std::memset(buffer, 0xEE, sizeof buffer);
    g_calls = 0;
    Core_FileIO_LoadFile(c.name, buffer, c.size, recordResult, false);
    // The callback has already run, once, when the load returns, on failure as well as success.
    EXPECT_EQ(g_calls, 1) << c.name << " " << c.size;
    EXPECT_EQ(g_result, c.result) << c.name << " " << c.size;
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(buffer[i], i < c.bytesRead ? i + 1 : 0xEE) << c.name << " " << c.size << " byte " << i;
  }
  EXPECT_EQ(Core_FileIO_FileSize("moregames/four.dat", false), 4);
  EXPECT_EQ(Core_FileIO_FileSize("moregames/none.dat", false), -1);
}

TEST_F(MoreGamesFiles, OneMovieAtATime) {
  testsupport::FakeMainLoop main;
  platform::ManualClock clock{1000000000};
  // The test never advances this clock itself. The clock is a local object, so the player has to
  // let go of it before the test returns.
  platform::media::MoviePlayer::setClock(&clock);
  testsupport::MovieContent movie;
  movie.frames = 20;
  std::filesystem::create_directories(folders.bundle + "/moregames/Movies");
  ASSERT_TRUE(testsupport::writeMovie(folders.bundle + "/moregames/Movies/trailer.mov", movie));

  g_calls = 0;
  EXPECT_FALSE(Core_PlayMovie("moregames/Movies/missing.mov", recordResult));
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_result, Core_FileIO_Failed);
  EXPECT_FALSE(Core_IsMoviePlaying());

  g_calls = 0;
  ASSERT_TRUE(Core_PlayMovie("moregames/Movies/trailer.mov", recordResult));
  EXPECT_TRUE(Core_IsMoviePlaying());
  // While a movie plays, further requests are refused without a callback. That holds for the
  // missing file too, which did report Failed through the callback when nothing was playing.
  EXPECT_FALSE(Core_PlayMovie("moregames/Movies/trailer.mov", recordResult));
  EXPECT_FALSE(Core_PlayMovie("moregames/Movies/missing.mov", recordResult));
  EXPECT_EQ(g_calls, 0);
  // A tap ends it; the end arrives on the main loop.
  for (int i = 0; i < 5000 && !platform::media::MoviePlayer::takeTouch(true); ++i) platform::sleepMillis(1);
  for (int i = 0; i < 5000 && g_calls == 0; ++i) {
    main.pump();
    if (g_calls == 0) platform::sleepMillis(1);
  }
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_result, Core_FileIO_Complete);
  EXPECT_FALSE(Core_IsMoviePlaying());
  platform::media::MoviePlayer::setClock(nullptr);
}

TEST(MoreGamesUtils, FileExtensions) {
  struct Case {
    const char* name;
    const char* extension;
  };
  // The extension starts at the last dot of the whole string and keeps its case, so a link can
  // yield part of its host. A leading dot doesn't count: .mov has no extension, while x. yields a
  // lone dot.
  for (const Case& c : {Case{"trailer.mov", ".mov"}, Case{"a.b.MOV", ".MOV"}, Case{".mov", nullptr},
                        Case{"movie", nullptr}, Case{"x.", "."}, Case{"", nullptr},
                        Case{"http://example.invalid/x", ".invalid/x"}}) {
    const char* got = Core_GetFileExtension(c.name);
    if (!c.extension) {
      EXPECT_EQ(got, nullptr) << c.name;
    } else {
      ASSERT_NE(got, nullptr) << c.name;
      EXPECT_STREQ(got, c.extension) << c.name;
    }
  }
  EXPECT_EQ(Core_GetFileExtension(nullptr), nullptr);
}

TEST(MoreGamesUtils, CaseBlindComparison) {
  EXPECT_EQ(moregames::stricmp("Glow", "GLOW"), 0);
  EXPECT_EQ(moregames::stricmp("default", "Default"), 0);
  // Compared as bytes, a (97) would sort after E (69); with case folded it sorts before e.
  EXPECT_LT(moregames::stricmp("arrow", "Exit"), 0);
  EXPECT_GT(moregames::stricmp("play", "INFO"), 0);
  EXPECT_LT(moregames::stricmp("glow", "glows"), 0);
  EXPECT_EQ(moregames::stricmp(nullptr, ""), 0);
  // Only the first 511 characters count.
  const std::string a(511, 'a'), b = a + "x";
  EXPECT_EQ(moregames::stricmp(a.c_str(), b.c_str()), 0);
}

TEST(MoreGamesUtils, Utf16TextsBecome8BitWithSpacesForWideUnits) {
  const Core_UTF16 text[] = {'Z', 'u', 'r', 0xFC, 'c', 'k', 0x2026, '!', 0};
  char out[16];
  char* end = Core_StrUTF16ToStr(text, out);
  // 0xFC fits in a byte and is kept, 0x2026 doesn't and turns into one space. The literal is split
  // because the c would be read as another digit of the hex escape.
  EXPECT_STREQ(out, "Zur\xFC" "ck !");
  EXPECT_EQ(end, out + 8);
  EXPECT_EQ(Core_StrLen(text), 8u);
  // A null destination sends the text to a shared buffer with room for 511 characters and the NUL,
  // so a later call overwrites it.
  Core_StrUTF16ToStr(text, nullptr);
  EXPECT_STREQ(Core_StrUTF16Buffer(), "Zur\xFC" "ck !");
  std::vector<Core_UTF16> longText(600, 'q');
  longText.push_back(0);
  Core_StrUTF16ToStr(longText.data(), nullptr);
  EXPECT_EQ(std::strlen(Core_StrUTF16Buffer()), 511u);
}

TEST(MoreGamesUtils, LanguageBitsAndBankCodes) {
  struct Case {
    const char* language;
    uint32_t bits;
    const char* code;
  };
  // The language ends at the first _ . @ or : and is matched with its case, so de_AT.UTF-8 is
  // German, while DE falls back to English like an unknown or empty name.
  for (const Case& c : {Case{"ja", 2, "ja"}, Case{"de", 4, "de"}, Case{"fr", 8, "fr"}, Case{"it", 16, "it"},
                        Case{"es", 32, "es"}, Case{"en", 1, "en"}, Case{"pt", 1, "en"}, Case{"", 1, "en"},
                        Case{"de_AT.UTF-8", 4, "de"}, Case{"fr.UTF-8", 8, "fr"}, Case{"it@euro", 16, "it"},
                        Case{"es:en", 32, "es"}, Case{"C", 1, "en"}, Case{"DE", 1, "en"}}) {
    Core_SetSystemLanguageOverride(c.language);
    EXPECT_EQ(Core_GetSystemLanguage(), c.bits) << c.language;
    EXPECT_STREQ(Core_LanguageCodeForBits(Core_GetSystemLanguage()), c.code) << c.language;
  }
  // Combinations (the English fall-back of a German user) read the English bank.
  EXPECT_STREQ(Core_LanguageCodeForBits(4 | 1), "en");
  EXPECT_STREQ(Core_LanguageCodeForBits(2 | 8), "en");
  Core_SetSystemLanguageOverride(nullptr);
}

TEST(MoreGamesUtils, LanguageIsTakenOncePerProcess) {
  Core_SetSystemLanguageOverride(nullptr);
  setenv("LANGUAGE", "de_DE:en", 1);
  EXPECT_EQ(Core_GetSystemLanguage(), 4u);
  setenv("LANGUAGE", "fr", 1);
  EXPECT_EQ(Core_GetSystemLanguage(), 4u);
  unsetenv("LANGUAGE");
  Core_SetSystemLanguageOverride(nullptr);
}

TEST(MoreGamesUtils, ImageNamesCountBackwardsInBase26) {
  struct Case {
    uint32_t id;
    const char* name;
  };
  // Digits come least significant first, with z for 0 and a for 25. 26 = 0 + 1 x 26 gives zy, and
  // 51 = 25 + 1 x 26 gives ay. The largest id needs 7 letters and a NUL.
  for (const Case& c : {Case{0, "z"}, Case{1, "y"}, Case{25, "a"}, Case{26, "zy"}, Case{27, "yy"}, Case{51, "ay"},
                        Case{52, "zx"}, Case{676, "zzy"}, Case{0xFFFFFFFFu, "ecoincm"}}) {
    char name[16];
    MoreGames_ImageName(c.id, name);
    EXPECT_STREQ(name, c.name) << c.id;
  }
}

std::vector<std::string> g_opened;

TEST(MoreGamesLinks, OnlyWebLinksReachTheOpener) {
  mgtest::logLines().clear();
  Core_LogSink old = Core_SetLogSink(mgtest::recordLog);
  g_opened.clear();
  Core_SetLinkOpener([](const std::string& url) {
    g_opened.push_back(url);
    return true;
  });
  EXPECT_TRUE(Core_NetworkingGotoURL("http://example.invalid/a"));
  // The scheme is matched without regard to case, yet the opener gets the link in its original
  // spelling.
  EXPECT_TRUE(Core_NetworkingGotoURL("HTTPS://example.invalid/b?c=d"));
  for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "http://", "http://a b",
                          "http://a\nb", "ftp://example.invalid", "example.invalid", "$(reboot)"})
    EXPECT_FALSE(Core_NetworkingGotoURL(bad)) << bad;
  EXPECT_FALSE(Core_NetworkingGotoURL(nullptr));
  EXPECT_FALSE(Core_NetworkingGotoURL(("http://example.invalid/" + std::string(kCore_MaxLinkLength, 'a')).c_str()));
  EXPECT_EQ(g_opened, (std::vector<std::string>{"http://example.invalid/a", "HTTPS://example.invalid/b?c=d"}));
  // Nine strings, the null and the overlong link make eleven refusals, with one log line for each.
  EXPECT_EQ(mgtest::logLines().size(), 11u);
  Core_SetLinkOpener(nullptr);
  Core_SetLogSink(old);
}

}  // namespace
