#include "rename/lowercase_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "expected_lines.h"
#include "fake_fixture.h"
#include "text/new_name.h"

namespace {

using Calls = std::vector<std::string>;
using platform::FILE_ATTRIBUTE_ARCHIVE;
using platform::FILE_ATTRIBUTE_DIRECTORY;
using platform::FILE_ATTRIBUTE_HIDDEN;
using platform::FILE_ATTRIBUTE_READONLY;
using platform::FILE_ATTRIBUTE_SYSTEM;

class LowercaseFilesTest : public FakeFixture {
 protected:
  int Run(const char* file_spec) {
    ::testing::internal::CaptureStderr();
    const int result = LowercaseFiles(file_spec);
    errors_ = ::testing::internal::GetCapturedStderr();
    return result;
  }

  std::string errors_;
};

// The directory of the usual run: only README.TXT needs a rename.
TEST_F(LowercaseFilesTest, RenamesOnlyPlainFilesThatHoldCapitals) {
  Fake().entries = {
      {FILE_ATTRIBUTE_DIRECTORY, "."},
      {FILE_ATTRIBUTE_DIRECTORY, ".."},
      {FILE_ATTRIBUTE_ARCHIVE, "README.TXT"},
      {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, "NOTES.TXT"},
      {FILE_ATTRIBUTE_DIRECTORY, "OLD.TXT"},
      {FILE_ATTRIBUTE_ARCHIVE, "data.txt"},
  };
  EXPECT_EQ(Run("*.TXT"), kEveryFileRenamed);
  EXPECT_EQ(errors_, "");
  EXPECT_EQ(Fake().calls,
            (Calls{"GetFullPathNameA *.TXT 260", "FindFirstFileA D:\\work\\*.TXT",
                   "FindNextFileA", "FindNextFileA",
                   // The first case change of a run searches a third case
                   // form of the name, to learn whether the file system
                   // ignores case without a rename; here it finds nothing.
                   "FindFirstEntryA D:\\work\\rEADME.TXT",
                   "MoveEntryA D:\\work\\README.TXT D:\\work\\readme.txt",
                   // The first rename of a run is looked up: was it made?
                   "FindFirstEntryA D:\\work\\readme.txt", "FindClose",
                   "FindNextFileA", "FindNextFileA", "FindNextFileA",
                   "FindNextFileA", "FindClose"}));
}

TEST_F(LowercaseFilesTest, AttributesDecideWhatIsPassedOver) {
  struct AttributeCase {
    platform::DWORD attributes;
    bool renamed;
  };
  const AttributeCase cases[] = {
      {FILE_ATTRIBUTE_ARCHIVE, true},
      {FILE_ATTRIBUTE_READONLY, true},
      {0x80, true},    // normal
      {0x100, true},   // temporary
      {0x2000, true},  // not content indexed
      {FILE_ATTRIBUTE_HIDDEN, false},
      {FILE_ATTRIBUTE_SYSTEM, false},
      {FILE_ATTRIBUTE_DIRECTORY, false},
      {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM, false},
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(c.attributes);
    ResetFake();
    Fake().entries = {{c.attributes, "A.B"}};
    EXPECT_EQ(Run("*"), kEveryFileRenamed);
    const Calls& calls = Fake().calls;
    const bool moved =
        std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
          return call.rfind("MoveEntryA", 0) == 0;
        });
    EXPECT_EQ(moved, c.renamed);
  }
}

TEST_F(LowercaseFilesTest, NewNameLowersOnlyAToZ) {
  struct NameCase {
    std::string name;
    std::string lowercase;  // empty: no rename at all
  };
  const NameCase cases[] = {
      {"ReadMe.TXT", "readme.txt"},
      {"already.txt", ""},
      {"123 -_.~", ""},
      {"\xC4\xD6.txt", ""},  // accented capitals of code page 1252 stay
      {"\xC4X\xD6.txt", "\xC4x\xD6.txt"},
      {"@[`{", ""},  // the neighbours of A, Z, a and z
      {"AZ", "az"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFake();
    Fake().entries = {{FILE_ATTRIBUTE_ARCHIVE, c.name}};
    EXPECT_EQ(Run("*"), kEveryFileRenamed);
    const Calls expected_moves =
        c.lowercase.empty()
            ? Calls{}
            : Calls{"MoveEntryA D:\\work\\" + c.name + " D:\\work\\" + c.lowercase};
    Calls moves;
    for (const std::string& call : Fake().calls) {
      if (call.rfind("MoveEntryA", 0) == 0) moves.push_back(call);
    }
    EXPECT_EQ(moves, expected_moves);
  }
}

TEST_F(LowercaseFilesTest, FailedRenameIsReportedAndTheScanGoesOn) {
  Fake().entries = {{FILE_ATTRIBUTE_ARCHIVE, "A.TXT"},
                    {FILE_ATTRIBUTE_ARCHIVE, "B.TXT"},
                    {FILE_ATTRIBUTE_ARCHIVE, "C.TXT"}};
  Fake().moves_failing = {"D:\\work\\A.TXT", "D:\\work\\C.TXT"};
  EXPECT_EQ(Run("*.TXT"), kSomeFileNotRenamed);
  EXPECT_EQ(errors_, NotRenamedLine("A.TXT") + NotRenamedLine("C.TXT"));
  EXPECT_EQ(Fake().calls.back(), "FindClose");
  // A move and a next each, the lookup after the first rename made, and
  // after each failed one a lookup of its old name and of its new one, to
  // learn whether it was made all the same, and where neither finds a
  // file, of another run's temporary name for it: here none finds one.
  // Until a case change decides the run's way, each first searches a third
  // case form of its name: A.TXT, whose rename fails, decides nothing.
  EXPECT_EQ(Fake().calls.size(), 2u + 3 * 2 + 2 + 1 + 2 * 3 + 2);
}

TEST_F(LowercaseFilesTest, NothingMatchingMeansNoOutputAndNoClose) {
  Fake().find_first_fails = true;
  EXPECT_EQ(Run("*.TXT"), kSearchNotBegun);
  EXPECT_EQ(errors_, "");
  EXPECT_EQ(Fake().calls,
            (Calls{"GetFullPathNameA *.TXT 260", "FindFirstFileA D:\\work\\*.TXT"}));
}

TEST_F(LowercaseFilesTest, UnresolvableSpecSearchesNothing) {
  Fake().full_path_fails = true;
  Fake().entries = {{FILE_ATTRIBUTE_ARCHIVE, "A"}};
  EXPECT_EQ(Run("x"), kSearchNotBegun);
  EXPECT_EQ(Fake().calls, Calls{"GetFullPathNameA x 260"});

  ResetFake();
  Fake().current_directory_fails = true;
  Fake().entries = {{FILE_ATTRIBUTE_ARCHIVE, "A"}};
  EXPECT_EQ(Run(""), kSearchNotBegun);
  EXPECT_EQ(Fake().calls, Calls{"GetCurrentDirectoryA 260"});
  EXPECT_EQ(errors_, "");
}

// Only the end of the entries ends a scan well: one that breaks off leaves
// files unseen, and says so by naming the search pattern.
TEST_F(LowercaseFilesTest, ScanThatBreaksOffIsAFailure) {
  struct EndCase {
    platform::DWORD error;
    int status;
    std::string errors;
  };
  const EndCase cases[] = {
      {platform::ERROR_NO_MORE_FILES, kEveryFileRenamed, ""},
      {platform::ERROR_GEN_FAILURE, kSomeFileNotRenamed,
       ScanBrokeOffLine("D:\\work\\*")},
      {platform::ERROR_ACCESS_DENIED, kSomeFileNotRenamed,
       ScanBrokeOffLine("D:\\work\\*")},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.error);
    ResetFake();
    Fake().entries = {{FILE_ATTRIBUTE_ARCHIVE, "A"},
                      {FILE_ATTRIBUTE_ARCHIVE, "B"}};
    Fake().find_next_fails_at = 1;
    Fake().find_next_error = c.error;
    EXPECT_EQ(Run("*"), c.status);
    EXPECT_EQ(errors_, c.errors);
    EXPECT_EQ(Fake().calls,
              (Calls{"GetFullPathNameA * 260", "FindFirstFileA D:\\work\\*",
                     "MoveEntryA D:\\work\\A D:\\work\\a",
                     "FindFirstEntryA D:\\work\\a", "FindClose",
                     "FindNextFileA", "FindClose"}));
  }
}

TEST_F(LowercaseFilesTest, SearchOfTheDirectoryItselfRenamesNothing) {
  Fake().entries = {{FILE_ATTRIBUTE_DIRECTORY, "WORK"}};
  EXPECT_EQ(Run(""), kEveryFileRenamed);
  EXPECT_EQ(Fake().calls,
            (Calls{"GetCurrentDirectoryA 260", "FindFirstFileA D:\\work",
                   "FindNextFileA", "FindClose"}));
}

// The directory prefix is never lowered, and the two paths share it.
TEST_F(LowercaseFilesTest, OnlyTheEntryNameChanges) {
  Fake().full_paths["X"] = "D:\\Some\\DIR\\X";
  Fake().entries = {{FILE_ATTRIBUTE_ARCHIVE, "X"}};
  EXPECT_EQ(Run("X"), kEveryFileRenamed);
  EXPECT_EQ(Fake().calls.at(2), "MoveEntryA D:\\Some\\DIR\\X D:\\Some\\DIR\\x");
}

// An old or new path that does not fit is reported, never cut short.
TEST_F(LowercaseFilesTest, PathsMustFitIn259Bytes) {
  const std::string directory = "D:\\" + std::string(200, 'd') + "\\";
  Fake().full_paths["*"] = directory + "*";
  const std::string fits(259 - directory.size(), 'F');
  const std::string too_long(260 - directory.size(), 'L');
  Fake().entries = {{FILE_ATTRIBUTE_ARCHIVE, fits},
                    {FILE_ATTRIBUTE_ARCHIVE, too_long}};
  EXPECT_EQ(Run("*"), kSomeFileNotRenamed);
  EXPECT_EQ(errors_, NotRenamedLine(too_long));
  EXPECT_EQ(Fake().calls.at(3), "MoveEntryA " + directory + fits + " " +
                                    directory + std::string(fits.size(), 'f'));
  // With the search of a third case form before the first, and the lookup
  // after it.
  EXPECT_EQ(Fake().calls.size(), 9u);
}

// A name that fills the whole field with no zero end cannot be read: the
// entry is passed over, and nothing is read past the field.
TEST_F(LowercaseFilesTest, NameWithoutAZeroEndIsPassedOver) {
  Fake().entries = {{FILE_ATTRIBUTE_ARCHIVE, std::string(260, 'N')},
                    {FILE_ATTRIBUTE_ARCHIVE, "B"}};
  EXPECT_EQ(Run("*"), kEveryFileRenamed);
  EXPECT_EQ(errors_, "");
  EXPECT_EQ(std::count_if(Fake().calls.begin(), Fake().calls.end(),
                          [](const std::string& call) {
                            return call.rfind("MoveEntryA", 0) == 0;
                          }),
            1);
  EXPECT_EQ(Fake().calls.at(3), "MoveEntryA D:\\work\\B D:\\work\\b");
}

// Under a double-byte page a trail byte in A to Z belongs to its character;
// a lead byte takes along only a trail byte of its page. Whether anything
// changed is told, for the scan passes over a name that stays as it is.
TEST_F(LowercaseFilesTest, DoubleByteCharactersKeepTheirTrailBytes) {
  struct DoubleByteCase {
    platform::UINT code_page;
    std::string name;
    std::string lowercase;
  };
  const DoubleByteCase cases[] = {
      {932, "\x83\x41.TXT", "\x83\x41.txt"},  // katakana A, an extension
      {932, "\x83\x41", ""},                 // nothing to lower at all
      {932, "A\x95\x5C" "B", "a\x95\x5C" "b"},
      {932, "\x81\x81X", "\x81\x81x"},
      {932, "X\x81", "x\x81"},  // a lead byte at the end stands alone
      // 0x81 is no trail byte of 950, so the second 0x81 begins a character
      // and takes the A.
      {950, "\x81\x81" "A", ""},
      {949, "\x81\x5C" "A", "\x81\x5C" "a"},  // UHC takes no 5C
  };
  for (const DoubleByteCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code_page << " " << c.name);
    UseCodePage(c.code_page);
    char text[32];
    std::snprintf(text, sizeof text, "%s", c.name.c_str());
    // Whether the name needs a new one is the same rule, read alone.
    EXPECT_EQ(code_page::NeedsNewName(text), !c.lowercase.empty());
    const bool changed = code_page::LowercaseName(text);
    EXPECT_EQ(std::string(text), c.lowercase.empty() ? c.name : c.lowercase);
    EXPECT_EQ(changed, !c.lowercase.empty());
  }
}

}  // namespace

namespace {

// A rename that fails at any position of the scan is reported alone, and
// every later entry is still tried.
TEST_F(LowercaseFilesTest, MoveFailingAtEachPositionOfTheScan) {
  const std::vector<std::string> names = {"A", "B", "C", "D"};
  for (std::size_t failing = 0; failing < names.size(); ++failing) {
    SCOPED_TRACE(failing);
    ResetFake();
    for (const std::string& name : names) {
      Fake().entries.push_back({FILE_ATTRIBUTE_ARCHIVE, name});
    }
    Fake().moves_failing = {"D:\\work\\" + names[failing]};
    EXPECT_EQ(Run("*"), kSomeFileNotRenamed);
    EXPECT_EQ(errors_, NotRenamedLine(names[failing]));

    Calls expected = {"GetFullPathNameA * 260", "FindFirstFileA D:\\work\\*"};
    bool looked_up = false;
    for (const std::string& name : names) {
      const std::string lower(1, static_cast<char>(name[0] + 32));
      expected.push_back("MoveEntryA D:\\work\\" + name + " D:\\work\\" + lower);
      if (name == names[failing]) {
        expected.push_back("FindFirstEntryA D:\\work\\" + name);
        expected.push_back("FindFirstEntryA D:\\work\\" + lower);
        expected.push_back("FindFirstEntryA D:\\work\\.kestrin-*-" + lower);
      } else if (!looked_up) {
        expected.push_back("FindFirstEntryA D:\\work\\" + lower);
        expected.push_back("FindClose");
        looked_up = true;
      }
      expected.push_back("FindNextFileA");
    }
    expected.push_back("FindClose");
    EXPECT_EQ(Fake().calls, expected);
  }
}

// However the enumeration ends, FindClose comes once, after the last
// FindNextFileA, and failures seen before it still count.
TEST_F(LowercaseFilesTest, NextFailingInTheMiddleKeepsEarlierFailures) {
  Fake().entries = {{FILE_ATTRIBUTE_ARCHIVE, "A"},
                    {FILE_ATTRIBUTE_ARCHIVE, "B"},
                    {FILE_ATTRIBUTE_ARCHIVE, "C"}};
  Fake().every_move_fails = true;
  Fake().find_next_fails_at = 2;
  Fake().find_next_error = platform::ERROR_GEN_FAILURE;
  EXPECT_EQ(Run("*"), kSomeFileNotRenamed);
  EXPECT_EQ(errors_,
            NotRenamedLine("A") + NotRenamedLine("B") +
                ScanBrokeOffLine("D:\\work\\*"));
  EXPECT_EQ(std::count(Fake().calls.begin(), Fake().calls.end(), "FindClose"),
            1);
  EXPECT_EQ(Fake().calls.back(), "FindClose");
}

}  // namespace

namespace {

using platform::FILE_ATTRIBUTE_NOT_RENAMABLE;

class NotRenamableTest : public FakeFixture {};

// An entry whose name no path names (it holds a separator, was cut to fit
// the record, or did not reach the program exactly) gets its line and
// status 1, and its name is never made a path: no call names it. Hidden and
// system files and directories are passed over first, as ever.
TEST_F(NotRenamableTest, EntryIsReportedAndNeverUsedAsAPath) {
  struct MarkCase {
    platform::DWORD attributes;
    std::string errors;
  };
  const std::string cut(258, 'x');
  const MarkCase cases[] = {
      {FILE_ATTRIBUTE_ARCHIVE, NotRenamedLine("Q\\..\\OUT.TXT")},
      {FILE_ATTRIBUTE_READONLY, NotRenamedLine("Q\\..\\OUT.TXT")},
      {FILE_ATTRIBUTE_HIDDEN, ""},
      {FILE_ATTRIBUTE_SYSTEM, ""},
      {FILE_ATTRIBUTE_DIRECTORY, ""},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.attributes);
    ResetFake();
    Fake().entries = {{c.attributes | FILE_ATTRIBUTE_NOT_RENAMABLE,
                       "Q\\..\\OUT.TXT"},
                      {FILE_ATTRIBUTE_ARCHIVE, "B"}};
    ::testing::internal::CaptureStderr();
    const int status = LowercaseFiles("*");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors);
    EXPECT_EQ(status,
              c.errors.empty() ? kEveryFileRenamed : kSomeFileNotRenamed);
    for (const std::string& call : Fake().calls) {
      EXPECT_EQ(call.find("OUT"), std::string::npos) << call;
    }
    // The scan goes on: the next file is renamed.
    EXPECT_EQ(Fake().calls.at(3), "MoveEntryA D:\\work\\B D:\\work\\b");
  }
}

// A name cut to fit the record is reported even where the part kept holds
// no A to Z: the part cut off may hold some.
TEST_F(NotRenamableTest, CutNameIsReportedWhateverItKeeps) {
  const std::string kept = std::string(257, '\xE3') + "?";
  Fake().entries = {{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_RENAMABLE,
                     kept}};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LowercaseFiles("*"), kSomeFileNotRenamed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), NotRenamedLine(kept));
  EXPECT_EQ(Fake().calls, (Calls{"GetFullPathNameA * 260",
                                 "FindFirstFileA D:\\work\\*",
                                 "FindNextFileA", "FindClose"}));
}

}  // namespace
