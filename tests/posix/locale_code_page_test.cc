#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "posix/locale_environment.h"
#include "text/code_page.h"

namespace {

TEST(CodePageTest, ReadsTheCharacterSetOfTheLocale) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    platform::UINT code_page;
  };
  const Case cases[] = {
      {nullptr, nullptr, "ja_JP.SJIS", 932},
      {nullptr, nullptr, "ja_JP.Shift_JIS", 932},
      {nullptr, nullptr, "ja_JP.cp932", 932},
      {nullptr, nullptr, "zh_CN.GBK", 936},
      {nullptr, nullptr, "zh_CN.gb2312", 936},
      {nullptr, nullptr, "zh_CN.GB18030", 936},
      {nullptr, nullptr, "ko_KR.CP949", 949},
      {nullptr, nullptr, "ko_KR.UHC", 949},
      {nullptr, nullptr, "zh_TW.Big5", 950},
      {nullptr, nullptr, "zh_HK.BIG5-HKSCS", 950},
      {nullptr, nullptr, "ko_KR.JOHAB", 1361},
      {nullptr, nullptr, "ja_JP.UTF-8", 65001},
      {nullptr, nullptr, "ja_JP.SJIS@cjknarrow", 932},  // a modifier ends it
      {nullptr, nullptr, "xx_XX.CP1252", 1252},
      {nullptr, nullptr, "xx_XX.ISO-8859-1@euro", 28591},
      {nullptr, nullptr, "xx_XX.iso88591", 28591},
      {nullptr, nullptr, "xx_XX.ISO-8859-15", 28605},
      {nullptr, nullptr, "xx_XX.ISO-8859-2", 28592},
      {nullptr, nullptr, "xx_XX.ISO-8859-4", 28594},
      {nullptr, nullptr, "xx_XX.ISO-8859-5", 28595},
      {nullptr, nullptr, "xx_XX.ISO-8859-7", 28597},
      {nullptr, nullptr, "xx_XX.ISO-8859-13", 28603},
      // Sets that no Windows page holds byte for byte: A to Z alone are
      // letters there.
      {nullptr, nullptr, "xx_XX.KOI8-R", 20127},
      {nullptr, nullptr, "xx_XX.ISO-8859-14", 20127},
      // Windows has pages of these, but its table of capitals keeps their
      // dotless i apart from I, where the fold's would not.
      {nullptr, nullptr, "xx_XX.ISO-8859-3", 20127},
      {nullptr, nullptr, "xx_XX.ISO-8859-9", 20127},
      {nullptr, nullptr, "xx_XX.eucJP@cjknarrow", 51932},
      {nullptr, nullptr, "xx_XX.EUC-KR", 51949},
      // No set named and no such locale: the C locale's reading.
      {nullptr, nullptr, "xx_XX@cjknarrow", 1252},
      {nullptr, nullptr, "C", 1252},
      {nullptr, nullptr, "POSIX", 1252},
      {nullptr, nullptr, nullptr, 1252},
      {"ja_JP.SJIS", "zh_CN.GBK", "C", 932},  // LC_ALL first
      {"", "zh_CN.GBK", "ja_JP.SJIS", 936},   // an empty one is passed over
      {"", "", "ko_KR.UHC", 949},
  };
  for (const Case& c : cases) {
    LocaleEnvironment locale(c.lc_all, c.lc_ctype, c.lang);
    EXPECT_EQ(platform::GetACP(), c.code_page)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-")
        << " " << (c.lang ? c.lang : "-");
  }
}

// The C library's own set for a locale that it has, whatever its name
// says or leaves unsaid: zh_TW is Big5, de_DE@euro ISO 8859-15.
// scripts/test-all generates these locales.
TEST(CodePageTest, AsksTheLibraryForTheSetOfALocaleItHas) {
  const std::pair<const char*, platform::UINT> cases[] = {
      {"zh_TW", 950},         {"zh_HK", 950},         {"zh_TW.BIG5", 950},
      {"ja_JP.EUC-JP", 51932}, {"ja_JP.eucJP", 51932}, {"ko_KR.EUC-KR", 51949},
      {"de_DE@euro", 28605},  {"ja_JP.UTF-8", 65001},
  };
  const char* ci = std::getenv("CI");
  for (const auto& [name, code_page] : cases) {
    locale_t generated = newlocale(LC_CTYPE_MASK, name, locale_t{});
    if (generated == locale_t{}) {
      // As the end-to-end tests do: a machine without it skips, CI fails.
      if (ci == nullptr || std::string(ci) != "true") {
        GTEST_SKIP() << name << " is not generated: scripts/test-all makes it";
      }
      ADD_FAILURE() << name << " is not generated: scripts/test-all makes it";
      continue;
    }
    freelocale(generated);
    LocaleEnvironment locale(nullptr, nullptr, name);
    EXPECT_EQ(platform::GetACP(), code_page) << name;
  }
}

// A byte 0x80 to 0x9F of its own is a C1 control under every single-byte
// set, those with a page of their own included, and a letter under none.
TEST(CodePageTest, C1BytesAreControlsUnderSingleByteSets) {
  const std::pair<const char*, platform::BOOL> cases[] = {
      {"xx_XX.ISO-8859-1", 1}, {"xx_XX.ISO-8859-15", 1}, {"xx_XX.ISO-8859-2", 1},
      {"xx_XX.ISO-8859-4", 1}, {"xx_XX.ISO-8859-5", 1},  {"xx_XX.ISO-8859-7", 1},
      {"xx_XX.ISO-8859-13", 1}, {"xx_XX.KOI8-R", 1},     {"C", 1},
      {"xx_XX.EUC-KR", 1},     {"C.UTF-8", 0},           {"ja_JP.SJIS", 0},
  };
  for (const auto& [lang, control] : cases) {
    LocaleEnvironment locale(nullptr, nullptr, lang);
    EXPECT_EQ(platform::SingleByteC1IsControl(), control) << lang;
  }
}

// Whether the ranges that GetCPInfo lists, in pairs ended by a zero, hold
// `byte`.
bool ListsLeadByte(const platform::CPINFO& info, unsigned byte) {
  for (unsigned i = 0; i + 1 < platform::MAX_LEADBYTES; i += 2) {
    if (info.LeadByte[i] == 0) break;
    if (byte >= info.LeadByte[i] && byte <= info.LeadByte[i + 1]) return true;
  }
  return false;
}

// Windows lists these ranges: the ends of each, and known characters.
TEST(CodePageTest, ReportsLeadByteRanges) {
  platform::CPINFO info;
  ASSERT_TRUE(platform::GetCPInfo(932, &info));
  EXPECT_EQ(info.MaxCharSize, 2u);
  for (unsigned lead : {0x81u, 0x83u, 0x95u, 0x9Fu, 0xE0u, 0xFCu}) {
    EXPECT_TRUE(ListsLeadByte(info, lead)) << lead;
  }
  for (unsigned single : {0x80u, 0xA0u, 0xB1u, 0xDFu, 0xFDu}) {
    EXPECT_FALSE(ListsLeadByte(info, single)) << single;
  }

  ASSERT_TRUE(platform::GetCPInfo(1361, &info));
  for (unsigned lead : {0x81u, 0x88u, 0xD3u, 0xD8u, 0xDEu, 0xE0u, 0xF9u}) {
    EXPECT_TRUE(ListsLeadByte(info, lead)) << lead;
  }
  for (unsigned single : {0x80u, 0xD4u, 0xD7u, 0xDFu, 0xFAu}) {
    EXPECT_FALSE(ListsLeadByte(info, single)) << single;
  }

  const std::pair<platform::UINT, platform::UINT> without_lead_bytes[] = {
      {1252, 1}, {28591, 1}, {28605, 1}, {65001, 4}};
  for (const auto& [single, max_char_size] : without_lead_bytes) {
    ASSERT_TRUE(platform::GetCPInfo(single, &info));
    EXPECT_EQ(info.LeadByte[0], 0);
    EXPECT_EQ(info.MaxCharSize, max_char_size) << single;
  }
  EXPECT_FALSE(platform::GetCPInfo(12345, &info));
}

// What the program does at start, from the locale on: a known character of
// each double-byte code page reads as one character of two bytes.
TEST(CodePageTest, SetUpFromTheLocaleKnowsItsCharacters) {
  struct Case {
    const char* lang;
    const char* character;
    int bytes;
  };
  const Case cases[] = {
      {"ja_JP.SJIS", "\x83\x41", 2},   // katakana a
      {"ja_JP.SJIS", "\x95\x5C", 2},   // "table"
      {"ja_JP.SJIS", "\xB1\x41", 1},   // half-width katakana a, then A
      {"zh_CN.GBK", "\xD6\xD0", 2},    // "middle"
      {"ko_KR.UHC", "\xC7\xD1", 2},    // hangul han
      {"zh_TW.Big5", "\xA4\xA4", 2},   // "middle"
      {"ko_KR.JOHAB", "\x88\x61", 2},  // hangul ga
      {"C.UTF-8", "\x83\x41", 1},
      // The last byte of a UTF-8 文 is a lead byte of these pages; the
      // slash after it is no trail byte of any.
      {"zh_CN.GBK", "\x87/", 1},
      {"zh_TW.Big5", "\x87/", 1},
      {"ko_KR.UHC", "\x87/", 1},
      {"ko_KR.UHC", "\x87\\", 1},       // UHC takes no backslash second
      {"zh_CN.GBK", "\x87\\", 2},
      {"ja_JP.SJIS", "\xE9.", 1},        // a Latin-1 é, then a dot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lang << " " << c.character);
    const ScopedCodePage locale(c.lang);
    EXPECT_EQ(code_page::CharacterBytes(c.character), c.bytes);
  }
}

}  // namespace
