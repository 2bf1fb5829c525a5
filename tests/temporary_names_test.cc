// A file under a temporary name, left by a run that SIGKILL or a power cut
// ended, is missing from view under its own name: a later run that meets it
// tells the user and never touches it, since the run that made it may be at
// work still.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "expected_lines.h"
#include "fake_fixture.h"
#include "rename/entry_names.h"
#include "rename/lowercase_files.h"
#include "text/temporary_name.h"

namespace {

using platform::FILE_ATTRIBUTE_ARCHIVE;
using platform::FILE_ATTRIBUTE_DIRECTORY;
using platform::FILE_ATTRIBUTE_HIDDEN;
using platform::FILE_ATTRIBUTE_SYSTEM;

// What the path `D:\` leaves a name of its entries.
constexpr std::size_t kRoomAfterADrive = platform::MAX_PATH - 1 - 3;

constexpr platform::DWORD kHiddenFile =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;

struct LeftCase {
  const char* name;
  platform::DWORD attributes;
  bool on_disk;        // false: a name that a rename held for a moment
  std::string errors;  // empty: passed over in silence
};

class TemporaryNameTest : public FakeFixture {};

TEST_F(TemporaryNameTest, FileLeftUnderATemporaryNameIsReportedNotTouched) {
  const LeftCase cases[] = {
      {".kestrin-4242-readme.txt", kHiddenFile, true,
       BetweenNamesLine(".kestrin-4242-readme.txt", "readme.txt")},
      // Windows does not mark a name that begins with a dot hidden.
      {".kestrin-7-a.txt", FILE_ATTRIBUTE_ARCHIVE, true,
       BetweenNamesLine(".kestrin-7-a.txt", "a.txt")},
      {".kestrin-4242.1", kHiddenFile, true,
       BetweenNamesLine(".kestrin-4242.1", "")},
      // The name and the name it carries are shown with their control
      // bytes escaped.
      {".kestrin-4242-a\x1b.txt", kHiddenFile, true,
       BetweenNamesLine(".kestrin-4242-a\\033.txt", "a\\033.txt")},
      // A name that no path names is never looked up, and is told all
      // the same: no run makes such a name.
      {".kestrin-4242-readme.txt",
       kHiddenFile | platform::FILE_ATTRIBUTE_NOT_RENAMABLE, true,
       BetweenNamesLine(".kestrin-4242-readme.txt", "readme.txt")},
      // The run's own, or another live run's, gone by the time it is met.
      {".kestrin-42-readme.txt", kHiddenFile, false, ""},
      {".kestrin-4242-dir", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN,
       true, ""},
      {".kestrin-4242-fifo", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN,
       true, ""},
      {".kestrin-pid-a.txt", kHiddenFile, true, ""},
      {".kestrin-4242", kHiddenFile, true, ""},
      {".kestrin-4242-", kHiddenFile, true, ""},
      {".kestrin-4242.", kHiddenFile, true, ""},
      {".kestrin-4242.1a", kHiddenFile, true, ""},
      {".KESTRIN-4242-a.txt", kHiddenFile, true, ""},
      {".kestrin--a.txt", kHiddenFile, true, ""},
  };
  for (const LeftCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseCodePage(1252);
    Fake().disk.in_use = true;
    Fake().disk.files = {{"B.TXT", "b"}};
    if (c.on_disk) Fake().disk.files[c.name] = "left";
    Fake().entries = {{c.attributes, c.name},
                      {FILE_ATTRIBUTE_ARCHIVE, "B.TXT"}};
    ::testing::internal::CaptureStderr();
    const int status = LowercaseFiles("*");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors);
    EXPECT_EQ(status,
              c.errors.empty() ? kEveryFileRenamed : kSomeFileNotRenamed);
    std::map<std::string, std::string> after = {{"b.txt", "b"}};
    if (c.on_disk) after[c.name] = "left";
    EXPECT_EQ(Fake().disk.files, after);
    for (const std::string& call : Fake().calls) {
      EXPECT_EQ(call.find("MoveEntryA D:\\work\\.kestrin"), std::string::npos);
    }
  }
}

// The lookup that tells whether the file is still there cannot be made (no
// descriptor left, a read that fails at once): that shows nothing gone, and
// the file is told all the same.
TEST_F(TemporaryNameTest, FileThatNoLookupCouldShowGoneIsReported) {
  const std::string name = ".kestrin-4242-readme.txt";
  UseCodePage(1252);
  Fake().disk.in_use = true;
  Fake().disk.files = {{name, "left"}};
  Fake().entries = {{kHiddenFile, name}};
  Fake().disk.faults = {
      {DiskCall::kLookup, name, DiskEffect::kCannotBeMade, 0}};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LowercaseFiles("*"), kSomeFileNotRenamed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            BetweenNamesLine(name, "readme.txt"));
  EXPECT_EQ(Fake().disk.files, (std::map<std::string, std::string>{
                                   {name, "left"}}));
}

// Every temporary name that a run makes is known again by its form, with
// the name that it carries.
TEST_F(TemporaryNameTest, EachTemporaryNameMadeIsKnownByItsForm) {
  for (const std::size_t length : {std::size_t{5}, std::size_t{250}}) {
    SCOPED_TRACE(length);
    const std::string lowercase(length, 'n');
    TemporaryNaming naming;
    PathText temporary_name;
    ASSERT_TRUE(WriteTemporaryName(naming, kRoomAfterADrive, lowercase.c_str(),
                                   lowercase.size(), temporary_name));
    const char* carried = "unset";
    ASSERT_TRUE(text::IsTemporaryName(temporary_name, &carried));
    if (length == 5) {
      EXPECT_STREQ(carried, lowercase.c_str());
    } else {
      EXPECT_EQ(carried, nullptr);
    }
  }
}

// A name that ends right after its process id: the form is read no further
// than the name's zero end, which the sanitizers' build would see.
TEST(TemporaryNameForm, IsReadNoFurtherThanTheName) {
  for (const std::string name : {".kestrin-4242", ".kestrin-"}) {
    SCOPED_TRACE(name);
    const std::unique_ptr<char[]> exact(new char[name.size() + 1]);
    name.copy(exact.get(), name.size());
    exact[name.size()] = '\0';
    const char* carried = nullptr;
    EXPECT_FALSE(text::IsTemporaryName(exact.get(), &carried));
  }
}

}  // namespace
