#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "posix/locale_environment.h"
#include "posix/temp_dir.h"

namespace {

using platform::DWORD;

// The text result of GetFullPathNameA with a 260-byte buffer, or "(fails)".
std::string FullPath(const std::string& path) {
  char buffer[platform::MAX_PATH];
  const DWORD length =
      platform::GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  if (length == 0 || length >= sizeof buffer) return "(fails)";
  EXPECT_EQ(length, std::strlen(buffer));
  return buffer;
}

class FullPathTest : public ::testing::Test {
 protected:
  TempDir dir_;
  ScopedCurrentDirectory in_dir_{dir_.path()};
};

TEST_F(FullPathTest, ResolvesByTextAlone) {
  const std::string here = dir_.path();
  struct Case {
    std::string path;
    std::string full;
  };
  const Case cases[] = {
      {"a", here + "/a"},
      {"a\\b/c", here + "/a/b/c"},
      {"a//b\\\\c", here + "/a/b/c"},
      {"./a/./b", here + "/a/b"},
      {"a/../b", here + "/b"},
      {"a/", here + "/a/"},
      {"a\\", here + "/a/"},
      {".", here},
      // Win32 drops the dots and blanks that end a path, and one dot that
      // ends a directory's name; blanks inside stay.
      {"name. ", here + "/name"},
      {"x  ....   ..   ", here + "/x"},
      {"dir/.. ", here + "/dir/"},
      {"...", here + "/"},
      {"test./file", here + "/test/file"},
      {"test../file", here + "/test./file"},
      {"a. /b", here + "/a. /b"},
      {"a./", here + "/a/"},
      {"/x. ", "/x"},
      {"/.. ", "/"},
      // A name of dots alone is a name, as Windows documents it.
      {"a/.../b", here + "/a/.../b"},
      {".../..", here},
      // "." and ".." are read first; then the last component that they
      // leave loses the dots and blanks that end it.
      {"e /.", here + "/e"},
      {"e /x/..", here + "/e"},
      {"e. /.", here + "/e"},
      {"e ./.", here + "/e"},
      {"e /*//..", here + "/e"},
      {"e /./", here + "/e /"},
      {"e /x/../", here + "/e /"},
      {"*.TXT", here + "/*.TXT"},
      {"missing/x/../y", here + "/missing/y"},
      {"/", "/"},
      {"\\x", "/x"},
      {"/..", "/"},
      {"/../../x/./", "/x/"},
      {"//a//", "/a/"},
      {"", "(fails)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FullPath(c.path), c.full) << "for \"" << c.path << "\"";
  }
}

// The path is read by its text alone: what the disk holds changes nothing
// of it. A name that ends in a dot or a blank as typed is cut as Win32
// cuts it, even beside an entry of that exact name, which only a current
// directory, or an entry listed, can name.
TEST_F(FullPathTest, EntriesOnTheDiskChangeNothing) {
  ASSERT_EQ(mkdir((dir_ / "test").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ / "test.").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ / "test/x ").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ / "e ").c_str(), 0700), 0);
  dir_.WriteFile("README", "r");
  ASSERT_EQ(link((dir_ / "README").c_str(), (dir_ / "README.").c_str()), 0);
  const std::string here = dir_.path();
  EXPECT_EQ(FullPath("test./file"), here + "/test/file");
  EXPECT_EQ(FullPath("test."), here + "/test");
  EXPECT_EQ(FullPath("test/x "), here + "/test/x");
  EXPECT_EQ(FullPath("test/x /y"), here + "/test/x /y");  // blanks inside stay
  EXPECT_EQ(FullPath("test./.."), here);
  EXPECT_EQ(FullPath("test./../x"), here + "/x");
  EXPECT_EQ(FullPath("test./a/../b"), here + "/test/b");
  EXPECT_EQ(FullPath("e /."), here + "/e");
  EXPECT_EQ(FullPath("README."), here + "/README");
}

// The current directory is the kernel's name, exact: a dot that ends it is
// its own, and no rule for typed text reads it.
TEST_F(FullPathTest, CurrentDirectoryEndingInADotIsExact) {
  ASSERT_EQ(mkdir((dir_ / "ab.").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ / "ab./sub").c_str(), 0700), 0);
  ScopedCurrentDirectory inside(dir_ / "ab./sub");
  const std::string here = dir_.path();
  EXPECT_EQ(FullPath("."), here + "/ab./sub");
  EXPECT_EQ(FullPath(".."), here + "/ab.");
  EXPECT_EQ(FullPath("../x"), here + "/ab./x");
  // A typed name is read as Windows reads it, even where one reading
  // leaves the current directory's own name: the file calls spare that.
  EXPECT_EQ(FullPath("../../ab../sub/x"), here + "/ab/sub/x");
  EXPECT_EQ(FullPath("../../ab./x"), here + "/ab/x");
  EXPECT_EQ(FullPath(here + "/ab../sub/x"), here + "/ab/sub/x");
  EXPECT_EQ(FullPath(here + "/ab./sub/x"), here + "/ab/sub/x");
}

TEST_F(FullPathTest, ResultMustStayUnder260Bytes) {
  const std::string at_259 = "/" + std::string(258, 'n');
  EXPECT_EQ(FullPath(at_259), at_259);
  EXPECT_EQ(FullPath(at_259 + "x"), "(fails)");
  // Walking back out of a long path is fine, as long as the end fits,
  // and the path as typed is shorter than 260 bytes: Windows' ANSI calls
  // take none longer, however short its full form.
  EXPECT_EQ(FullPath("/" + std::string(200, 'n') + "/.."), "/");
  EXPECT_EQ(FullPath(at_259 + "x/.."), "(fails)");
  std::string dots;
  while (dots.size() < 259) dots += "./";
  EXPECT_EQ(FullPath(dots.substr(0, 258) + "x"), dir_.path() + "/x");
  EXPECT_EQ(FullPath(dots + "x"), "(fails)");

  char small[8];
  EXPECT_EQ(platform::GetFullPathNameA("/abcdefgh", sizeof small, small, nullptr),
            10u);
  EXPECT_EQ(platform::GetFullPathNameA("/abcdef", sizeof small, small, nullptr),
            7u);
  EXPECT_STREQ(small, "/abcdef");
}

TEST_F(FullPathTest, PointsAtTheFilePart) {
  char buffer[platform::MAX_PATH];
  char* file_part = nullptr;
  platform::GetFullPathNameA("/a/b.c", sizeof buffer, buffer, &file_part);
  EXPECT_STREQ(file_part, "b.c");
  platform::GetFullPathNameA("/a/", sizeof buffer, buffer, &file_part);
  EXPECT_EQ(file_part, nullptr);
}

TEST_F(FullPathTest, CurrentDirectoryFollowsWin32Lengths) {
  char buffer[platform::MAX_PATH];
  const DWORD length = platform::GetCurrentDirectoryA(sizeof buffer, buffer);
  EXPECT_EQ(std::string(buffer), dir_.path());
  EXPECT_EQ(length, dir_.path().size());
  EXPECT_EQ(platform::GetCurrentDirectoryA(length, buffer), length + 1);
}

// No Win32 path could name such a directory: the backslash separates.
TEST_F(FullPathTest, CurrentDirectoryWithABackslashIsRefused) {
  ASSERT_EQ(mkdir((dir_ / "a\\b").c_str(), 0700), 0);
  ScopedCurrentDirectory inside(dir_ / "a\\b");
  char buffer[platform::MAX_PATH];
  EXPECT_EQ(platform::GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
  EXPECT_EQ(FullPath("x"), "(fails)");
  EXPECT_EQ(FullPath("/x"), "/x");
}

TEST_F(FullPathTest, CodePage932TrailByteIsNoSeparator) {
  const ScopedCodePage shift_jis("ja_JP.SJIS");
  ASSERT_EQ(platform::GetACP(), 932u);
  const std::string hyou = "\x95\x5C";
  EXPECT_EQ(FullPath("/d/" + hyou + "/x"), "/d/" + hyou + "/x");
  EXPECT_EQ(FullPath("/d/" + hyou + "\\x"), "/d/" + hyou + "/x");
  EXPECT_EQ(FullPath("/d/" + hyou + "\\"), "/d/" + hyou + "/");
  EXPECT_EQ(FullPath("/d/" + hyou), "/d/" + hyou);
  EXPECT_EQ(FullPath("/d/" + hyou + "."), "/d/" + hyou);
  EXPECT_EQ(FullPath("/d/" + hyou + "./x"), "/d/" + hyou + "/x");
}

}  // namespace
