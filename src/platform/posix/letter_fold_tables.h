// The tables of the letter fold, written by scripts/make_letter_fold_tables.cc
// from glibc's towupper and iconv, and checked in: the program builds
// nothing at run time and loads no conversion module.
#ifndef KESTRIN_PLATFORM_POSIX_LETTER_FOLD_TABLES_H_
#define KESTRIN_PLATFORM_POSIX_LETTER_FOLD_TABLES_H_

#include <cstddef>
#include <cstdint>

namespace platform::letter_fold_tables {

// The letters first, first + stride, ... up to last have their upper case
// at `delta` from them, modulo 2^16: every letter and its upper case are
// units of the Basic Multilingual Plane. Sorted, none overlapping another.
struct UpperRange {
  std::uint16_t first;
  std::uint16_t last;
  std::uint16_t delta;
  std::uint16_t stride;
};
extern const UpperRange kUpperRanges[];
extern const std::size_t kUpperRangeCount;

// Characters of a code page beyond ASCII (one byte, or lead byte and trail
// byte as one number): the `count` codes from `code` on are the characters
// of Unicode from `character` on, in turn.
struct PageLetterRun {
  std::uint16_t code;
  std::uint16_t character;
  std::uint16_t count;
};

// The characters of one code page that share their upper case with another
// character of the page, in runs sorted by code, none overlapping another.
struct PageLetters {
  unsigned code_page;
  const PageLetterRun* runs;
  std::size_t count;
};
extern const PageLetters kPages[];
extern const std::size_t kPageCount;

}  // namespace platform::letter_fold_tables

#endif  // KESTRIN_PLATFORM_POSIX_LETTER_FOLD_TABLES_H_
