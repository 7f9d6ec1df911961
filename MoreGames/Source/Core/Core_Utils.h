// String, file-name and language utilities of the module. Texts in UTF-16
// are arrays of 16-bit units ending in a 0 unit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace moregames {

using Core_UTF16 = uint16_t;

// Language bits.
enum : uint32_t {
  kCore_LangEnglish = 1,
  kCore_LangJapanese = 2,
  kCore_LangGerman = 4,
  kCore_LangFrench = 8,
  kCore_LangItalian = 16,
  kCore_LangSpanish = 32,
};

// The bit of a language code ("de" 4, ...; anything else English).
uint32_t Core_LanguageBitsForCode(const char* code);
// The code of a string bank for language bits: "ja", "de", "fr", "it", "es"
// for a single one of those bits, else "en".
const char* Core_LanguageCodeForBits(uint32_t bits);
// The bit of the user's first preferred language, taken once per process:
// the first of LANGUAGE, LC_ALL and LANG that is set, cut before '_', '.',
// '@' or ':'.
uint32_t Core_GetSystemLanguage();
// Replaces the user's language code (null: read the environment again).
void Core_SetSystemLanguageOverride(const char* code);

// Compares two 8-bit strings without regard to case (their first 511
// characters); null counts as "".
int stricmp(const char* a, const char* b);

// 8-bit copy of a UTF-16 text: units below 256 as they are, others as a
// space; returns the position of the terminator written. A null `out` writes
// into an internal buffer of 511 characters.
char* Core_StrUTF16ToStr(const Core_UTF16* text, char* out);
// The same, reading at most maxUnits units and writing at most maxUnits
// characters before the terminator.
char* Core_StrUTF16ToStrN(const Core_UTF16* text, size_t maxUnits, char* out);
// The internal buffer of the copy above.
const char* Core_StrUTF16Buffer();
// Units before the terminator.
size_t Core_StrLen(const Core_UTF16* text);

// The last "." of the name and what follows, looked for from the end down to
// the second character; null when there is none.
const char* Core_GetFileExtension(const char* name);

}  // namespace moregames
