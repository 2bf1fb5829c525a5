#include "rename/case_change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "expected_lines.h"
#include "fake_fixture.h"
#include "rename/lowercase_files.h"

namespace {

using Calls = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

std::string At(const std::string& name) { return "D:\\work\\" + name; }
std::string Move(const std::string& from, const std::string& to) {
  return "MoveFileA " + At(from) + " " + At(to);
}
std::string LookUp(const std::string& name) {
  return "FindFirstFileA " + At(name);
}

const std::string kTemporaryA = ".kestrin-42-a.txt";
const std::string kTemporaryB = ".kestrin-42-b.txt";

// The calls after the scan opens where A.TXT decides on the way through a
// temporary name and takes it, followed by `calls` for B.TXT.
Calls ThenB(const Calls& calls) {
  Calls all = {Move("A.TXT", "a.txt"),
               LookUp("a.txt"),
               "FindClose",
               "Hold",
               Move("A.TXT", kTemporaryA),
               Move(kTemporaryA, "a.txt"),
               "Release"};
  all.insert(all.end(), calls.begin(), calls.end());
  return all;
}

struct PolicyCase {
  const char* why;
  bool ignores_case;
  CaseOnlyRename case_only;
  Files files;                  // before the run; the scan lists each
  std::set<int> failing_moves;  // by the count of MoveFileA calls
  Calls calls;                  // after the scan opens, but its own
  Files files_after;
  std::string errors;
  int status;
  std::set<int> lost_replies = {};  // made, then reported failed
  std::set<int> moves_keeping_both_names = {};
  platform::DWORD taken_error = platform::ERROR_ALREADY_EXISTS;
};

// What the scan makes of D:\work\* on each kind of platform. Each file
// must end under its old name or its new one; the calls show that the way
// is decided once, by the first case change, and how.
const PolicyCase kPolicyCases[] = {
    {"a case-sensitive disk: each file one rename, the first looked up",
     false,
     CaseOnlyRename::kMakes,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose",
      Move("B.TXT", "b.txt")},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed},
    {"Windows: ignores case and makes the change; the first check passes",
     true,
     CaseOnlyRename::kMakes,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose",
      Move("B.TXT", "b.txt")},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed},
    {"ignores case and refuses the new name as taken: two renames each",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     ThenB({"Hold", Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt"),
            "Release"}),
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed},
    {"reports the change as made and keeps the old name, as Wine does: "
     "each file's case variants are looked up before its first step",
     true,
     CaseOnlyRename::kReportsButKeepsOldName,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose", LookUp("?.txt"),
      "FindClose", "Hold", Move("A.TXT", kTemporaryA),
      Move(kTemporaryA, "a.txt"), "Release", LookUp("?.txt"), "FindClose",
      "Hold", Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt"),
      "Release"},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed},
    {"an entry bears the new name exactly (a twin, or a hard link): the "
     "file keeps its name and the next file decides",
     false,
     CaseOnlyRename::kMakes,
     {{"A.TXT", "a"}, {"a.txt", "twin"}, {"B.TXT", "b"}},
     {},
     {Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose", LookUp("A.TXT"),
      "FindClose", Move("B.TXT", "b.txt"), LookUp("b.txt"), "FindClose"},
     {{"A.TXT", "a"}, {"a.txt", "twin"}, {"b.txt", "b"}},
     NotRenamedLine("A.TXT"),
     kSomeFileNotRenamed},
    {"a first rename that fails for another cause decides nothing",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {0},
     {Move("A.TXT", "a.txt"), LookUp("A.TXT"), "FindClose",
      Move("B.TXT", "b.txt"), LookUp("b.txt"), "FindClose", "Hold",
      Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt"), "Release"},
     {{"A.TXT", "a"}, {"b.txt", "b"}},
     NotRenamedLine("A.TXT"),
     kSomeFileNotRenamed},
    {"the step to the temporary name fails: the old name stays",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {3},
     ThenB({"Hold", Move("B.TXT", kTemporaryB), LookUp("B.TXT"), "FindClose",
            "Release"}),
     {{"a.txt", "a"}, {"B.TXT", "b"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed},
    {"the step to the new name fails: the file goes back",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {4},
     ThenB({"Hold", Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt"),
            LookUp(kTemporaryB), "FindClose", Move(kTemporaryB, "B.TXT"),
            "Release"}),
     {{"a.txt", "a"}, {"B.TXT", "b"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed},
    {"the step back fails too: the output says where the file is",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {4, 5},
     ThenB({"Hold", Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt"),
            LookUp(kTemporaryB), "FindClose", Move(kTemporaryB, "B.TXT"),
            LookUp(kTemporaryB), "FindClose", "Release"}),
     {{"a.txt", "a"}, {kTemporaryB, "b"}},
     NotRenamedLine("B.TXT") + LeftUnderLine("B.TXT", kTemporaryB),
     kSomeFileNotRenamed},
    {"the first file's own change fails after the decision: it goes back",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}},
     {2},
     {Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose", "Hold",
      Move("A.TXT", kTemporaryA), Move(kTemporaryA, "a.txt"),
      LookUp(kTemporaryA), "FindClose", Move(kTemporaryA, "A.TXT"), "Release"},
     {{"A.TXT", "a"}},
     NotRenamedLine("A.TXT"),
     kSomeFileNotRenamed},
    {"a case-only rename refused as \"file exists\" (80): still two renames",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     ThenB({"Hold", Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt"),
            "Release"}),
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     {},
     {},
     platform::ERROR_FILE_EXISTS},
    {"a direct first change made, then reported failed: made, and decides",
     false,
     CaseOnlyRename::kMakes,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {Move("A.TXT", "a.txt"), LookUp("A.TXT"), "FindClose", LookUp("a.txt"),
      "FindClose", LookUp("a.txt"), "FindClose", Move("B.TXT", "b.txt")},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     {0}},
    {"the step to the temporary name made, then reported failed: on",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     ThenB({"Hold", Move("B.TXT", kTemporaryB), LookUp("B.TXT"),
            LookUp(kTemporaryB), "FindClose", Move(kTemporaryB, "b.txt"),
            "Release"}),
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     {3}},
    {"the step to the new name made, then reported failed: done",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     ThenB({"Hold", Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt"),
            LookUp(kTemporaryB), LookUp("b.txt"), "FindClose", "Release"}),
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     {4}},
    {"the step back made, then reported failed: the old name, said once",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {4},
     ThenB({"Hold", Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt"),
            LookUp(kTemporaryB), "FindClose", Move(kTemporaryB, "B.TXT"),
            LookUp(kTemporaryB), LookUp("B.TXT"), "FindClose", "Release"}),
     {{"a.txt", "a"}, {"B.TXT", "b"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed,
     {5}},
    {"a direct change leaves both names: the line says so",
     false,
     CaseOnlyRename::kMakes,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose",
      Move("B.TXT", "b.txt")},
     {{"a.txt", "a"}, {"B.TXT", "b"}, {"b.txt", "b"}},
     NotRenamedLine("B.TXT") + UnderTwoNamesLine("B.TXT", "B.TXT", "b.txt"),
     kSomeFileNotRenamed,
     {},
     {1}},
    {"the step to the temporary name leaves both names",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     ThenB({"Hold", Move("B.TXT", kTemporaryB), "Release"}),
     {{"a.txt", "a"}, {"B.TXT", "b"}, {kTemporaryB, "b"}},
     NotRenamedLine("B.TXT") +
         UnderTwoNamesLine("B.TXT", "B.TXT", kTemporaryB),
     kSomeFileNotRenamed,
     {},
     {3}},
    {"the step to the new name leaves both names",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     ThenB({"Hold", Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt"),
            "Release"}),
     {{"a.txt", "a"}, {kTemporaryB, "b"}, {"b.txt", "b"}},
     NotRenamedLine("B.TXT") +
         UnderTwoNamesLine("B.TXT", kTemporaryB, "b.txt"),
     kSomeFileNotRenamed,
     {},
     {4}},
    {"Wine: a twin that bears the new name keeps the file from its first "
     "step",
     true,
     CaseOnlyRename::kReportsButKeepsOldName,
     {{"A.TXT", "a"}, {"B.TXT", "b"}, {"b.txt", "twin"}},
     {},
     {Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose", LookUp("?.txt"),
      "FindClose", "Hold", Move("A.TXT", kTemporaryA),
      Move(kTemporaryA, "a.txt"), "Release", LookUp("?.txt"), "FindClose"},
     {{"a.txt", "a"}, {"B.TXT", "b"}, {"b.txt", "twin"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed},
    {"Wine: a twin in a third case keeps both files, each from its first "
     "step",
     true,
     CaseOnlyRename::kReportsButKeepsOldName,
     {{"A.TXT", "a"}, {"B.TXT", "b"}, {"b.Txt", "twin"}},
     {},
     {Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose", LookUp("?.txt"),
      "FindClose", "Hold", Move("A.TXT", kTemporaryA),
      Move(kTemporaryA, "a.txt"), "Release", LookUp("?.txt"), "FindClose",
      LookUp("?.txt"), "FindClose"},
     {{"a.txt", "a"}, {"B.TXT", "b"}, {"b.Txt", "twin"}},
     NotRenamedLine("B.TXT") + NotRenamedLine("b.Txt"),
     kSomeFileNotRenamed},
    {"Wine: the first case change meets a twin; the road is chosen all the "
     "same, and the file keeps its name",
     true,
     CaseOnlyRename::kReportsButKeepsOldName,
     {{"B.TXT", "b"}, {"b.Txt", "twin"}, {"c.TXT", "c"}},
     {},
     {Move("B.TXT", "b.txt"), LookUp("b.txt"), "FindClose", LookUp("?.txt"),
      "FindClose", LookUp("?.txt"), "FindClose", LookUp("?.txt"),
      "FindClose", "Hold", Move("c.TXT", ".kestrin-42-c.txt"),
      Move(".kestrin-42-c.txt", "c.txt"), "Release"},
     {{"B.TXT", "b"}, {"b.Txt", "twin"}, {"c.txt", "c"}},
     NotRenamedLine("B.TXT") + NotRenamedLine("b.Txt"),
     kSomeFileNotRenamed},
    {"Wine: a name that holds a wildcard cannot be looked up for itself "
     "alone, so no step is made (on Win32 its `?` is a character that the "
     "code page cannot carry)",
     true,
     CaseOnlyRename::kReportsButKeepsOldName,
     {{"A.TXT", "a"}, {"Q?.TXT", "q"}, {"S*.TXT", "s"}},
     {},
     {Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose", LookUp("?.txt"),
      "FindClose", "Hold", Move("A.TXT", kTemporaryA),
      Move(kTemporaryA, "a.txt"), "Release"},
     {{"a.txt", "a"}, {"Q?.TXT", "q"}, {"S*.TXT", "s"}},
     NotRenamedLine("Q?.TXT") + NotRenamedLine("S*.TXT"),
     kSomeFileNotRenamed},
};

class CaseChangeTest : public FakeFixture {};

TEST_F(CaseChangeTest, EachPlatformGetsEveryCaseChangeOrKeepsTheOldName) {
  for (const PolicyCase& c : kPolicyCases) {
    SCOPED_TRACE(c.why);
    ResetFake();
    FakeDisk& disk = Fake().disk;
    disk.in_use = true;
    disk.ignores_case = c.ignores_case;
    disk.case_only = c.case_only;
    disk.files = c.files;
    disk.taken_error = c.taken_error;
    Fake().failing_moves = c.failing_moves;
    Fake().lost_replies = c.lost_replies;
    Fake().moves_keeping_both_names = c.moves_keeping_both_names;
    for (const auto& file : c.files) {
      Fake().entries.push_back({platform::FILE_ATTRIBUTE_ARCHIVE, file.first});
    }

    ::testing::internal::CaptureStderr();
    const int status = LowercaseFiles("*");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(disk.files, c.files_after);

    Calls calls;
    for (std::size_t i = 2; i + 1 < Fake().calls.size(); ++i) {
      if (Fake().calls[i] != "FindNextFileA") calls.push_back(Fake().calls[i]);
    }
    EXPECT_EQ(calls, c.calls);
  }
}

// Where the lookup does not show the entry itself (another process took it
// away since the scan listed it), it shows nothing to rely on: no step.
// A POSIX name may hold a wildcard; a lookup of it lists every name that it
// matches, in the file system's order. Here the twin comes first: the
// failed rename must not be taken for one made because the twin is found.
TEST_F(CaseChangeTest, LookupOfANameWithAWildcardLooksForTheExactName) {
  ResetFake();
  FakeDisk& disk = Fake().disk;
  disk.in_use = true;
  disk.lists_in_reverse = true;
  disk.files = {{"A?.TXT", "entry"}, {"a?.txt", "twin"}};
  Fake().entries.push_back({platform::FILE_ATTRIBUTE_ARCHIVE, "A?.TXT"});

  ::testing::internal::CaptureStderr();
  const int status = LowercaseFiles("*");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), NotRenamedLine("A?.TXT"));
  EXPECT_EQ(status, kSomeFileNotRenamed);
  EXPECT_EQ(disk.files, (Files{{"A?.TXT", "entry"}, {"a?.txt", "twin"}}));
}

TEST_F(CaseChangeTest, NoStepWhereTheLookupMissesTheEntryItself) {
  FakeDisk& disk = Fake().disk;
  disk.in_use = true;
  disk.ignores_case = true;
  disk.case_only = CaseOnlyRename::kReportsButKeepsOldName;
  disk.files = {{"A.TXT", "a"}};
  for (const char* name : {"A.TXT", "B.TXT"}) {
    Fake().entries.push_back({platform::FILE_ATTRIBUTE_ARCHIVE, name});
  }

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LowercaseFiles("*"), kSomeFileNotRenamed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            NotRenamedLine("B.TXT"));

  EXPECT_EQ(disk.files, (Files{{"a.txt", "a"}}));
  const Calls& calls = Fake().calls;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Hold"), 1);
}

// The `?` of the lookup stands for a letter of its own, never for the second
// byte of a double-byte character: 83 61 is one character under 932.
TEST_F(CaseChangeTest, CaseVariantLookupKeepsDoubleByteCharactersWhole) {
  UseCodePage(932);
  FakeDisk& disk = Fake().disk;
  disk.in_use = true;
  disk.ignores_case = true;
  disk.case_only = CaseOnlyRename::kReportsButKeepsOldName;
  disk.files = {{"\x83\x61X.TXT", "x"}};
  Fake().entries.push_back({platform::FILE_ATTRIBUTE_ARCHIVE, "\x83\x61X.TXT"});

  EXPECT_EQ(LowercaseFiles("*"), kEveryFileRenamed);

  EXPECT_EQ(disk.files, (Files{{"\x83\x61x.txt", "x"}}));
  const Calls& calls = Fake().calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), LookUp("\x83\x61?.txt")),
            calls.end());
}

}  // namespace
