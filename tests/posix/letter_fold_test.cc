#include "platform/posix/letter_fold.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <string>

#include "posix/locale_environment.h"

namespace {

// The bytes of Unicode character `c` in the character set `charset`, by
// glibc's iconv; empty where the set lacks it.
std::string Encoded(std::uint32_t c, const char* charset) {
  iconv_t from_utf32 = iconv_open(charset, "UTF-32LE");
  if (from_utf32 == reinterpret_cast<iconv_t>(-1)) return {};
  char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF),
                static_cast<char>(c >> 16 & 0xFF), 0};
  char out[8] = {};
  char* in_at = in;
  char* out_at = out;
  std::size_t in_left = sizeof in;
  std::size_t out_left = sizeof out;
  const bool done = iconv(from_utf32, &in_at, &in_left, &out_at, &out_left) !=
                    static_cast<std::size_t>(-1);
  iconv_close(from_utf32);
  return done ? std::string(out, sizeof out - out_left) : std::string();
}

struct CharacterSet {
  const char* lang;
  const char* charset;
};

// For every letter of the plane that towupper gives another case, and that
// the character set holds in both cases: the two are one name, and each is
// another name than the letter after it where that one has another upper
// case. Under each code page that the stand-in knows.
TEST(LetterFoldTest, EveryLetterMatchesItsUpperCaseAsGlibcHasIt) {
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  ASSERT_NE(utf8, nullptr);
  const CharacterSet sets[] = {
      {"C.UTF-8", "UTF-8"},     {"de_DE.ISO-8859-1", "CP1252"},
      {"ja_JP.SJIS", "CP932"},  {"zh_CN.GBK", "CP936"},
      {"ko_KR.UHC", "CP949"},   {"zh_TW.BIG5", "CP950"},
      {"ko_KR.JOHAB", "JOHAB"},
  };
  for (const CharacterSet& set : sets) {
    const ScopedCodePage code_page(set.lang);
    std::size_t pairs = 0;
    for (std::uint32_t c = 0x80; c <= 0xFFFF; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const auto upper = static_cast<std::uint32_t>(
          towupper_l(static_cast<wint_t>(c), utf8));
      if (upper == c || upper > 0xFFFF) continue;
      const std::string lower_bytes = Encoded(c, set.charset);
      const std::string upper_bytes = Encoded(upper, set.charset);
      if (lower_bytes.empty() || upper_bytes.empty()) continue;
      ++pairs;
      ASSERT_TRUE(platform::SameNameIgnoringCase(lower_bytes.c_str(),
                                                 upper_bytes.c_str()))
          << set.charset << " U+" << std::hex << c;
      const std::string next = Encoded(c + 1, set.charset);
      const auto next_upper = static_cast<std::uint32_t>(
          towupper_l(static_cast<wint_t>(c + 1), utf8));
      if (!next.empty() && next_upper != upper) {
        ASSERT_FALSE(platform::SameNameIgnoringCase(lower_bytes.c_str(),
                                                    next.c_str()))
            << set.charset << " U+" << std::hex << c;
      }
    }
    EXPECT_GT(pairs, 30u) << set.charset;
  }
  freelocale(utf8);
}

}  // namespace
