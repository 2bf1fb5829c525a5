#include "rename/search_pattern.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_fixture.h"
#include "rename/full_path.h"

namespace {

struct ResolveCase {
  const char* file_spec;
  const char* full_path;
  const char* search_pattern;
  const char* directory_prefix;
};

class SearchSpecTest : public FakeFixture {
 protected:
  // Each case resolved afresh, under the code page in force.
  template <std::size_t N>
  void ExpectEachResolved(const ResolveCase (&cases)[N]) {
    for (const ResolveCase& c : cases) {
      SCOPED_TRACE(c.full_path);
      ResetFake();
      ASSERT_TRUE(Resolve(c.file_spec, c.full_path));
      EXPECT_STREQ(pattern_, c.search_pattern);
      EXPECT_STREQ(prefix_, c.directory_prefix);
    }
  }

  // Resolves `spec`, the platform making `full_path` of it.
  bool Resolve(const std::string& spec, const std::string& full_path) {
    Fake().full_paths[spec] = full_path;
    return ResolveSearchSpec(spec.c_str(), pattern_, prefix_);
  }

  PathText pattern_;
  PathText prefix_;
};

TEST_F(SearchSpecTest, BuildsPatternAndPrefixFromTheFullPath) {
  const ResolveCase cases[] = {
      {"*.TXT", "D:\\work\\*.TXT", "D:\\work\\*.TXT", "D:\\work\\"},
      {"README", "D:\\work\\README", "D:\\work\\README", "D:\\work\\"},
      {".txt", "D:\\work\\.txt", "D:\\work\\*.txt", "D:\\work\\"},
      {".", "D:\\work", "D:\\work\\*.*", "D:\\work\\"},
      {"..", "D:\\", "D:\\*.*", "D:\\"},
      {"sub\\.", "D:\\work\\sub", "D:\\work\\sub\\*.*", "D:\\work\\sub\\"},
      // A dot that still ends the full path is no typed one (Windows drops
      // those): it ends a directory's own name, whose entries are asked for.
      {"name.", "D:\\work\\name.", "D:\\work\\name.\\*.*",
       "D:\\work\\name.\\"},
      {"..", "/w/ab.", "/w/ab./*.*", "/w/ab./"},
      {"name.", "D:\\work\\name", "D:\\work\\name\\*.*", "D:\\work\\name\\"},
      {"*.", "D:\\work\\*", "D:\\work\\*\\*.*", "D:\\work\\*\\"},
      {"D:\\DIR\\", "D:\\DIR\\", "D:\\DIR\\", "D:\\DIR\\"},
      {"\\\\server\\share\\x.y", "\\\\server\\share\\x.y",
       "\\\\server\\share\\x.y", "\\\\server\\share\\"},
      // A POSIX full path gets a separator of its own kind, after the one
      // that may end it.
      {"a.", "/home/u/a", "/home/u/a/*.*", "/home/u/a/"},
      {"a/.", "/home/u/a", "/home/u/a/*.*", "/home/u/a/"},
      {"a/...", "/home/u/a/", "/home/u/a/*.*", "/home/u/a/"},
      {"D:\\DIR\\...", "D:\\DIR\\", "D:\\DIR\\*.*", "D:\\DIR\\"},
      {"/x/.", "/x/", "/x/*.*", "/x/"},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(std::string(c.file_spec) + " as " + c.full_path);
    ResetFake();
    ASSERT_TRUE(Resolve(c.file_spec, c.full_path));
    EXPECT_STREQ(pattern_, c.search_pattern);
    EXPECT_STREQ(prefix_, c.directory_prefix);
    EXPECT_EQ(Fake().calls.at(0),
              std::string("GetFullPathNameA ") + c.file_spec + " 260");
  }
}

TEST_F(SearchSpecTest, EmptySpecNamesTheCurrentDirectoryItself) {
  for (const char* current : {"D:\\work", "D:\\"}) {
    ResetFake();
    Fake().current_directory = current;
    ASSERT_TRUE(ResolveSearchSpec("", pattern_, prefix_));
    EXPECT_STREQ(pattern_, current);
    EXPECT_STREQ(prefix_, "D:\\");
    EXPECT_EQ(Fake().calls, std::vector<std::string>{"GetCurrentDirectoryA 260"});
  }
  // Its name is the system's, exact: no rule of typed text reads it, not
  // the one that makes a name of an extension alone a pattern.
  ResetFake();
  Fake().current_directory = "D:\\work\\.txt";
  ASSERT_TRUE(ResolveSearchSpec("", pattern_, prefix_));
  EXPECT_STREQ(pattern_, "D:\\work\\.txt");
  EXPECT_STREQ(prefix_, "D:\\work\\");
}

// Every failure leaves both buffers empty, so that nothing is searched.
// The head of a device path, `\\.\`, is no component "." of a name.
TEST_F(SearchSpecTest, DevicePathHeadIsNoDotComponent) {
  ASSERT_TRUE(Resolve("\\\\.\\Z:\\w\\*", "\\\\.\\Z:\\w\\*"));
  EXPECT_STREQ(pattern_, "\\\\.\\Z:\\w\\*");
  EXPECT_STREQ(prefix_, "\\\\.\\Z:\\w\\");
}

TEST_F(SearchSpecTest, FailuresSearchNothing) {
  const std::string long_directory = "D:\\" + std::string(254, 'd');
  const std::string at_259 = "D:\\" + std::string(256, 'n');
  struct FailCase {
    const char* why;
    std::string spec;
    std::string full_path;
    bool full_path_fails;
  };
  const FailCase cases[] = {
      {"the platform refuses the path", "x", "", true},
      {"the full path is 260 bytes", "y", "D:\\" + std::string(257, 'n'),
       false},
      {"the wildcard does not fit", "n.", at_259, false},
      {"a name over 255 bytes is cut", "z", at_259, false},
      {"a directory over 255 bytes is cut", "w", long_directory + "\\*",
       false},
      // Wine makes ".." of a name "...", which the search would climb.
      {"the full path holds ..", "e\\...\\F.TXT", "Z:\\w\\e\\..\\F.TXT",
       false},
      {"the full path holds .", "q", "Z:\\w\\.\\*", false},
      {"the full path ends in ..", "r.", "Z:\\w\\..", false},
      {"a device path holds ..", "s", "\\\\.\\Z:\\..\\*", false},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.why);
    ResetFake();
    Fake().full_path_fails = c.full_path_fails;
    std::memset(pattern_, 'x', sizeof pattern_);
    std::memset(prefix_, 'x', sizeof prefix_);
    EXPECT_FALSE(Resolve(c.spec, c.full_path));
    EXPECT_STREQ(pattern_, "");
    EXPECT_STREQ(prefix_, "");
  }
}

// Each limit at its exact byte: the longest that fits is searched, one byte
// more searches nothing. A write of one byte past a buffer here shows in the
// sanitizer build.
TEST_F(SearchSpecTest, EachLengthLimitAtItsBoundary) {
  struct LengthCase {
    const char* why;
    platform::UINT code_page;
    std::string spec;
    std::string full_path;
    std::string search_pattern;  // empty: nothing is searched
  };
  const std::string d200 = "D:\\" + std::string(200, 'd') + "\\";
  const std::string hyou = "\x95\x5C";
  const LengthCase cases[] = {
      {"the inserted asterisk makes 259 bytes", 1252, ".txt",
       "D:\\" + std::string(250, 'd') + "\\.txt",
       "D:\\" + std::string(250, 'd') + "\\*.txt"},
      {"the inserted asterisk makes 260 bytes", 1252, ".txt",
       "D:\\" + std::string(251, 'd') + "\\.txt", ""},
      {"the trailing-dot rule makes 259 bytes", 1252, "n.",
       d200 + std::string(51, 'n'), d200 + std::string(51, 'n') + "\\*.*"},
      {"the trailing-dot rule makes 260 bytes", 1252, "n.",
       d200 + std::string(52, 'n'), ""},
      {"a name of 255 bytes ending in a double-byte character", 932, "x",
       "D:\\" + std::string(253, 'a') + hyou,
       "D:\\" + std::string(253, 'a') + hyou},
      {"a name of 256 bytes whose 255th is a lead byte is cut", 932, "x",
       "D:\\" + std::string(254, 'a') + hyou, ""},
      {"a name of 255 bytes whose last is a lone lead byte", 932, "x",
       "D:\\" + std::string(254, 'a') + "\x95",
       "D:\\" + std::string(254, 'a') + "\x95"},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.why);
    UseCodePage(c.code_page);
    ASSERT_LT(c.full_path.size(), 260u);
    EXPECT_EQ(Resolve(c.spec, c.full_path), !c.search_pattern.empty());
    EXPECT_EQ(std::string(pattern_), c.search_pattern);
  }
}

TEST_F(SearchSpecTest, EmptySpecFailsWhenTheCurrentDirectoryDoes) {
  Fake().current_directory_fails = true;
  EXPECT_FALSE(ResolveSearchSpec("", pattern_, prefix_));
  EXPECT_STREQ(pattern_, "");

  ResetFake();
  Fake().current_directory = "D:\\" + std::string(257, 'c');
  EXPECT_FALSE(ResolveSearchSpec("", pattern_, prefix_));
  EXPECT_STREQ(prefix_, "");
}

TEST_F(SearchSpecTest, AcceptsAFullPathOf259Bytes) {
  const std::string full_path = "D:\\" + std::string(200, 'd') + "\\" +
                                std::string(55, 'n');
  ASSERT_EQ(full_path.size(), 259u);
  ASSERT_TRUE(Resolve("n", full_path));
  EXPECT_EQ(std::string(pattern_), full_path);
}

TEST_F(SearchSpecTest, ResolveFullPathTakesCallerLengthIntoAccount) {
  char small[8];
  Fake().current_directory = "D:\\work";  // 7 bytes and the zero end
  EXPECT_EQ(ResolveFullPath(small, "", sizeof small), small);
  EXPECT_STREQ(small, "D:\\work");
  EXPECT_EQ(ResolveFullPath(small, "", 7), nullptr);
  EXPECT_EQ(ResolveFullPath(small, "ab", sizeof small), nullptr);
}

// Where the current directory may be a substitute (under Wine, the Windows
// directory that it starts a program in when it cannot enter the one it was
// started in), no path that it or its drive completes is resolved: the
// platform is not even asked. A drive and a separator, or a UNC path, is.
TEST_F(SearchSpecTest, ASubstituteCurrentDirectoryCompletesNoPath) {
  const char* const completed_by_it[] = {
      "", "*", ".", "HERE.TXT", "sub\\*", "\\*", "/tmp/dir/*", "C:*", "Z:*",
      "Z:x\\*"};
  const char* const complete[] = {"Z:\\tmp\\*", "z:/tmp/*",
                                  "\\\\server\\share\\*", "//server/share/*",
                                  "\\\\?\\D:\\dir\\*"};
  char full[platform::MAX_PATH];
  for (const bool substitute : {false, true}) {
    for (const char* path : completed_by_it) {
      SCOPED_TRACE(path);
      ResetFake();
      Fake().current_directory = "C:\\windows";
      Fake().full_paths[path] = "C:\\windows\\x";
      Fake().current_directory_may_be_substitute = substitute;
      EXPECT_EQ(ResolveFullPath(full, path, sizeof full) == nullptr,
                substitute);
      EXPECT_EQ(Fake().calls.empty(), substitute);
    }
    for (const char* path : complete) {
      SCOPED_TRACE(path);
      ResetFake();
      Fake().full_paths[path] = "Z:\\tmp\\x";
      Fake().current_directory_may_be_substitute = substitute;
      EXPECT_STREQ(ResolveFullPath(full, path, sizeof full), "Z:\\tmp\\x");
    }
  }
}

// Under GBK a UTF-8 name may end in a lead byte (文 is e6 96 87): the slash
// after it still separates, so the directory part is the one named.
TEST_F(SearchSpecTest, LeadByteBeforeASeparatorStandsAlone) {
  UseCodePage(936);
  const ResolveCase cases[] = {
      {"\xE6\x96\x87/*.TXT", "/w/\xE6\x96\x87/*.TXT",
       "/w/\xE6\x96\x87/*.TXT", "/w/\xE6\x96\x87/"},
      {"\xE6\x96\x87.", "/w/\xE6\x96\x87", "/w/\xE6\x96\x87/*.*",
       "/w/\xE6\x96\x87/"},
      {"*", "/w/\xE6\x96\x87/*", "/w/\xE6\x96\x87/*", "/w/\xE6\x96\x87/"},
      // The dot after a lead byte begins the extension.
      {"\xC9.TXT", "/w/\xC9.TXT", "/w/\xC9.TXT", "/w/"},
  };
  ExpectEachResolved(cases);
}

// A full path that ends in a character whose second byte is 0x5C does not
// end in a backslash: the search goes into that directory, not the one above.
TEST_F(SearchSpecTest, TrailingDotRuleReadsCharactersUnderCodePage932) {
  UseCodePage(932);
  const ResolveCase cases[] = {
      {"\x95\x5C.", "D:\\work\\\x95\x5C", "D:\\work\\\x95\x5C\\*.*",
       "D:\\work\\\x95\x5C\\"},
      {".", "D:\\\x95\x5C", "D:\\\x95\x5C\\*.*", "D:\\\x95\x5C\\"},
      // A real backslash after a double-byte character still counts.
      {"\x95\x5C\\.", "D:\\\x95\x5C\\", "D:\\\x95\x5C\\*.*",
       "D:\\\x95\x5C\\"},
      // Three bytes that look alike: a lead byte, 0x95 as its second, then a
      // backslash of its own.
      {"x.", "D:\\\x81\x95\\", "D:\\\x81\x95\\*.*", "D:\\\x81\x95\\"},
  };
  ExpectEachResolved(cases);
}

}  // namespace
