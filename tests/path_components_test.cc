/*
 * Splits paths into drive, directory, name and extension and joins such parts again, through small
 * wrappers that turn the fixed-size buffers into values a test can compare. A table of plain paths
 * must come back unchanged under a single-byte and a double-byte code page. The tests after it
 * cover parts that need a separator, colon or dot added, parts too long for their buffers, and
 * characters of two bytes. Those last tests select code page 932 before they split or join, since
 * it decides whether a 0x5C byte is a separator.
 */
#include <gtest/gtest.h>

#include <string>

#include "fake_fixture.h"
#include "rename/path_components.h"

namespace {

struct SplitCase {
  const char* path;
  const char* drive;
  const char* directory;
  const char* name;
  const char* extension;
};

// In each row the four parts, put end to end, give the path again, which the round trip relies on.
// Only a dot after the last separator starts an extension, so `dir.x\name` has none, and of
// several dots the last one counts: `..` gives the name `.` and the extension `.`.
const SplitCase kSplitCases[] = {
    {"D:\\dir\\name.ext", "D:", "\\dir\\", "name", ".ext"},
    {"D:\\dir\\name", "D:", "\\dir\\", "name", ""},
    {"D:\\dir\\.ext", "D:", "\\dir\\", "", ".ext"},
    {"D:\\dir\\a.b.c", "D:", "\\dir\\", "a.b", ".c"},
    {"D:\\dir.x\\name", "D:", "\\dir.x\\", "name", ""},
    {"D:\\dir\\name.", "D:", "\\dir\\", "name", "."},
    {"D:\\dir\\..", "D:", "\\dir\\", ".", "."},
    {"D:\\", "D:", "\\", "", ""},
    {"D:\\*.*", "D:", "\\", "*", ".*"},
    {"\\\\server\\share\\x.y", "", "\\\\server\\share\\", "x", ".y"},
    {"D:name.txt", "D:", "", "name", ".txt"},
    {"D:\\dir/sub\\n", "D:", "\\dir/sub\\", "n", ""},
    {"x:y:z", "x:", "", "y:z", ""},
    {"D:", "D:", "", "", ""},
    {"", "", "", "", ""},
    {"/home/user/README.TXT", "", "/home/user/", "README", ".TXT"},
};

struct Parts {
  DriveText drive;
  ComponentText directory;
  ComponentText name;
  ComponentText extension;
};

Parts Split(const std::string& path) {
  Parts parts;
  SplitPathComponents(path.c_str(), parts.drive, parts.directory, parts.name,
                      parts.extension);
  return parts;
}

std::string Join(const char* drive, const char* directory, const char* name,
                 const char* extension) {
  // The longest join here is that of the cut parts: 2 + 255 + 1 added separator + 255 + 255 = 768
  // bytes, and the terminator.
  char joined[kJoinedPathSize];
  JoinPathComponents(joined, drive, directory, name, extension);
  return joined;
}

std::string Join(const Parts& parts) {
  return Join(parts.drive, parts.directory, parts.name, parts.extension);
}

// Leaves `expected.path` unread, so a caller with no table row can pass "" for it.
void ExpectParts(const Parts& parts, const SplitCase& expected) {
  EXPECT_STREQ(parts.drive, expected.drive);
  EXPECT_STREQ(parts.directory, expected.directory);
  EXPECT_STREQ(parts.name, expected.name);
  EXPECT_STREQ(parts.extension, expected.extension);
}

class PathComponentsTest : public FakeFixture {};

TEST_F(PathComponentsTest, SplitsEachPathAndJoinsItBack) {
  for (platform::UINT code_page : {1252u, 932u}) {
    UseCodePage(code_page);
    for (const SplitCase& c : kSplitCases) {
      SCOPED_TRACE(std::string(c.path) + " under " + std::to_string(code_page));
      const Parts parts = Split(c.path);
      ExpectParts(parts, c);
      EXPECT_EQ(Join(parts), c.path);
    }
  }
}

TEST_F(PathComponentsTest, JoinsComponentsThatNoSplitMakes) {
  struct JoinCase {
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
    const char* joined;
  };
  // A missing colon, separator or dot is added, but none is doubled: `dir/` keeps its slash, and
  // `..x` already starts with a dot.
  const JoinCase cases[] = {
      {"D:", "\\dir", "name", "ext", "D:\\dir\\name.ext"},
      {"D", "dir/", "n", "e", "D:dir/n.e"},
      {"", "dir", "", ".", "dir\\."},
      {"Q:", "", "n", "..x", "Q:n..x"},
  };
  for (const JoinCase& c : cases) {
    EXPECT_EQ(Join(c.drive, c.directory, c.name, c.extension), c.joined);
  }
}

TEST_F(PathComponentsTest, CutsLongComponentsAt255Bytes) {
  const std::string long_directory = "\\" + std::string(300, 'd') + "\\";
  const std::string long_name(300, 'n');
  const std::string long_extension = "." + std::string(300, 'e');
  const Parts parts = Split("D:" + long_directory + long_name + long_extension);
  EXPECT_EQ(std::string(parts.directory), long_directory.substr(0, 255));
  EXPECT_EQ(std::string(parts.name), long_name.substr(0, 255));
  EXPECT_EQ(std::string(parts.extension), long_extension.substr(0, 255));

  // The cut directory lost its separator: the join adds one.
  const std::string joined = Join(parts);
  EXPECT_EQ(joined.substr(0, 2 + 255 + 1),
            "D:" + long_directory.substr(0, 255) + "\\");
}

// Code page 932: 0x95 0x5C is one character whose second byte is the
// backslash.
const std::string kHyou = "\x95\x5C";

TEST_F(PathComponentsTest, TrailByteIsNoSeparator) {
  UseCodePage(932);
  // Taken for a separator, the 0x5C would end the directory there and leave the name empty.
  const Parts parts = Split("D:\\dir\\" + kHyou + ".txt");
  ExpectParts(parts, {"", "D:", "\\dir\\", "\x95\x5C", ".txt"});

  // The directory ends in a 0x5C byte that is half of a character, so the join must still add a
  // separator.
  EXPECT_EQ(Join("D:", ("\\dir\\" + kHyou).c_str(), "n", ""),
            "D:\\dir\\" + kHyou + "\\n");
  // An even run of lead-byte values: the backslash is a character of its own.
  EXPECT_EQ(Join("D:", "\\\x81\x81\\", "n", ""), "D:\\\x81\x81\\n");
}

TEST_F(PathComponentsTest, CutNeverSplitsADoubleByteCharacter) {
  UseCodePage(932);
  std::string characters;
  for (int i = 0; i < 128; ++i) characters += kHyou;
  // The 128 characters take 256 bytes. A cut at 255 would keep the lead byte of the last one
  // alone, so the name stops at 254, after 127 whole characters.
  EXPECT_EQ(std::string(Split("D:\\" + characters).name),
            characters.substr(0, 254));
  // One single byte in front makes 255 bytes end on a whole character, and nothing is cut.
  const std::string fitting = "a" + characters.substr(0, 254);
  EXPECT_EQ(std::string(Split("D:\\" + fitting).name), fitting);
}

TEST_F(PathComponentsTest, LeadByteBeforeTheEndStandsAlone) {
  UseCodePage(932);
  // The lead byte is followed by the terminator, which must not be taken for its second byte, or
  // the scan would run past the end of the string.
  const Parts parts = Split("D:\\dir\\a.\x95");
  ExpectParts(parts, {"", "D:", "\\dir\\", "a", ".\x95"});
}

}  // namespace
