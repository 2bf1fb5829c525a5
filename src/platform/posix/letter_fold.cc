/*
 * Folds names for comparison without case by giving each character a number that equals another's
 * when the two match. The factories pick the tables: the active code page's letter runs with one
 * table of capitals, or exFAT's capitals with UTF-8 reading. A comparison then measures a
 * character, turns its bytes into a Unicode value by UTF-8 decoding or the page's runs, and maps
 * that to its capital. Characters that the page's runs do not hold get keys above Unicode, so they
 * equal only themselves. Both tables are searched by halves and so must stay sorted.
 */
#include "platform/posix/letter_fold.h"

#include <algorithm>
#include <cstddef>

#include "platform/posix/exfat_upcase_table.h"
#include "text/code_page.h"

namespace platform {
namespace {

using letter_fold_tables::kPageCount;
using letter_fold_tables::kPages;
using letter_fold_tables::kUpperRangeCount;
using letter_fold_tables::kUpperRanges;
using letter_fold_tables::PageLetterRun;
using letter_fold_tables::UpperRange;

// Keys of characters that match only themselves lie above every character
// of Unicode, one for each code of the page.
constexpr std::uint32_t kOwnKeys = 0x110000;
constexpr std::uint32_t kLastOfThePlane = 0xFFFF;

bool InRange(const UpperRange& range, std::uint32_t c) {
  return c >= range.first && c <= range.last &&
         (c - range.first) % range.stride == 0;
}

std::uint32_t UpperOf(const UpperRange* ranges, std::size_t count,
                      std::uint32_t c) {
  const UpperRange* end = ranges + count;
  // Finds the first range whose last letter is not below `c`. As ranges are sorted and do not
  // overlap, no other can hold it, but `c` may still lie before this one or between its strides.
  const UpperRange* range = std::lower_bound(
      ranges, end, c,
      [](const UpperRange& r, std::uint32_t value) { return r.last < value; });
  if (range == end || !InRange(*range, c)) return c;
  // The cast makes a large delta a step down: 0xE4 with delta 0xFFE0 gives 0x100C4, cut to 0xC4.
  return static_cast<std::uint16_t>(c + range->delta);
}

}  // namespace

// The bytes of the well-formed UTF-8 sequence at `at`; 1 for ASCII and for
// any byte that begins none.
int LetterFold::Utf8SequenceBytes(const char* at) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(at);
  const unsigned lead = bytes[0];
  if (lead < 0xC2 || lead > 0xF4) return 1;
  const int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The second byte's range rules out overlong forms, surrogates and
  // characters beyond U+10FFFF.
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  // A name's ending zero fails this test and the loop's below, so a sequence cut short counts as
  // one byte and nothing past the zero is read.
  if (bytes[1] < low || bytes[1] > high) return 1;
  for (int i = 2; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 1;
  }
  return length;
}

namespace {

std::uint32_t DecodeUtf8(const char* at, int bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  std::uint32_t c = b[0] & (0x7Fu >> bytes);
  for (int i = 1; i < bytes; ++i) c = c << 6 | (b[i] & 0x3Fu);
  return c;
}

unsigned CodeOf(const char* at, int bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  return bytes == 1 ? b[0] : (unsigned{b[0]} << 8 | b[1]);
}

}  // namespace

LetterFold LetterFold::OfActiveCodePage() {
  LetterFold fold{};
  const UINT active = GetACP();
  fold.utf8_ = active == text::kUtf8;
  const auto* end = kPages + kPageCount;
  const auto* page = std::find_if(kPages, end, [active](const auto& p) {
    return p.code_page == active;
  });
  // Without a table for the page, a non-ASCII character outside UTF-8 matches only itself.
  fold.page_ = page != end ? page : nullptr;
  fold.upper_ = kUpperRanges;
  fold.upper_count_ = kUpperRangeCount;
  return fold;
}

LetterFold LetterFold::OfExfat() {
  LetterFold fold{};
  fold.utf8_ = true;
  fold.page_ = nullptr;
  fold.upper_ = exfat_upcase_table::kUpperRanges;
  fold.upper_count_ = exfat_upcase_table::kUpperRangeCount;
  return fold;
}

std::uint32_t LetterFold::UpperOf(std::uint32_t c) const {
  return platform::UpperOf(upper_, upper_count_, c);
}

std::uint32_t LetterFold::Key(const char* at, int bytes) const {
  const auto first = static_cast<unsigned char>(at[0]);
  if (bytes == 1 && first < 0x80) {
    return first >= 'a' && first <= 'z' ? first - ('a' - 'A') : first;
  }
  if (utf8_ && bytes > 1) {
    const std::uint32_t c = DecodeUtf8(at, bytes);
    return c <= kLastOfThePlane ? UpperOf(c) : c;  // the table maps units
  }
  const unsigned code = CodeOf(at, bytes);
  if (const std::uint32_t letter = LetterOf(code)) return UpperOf(letter);
  // Adding the code keeps these keys distinct: byte 0x80 gives 0x110080, which no decoded
  // character reaches.
  return kOwnKeys + code;
}

void LetterFold::SingleByteKeys(std::uint32_t (&keys)[256]) const {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const bool lower = byte >= 'a' && byte <= 'z';
    keys[byte] = byte < 0x80 ? byte - (lower ? 'a' - 'A' : 0) : kOwnKeys + byte;
  }
  if (page_ == nullptr) return;
  // The page's letters are sorted by code: those of one byte come first.
  for (std::size_t i = 0; i < page_->count && page_->runs[i].code < 256; ++i) {
    const PageLetterRun& run = page_->runs[i];
    // A run may go on past 0xFF; the second test keeps the write inside `keys`.
    for (unsigned k = 0; k < run.count && run.code + k < 256; ++k) {
      keys[run.code + k] = UpperOf(run.character + k);
    }
  }
}

bool LetterFold::SameName(const char* a, const char* b) const {
  while (*a != '\0' && *b != '\0') {
    const int a_bytes = CharacterBytes(a);
    const int b_bytes = CharacterBytes(b);
    // Keys are compared, not bytes, and each pointer moves by its own length, as a letter and its
    // capital may differ in size under UTF-8.
    if (Key(a, a_bytes) != Key(b, b_bytes)) return false;
    a += a_bytes;
    b += b_bytes;
  }
  // At least one name has ended here; they are equal only if both have.
  return *a == *b;
}

std::uint32_t LetterFold::LetterOf(unsigned code) const {
  if (page_ == nullptr) return 0;
  const PageLetterRun* end = page_->runs + page_->count;
  // The first run that begins after `code`; the one before it may hold it.
  const PageLetterRun* after = std::upper_bound(
      page_->runs, end, code,
      [](unsigned value, const PageLetterRun& run) { return value < run.code; });
  // `code` lies before the first run, so there is no run at after[-1].
  if (after == page_->runs) return 0;
  const PageLetterRun& run = after[-1];
  return code - run.code < run.count ? run.character + (code - run.code) : 0;
}

// Each call asks GetACP afresh; for many comparisons, keep one LetterFold.
bool SameNameIgnoringCase(const char* a, const char* b) {
  return LetterFold::OfActiveCodePage().SameName(a, b);
}

}  // namespace platform
