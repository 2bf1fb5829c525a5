#include "platform/posix/letter_fold.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <map>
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

// Each code page that the stand-in knows.
const CharacterSet kSets[] = {
    {"C.UTF-8", "UTF-8"},    {"xx_XX.CP1252", "CP1252"},
    {"ja_JP.SJIS", "CP932"}, {"zh_CN.GBK", "CP936"},
    {"ko_KR.UHC", "CP949"},  {"zh_TW.BIG5", "CP950"},
    {"ko_KR.JOHAB", "JOHAB"},
    // ÿ has its upper case in ISO 8859-15 alone; in -1 it matches no
    // control 0x9F, as it would under the Western page.
    {"xx_XX.ISO-8859-1", "ISO-8859-1"}, {"xx_XX.ISO-8859-15", "ISO-8859-15"},
    {"xx_XX.ISO-8859-2", "ISO-8859-2"}, {"xx_XX.ISO-8859-4", "ISO-8859-4"},
    {"xx_XX.ISO-8859-5", "ISO-8859-5"}, {"xx_XX.ISO-8859-7", "ISO-8859-7"},
    {"xx_XX.ISO-8859-13", "ISO-8859-13"},
};

// For every letter of the plane that towupper gives another case, and that
// the character set holds in both cases: the two are one name, and each is
// another name than the letter after it where that one has another upper
// case. Under each code page that the stand-in knows.
TEST(LetterFoldTest, EveryLetterMatchesItsUpperCaseAsGlibcHasIt) {
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  ASSERT_NE(utf8, nullptr);
  for (const CharacterSet& set : kSets) {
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
    EXPECT_GE(pairs, 30u) << set.charset;  // ISO 8859-1 holds 30
  }
  freelocale(utf8);
}

// The character of Unicode that `bytes` are in `charset`, by glibc's iconv;
// 0 where they are none, or more than one, or one beyond the plane.
std::uint32_t Decoded(const std::string& bytes, const char* charset) {
  iconv_t to_utf32 = iconv_open("UTF-32LE", charset);
  if (to_utf32 == reinterpret_cast<iconv_t>(-1)) return 0;
  std::string in = bytes;
  char* in_at = &in[0];
  std::size_t in_left = in.size();
  unsigned char out[8] = {};
  char* out_at = reinterpret_cast<char*>(out);
  std::size_t out_left = sizeof out;
  const bool one = iconv(to_utf32, &in_at, &in_left, &out_at, &out_left) !=
                       static_cast<std::size_t>(-1) &&
                   in_left == 0 && sizeof out - out_left == 4;
  iconv_close(to_utf32);
  const std::uint32_t c = out[0] | out[1] << 8 | out[2] << 16;
  return one && out[3] == 0 && c <= 0xFFFF ? c : 0;
}

// Over every code of one or two bytes of each page, by its bytes rather
// than by the letters of Unicode: two characters have one key exactly when glibc gives them one
// upper case, so that no code next to a letter of the tables takes a
// letter's key, and no letter another's.
TEST(LetterFoldTest, EveryCodeOfThePageHasTheKeyOfItsUpperCase) {
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  ASSERT_NE(utf8, nullptr);
  for (const CharacterSet& set : kSets) {
    const ScopedCodePage code_page(set.lang);
    const platform::LetterFold fold = platform::LetterFold::OfActiveCodePage();
    std::map<std::uint32_t, std::uint32_t> key_of_upper;
    std::map<std::uint32_t, std::uint32_t> upper_of_key;
    std::size_t codes = 0;
    for (unsigned first = 0x80; first <= 0xFF; ++first) {
      for (unsigned second = 0; second <= 0xFF; ++second) {
        std::string bytes(1, static_cast<char>(first));
        if (second != 0) bytes += static_cast<char>(second);
        if (fold.CharacterBytes(bytes.c_str()) !=
            static_cast<int>(bytes.size())) {
          continue;
        }
        const std::uint32_t c = Decoded(bytes, set.charset);
        if (c == 0) continue;
        ++codes;
        const auto upper = static_cast<std::uint32_t>(
            towupper_l(static_cast<wint_t>(c), utf8));
        const std::uint32_t key =
            fold.Key(bytes.c_str(), static_cast<int>(bytes.size()));
        const auto [by_upper, new_upper] = key_of_upper.emplace(upper, key);
        const auto [by_key, new_key] = upper_of_key.emplace(key, upper);
        ASSERT_EQ(by_upper->second, key)
            << set.charset << " " << std::hex << first << " " << second;
        ASSERT_EQ(by_key->second, upper)
            << set.charset << " " << std::hex << first << " " << second;
      }
    }
    EXPECT_GT(codes, 100u) << set.charset;
  }
  freelocale(utf8);
}

}  // namespace
