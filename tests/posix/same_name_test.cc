// Which names the POSIX stand-in takes for one: those that its search
// resolves to one another, the same but for the case of their letters, as
// Windows' search folds them under the active code page.
#include <gtest/gtest.h>

#include <string>

#include "name_pairs.h"
#include "platform/posix/letter_fold.h"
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

// Where no search says otherwise, every letter that might fold does: the
// fold of Unicode takes ı for a case of I and ſ for one of S.
TEST(PosixSameNameTest, WhereTheFileSystemIsNotKnownEveryLetterMayFold) {
  const ScopedCodePage utf8("C.UTF-8");
  const NamePair pairs[] = {
      {"\xC4\xB1.txt", "i.txt", true},  // ı
      {"\xC5\xBF", "s", true},          // ſ
  };
  ExpectSameNames(pairs);
}

// exFAT's table of capitals folds fewer letters, and reads the names as
// UTF-8 whatever the locale's page.
TEST(PosixSameNameTest, ExfatFoldsAsItsTableOfCapitals) {
  const NamePair pairs[] = {
      {"README.TXT", "readme.txt", true},
      {"\xC3\x84.TXT", "\xC3\xA4.txt", true},  // Ä and ä
      {"\xC4\xB1.txt", "i.txt", false},        // ı and i
      {"\xC4\xB1.txt", "I.TXT", false},        // ı and I
      {"\xC5\xBF", "s", false},                // ſ and s
      {"\xC2\xB5", "\xCE\xBC", false},         // µ and μ
      {"\xCE\xA3", "\xCF\x83", true},          // Σ and σ
  };
  for (const char* locale : {"C.UTF-8", "C", "ja_JP.SJIS"}) {
    const ScopedCodePage page(locale);
    const platform::LetterFold exfat = platform::LetterFold::OfExfat();
    for (const NamePair& pair : pairs) {
      SCOPED_TRACE(std::string(locale) + " " + pair.name);
      EXPECT_EQ(exfat.SameName(pair.name, pair.other), pair.same);
      EXPECT_EQ(exfat.SameName(pair.other, pair.name), pair.same);
    }
  }
}

}  // namespace
