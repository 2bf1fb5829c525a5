// The lines on standard error carry no control byte of a name's: each is
// escaped as `ls -b` shows it, so that a name can neither forge a line nor
// drive the terminal, and the line still tells which file it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "expected_lines.h"
#include "fake_fixture.h"
#include "rename/lowercase_files.h"

namespace {

using platform::FILE_ATTRIBUTE_ARCHIVE;
using platform::FILE_ATTRIBUTE_NOT_RENAMABLE;

class ReportLinesTest : public FakeFixture {
 protected:
  // The line of an entry that cannot be renamed, as the scan writes it.
  std::string LineOf(const std::string& name) {
    Fake().entries = {
        {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_RENAMABLE, name}};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LowercaseFiles("*"), kSomeFileNotRenamed);
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(ReportLinesTest, ControlBytesAreEscaped) {
  struct ShownCase {
    platform::UINT code_page;
    std::string name;
    std::string shown;
  };
  const ShownCase cases[] = {
      {1252, "B\nUnable to lowercase FAKE.TXT",
       "B\\nUnable to lowercase FAKE.TXT"},
      {1252, "C\x1b]0;T\x07X.TXT", "C\\033]0;T\\aX.TXT"},
      {1252, "\x1b[2J\x7f\tD", "\\033[2J\\177\\tD"},
      // Where it escapes, a backslash is doubled: the line reads back.
      {1252, "A\\B\x01", "A\\\\B\\001"},
      // A name without control bytes stays byte for byte as it is, unless
      // a backslash of its own would read as an escape.
      {1252, "A\\B.TXT", "A\\B.TXT"},
      // Before an octal digit, 7 too, a backslash of its own is doubled: the
      // line must not read back to a name that holds a BEL.
      {1252, "A\\7.TXT", "A\\\\7.TXT"},
      {1252, "A\\0", "A\\\\0"},
      {1252, "A\\B\\033.TXT", "A\\\\B\\\\033.TXT"},
      {1252, "A\\nB\\\\", "A\\\\nB\\\\\\\\"},
      {1252, "X\xC2\x85\x9B", "X\xC2\x85\x9B"},  // printable in 1252
      // Under UTF-8 the C1 controls too, U+0080 to U+009F.
      {65001, "X\xC2\x80\xC2\x9F", "X\\302\\200\\302\\237"},
      {65001, "X\xC2\xA0\xC3\x84", "X\xC2\xA0\xC3\x84"},
      // Under 932 a trail byte 0x5C is part of its character, no backslash.
      {932, "\x95\x5C\x01X", "\x95\x5C\\001X"},
      // A lead byte that begins no whole character is shown escaped: a
      // reader of the page would take the backslash after it along. The
      // lines of the names of each pair differ.
      {932, "\x81\x0AX", "\\201\\nX"},
      {932, "\x81\\nX", "\x81\\nX"},
      {932, "\x81\x7F", "\\201\\177"},
      {932, "\x81\\177", "\x81\\177"},
      {936, "\x81\x0A", "\\201\\n"},
      {936, "\x81\\n", "\x81\\n"},
      {936, "\xE6\x96\x87.TXT", "\xE6\x96\\207.TXT"},
      // Under UHC the backslash is no trail byte: it is one of its own.
      {949, "\x81\\n", "\\201\\\\n"},
      {65001, "A\nB", "A\\nB"},
      {65001, "A\\nB", "A\\\\nB"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseCodePage(c.code_page);
    EXPECT_EQ(LineOf(c.name), NotRenamedLine(c.shown));
  }
}

// Where the platform reads a single byte 0x80 to 0x9F as a control (the
// POSIX stand-in under a single-byte locale), each is shown escaped; a
// UTF-8 C1 control read so is two of them.
TEST_F(ReportLinesTest, SingleByteC1ControlsAreEscapedWhereThePlatformSays) {
  Fake().single_byte_c1_is_control = true;
  EXPECT_EQ(LineOf("X\x9B" "2J\x85.TXT"),
            NotRenamedLine("X\\2332J\\205.TXT"));
  EXPECT_EQ(LineOf("X\xC2\x9B\xA0\xFF"),
            NotRenamedLine("X\xC2\\233\xA0\xFF"));
  EXPECT_EQ(LineOf("\xE9T\xC9.TXT"), NotRenamedLine("\xE9T\xC9.TXT"));
}

// Whatever the byte, the one line ends in the one line feed, and holds no
// other control byte.
TEST_F(ReportLinesTest, NoControlByteReachesTheLine) {
  for (const platform::UINT code_page : {1252u, 65001u, 932u}) {
    for (int byte = 1; byte < 0x100; ++byte) {
      SCOPED_TRACE(std::to_string(code_page) + " " + std::to_string(byte));
      UseCodePage(code_page);
      const std::string name = {'A', '\xC2', static_cast<char>(byte), 'B'};
      const std::string line = LineOf(name);
      ASSERT_FALSE(line.empty());
      EXPECT_EQ(line.find('\n'), line.size() - 1);
      for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const auto shown = static_cast<unsigned char>(line[i]);
        EXPECT_FALSE(shown < 0x20 || shown == 0x7F) << i;
        if (code_page == 65001 && shown == 0xC2) {
          EXPECT_FALSE(static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
                       static_cast<unsigned char>(line[i + 1]) <= 0x9F);
        }
      }
    }
  }
}

// No two names give one line, under any reading: every name of up to three
// characters drawn from the bytes that escapes, lead bytes and controls are
// made of.
TEST_F(ReportLinesTest, NoTwoNamesGiveOneLine) {
  const std::string bytes = {'\\', 'n', '0', 'A', '\n', '\x7F', '\x81',
                             '\x9B', '\xC2', '\x85', '@'};
  std::vector<std::string> names;
  for (const char a : bytes) {
    for (const char b : bytes) {
      for (const char c : bytes) {
        names.push_back({a});
        names.push_back({a, b});
        names.push_back({a, b, c});
      }
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const platform::UINT code_page : {1252u, 65001u, 932u, 936u, 949u}) {
    for (const bool c1_bytes : {false, true}) {
      UseCodePage(code_page);
      Fake().single_byte_c1_is_control = c1_bytes;
      std::map<std::string, std::string> named;
      for (const std::string& name : names) {
        const auto [at, made] = named.emplace(LineOf(name), name);
        EXPECT_TRUE(made) << code_page << " " << c1_bytes << ": " << name
                          << " and " << at->second << " give " << at->first;
      }
    }
  }
}

// The line of a scan that broke off names the directory that was read, no
// file: its search pattern's directory part, escaped alike.
TEST_F(ReportLinesTest, SearchPatternIsEscaped) {
  Fake().full_paths["*"] = "D:\\A\x1b" "B\\*";
  Fake().entries = {{FILE_ATTRIBUTE_ARCHIVE, "a"},
                    {FILE_ATTRIBUTE_ARCHIVE, "b"}};
  Fake().find_next_fails_at = 1;
  Fake().find_next_error = platform::ERROR_GEN_FAILURE;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LowercaseFiles("*"), kSomeFileNotRenamed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            ScanBrokeOffLine("D:\\\\A\\033B\\\\*"));
}

}  // namespace
