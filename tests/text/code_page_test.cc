#include "text/code_page.h"

#include <gtest/gtest.h>

#include <string>

#include "active_code_page.h"
#include "fake_fixture.h"

namespace {

// Which bytes are lead bytes, as a string of 0 and 1.
std::string LeadByteMap() {
  std::string map;
  for (int byte = 0; byte < 256; ++byte) {
    map += code_page::IsLeadByte(byte) ? '1' : '0';
  }
  return map;
}

// Which bytes are trail bytes, likewise.
std::string TrailByteMap() {
  std::string map;
  for (int byte = 0; byte < 256; ++byte) {
    map += code_page::IsTrailByte(byte) ? '1' : '0';
  }
  return map;
}

std::string MapOfRanges(std::initializer_list<std::pair<int, int>> ranges) {
  std::string map(256, '0');
  for (const auto& range : ranges) {
    for (int byte = range.first; byte <= range.second; ++byte) map[byte] = '1';
  }
  return map;
}

class CodePageTest : public FakeFixture {};

// Known characters, and a byte on each side of each end of each lead-byte
// range, each followed by 'A'. A code page of one byte per character takes
// every byte alone.
TEST_F(CodePageTest, KnownCharactersOfEachCodePage) {
  struct Character {
    platform::UINT code_page;
    const char* text;
    int bytes;
  };
  const Character cases[] = {
      {932, "\x83\x41", 2},  // katakana a
      {932, "\x95\x5C", 2},  // "table": its second byte is a backslash
      {932, "\x80" "A", 1}, {932, "\x81" "A", 2}, {932, "\x9F" "A", 2},
      {932, "\xA0" "A", 1}, {932, "\xDF" "A", 1}, {932, "\xE0" "A", 2},
      {932, "\xFC" "A", 2}, {932, "\xFD" "A", 1},
      {932, "\x83", 1},  // a lead byte right before the end stands alone
      {936, "\xD6\xD0", 2},  // "middle"
      {936, "\x80" "A", 1}, {936, "\x81" "A", 2}, {936, "\xFE" "A", 2},
      {936, "\xFF" "A", 1},
      {949, "\xC7\xD1", 2},  // hangul han
      {949, "\x80" "A", 1}, {949, "\x81" "A", 2}, {949, "\xFE" "A", 2},
      {949, "\xFF" "A", 1},
      {950, "\xA4\xA4", 2},  // "middle"
      {950, "\x80" "A", 1}, {950, "\x81" "A", 2}, {950, "\xFE" "A", 2},
      {950, "\xFF" "A", 1},
      {1361, "\x88\x61", 2},  // hangul ga
      {1361, "\x80" "A", 1}, {1361, "\x81" "A", 2}, {1361, "\xD3" "A", 2},
      {1361, "\xD4" "A", 1}, {1361, "\xD7" "A", 1}, {1361, "\xD8" "A", 2},
      {1361, "\xDE" "A", 2}, {1361, "\xDF" "A", 1}, {1361, "\xE0" "A", 2},
      {1361, "\xF9" "A", 2}, {1361, "\xFA" "A", 1},
      {1252, "\x83\x41", 1}, {1252, "\x95\x5C", 1},
      // A lead byte takes no byte that is not a trail byte of its page: not
      // the slash, the dot, the zero end, nor a GB18030 digit; a backslash
      // only where the page takes it.
      {936, "\x87/", 1}, {936, "\x87.", 1}, {936, "\x87\\", 2},
      {936, "\x81\x30", 1}, {936, "\x81\x40", 2}, {936, "\x81\x7F", 1},
      {936, "\x81\x80", 2}, {936, "\x81\xFF", 1},
      {932, "\xE9/", 1}, {932, "\x81\x3F", 1}, {932, "\x81\x7F", 1},
      {932, "\x81\xFC", 2}, {932, "\x81\xFD", 1},
      {949, "\x87/", 1}, {949, "\x81\\", 1}, {949, "\x81\x40", 1},
      {949, "\x81\x5A", 2}, {949, "\x81\x5B", 1}, {949, "\x81\x60", 1},
      {949, "\x81\x61", 2}, {949, "\x81\x7B", 1}, {949, "\x81\x80", 1},
      {949, "\x81\x81", 2},
      {950, "\x87/", 1}, {950, "\x81\\", 2}, {950, "\x81\x80", 1},
      {950, "\x81\xA0", 1}, {950, "\x81\xA1", 2},
      {1361, "\x88/", 1}, {1361, "\x88\x30", 1}, {1361, "\x88\x31", 2},
      {1361, "\x88\x80", 1},
  };
  for (const Character& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.code_page << " " << std::hex
                 << static_cast<int>(static_cast<unsigned char>(c.text[0])));
    UseCodePage(c.code_page);
    EXPECT_EQ(code_page::CharacterBytes(c.text), c.bytes);
  }
}

TEST_F(CodePageTest, BuiltInCodePagesAskNothing) {
  for (platform::UINT known : {932u, 936u, 949u, 950u, 1361u}) {
    SCOPED_TRACE(known);
    ResetFake();
    Fake().code_page = known;
    Fake().code_page_info_fails = true;
    SetUpActiveCodePage();
    EXPECT_TRUE(code_page::IsLeadByte(0x81));
    EXPECT_TRUE(Fake().calls.empty());
  }
}

TEST_F(CodePageTest, OtherCodePagesAskThePlatform) {
  struct Reported {
    const char* why;
    platform::CPINFO info;
    bool fails;
    std::string map;
  };
  const Reported cases[] = {
      {"two ranges", {2, {}, {0x81, 0x82, 0xA0, 0xA1}}, false,
       MapOfRanges({{0x81, 0x82}, {0xA0, 0xA1}})},
      {"single-byte", {1, {}, {0x81, 0x82}}, false, MapOfRanges({})},
      {"the call fails", {2, {}, {0x81, 0x82}}, true, MapOfRanges({})},
      {"a reversed pair marks nothing", {2, {}, {0x90, 0x85, 0xA0, 0xA0}},
       false, MapOfRanges({{0xA0, 0xA0}})},
      {"a zero byte ends the list",
       {2, {}, {0x81, 0x81, 0x90, 0x00, 0xA0, 0xA0}}, false,
       MapOfRanges({{0x81, 0x81}})},
      {"six ranges, the last to 0xFF",
       {4, {}, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0xF0, 0xFF}}, false,
       MapOfRanges({{1, 5}, {0xF0, 0xFF}})},
  };
  for (const Reported& c : cases) {
    SCOPED_TRACE(c.why);
    ResetFake();
    Fake().code_page = 20000;
    Fake().code_page_info = c.info;
    Fake().code_page_info_fails = c.fails;
    SetUpActiveCodePage();
    EXPECT_EQ(LeadByteMap(), c.map);
    EXPECT_EQ(Fake().calls, std::vector<std::string>{"GetCPInfo 20000"});
  }
}

// The bytes that each page reads as the second of a character, as glibc's
// iconv takes them; a page that only the platform knows takes none below
// 0x40.
TEST_F(CodePageTest, TrailBytesOfEachCodePage) {
  struct Trail {
    platform::UINT code_page;
    std::string map;
  };
  const Trail cases[] = {
      {932, MapOfRanges({{0x40, 0x7E}, {0x80, 0xFC}})},
      {936, MapOfRanges({{0x40, 0x7E}, {0x80, 0xFE}})},
      {949, MapOfRanges({{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}})},
      {950, MapOfRanges({{0x40, 0x7E}, {0xA1, 0xFE}})},
      {1361, MapOfRanges({{0x31, 0x7E}, {0x81, 0xFE}})},
      {1252, MapOfRanges({})},
      {65001, MapOfRanges({})},
  };
  for (const Trail& c : cases) {
    SCOPED_TRACE(c.code_page);
    UseCodePage(c.code_page);
    EXPECT_EQ(TrailByteMap(), c.map);
  }

  ResetFake();
  Fake().code_page = 20000;
  Fake().code_page_info = {2, {}, {0x81, 0xFE}};
  SetUpActiveCodePage();
  EXPECT_EQ(TrailByteMap(), MapOfRanges({{0x40, 0x7E}, {0x80, 0xFE}}));
  EXPECT_EQ(code_page::CharacterBytes("\x81/"), 1);
  EXPECT_EQ(code_page::CharacterBytes("\x81."), 1);
  EXPECT_EQ(code_page::CharacterBytes("\x81\x3F"), 1);
  EXPECT_EQ(code_page::CharacterBytes("\x81\x40"), 2);
}

// The directory part ends after the last separator character, of either
// kind; and a path's own separator is its first one.
TEST_F(CodePageTest, DirectoryPartEndsAfterTheLastSeparatorCharacter) {
  struct Split {
    platform::UINT code_page;
    const char* path;
    std::size_t name_at;
    char separator;
  };
  const Split cases[] = {
      {1252, "", 0, '\\'},
      {1252, "NAME", 0, '\\'},
      {1252, "D:\\work\\*.TXT", 8, '\\'},
      {1252, "/w/d/", 5, '/'},
      {1252, "/w\\d", 3, '/'},
      {932, "D:\\\x95\x5C", 3, '\\'},       // 5C is a second byte
      {932, "\x95\x5C\\x", 3, '\\'},        // the next one separates
      {936, "/w/\xE6\x96\x87/*.TXT", 7, '/'},  // a lead byte before '/'
      {936, "\xE6\x96\x87\\x", 0, '\\'},    // GBK takes 5C after 87
      {949, "\xE6\x96\x87\\x", 4, '\\'},    // UHC does not
  };
  for (const Split& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code_page << " " << c.path);
    UseCodePage(c.code_page);
    EXPECT_EQ(code_page::AfterLastSeparator(c.path), c.path + c.name_at);
    EXPECT_EQ(code_page::SeparatorOf(c.path), c.separator);
  }
}

// A set-up replaces what the one before it fixed.
TEST_F(CodePageTest, EachSetUpStartsAfresh) {
  UseCodePage(932);
  ASSERT_TRUE(code_page::IsLeadByte(0xE0));
  UseCodePage(936);
  EXPECT_TRUE(code_page::IsLeadByte(0xE0));
  EXPECT_TRUE(code_page::IsLeadByte(0xA0));
  UseCodePage(1252);
  EXPECT_EQ(LeadByteMap(), MapOfRanges({}));
}

TEST_F(CodePageTest, LastCharacterIsReadFromTheStart) {
  struct Ending {
    platform::UINT code_page;
    const char* text;
    char last;
  };
  const Ending cases[] = {
      {932, "", '\0'},
      {932, "dir\\", '\\'},
      {932, "\x95\x5C", '\0'},             // a second byte, not a backslash
      {932, "\x95\x5C\\", '\\'},           // a backslash of its own after it
      {932, "\x81\x95\\", '\\'},           // 0x95 as a second byte
      {932, "\x81\x81\x81\\", '\0'},       // the third 0x81 takes the 0x5C
      {932, "a\x83", '\x83'},              // a lead byte alone at the end
      {1252, "\x95\x5C", '\\'},
  };
  for (const Ending& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code_page << " " << c.text);
    UseCodePage(c.code_page);
    EXPECT_EQ(code_page::LastSingleByteCharacter(c.text), c.last);
    EXPECT_EQ(code_page::EndsInSeparator(c.text), c.last == '\\');
  }
}

TEST_F(CodePageTest, WildcardsAreWholeCharacters) {
  struct Holding {
    platform::UINT code_page;
    const char* text;
    bool wildcard;
  };
  const Holding cases[] = {
      {1252, "README.TXT", false},
      {1252, "*.TXT", true},
      {1252, "A?", true},
      {1361, "\x88\x3F.TXT", false},  // 0x3F is a second byte here
      {1361, "\x88\x3F?", true},
      {1252, "\x88\x3F", true},
  };
  for (const Holding& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code_page << " " << c.text);
    UseCodePage(c.code_page);
    EXPECT_EQ(code_page::HoldsWildcard(c.text), c.wildcard);
  }
}

TEST_F(CodePageTest, SameIgnoringCaseFoldsOnlyAToZOfWholeCharacters) {
  struct Pair {
    platform::UINT code_page;
    const char* a;
    const char* b;
    bool same;
  };
  const Pair cases[] = {
      {932, "D:\\Work\\README.TXT", "d:\\work\\readme.txt", true},
      {932, "", "", true},
      {932, "a", "ab", false},
      {932, "ab", "a", false},
      {932, "\xC0", "\xE0", false},  // no letter but A to Z folds
      {932, "\x83\x41X", "\x83\x41x", true},
      {932, "\x83\x41", "\x83\x61", false},  // 0x41 is a second byte here
      {1252, "\x83\x41", "\x83\x61", true},
      // 0x81 is no trail byte of 950: the pair after it is the character.
      {950, "\x81\x81\x41", "\x81\x81\x61", false},
      {936, "\x87.TXT", "\x87.txt", true},  // the dot stands alone
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code_page << " " << c.a << " " << c.b);
    UseCodePage(c.code_page);
    EXPECT_EQ(code_page::SameIgnoringCase(c.a, c.b), c.same);
    EXPECT_EQ(code_page::SameIgnoringCase(c.b, c.a), c.same);
  }
}

}  // namespace
