#include "platform/posix/wildcard.h"

#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "posix/locale_environment.h"

#include <gtest/gtest.h>

namespace {

// One pattern read for one name, as the stand-in's search reads it.
bool MatchesWildcard(const char* pattern, const char* name) {
  platform::WildcardPattern read;
  return read.Read(pattern) && read.Matches(name);
}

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
    {"*Z", "az", true},
    {"@", "`", false},
    // A '?' takes no dot; before a dot or at the end it may match nothing.
    {"??", "a", true},
    {"a?", "a", true},
    {"a?a", "a.a", false},
    {"?a", ".a", false},
    {"??.", "ab", true},
    {"?.??.", ".a", true},
    {"?.??.", "ab.c", false},
    {"*?", "ab", true},
    // A '*' before a dot stops at the last dot; a dot before a wildcard or
    // at the end matches a dot or the end.
    {"*..*", "a.b", false},
    {"*..*", "a..b", true},
    {"*..*", ".a..a", true},
    {"*.", "a.b", false},
    {"*.?", "ab", true},
    {"*.TXT", "a.b.TXT", true},
    // Blanks that end a pattern are ignored; a name is matched as it is.
    {"*a ", "ba", true},
    {"aa? ", "aab", true},
    {"aa? ", "aab ", false},
    {"* ", "x", true},
    {"a ", "a", false},
    {"a.", "a", false},
    {"a.", "A.", true},
    // A run of dots and blanks at the end: where the last is a dot, the rest
    // and one dot; where it is a blank, the rest alone.
    {"*..", "a", true},
    {"*..", "a.b", false},
    {"* .", "a", true},
    {"*. ", "a.b", true},
    {"*.. ", "a.b", true},
    {"a* .", "ab", true},
    {"a* .", "ab.c", false},
    // "." and ".." also match where the pattern matches a name of nothing.
    {"?", ".", true},
    {"?", "..", true},
    {"???.", "..", true},
    {"?a", ".", false},
    {"a*", "..", false},
};

TEST(WildcardTest, FollowsWin32Rules) {
  for (const MatchCase& c : kCases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches)
        << c.pattern << " against " << c.name;
  }
}

// Every letter matches its other case, as Unicode's simple case mapping has
// it, in each code page: here 1252, UTF-8 and 932.
struct LetterCase {
  const char* lang;  // whose character set names the code page
  const char* pattern;
  const char* name;
  bool matches;
};

constexpr char kWestern[] = "xx_XX.CP1252";  // 1252, by its name alone
constexpr char kUtf8[] = "C.UTF-8";
constexpr char kShiftJis[] = "ja_JP.SJIS";

const LetterCase kLetterCases[] = {
    {kWestern, "\xE4*", "\xC4PFEL.TXT", true},
    {kWestern, "\xE9" "cole.txt", "\xC9" "COLE.TXT", true},
    {kWestern, "\xFF", "\x9F", true},      // y and Y with diaeresis
    {kWestern, "*\x9A", "x\x8A", true},    // s and S with caron
    {kWestern, "\xB5", "\xB5", true},      // micro: its capital is elsewhere
    {kWestern, "\xB5", "M", false},
    {kWestern, "\xDF", "SS", false},        // no letter becomes two
    {kWestern, "\xD7*", "\xF7", false},    // times and division: no letters
    {kWestern, "?PFEL", "\xC4PFEL", true},
    {kUtf8, "\xC3\xA4*", "\xC3\x84PFEL.TXT", true},          // a and A umlaut
    {kUtf8, "\xC3\xA9" "cole.txt", "\xC3\x89" "COLE.TXT", true},
    {kUtf8, "?PFEL.TXT", "\xC3\x84PFEL.TXT", true},  // one character, whole
    {kUtf8, "\xCF\x89", "\xCE\xA9", true},                   // omega
    {kUtf8, "*\xD1\x8F", "\xD0\xAF", true},                  // ya
    {kUtf8, "\xC3\xA4", "\xC3\xA5", false},
    // Windows' table maps one UTF-16 unit to another: Deseret stays.
    {kUtf8, "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", false},
    {kShiftJis, "\x82\x81*", "\x82\x60.TXT", true},  // fullwidth a and A
    {kShiftJis, "\x83\xBF", "\x83\x9F", true},       // alpha
    {kShiftJis, "\x84\x70?", "\x84\x40", true},      // Cyrillic a
    {kShiftJis, "\x82\x81", "A", false},
    {kShiftJis, "*\x82\x81", "a", false},
};

TEST(WildcardTest, LettersMatchTheirOtherCase) {
  for (const LetterCase& c : kLetterCases) {
    const ScopedCodePage code_page(c.lang);
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches)
        << c.lang << ": " << c.pattern << " against " << c.name;
    if (std::strchr(c.pattern, '*') == nullptr &&
        std::strchr(c.pattern, '?') == nullptr) {
      EXPECT_EQ(platform::SameNameIgnoringCase(c.pattern, c.name), c.matches)
          << c.lang << ": " << c.pattern << " and " << c.name;
    }
  }
}

// The rules of platform/posix/wildcard.h, each put in a regular expression as its
// words state it, independent of how the matcher works.
std::string RuleAsRegex(const std::string& pattern) {
  std::string rule;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (c == '*') {
      // any run; before a dot, one that does not pass the last dot
      rule += next == '.' ? "(?:[^.]|\\.(?=.*\\.))*" : "[^]*";
    } else if (c == '?') {
      // one character but a dot, or none before a dot or at the end
      rule += "(?:[^.]|(?=\\.|$))";
    } else if (c == '.' && (next == '\0' || next == '?' || next == '*')) {
      rule += "(?:\\.|$)";  // a dot or the end
    } else if (c >= 'a' && c <= 'z') {
      rule += std::string("[") + c + static_cast<char>(c - 'a' + 'A') + "]";
    } else if (c >= 'A' && c <= 'Z') {
      rule += std::string("[") + c + static_cast<char>(c - 'A' + 'a') + "]";
    } else {
      rule += std::string("\\") + c;
    }
  }
  return rule;
}

// A pattern that ends in a run of dots and blanks: where its last character
// is a dot, the rest of it and one dot; where it is a blank, the rest alone.
std::string WithoutTrailingRun(std::string pattern) {
  const std::size_t rest = pattern.find_last_not_of(". ") + 1;  // npos + 1 = 0
  if (rest == pattern.size()) return pattern;
  const bool dot = pattern.back() == '.';
  pattern.erase(rest);
  return dot ? pattern + "." : pattern;
}

// "." and ".." match where the rule matches them or the empty name.
bool ByTheRule(const std::string& pattern, const std::string& name) {
  if (name.empty() || pattern.find_first_of("*?") == std::string::npos) {
    return false;  // no entry is nameless; the callers give wildcards
  }
  const std::regex rule(RuleAsRegex(WithoutTrailingRun(pattern)));
  const bool dot_entry = name == "." || name == "..";
  return std::regex_match(name, rule) ||
         (dot_entry && std::regex_match(std::string(), rule));
}

// Every text of up to `longest` characters drawn from `alphabet`.
std::vector<std::string> AllTexts(const std::string& alphabet,
                                  std::size_t longest) {
  std::vector<std::string> texts = {""};
  for (std::size_t start = 0; start < texts.size(); ++start) {
    if (texts[start].size() == longest) continue;
    for (const char c : alphabet) texts.push_back(texts[start] + c);
  }
  return texts;
}

// Each pattern of up to four characters that holds a wildcard, blanks and
// dots at its end among them, against each name of up to four characters,
// "." and ".." among them.
TEST(WildcardTest, EveryShortPatternFollowsTheStatedRule) {
  const std::vector<std::string> names = AllTexts("ab.", 4);
  std::size_t checked = 0;
  for (const std::string& pattern : AllTexts("A.*? ", 4)) {
    if (pattern.find_first_of("*?") == std::string::npos) continue;
    const std::regex rule(RuleAsRegex(WithoutTrailingRun(pattern)));
    const bool empty_matches = std::regex_match(std::string(), rule);
    for (const std::string& name : names) {
      if (name.empty()) continue;
      const bool dot_entry = name == "." || name == "..";
      ASSERT_EQ(MatchesWildcard(pattern.c_str(), name.c_str()),
                std::regex_match(name, rule) || (dot_entry && empty_matches))
          << "\"" << pattern << "\" against \"" << name << "\"";
      ++checked;
    }
  }
  EXPECT_GT(checked, 75000u);
}

// A name that the pattern may well match: each '?' a letter, or nothing
// before a dot, each '*' a short run, each other character itself in either
// case, now and then another.
std::string NameAlong(const std::string& pattern, std::mt19937& random) {
  std::string name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const unsigned roll = random() % 8;
    if (c == '?') {
      const bool may_end = i + 1 == pattern.size() || pattern[i + 1] == '.';
      if (!may_end || roll != 0) name += roll < 4 ? 'a' : 'b';
    } else if (c == '*') {
      name += std::string(roll, 'a');
    } else {
      const bool other = random() % 100 == 0;
      name += other ? 'b' : static_cast<char>(roll < 4 ? c | ' ' : c);
    }
  }
  return name.substr(0, platform::MAX_PATH - 5);
}

// Patterns of 60 to 250 characters, whose states take two to four machine
// words, against names made along them: the runs of pieces that match
// nothing reach across the words' edges.
TEST(WildcardTest, LongPatternsFollowTheStatedRule) {
  std::mt19937 random(24);
  const char pieces[] = {'?', '?', '?', 'A', 'b', '.'};
  std::size_t answers[2] = {};
  // Runs of '?' that may match nothing, across the first words' edge.
  for (std::size_t k = 58; k < 68; ++k) {
    const std::string a(k, 'a');
    for (const std::string& pattern : {std::string(k, 'A') + "?????.b",
                                       std::string(k, 'A') + "?????"}) {
      for (const std::string& name : {a + "a.b", a + ".b", a + "aaaaaa.b",
                                      a + "aa", a + "aaaaaa"}) {
        const bool by_rule = ByTheRule(pattern, name);
        ASSERT_EQ(MatchesWildcard(pattern.c_str(), name.c_str()),
                  by_rule)
            << "\"" << pattern << "\" against \"" << name << "\"";
        ++answers[by_rule ? 1 : 0];
      }
    }
  }
  for (int round = 0; round < 16; ++round) {
    std::string pattern;
    const std::size_t length = 60 + random() % 190;
    while (pattern.size() < length) {
      pattern += random() % 40 == 0 ? '*' : pieces[random() % sizeof pieces];
    }
    for (int i = 0; i < 5; ++i) {
      const std::string name = NameAlong(pattern, random);
      if (name.empty()) continue;
      const bool by_rule = ByTheRule(pattern, name);
      ASSERT_EQ(MatchesWildcard(pattern.c_str(), name.c_str()),
                by_rule)
          << "\"" << pattern << "\" against \"" << name << "\"";
      ++answers[by_rule ? 1 : 0];
    }
  }
  EXPECT_GT(answers[0], 5u);  // both answers are checked, many times
  EXPECT_GT(answers[1], 20u);
}

TEST(WildcardTest, SampleRowsAgreeWithTheStatedRule) {
  for (const MatchCase& c : kCases) {
    const std::string pattern = c.pattern;
    if (pattern.find_first_of("*?") == std::string::npos) continue;
    EXPECT_EQ(ByTheRule(pattern, c.name), c.matches)
        << c.pattern << " against " << c.name;
  }
}

TEST(WildcardTest, ManyStarsAgainstALongName) {
  const std::string name(255, 'a');
  const std::string pattern = std::string(100, '*') + "b";
  EXPECT_FALSE(MatchesWildcard(pattern.c_str(), name.c_str()));
}

// A double-byte character is one character to '?', and its trail byte is
// compared exactly: 0x83 0x41 is not 0x83 0x61.
TEST(WildcardTest, CodePage932CharactersAreWhole) {
  const ScopedCodePage shift_jis("ja_JP.SJIS");
  ASSERT_EQ(platform::GetACP(), 932u);
  EXPECT_TRUE(MatchesWildcard("?.TXT", "\x83\x41.txt"));
  EXPECT_FALSE(MatchesWildcard("?A", "\x83\x41"));
  EXPECT_FALSE(MatchesWildcard("?A.TXT", "\x83\x41.txt"));
  EXPECT_FALSE(MatchesWildcard("\x83\x61", "\x83\x41"));
  EXPECT_TRUE(MatchesWildcard("\x95\x5C*", "\x95\x5C.txt"));
}

// A '*' that moves on does so by whole characters: it never stops on a
// trail byte, so 0x41 inside 0x83 0x41 is no 'A'.
TEST(WildcardTest, CodePage932StarMovesOnByCharacters) {
  const ScopedCodePage shift_jis("ja_JP.SJIS");
  ASSERT_EQ(platform::GetACP(), 932u);
  EXPECT_FALSE(MatchesWildcard("*A", "\x83\x41"));
  EXPECT_FALSE(MatchesWildcard("*a", "\x83\x41"));
  EXPECT_TRUE(MatchesWildcard("*A", "\x83\x41" "a"));
  EXPECT_FALSE(MatchesWildcard("*\\*", "\x95\x5C"));
  EXPECT_FALSE(MatchesWildcard("*\x5C", "\x95\x5C"));
}

// The ends of each lead-byte range of code page 932: a lead byte takes the
// byte after it along, so "?" matches the pair whole.
TEST(WildcardTest, CodePage932EndsOfTheLeadByteRanges) {
  const ScopedCodePage shift_jis("ja_JP.SJIS");
  ASSERT_EQ(platform::GetACP(), 932u);
  for (const unsigned char lead : {0x81, 0x9F, 0xE0, 0xFC}) {
    const char pair[] = {static_cast<char>(lead), 0x40, 0};
    EXPECT_TRUE(MatchesWildcard("?", pair)) << int{lead};
  }
  for (const unsigned char single : {0x80, 0xA0, 0xDF, 0xFD}) {
    const char pair[] = {static_cast<char>(single), 0x40, 0};
    EXPECT_TRUE(MatchesWildcard("??", pair)) << int{single};
    EXPECT_FALSE(MatchesWildcard("?", pair)) << int{single};
  }
}

}  // namespace
