// Writes src/platform/posix/letter_fold_tables.cc: the upper case of every
// letter of the Basic Multilingual Plane by Unicode's simple case mapping
// (glibc's towupper in C.UTF-8), and for each code page that the stand-in
// knows, the characters beyond ASCII that share their upper case with
// another character of the same page (glibc's iconv). Windows compares names
// by its volume's upcase table, which holds the first, one UTF-16 unit
// each; the second is how the stand-in finds, from a name's bytes, the
// letters of the page.
//
//     make_letter_fold_tables > src/platform/posix/letter_fold_tables.cc
//     make_letter_fold_tables --time   (what a build at run time would cost)
//
// The CTest entry letter_fold_tables checks that the checked-in file is
// what this program writes.
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "text/code_page.h"

namespace {

struct Page {
  unsigned number;
  const char* iconv_name;
  const char* table_name;
};

constexpr Page kPages[] = {
    {1252, "CP1252", "kWestern"}, {932, "CP932", "kShiftJis"},
    {936, "CP936", "kGbk"},       {949, "CP949", "kUhc"},
    {950, "CP950", "kBig5"},      {1361, "JOHAB", "kJohab"},
    {28591, "ISO-8859-1", "kLatin1"}, {28592, "ISO-8859-2", "kLatin2"},
    {28594, "ISO-8859-4", "kLatin4"}, {28595, "ISO-8859-5", "kIsoCyrillic"},
    {28597, "ISO-8859-7", "kIsoGreek"}, {28603, "ISO-8859-13", "kLatin7"},
    {28605, "ISO-8859-15", "kLatin9"},
};

struct UpperRange {
  std::uint32_t first, last;
  std::int32_t delta;
  std::uint32_t stride;
};

std::uint32_t Upper(locale_t utf8, std::uint32_t cp) {
  if (cp >= 0xD800 && cp <= 0xDFFF) return cp;
  const auto upper = static_cast<std::uint32_t>(
      towupper_l(static_cast<wint_t>(cp), utf8));
  return upper <= 0xFFFF ? upper : cp;  // Windows' table maps units to units
}

// Runs of letters whose upper case lies at one distance, one apart (Greek,
// Cyrillic) or two apart (upper and lower in turn, as in Latin Extended-A).
std::vector<UpperRange> UpperRanges(locale_t utf8) {
  std::vector<std::pair<std::uint32_t, std::int32_t>> letters;
  for (std::uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
    const std::uint32_t upper = Upper(utf8, cp);
    if (upper != cp) {
      letters.emplace_back(cp, static_cast<std::int32_t>(upper - cp));
    }
  }
  std::vector<UpperRange> ranges;
  for (std::size_t i = 0; i < letters.size();) {
    UpperRange range{letters[i].first, letters[i].first, letters[i].second, 1};
    std::size_t j = i + 1;
    if (j < letters.size() && letters[j].second == range.delta &&
        letters[j].first - range.first <= 2) {
      range.stride = letters[j].first - range.first;
      while (j < letters.size() && letters[j].second == range.delta &&
             letters[j].first == range.last + range.stride) {
        range.last = letters[j++].first;
      }
    }
    ranges.push_back(range);
    i = j;
  }
  return ranges;
}

// The character that `bytes` make in the page, or 0 where they make none
// or more than one, or one beyond the Basic Multilingual Plane.
std::uint32_t Decode(iconv_t to_utf32, const unsigned char* bytes,
                     std::size_t length) {
  iconv(to_utf32, nullptr, nullptr, nullptr, nullptr);
  char in[2];
  std::memcpy(in, bytes, length);
  char* in_at = in;
  std::size_t in_left = length;
  std::uint32_t out[4] = {};
  char* out_at = reinterpret_cast<char*>(out);
  std::size_t out_left = sizeof out;
  if (iconv(to_utf32, &in_at, &in_left, &out_at, &out_left) ==
          static_cast<std::size_t>(-1) ||
      in_left != 0 || sizeof out - out_left != sizeof out[0]) {
    return 0;
  }
  return out[0] <= 0xFFFF ? out[0] : 0;
}

// The page's characters beyond ASCII, by code (one byte, or lead byte and
// trail byte as one number), with the character each is.
std::map<unsigned, std::uint32_t> Characters(const Page& page) {
  std::map<unsigned, std::uint32_t> characters;
  iconv_t to_utf32 = iconv_open("UTF-32LE", page.iconv_name);
  if (to_utf32 == reinterpret_cast<iconv_t>(-1)) return characters;
  code_page::SetUp(page.number, nullptr);
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    const unsigned char one[1] = {static_cast<unsigned char>(byte)};
    if (code_page::IsLeadByte(static_cast<unsigned char>(byte))) {
      for (unsigned trail = 0x01; trail <= 0xFF; ++trail) {
        const unsigned char two[2] = {one[0], static_cast<unsigned char>(trail)};
        if (const std::uint32_t cp = Decode(to_utf32, two, 2)) {
          characters[byte << 8 | trail] = cp;
        }
      }
    } else if (const std::uint32_t cp = Decode(to_utf32, one, 1)) {
      characters[byte] = cp;
    }
  }
  iconv_close(to_utf32);
  return characters;
}

// Of the page's characters beyond ASCII, those whose upper case another
// character of the page shares, ASCII included: only these can match a
// character other than themselves.
std::map<unsigned, std::uint32_t> Letters(
    locale_t utf8, const std::map<unsigned, std::uint32_t>& characters) {
  std::map<std::uint32_t, int> sharing;
  for (std::uint32_t c = 0; c < 0x80; ++c) ++sharing[Upper(utf8, c)];
  for (const auto& [code, cp] : characters) ++sharing[Upper(utf8, cp)];
  std::map<unsigned, std::uint32_t> letters;
  for (const auto& [code, cp] : characters) {
    if (sharing[Upper(utf8, cp)] > 1) letters[code] = cp;
  }
  return letters;
}

struct LetterRun {
  unsigned code;
  std::uint32_t character;
  unsigned count;
};

// The letters in runs of codes one apart whose characters lie one apart too
// (the fullwidth Latin letters, Greek, Cyrillic): a run is one entry.
std::vector<LetterRun> LetterRuns(
    const std::map<unsigned, std::uint32_t>& letters) {
  std::vector<LetterRun> runs;
  for (const auto& [code, cp] : letters) {
    if (!runs.empty() && runs.back().code + runs.back().count == code &&
        runs.back().character + runs.back().count == cp) {
      ++runs.back().count;
    } else {
      runs.push_back({code, cp, 1});
    }
  }
  return runs;
}

void Write(locale_t utf8) {
  std::printf(
      "// Written by scripts/make_letter_fold_tables.cc; do not edit.\n"
      "#include \"platform/posix/letter_fold_tables.h\"\n\n"
      "namespace platform::letter_fold_tables {\n\n"
      "const UpperRange kUpperRanges[] = {\n");
  const std::vector<UpperRange> ranges = UpperRanges(utf8);
  for (const UpperRange& r : ranges) {
    // Letter and upper case are both units of the plane, so the distance
    // is kept modulo 2^16, in the table's 16 bits.
    std::printf("    {0x%04X, 0x%04X, 0x%04X, %u},\n", r.first, r.last,
                static_cast<unsigned>(r.delta) & 0xFFFFu, r.stride);
  }
  std::printf("};\nconst std::size_t kUpperRangeCount = %zu;\n", ranges.size());
  std::vector<std::size_t> counts;
  for (const Page& page : kPages) {
    const auto runs = LetterRuns(Letters(utf8, Characters(page)));
    std::printf("\nconst PageLetterRun %s[] = {\n", page.table_name);
    for (const LetterRun& run : runs) {
      std::printf("    {0x%04X, 0x%04X, %u},\n", run.code, run.character,
                  run.count);
    }
    std::printf("};\n");
    counts.push_back(runs.size());
  }
  std::printf("\nconst PageLetters kPages[] = {\n");
  for (std::size_t i = 0; i < std::size(kPages); ++i) {
    std::printf("    {%u, %s, %zu},\n", kPages[i].number, kPages[i].table_name,
                counts[i]);
  }
  std::printf(
      "};\nconst std::size_t kPageCount = %zu;\n\n"
      "}  // namespace platform::letter_fold_tables\n",
      std::size(kPages));
}

// What building one page's letters at run time costs, as a program that
// did so at start would pay it: iconv over every character of the page,
// and towupper over the plane.
void Time(locale_t utf8) {
  for (const Page& page : kPages) {
    const auto start = std::chrono::steady_clock::now();
    const auto letters = Letters(utf8, Characters(page));
    const auto ranges = UpperRanges(utf8);
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    std::printf("code page %u: %zu letters, %zu ranges, %.2f ms\n",
                page.number, letters.size(), ranges.size(), spent.count());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr) {
    std::fprintf(stderr, "no C.UTF-8 locale\n");
    return 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--time") == 0) {
    Time(utf8);
  } else {
    Write(utf8);
  }
  freelocale(utf8);
  return 0;
}
