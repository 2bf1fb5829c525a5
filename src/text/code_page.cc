#include "text/code_page.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace code_page {
namespace {

using text::Byte;
using text::CodePage;
using text::kMaxLeadBytes;

constexpr unsigned kDoubleByte = 2;

// The lead and trail bytes of the double-byte pages are taken from here
// without asking the platform, so that these come out the same whatever
// GetCPInfo reports. The trail bytes are those that glibc's iconv takes
// after some lead byte of each page (GBK for 936, UHC for 949, Big5 for
// 950); only 949 leaves out the backslash. The two EUC pages (51932,
// 51949) are reported by the POSIX stand-in alone, for the locales of
// those sets: every byte of their characters lies above ASCII, the two
// single shifts of EUC-JP (0x8E, 0x8F) among the lead bytes; a character
// of three bytes is read as two and one, none of them a letter. Windows'
// pages of ISO 8859 (28591 on) are the stand-in's for the locales of those
// sets; US-ASCII (20127) for any other set that no Windows page holds.
constexpr KnownCodePage kKnownCodePages[] = {
    {1252, 1, {}, {}},
    {28591, 1, {}, {}},
    {28592, 1, {}, {}},
    {28594, 1, {}, {}},
    {28595, 1, {}, {}},
    {28597, 1, {}, {}},
    {28603, 1, {}, {}},
    {28605, 1, {}, {}},
    {20127, 1, {}, {}},
    {text::kUtf8, 4, {}, {}},
    {51932, kDoubleByte, {0x8E, 0x8F, 0xA1, 0xFE}, {0xA1, 0xFE}},
    {51949, kDoubleByte, {0xA1, 0xFE}, {0xA1, 0xFE}},
    {932, kDoubleByte, {0x81, 0x9F, 0xE0, 0xFC}, {0x40, 0x7E, 0x80, 0xFC}},
    {936, kDoubleByte, {0x81, 0xFE}, {0x40, 0x7E, 0x80, 0xFE}},
    {949, kDoubleByte, {0x81, 0xFE}, {0x41, 0x5A, 0x61, 0x7A, 0x81, 0xFE}},
    {950, kDoubleByte, {0x81, 0xFE}, {0x40, 0x7E, 0xA1, 0xFE}},
    {1361, kDoubleByte, {0x81, 0xD3, 0xD8, 0xDE, 0xE0, 0xF9},
     {0x31, 0x7E, 0x81, 0xFE}},
};

// `ranges` holds `size` bytes. The list ends at the first pair that holds a
// zero byte; a pair whose first byte lies above its last marks nothing.
void MarkRanges(const Byte* ranges, std::size_t size,
                std::array<bool, 256>& marks) {
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const unsigned first = ranges[i];
    const unsigned last = ranges[i + 1];
    if (first == 0 || last == 0) return;
    for (unsigned byte = first; byte <= last; ++byte) marks[byte] = true;
  }
}

}  // namespace

const Byte kUnknownTrailByteRanges[kMaxTrailBytes] = {0x40, 0x7E, 0x80, 0xFE};

// Zero-initialised before any code runs: no static object's constructor can
// find them half made.
std::array<bool, 256> detail::lead_bytes{};
std::array<bool, 256> detail::trail_bytes{};
bool detail::slash_stands_alone = true;
bool detail::any_lead_byte = false;

void SetUp(CodePage active, const Byte* reported) {
  detail::lead_bytes.fill(false);
  detail::trail_bytes.fill(false);
  const KnownCodePage* known = Known(active);
  if (KnownLeadByteRanges(active) != nullptr) {
    MarkRanges(known->lead_byte_ranges, kMaxLeadBytes, detail::lead_bytes);
    MarkRanges(known->trail_byte_ranges, kMaxTrailBytes, detail::trail_bytes);
  } else if (reported != nullptr) {
    MarkRanges(reported, kMaxLeadBytes, detail::lead_bytes);
    MarkRanges(kUnknownTrailByteRanges, kMaxTrailBytes, detail::trail_bytes);
  }
  detail::slash_stands_alone = !IsLeadByte('/') && !IsTrailByte('/');
  detail::any_lead_byte =
      std::find(detail::lead_bytes.begin(), detail::lead_bytes.end(), true) !=
      detail::lead_bytes.end();
}

const KnownCodePage* Known(CodePage code_page) {
  const KnownCodePage* known = std::find_if(
      std::begin(kKnownCodePages), std::end(kKnownCodePages),
      [code_page](const KnownCodePage& page) {
        return page.number == code_page;
      });
  return known != std::end(kKnownCodePages) ? known : nullptr;
}

const Byte* KnownLeadByteRanges(CodePage code_page) {
  const KnownCodePage* known = Known(code_page);
  return known != nullptr && known->max_character_bytes == kDoubleByte
             ? known->lead_byte_ranges
             : nullptr;
}

char LastSingleByteCharacter(const char* text) {
  char last = '\0';
  for (const char* p = text; *p != '\0';) {
    const int bytes = CharacterBytes(p);
    last = bytes == 1 ? *p : '\0';
    p += bytes;
  }
  return last;
}

namespace {

// Where the name of `path` begins, read from its first character on: every
// character is stepped through.
const char* AfterLastSeparatorCharacter(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; p += CharacterBytes(p)) {
    if (CharacterBytes(p) == 1 && IsSeparator(*p)) name = p + 1;
  }
  return name;
}

}  // namespace

// Each rename cuts two full paths, so the directory part is not read again
// character by character where a shorter way gives the same answer. A
// slash that is neither a lead byte nor a trail byte is a character of its
// own wherever it stands, and a character begins right after it: the last
// slash byte is a separator, and only what follows it can hold a later
// one, a backslash. The last backslash byte begins a character where the
// byte before it is no lead byte, and is then a separator unless it leads
// a character itself; only where either is unsure is the rest read by
// characters.
const char* AfterLastSeparator(const char* path) {
  if (!detail::slash_stands_alone) return AfterLastSeparatorCharacter(path);
  const char* slash = std::strrchr(path, '/');
  const char* rest = slash != nullptr ? slash + 1 : path;
  const char* backslash = std::strrchr(rest, '\\');
  if (backslash == nullptr) return rest;
  const bool begins_character = backslash == rest || !IsLeadByte(backslash[-1]);
  if (begins_character && CharacterBytes(backslash) == 1) return backslash + 1;
  return AfterLastSeparatorCharacter(rest);
}

// One pass over a name that holds no separator byte, which measures it too.
std::size_t EntryNameLength(const char* name) {
  const std::size_t length = std::strcspn(name, "/\\");
  if (name[length] == '/') return kNoEntryName;
  if (name[length] == '\\') {
    return AfterLastSeparator(name) == name && std::strchr(name, '/') == nullptr
               ? std::strlen(name)
               : kNoEntryName;
  }
  const bool dots =
      name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.'));
  return length == 0 || dots ? kNoEntryName : length;
}

char SeparatorOf(const char* path) {
  for (const char* p = path; *p != '\0'; p += CharacterBytes(p)) {
    if (CharacterBytes(p) == 1 && IsSeparator(*p)) return *p;
  }
  return '\\';
}

bool HoldsWildcard(const char* text) {
  for (const char* p = text; *p != '\0'; p += CharacterBytes(p)) {
    if (CharacterBytes(p) == 1 && (*p == '*' || *p == '?')) return true;
  }
  return false;
}

bool SameCharacter(const char* a, const char* b) {
  const int bytes = CharacterBytes(a);
  if (bytes != CharacterBytes(b)) return false;
  if (bytes == 1) return FoldCase(a[0]) == FoldCase(b[0]);
  return a[0] == b[0] && a[1] == b[1];
}

bool SameIgnoringCase(const char* a, const char* b) {
  while (SameCharacter(a, b)) {
    if (*a == '\0') return true;
    const int bytes = CharacterBytes(a);
    a += bytes;
    b += bytes;
  }
  return false;
}

}  // namespace code_page
