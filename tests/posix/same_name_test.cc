// Which names the POSIX stand-in takes for one: those that its search
// resolves to one another, the same but for the case of their letters, as
// Windows' search folds them under the active code page.
#include <gtest/gtest.h>

#include "name_pairs.h"
#include "posix/locale_environment.h"

namespace {

TEST(PosixSameNameTest, NamesAreOneWhereTheyDifferInTheCaseOfTheirLetters) {
  const ScopedCodePage utf8("C.UTF-8");
  const NamePair pairs[] = {
      {"README.TXT", "readme.txt", true},
      {"A?", "a?", true},
      {"\xC3\x84.TXT", "\xC3\xA4.txt", true},   // Ä and ä
      {"\xC3\x84.TXT", "\xC3\x85.txt", false},  // Ä and Å
      {"AB", "ABC", false},
      {"A.TXT", "B.TXT", false},
  };
  ExpectSameNames(pairs);
}

TEST(PosixSameNameTest, UnderShiftJisASecondByteAToZIsNoLetter) {
  const ScopedCodePage shift_jis("ja_JP.SJIS");
  const NamePair pairs[] = {
      {"\x83\x41", "\x83\x61", false},  // two characters, not two cases
      {"\x82\x60.TXT", "\x82\x81.txt", true},  // fullwidth A and a
  };
  ExpectSameNames(pairs);
}

}  // namespace
