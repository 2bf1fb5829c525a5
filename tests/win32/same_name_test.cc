// Which names the Win32 layer takes for one: those that Windows and Wine
// compare as one without regard to case, over all of Unicode, as a twin
// lookup must. Run under Wine with code page 1252.
//
// This header goes first: <windows.h> defines MAX_PATH as a macro, which
// would rewrite its constant.
// clang-format off
#include "platform/platform.h"

#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include "name_pairs.h"

namespace {

TEST(Win32SameNameTest, CapitalsBeyondAToZAreOneWithTheirSmallLetters) {
  ASSERT_EQ(::GetACP(), 1252u) << "the test expects code page 1252";
  const NamePair pairs[] = {
      {"README.TXT", "readme.txt", true},
      {"\xC4.TXT", "\xE4.txt", true},    // Ä, ä
      {"\xC9" "A.TXT", "\xE9" "a.TXT", true},  // ÉA, éa
      {"\xC4.TXT", "A.TXT", false},       // no fold drops an accent
      {"AB", "ABC", false},
      {"A.TXT", "B.TXT", false},
  };
  ExpectSameNames(pairs);
}

}  // namespace
