#include "text/code_page.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace code_page {
namespace {

using text::Byte;
using text::CodePage;
using text::kMaxLeadBytes;

constexpr unsigned kDoubleByte = 2;

// The lead bytes of the double-byte pages are taken from here without
// asking the platform, so that these five come out the same whatever
// GetCPInfo reports.
constexpr KnownCodePage kKnownCodePages[] = {
    {1252, 1, {}},
    {65001, 4, {}},
    {932, kDoubleByte, {0x81, 0x9F, 0xE0, 0xFC}},
    {936, kDoubleByte, {0x81, 0xFE}},
    {949, kDoubleByte, {0x81, 0xFE}},
    {950, kDoubleByte, {0x81, 0xFE}},
    {1361, kDoubleByte, {0x81, 0xD3, 0xD8, 0xDE, 0xE0, 0xF9}},
};

// `ranges` holds kMaxLeadBytes bytes. The list ends at the first pair that
// holds a zero byte; a pair whose first byte lies above its last marks
// nothing.
void MarkLeadByteRanges(const Byte* ranges) {
  for (std::size_t i = 0; i + 1 < kMaxLeadBytes; i += 2) {
    const unsigned first = ranges[i];
    const unsigned last = ranges[i + 1];
    if (first == 0 || last == 0) return;
    for (unsigned byte = first; byte <= last; ++byte) {
      detail::lead_bytes[byte] = true;
    }
  }
}

}  // namespace

// Zero-initialised before any code runs: no static object's constructor can
// find it half made.
std::array<bool, 256> detail::lead_bytes{};

void SetUp(CodePage active, const Byte* reported) {
  detail::lead_bytes.fill(false);
  if (const Byte* known = KnownLeadByteRanges(active)) {
    MarkLeadByteRanges(known);
  } else if (reported != nullptr) {
    MarkLeadByteRanges(reported);
  }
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
