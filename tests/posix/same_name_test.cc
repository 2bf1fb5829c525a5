// Which names the POSIX stand-in takes for one: those that its search and
// its renames resolve to one another, the same but for the case of A to Z.
#include <gtest/gtest.h>

#include "name_pairs.h"

namespace {

TEST(PosixSameNameTest, NamesAreOneWhereTheyDifferInTheCaseOfAToZAlone) {
  const NamePair pairs[] = {
      {"README.TXT", "readme.txt", true},
      {"A?", "a?", true},
      {"\xC3\x84.TXT", "\xC3\xA4.txt", false},  // Ä and ä in UTF-8
      {"AB", "ABC", false},
      {"A.TXT", "B.TXT", false},
  };
  ExpectSameNames(pairs);
}

}  // namespace
