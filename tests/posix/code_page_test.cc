/*
 * Checks how the platform layer picks a code page from the locale variables and which lead bytes
 * it reports for a page. The first test installs each row's environment through a scoped object,
 * calls GetACP and lets the object put the old values back. The second passes page numbers
 * straight to GetCPInfo, so it sets no locale.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

// Sets the three locale variables for one test and restores them after.
class LocaleEnvironment {
 public:
  LocaleEnvironment(const char* lc_all, const char* lc_ctype,
                    const char* lang) {
    for (int i = 0; i < 3; ++i) {
      const char* old = std::getenv(kNames[i]);
      // Copied into a string, because a later setenv or unsetenv may invalidate the pointer from
      // getenv.
      saved_[i] = old ? old : "";
      // Tells a variable set to "" from one not set at all, so the destructor can restore either
      // state.
      had_[i] = old != nullptr;
    }
    Set(kNames[0], lc_all);
    Set(kNames[1], lc_ctype);
    Set(kNames[2], lang);
  }
  ~LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) Set(kNames[i], had_[i] ? saved_[i].c_str() : nullptr);
  }

 private:
  // A null value removes the variable, while "" leaves it set but empty; the rows below use both.
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved_[3];
  bool had_[3];
};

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
      {nullptr, nullptr, "de_DE.ISO-8859-1@euro", 1252},
      {nullptr, nullptr, "ja_JP.SJIS@cjknarrow", 932},  // a modifier ends it
      {nullptr, nullptr, "ja_JP.eucJP@cjknarrow", 1252},
      {nullptr, nullptr, "ja_JP@cjknarrow", 1252},  // no character set
      {nullptr, nullptr, "C", 1252},
      {nullptr, nullptr, nullptr, 1252},
      {"ja_JP.SJIS", "zh_CN.GBK", "C", 932},  // LC_ALL first
      {"", "zh_CN.GBK", "ja_JP.SJIS", 936},   // an empty one is passed over
      {"", "", "ko_KR.UHC", 949},
  };
  for (const Case& c : cases) {
    // Lives for one pass of the loop, so each row starts from the original environment. The
    // expected page changes between rows, so GetACP has to follow the variables within one
    // process.
    LocaleEnvironment locale(c.lc_all, c.lc_ctype, c.lang);
    EXPECT_EQ(platform::GetACP(), c.code_page)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-")
        << " " << (c.lang ? c.lang : "-");
  }
}

TEST(CodePageTest, ReportsLeadByteRanges) {
  platform::CPINFO info;
  ASSERT_TRUE(platform::GetCPInfo(932, &info));
  EXPECT_EQ(info.MaxCharSize, 2u);
  // Inclusive first and last pairs: 0x81 to 0x9F and 0xE0 to 0xFC. The other eight bytes are zero,
  // so the comparison also checks that no further range follows.
  const platform::BYTE ranges_932[12] = {0x81, 0x9F, 0xE0, 0xFC};
  EXPECT_EQ(std::memcmp(info.LeadByte, ranges_932, sizeof ranges_932), 0);

  ASSERT_TRUE(platform::GetCPInfo(1361, &info));
  const platform::BYTE ranges_1361[12] = {0x81, 0xD3, 0xD8, 0xDE, 0xE0, 0xF9};
  EXPECT_EQ(std::memcmp(info.LeadByte, ranges_1361, sizeof ranges_1361), 0);

  for (platform::UINT single : {1252u, 65001u}) {
    ASSERT_TRUE(platform::GetCPInfo(single, &info));
    // A zero first byte means an empty list: UTF-8 reports no lead bytes here, although its
    // characters can take several bytes.
    EXPECT_EQ(info.LeadByte[0], 0);
  }
  EXPECT_FALSE(platform::GetCPInfo(12345, &info));
}

}  // namespace
