#include "platform/posix_wildcard.h"

#include "platform/platform.h"
#include "posix/locale_environment.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

const MatchCase kCases[] = {
    {"*", "a", true},
    {"*.*", "noextension", true},
    {"*.*", ".hidden", true},
    {"*.TXT", "readme.txt", true},
    {"*.TXT", "README.TXT", true},
    {"*.TXT", "readme.txt.bak", false},
    {"*.TXT", "TXT", false},
    {"name.*", "name", true},
    {"name.*", "name.c", true},
    {"name.*", "names", false},
    {"README", "readme", true},
    {"README", "README.TXT", false},
    {"?", "a", true},
    {"?", "", false},
    {"?", "ab", false},
    {"a?c", "abc", true},
    {"a?c", "ac", false},
    {"*a*b", "xaxxab", true},
    {"*a*b", "xaxxa", false},
    {"a**b", "ab", true},
    {"*.", "name", true},
    {"x.*.*", "x", true},
    {"[ab]", "a", false},  // no bracket expressions in Win32 patterns
    {"[ab]", "[AB]", true},
    {"\xC4", "\xE4", false},  // only A to Z fold
    {"*Z", "az", true},
    {"@", "`", false},
};

TEST(WildcardTest, FollowsWin32Rules) {
  for (const MatchCase& c : kCases) {
    EXPECT_EQ(platform::MatchesWildcard(c.pattern, c.name), c.matches)
        << c.pattern << " against " << c.name;
  }
}

TEST(WildcardTest, ManyStarsAgainstALongName) {
  const std::string name(255, 'a');
  const std::string pattern = std::string(100, '*') + "b";
  EXPECT_FALSE(platform::MatchesWildcard(pattern.c_str(), name.c_str()));
}

// A double-byte character is one character to '?', and its trail byte is
// compared exactly: 0x83 0x41 is not 0x83 0x61.
TEST(WildcardTest, CodePage932CharactersAreWhole) {
  const ScopedCodePage shift_jis("ja_JP.SJIS");
  ASSERT_EQ(platform::GetACP(), 932u);
  EXPECT_TRUE(platform::MatchesWildcard("?.TXT", "\x83\x41.txt"));
  EXPECT_FALSE(platform::MatchesWildcard("??.TXT", "\x83\x41.txt"));
  EXPECT_FALSE(platform::MatchesWildcard("\x83\x61", "\x83\x41"));
  EXPECT_TRUE(platform::MatchesWildcard("\x95\x5C*", "\x95\x5C.txt"));
}

// A '*' that moves on does so by whole characters: it never stops on a
// trail byte, so 0x41 inside 0x83 0x41 is no 'A'.
TEST(WildcardTest, CodePage932StarMovesOnByCharacters) {
  const ScopedCodePage shift_jis("ja_JP.SJIS");
  ASSERT_EQ(platform::GetACP(), 932u);
  EXPECT_FALSE(platform::MatchesWildcard("*A", "\x83\x41"));
  EXPECT_FALSE(platform::MatchesWildcard("*a", "\x83\x41"));
  EXPECT_TRUE(platform::MatchesWildcard("*A", "\x83\x41" "a"));
  EXPECT_FALSE(platform::MatchesWildcard("*\\*", "\x95\x5C"));
  EXPECT_FALSE(platform::MatchesWildcard("*\x5C", "\x95\x5C"));
}

// The ends of each lead-byte range of code page 932: a lead byte takes the
// byte after it along, so "?" matches the pair whole.
TEST(WildcardTest, CodePage932EndsOfTheLeadByteRanges) {
  const ScopedCodePage shift_jis("ja_JP.SJIS");
  ASSERT_EQ(platform::GetACP(), 932u);
  for (const unsigned char lead : {0x81, 0x9F, 0xE0, 0xFC}) {
    const char pair[] = {static_cast<char>(lead), 0x40, 0};
    EXPECT_TRUE(platform::MatchesWildcard("?", pair)) << int{lead};
  }
  for (const unsigned char single : {0x80, 0xA0, 0xDF, 0xFD}) {
    const char pair[] = {static_cast<char>(single), 0x40, 0};
    EXPECT_TRUE(platform::MatchesWildcard("??", pair)) << int{single};
    EXPECT_FALSE(platform::MatchesWildcard("?", pair)) << int{single};
  }
}

}  // namespace
