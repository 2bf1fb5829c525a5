// What the active ANSI code page makes of the bytes of a name: which bytes
// begin a double-byte character and which can end one, where each character
// ends, which are separators, where the directory part of a path ends, and
// the fold of A to Z. The renamer and the POSIX stand-in both read names
// through here, so that the two agree on every byte. It asks the platform
// nothing: whoever starts the program hands it what the platform reports.
#ifndef KESTRIN_TEXT_CODE_PAGE_H_
#define KESTRIN_TEXT_CODE_PAGE_H_

#include <array>
#include <cstddef>

#include "text/bounds.h"

namespace code_page {

// Fixes the lead and trail bytes of `active`, the code page that the
// platform reports as active. The double-byte code pages of Windows (and
// the two EUC pages that the POSIX stand-in reports) are known here, so
// that they come out the same whatever the platform lists; for any other,
// `reported` holds the lead-byte ranges that the platform lists for it, or is
// null where it lists none, and its trail bytes are those of
// kUnknownTrailByteRanges. Called once at start, and again by a test that
// changes the code page. Until then no byte is a lead byte.
void SetUp(text::CodePage active, const text::Byte* reported);

// Ranges of trail bytes, pairs of first and last byte, zero after the last.
constexpr unsigned kMaxTrailBytes = 8;

// The trail bytes of a double-byte code page that only the platform knows,
// whose own are not told: the bytes from 0x40 up that any known page takes,
// 0x40 to 0x7E and 0x80 to 0xFE. So no byte below 0x40, the slash, the dot
// and the zero end among them, ever ends a character there.
extern const text::Byte kUnknownTrailByteRanges[kMaxTrailBytes];

// A code page that the program knows without asking: the most bytes that a
// character takes, the lead-byte ranges as GetCPInfo lists them, pairs of
// first and last byte, zero after the last pair, and the trail-byte ranges
// alike: the bytes that the page reads as the second of a character.
struct KnownCodePage {
  text::CodePage number;
  unsigned max_character_bytes;
  text::Byte lead_byte_ranges[text::kMaxLeadBytes];
  text::Byte trail_byte_ranges[kMaxTrailBytes];
};

// The Western single-byte code page, those of ISO 8859, US-ASCII, UTF-8,
// the five double-byte code pages and the two EUC pages; null for any
// other. The POSIX stand-in
// reports these as GetCPInfo.
const KnownCodePage* Known(text::CodePage code_page);

// The lead-byte ranges of one of the known double-byte code pages. Null for
// any other code page, whose ranges the platform tells.
const text::Byte* KnownLeadByteRanges(text::CodePage code_page);

namespace detail {
// What SetUp fills. Every byte of every path is looked up here, so the
// lookup is inline.
extern std::array<bool, 256> lead_bytes;
extern std::array<bool, 256> trail_bytes;
// Whether the slash is neither a lead byte nor a trail byte, so that each
// slash byte is a character of its own (on every page that the program
// knows).
extern bool slash_stands_alone;
extern bool any_lead_byte;
}  // namespace detail

// Whether the active page has a lead byte at all: where it has none, every
// byte is a character of its own.
inline bool HasLeadBytes() { return detail::any_lead_byte; }

inline bool IsLeadByte(unsigned char byte) { return detail::lead_bytes[byte]; }

// Whether the active page reads `byte` as the second byte of a character.
// The zero end never is, nor any separator or dot but the backslash 0x5C
// of the pages that take it (932, 936, 950, 1361).
inline bool IsTrailByte(unsigned char byte) {
  return detail::trail_bytes[byte];
}

// The bytes of the character at `text`, 1 or 2: a lead byte takes the byte
// after it along where that byte is a trail byte of the page, and stands
// alone before any other (a native name may end in a lead byte, and the
// slash after it then still separates). Every step through a name goes by
// this one rule.
inline int CharacterBytes(const char* text) {
  return IsLeadByte(static_cast<unsigned char>(text[0])) &&
                 IsTrailByte(static_cast<unsigned char>(text[1]))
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

// Where the name of `path` begins: right after its last separator, of
// either kind, read by characters; `path` itself where it holds none. The
// one place where a path is cut into its directory and its name, for the
// renamer and the POSIX stand-in alike.
const char* AfterLastSeparator(const char* path);

// The length of `name` where it names one entry of a directory and nothing
// else, as a rename by name takes it; kNoEntryName where it is empty, `.` or
// `..`, which name directories themselves, or holds a separator, which would
// lead into another directory. A slash byte counts wherever it stands (no
// code page has it as the second byte of a character, and on POSIX it
// always separates); a backslash byte, only as a character of its own.
constexpr std::size_t kNoEntryName = static_cast<std::size_t>(-1);
std::size_t EntryNameLength(const char* name);

// The separator that `path` uses: its first one, read by characters ('\\'
// in a Win32 full path, '/' in a POSIX one); a backslash where it holds
// none. A separator put into a path is of that kind, so that the path stays
// in its own form.
char SeparatorOf(const char* path);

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
