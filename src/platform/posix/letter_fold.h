// Which characters of a name are one to Windows' search: as the volume's
// upcase table has it, every letter with a simple upper case in Unicode
// matches that upper case (ä and Ä, ａ and Ａ), not A to Z alone. The fold
// follows the active code page: the single-byte page's letters, those that
// the double-byte pages carry, and under UTF-8 every letter of the Basic
// Multilingual Plane. The rename itself still changes A to Z alone.
#ifndef KESTRIN_PLATFORM_POSIX_LETTER_FOLD_H_
#define KESTRIN_PLATFORM_POSIX_LETTER_FOLD_H_

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "platform/posix/letter_fold_tables.h"
#include "text/code_page.h"

namespace platform {

// The fold of one code page, fixed when it is made.
// cppcheck-suppress noConstructor
class LetterFold {
 public:
  // The fold of the code page that GetACP reports now.
  static LetterFold OfActiveCodePage();

  // exFAT's own: names are UTF-8 there whatever the locale (its drivers
  // convert them so), each character folded by the volume's table of
  // capitals.
  static LetterFold OfExfat();

  // The bytes of the character at `at`: as the character model reads it,
  // but under UTF-8 a whole well-formed sequence, so that a letter beyond
  // ASCII is one character.
  // Inline, as the search reads every byte of a directory through it.
  [[nodiscard]] int CharacterBytes(const char* at) const {
    if (static_cast<unsigned char>(*at) < 0x80) return 1;  // no lead byte
    return utf8_ ? Utf8SequenceBytes(at) : code_page::CharacterBytes(at);
  }

  // The same number for two characters exactly when they match; a
  // character that matches no other has a number of its own.
  [[nodiscard]] std::uint32_t Key(const char* at, int bytes) const;

  // The key of each byte as a character of its own, at once: what Key
  // gives for each, without a search for each.
  void SingleByteKeys(std::uint32_t (&keys)[256]) const;

  // Whether two names are the same but for the case of their letters.
  [[nodiscard]] bool SameName(const char* a, const char* b) const;

 private:
  static int Utf8SequenceBytes(const char* at);
  // The character of Unicode that a letter of the page beyond ASCII is;
  // 0 for any other code.
  [[nodiscard]] std::uint32_t LetterOf(unsigned code) const;
  [[nodiscard]] std::uint32_t UpperOf(std::uint32_t c) const;

  // No initializers, so that a holder in static storage needs no
  // constructor; OfActiveCodePage and OfExfat set them all.
  const letter_fold_tables::PageLetters* page_;
  bool utf8_;
  const letter_fold_tables::UpperRange* upper_;  // the table of capitals
  std::size_t upper_count_;
};

// Whether two names are one name to a file system that ignores case as
// Windows does, under the active code page.
bool SameNameIgnoringCase(const char* a, const char* b);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_LETTER_FOLD_H_
