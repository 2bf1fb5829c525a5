// What the active ANSI code page makes of the bytes of a name: which bytes
// begin a double-byte character, where each character ends, which are
// separators, and the fold of A to Z. The renamer and the POSIX stand-in
// both read names through here, so that the two agree on every byte. It asks
// the platform nothing: whoever starts the program hands it what the
// platform reports.
#ifndef KESTRIN_TEXT_CODE_PAGE_H_
#define KESTRIN_TEXT_CODE_PAGE_H_

#include <array>

#include "text/bounds.h"

namespace code_page {

// Fixes the lead bytes of `active`, the code page that the platform reports
// as active. The five double-byte code pages are known here, so that they
// come out the same whatever the platform lists; for any other, `reported`
// holds the ranges that the platform lists for it, or is null where it lists
// none. Called once at start, and again by a test that changes the code
// page. Until then no byte is a lead byte.
void SetUp(text::CodePage active, const text::Byte* reported);

// A code page that the program knows without asking: the most bytes that a
// character takes, and the lead-byte ranges as GetCPInfo lists them, pairs
// of first and last byte, zero after the last pair.
struct KnownCodePage {
  text::CodePage number;
  unsigned max_character_bytes;
  text::Byte lead_byte_ranges[text::kMaxLeadBytes];
};

// The Western single-byte code page, UTF-8 and the five double-byte code
// pages; null for any other. The POSIX stand-in reports these as GetCPInfo.
const KnownCodePage* Known(text::CodePage code_page);

// The lead-byte ranges of one of the five double-byte code pages. Null for
// any other code page, whose ranges the platform tells.
const text::Byte* KnownLeadByteRanges(text::CodePage code_page);

namespace detail {
// What SetUp fills. Every byte of every path is looked up here, so the
// lookup is inline.
extern std::array<bool, 256> lead_bytes;
}  // namespace detail

inline bool IsLeadByte(unsigned char byte) { return detail::lead_bytes[byte]; }

// The bytes of the character at `text`, 1 or 2: a lead byte takes the byte
// after it along, unless that byte is the zero end.
inline int CharacterBytes(const char* text) {
  return IsLeadByte(static_cast<unsigned char>(text[0])) && text[1] != '\0'
             ? 2
             : 1;
}

// The last character of `text` when it is a single byte; '\0' when `text` is
// empty or ends in a double-byte character. Read from the start, so that a
// second byte 0x5C is no backslash.
char LastSingleByteCharacter(const char* text);

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Whether `text` holds a `*` or a `?` of its own, read by characters, so
// that no second byte of a double-byte character counts as one. Win32 reads
// either as a wildcard wherever it stands, and on Win32 the `?` is also the
// default character, which stands for one the code page cannot carry.
bool HoldsWildcard(const char* text);

inline bool EndsInSeparator(const char* text) {
  return IsSeparator(LastSingleByteCharacter(text));
}

// A to Z to a to z; every other byte as it is.
inline char FoldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the characters at `a` and `b` are the same without regard to the
// case of A to Z; a double-byte character matches only itself, byte for byte.
bool SameCharacter(const char* a, const char* b);

// Whether two texts are the same, character by character, as SameCharacter
// compares them.
bool SameIgnoringCase(const char* a, const char* b);

}  // namespace code_page

#endif  // KESTRIN_TEXT_CODE_PAGE_H_
