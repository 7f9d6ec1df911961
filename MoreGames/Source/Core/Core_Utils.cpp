/*
 * Turns the user's language setting into one bit and offers small text helpers. The language is
 * worked out on the first request and cached until an override clears g_languageTaken. Narrowing
 * from UTF-16 goes through Core_StrUTF16ToStrN; with a null output it writes to one shared buffer,
 * so each such call replaces the last result.
 */
#include "MoreGames/Source/Core/Core_Utils.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace moregames {

namespace {

bool g_languageTaken = false;
uint32_t g_languageBits = kCore_LangEnglish;
bool g_overridden = false;
std::string g_override;

char g_utf16Buffer[512];

std::string firstPreferredLanguage() {
  if (g_overridden) return g_override;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return std::string();
}

}  // namespace

uint32_t Core_LanguageBitsForCode(const char* code) {
  if (!code) return kCore_LangEnglish;
  if (std::strcmp(code, "ja") == 0) return kCore_LangJapanese;
  if (std::strcmp(code, "de") == 0) return kCore_LangGerman;
  if (std::strcmp(code, "fr") == 0) return kCore_LangFrench;
  if (std::strcmp(code, "it") == 0) return kCore_LangItalian;
  if (std::strcmp(code, "es") == 0) return kCore_LangSpanish;
  return kCore_LangEnglish;
}

const char* Core_LanguageCodeForBits(uint32_t bits) {
  switch (bits) {
    case kCore_LangJapanese: return "ja";
    case kCore_LangGerman: return "de";
    case kCore_LangFrench: return "fr";
    case kCore_LangItalian: return "it";
    case kCore_LangSpanish: return "es";
    default: return "en";
  }
}

uint32_t Core_GetSystemLanguage() {
  if (!g_languageTaken) {
    std::string code = firstPreferredLanguage();
    // Leaves the bare language code: "de_AT.UTF-8" becomes "de", and a list such as "fr:de"
    // becomes "fr".
    const size_t cut = code.find_first_of("_.@:");
    if (cut != std::string::npos) code.resize(cut);
    g_languageBits = Core_LanguageBitsForCode(code.c_str());
    g_languageTaken = true;
  }
  return g_languageBits;
}

void Core_SetSystemLanguageOverride(const char* code) {
  g_overridden = code != nullptr;
  g_override = code ? code : "";
  g_languageTaken = false;
}

int stricmp(const char* a, const char* b) {
  char la[512], lb[512];
  auto lower = [](const char* s, char* out) {
    size_t i = 0;
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (; s && s[i] && i < 511; ++i) out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    out[i] = '\0';
  };
  lower(a, la);
  lower(b, lb);
  return std::strcmp(la, lb);
}

// The output needs room for maxUnits + 1 characters. A null text gives an empty string.
char* Core_StrUTF16ToStrN(const Core_UTF16* text, size_t maxUnits, char* out) {
  size_t i = 0;
  for (; text && i < maxUnits && text[i]; ++i) out[i] = text[i] < 256 ? static_cast<char>(text[i]) : ' ';
  out[i] = '\0';
  return out + i;
}

char* Core_StrUTF16ToStr(const Core_UTF16* text, char* out) {
  if (!out) return Core_StrUTF16ToStrN(text, sizeof g_utf16Buffer - 1, g_utf16Buffer);
  // Nothing bounds the copy here, so the caller's buffer must hold the whole text and its
  // terminator.
  return Core_StrUTF16ToStrN(text, SIZE_MAX, out);
}

const char* Core_StrUTF16Buffer() { return g_utf16Buffer; }

size_t Core_StrLen(const Core_UTF16* text) {
  size_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

const char* Core_GetFileExtension(const char* name) {
  if (!name) return nullptr;
  const size_t n = std::strlen(name);
  // The test comes before the step down, so i runs from n - 1 to 1: "a.txt" gives ".txt", but
  // ".txt" gives null.
  for (size_t i = n; i-- > 1;) {
    if (name[i] == '.') return name + i;
  }
  return nullptr;
}

}  // namespace moregames
