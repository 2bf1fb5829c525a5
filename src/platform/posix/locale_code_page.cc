// POSIX names are bytes in the character set of the locale. The stand-in
// reads that set's name from the environment, without selecting a locale,
// and reports it as the Windows code page of the same encoding. What each
// code page holds is the character model's own table.
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "text/code_page.h"

namespace platform {
namespace {

constexpr UINT kCodePageWestern = 1252;

struct CharacterSet {
  const char* name;  // upper case, without '-' and '_'
  UINT code_page;
};

constexpr CharacterSet kCharacterSets[] = {
    {"SHIFTJIS", 932}, {"SJIS", 932},     {"CP932", 932},   {"GBK", 936},
    {"GB2312", 936},   {"GB18030", 936},  {"CP936", 936},   {"CP949", 949},
    {"UHC", 949},      {"BIG5", 950},     {"BIG5HKSCS", 950},
    {"CP950", 950},    {"JOHAB", 1361},   {"UTF8", text::kUtf8},
};

// "ja_JP.Shift_JIS@euro" gives "SHIFTJIS".
void NormalizedCharacterSet(const char* locale, char (&normalized)[32]) {
  normalized[0] = '\0';
  const char* dot = std::strchr(locale, '.');
  if (dot == nullptr) return;
  std::size_t length = 0;
  for (const char* p = dot + 1; *p != '\0' && *p != '@'; ++p) {
    if (*p == '-' || *p == '_') continue;
    if (length + 1 == sizeof normalized) break;
    const char c = *p;
    normalized[length++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  normalized[length] = '\0';
}

const char* LocaleFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "";
}

}  // namespace

UINT GetACP() {
  char normalized[32];
  NormalizedCharacterSet(LocaleFromEnvironment(), normalized);
  for (const CharacterSet& set : kCharacterSets) {
    if (std::strcmp(set.name, normalized) == 0) return set.code_page;
  }
  return kCodePageWestern;
}

// Every locale that is read as the Western page is single-byte: C, POSIX,
// ISO 8859 and any that is not known.
BOOL SingleByteC1IsControl() { return GetACP() == kCodePageWestern ? 1 : 0; }

BOOL GetCPInfo(UINT code_page, CPINFO* info) {
  *info = CPINFO{};
  info->DefaultChar[0] = '?';
  const code_page::KnownCodePage* known = code_page::Known(code_page);
  if (known == nullptr) return 0;
  info->MaxCharSize = known->max_character_bytes;
  std::memcpy(info->LeadByte, known->lead_byte_ranges, MAX_LEADBYTES);
  return 1;
}

}  // namespace platform
