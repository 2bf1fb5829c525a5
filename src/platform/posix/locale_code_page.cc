// POSIX names are bytes in the character set of the locale. The stand-in
// asks the C library which set the locale that the environment names
// selects, without selecting it for the process, and reads the set's name
// from the locale's own name only where the library has no such locale.
// A set that a Windows code page holds byte for byte is reported as that
// page: ISO 8859-1, -2, -4, -5, -7, -13 and -15 as Windows' 28591 on, each
// letter matching its upper case where the set holds both. Any other is
// reported as a page that reads A to Z alone as letters: the EUC pages,
// whose characters the character model knows and none of whose bytes is a
// letter, and for every other set Windows' US-ASCII, every byte beyond it a
// character of its own. So are ISO 8859-3 and -9, though Windows has pages
// of them: the table of capitals here folds their dotless i to I, which
// Windows' own (as exFAT volumes carry it) keeps apart. What each code page
// holds is the character model's own table.
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/platform.h"
#include "text/code_page.h"

namespace platform {
namespace {

constexpr UINT kCodePageWestern = 1252;
constexpr UINT kCodePageLatin1 = 28591;
constexpr UINT kCodePageLatin2 = 28592;
constexpr UINT kCodePageLatin4 = 28594;
constexpr UINT kCodePageIsoCyrillic = 28595;
constexpr UINT kCodePageIsoGreek = 28597;
constexpr UINT kCodePageLatin7 = 28603;
constexpr UINT kCodePageLatin9 = 28605;
constexpr UINT kCodePageAscii = 20127;
constexpr UINT kCodePageEucJapanese = 51932;
constexpr UINT kCodePageEucKorean = 51949;

struct CharacterSet {
  const char* name;  // upper case, without '-' and '_'
  UINT code_page;
};

// The C locale's set is ASCII: its bytes beyond ASCII are read by the
// Western page, as Wine reads them there; so is a locale without a set of
// its own that the library does not have ("" here).
constexpr CharacterSet kCharacterSets[] = {
    {"SHIFTJIS", 932},
    {"SJIS", 932},
    {"CP932", 932},
    {"WINDOWS31J", 932},
    {"GBK", 936},
    {"GB2312", 936},
    {"GB18030", 936},
    {"CP936", 936},
    {"CP949", 949},
    {"UHC", 949},
    {"BIG5", 950},
    {"BIG5HKSCS", 950},
    {"CP950", 950},
    {"JOHAB", 1361},
    {"UTF8", text::kUtf8},
    {"CP1252", 1252},
    {"WINDOWS1252", 1252},
    {"ANSIX3.41968", 1252},
    {"ASCII", 1252},
    {"USASCII", 1252},
    {"", 1252},
    {"ISO88591", kCodePageLatin1},
    {"ISO88592", kCodePageLatin2},
    {"ISO88594", kCodePageLatin4},
    {"ISO88595", kCodePageIsoCyrillic},
    {"ISO88597", kCodePageIsoGreek},
    {"ISO885913", kCodePageLatin7},
    {"ISO885915", kCodePageLatin9},
    {"EUCJP", kCodePageEucJapanese},
    {"EUCKR", kCodePageEucKorean},
};

// "Shift_JIS@euro" gives "SHIFTJIS".
void Normalize(const char* set, char (&normalized)[32]) {
  std::size_t length = 0;
  for (const char* p = set; *p != '\0' && *p != '@'; ++p) {
    if (*p == '-' || *p == '_') continue;
    if (length + 1 == sizeof normalized) break;
    const char c = *p;
    normalized[length++] =
        (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  normalized[length] = '\0';
}

const char* LocaleFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "C";
}

// The character set of `locale` as the C library has it ("zh_TW" is Big5
// there), else the text after the dot of its name.
void CharacterSetOf(const char* locale, char (&normalized)[32]) {
  const locale_t selected = newlocale(LC_CTYPE_MASK, locale, locale_t{});
  if (selected != locale_t{}) {
    Normalize(nl_langinfo_l(CODESET, selected), normalized);
    freelocale(selected);
    return;
  }
  const char* dot = std::strchr(locale, '.');
  Normalize(dot != nullptr ? dot + 1 : "", normalized);
}

}  // namespace

UINT GetACP() {
  char normalized[32];
  CharacterSetOf(LocaleFromEnvironment(), normalized);
  for (const CharacterSet& set : kCharacterSets) {
    if (std::strcmp(set.name, normalized) == 0) return set.code_page;
  }
  return kCodePageAscii;
}

// Every page but UTF-8 and the double-byte ones of Windows holds C1
// controls at 0x80 to 0x9F: the Western page as the C locale reads it,
// ISO 8859 and the EUC sets (whose two lead bytes there begin characters).
BOOL SingleByteC1IsControl() {
  constexpr UINT kWithC1[] = {
      kCodePageWestern,     kCodePageLatin1,     kCodePageLatin2,
      kCodePageLatin4,      kCodePageIsoCyrillic, kCodePageIsoGreek,
      kCodePageLatin7,      kCodePageLatin9,     kCodePageAscii,
      kCodePageEucJapanese, kCodePageEucKorean};
  const UINT* end = std::end(kWithC1);
  return std::find(std::begin(kWithC1), end, GetACP()) != end ? 1 : 0;
}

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
