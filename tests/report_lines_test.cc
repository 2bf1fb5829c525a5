// The lines on standard error carry no control byte of a name's: each is
// escaped as `ls -b` shows it, so that a name can neither forge a line nor
// drive the terminal, and the line still tells which file it is.
#include <gtest/gtest.h>

#include <string>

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
      // A name without control bytes stays byte for byte as it is.
      {1252, "A\\B\\033.TXT", "A\\B\\033.TXT"},
      {1252, "X\xC2\x85\x9B", "X\xC2\x85\x9B"},  // printable in 1252
      // Under UTF-8 the C1 controls too, U+0080 to U+009F.
      {65001, "X\xC2\x80\xC2\x9F", "X\\302\\200\\302\\237"},
      {65001, "X\xC2\xA0\xC3\x84", "X\xC2\xA0\xC3\x84"},
      // Under 932 a trail byte 0x5C is part of its character, no backslash.
      {932, "\x95\x5C\x01X", "\x95\x5C\\001X"},
      // A lead byte before a control byte stands alone.
      {932, "\x81\x0AX", "\x81\\nX"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseCodePage(c.code_page);
    EXPECT_EQ(LineOf(c.name), NotRenamedLine(c.shown));
  }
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

// The line of a scan that broke off names the search pattern, escaped alike.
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
