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
  return "MoveEntryA " + At(from) + " " + At(to);
}
std::string LookUp(const std::string& name) {
  return "FindFirstEntryA " + At(name);
}

const std::string kTemporaryA = ".kestrin-42-a.txt";
const std::string kTemporaryB = ".kestrin-42-b.txt";

// The calls after the scan opens where A.TXT decides on the way through a
// temporary name and takes it, followed by `calls` for B.TXT.
Calls ThenB(const Calls& calls) {
  Calls all = {LookUp("a.TXT"),
               "FindClose",
               Move("A.TXT", "a.txt"),
               LookUp("?.txt"),
               "FindClose",
               
               Move("A.TXT", kTemporaryA),
               Move(kTemporaryA, "a.txt")};
  all.insert(all.end(), calls.begin(), calls.end());
  return all;
}

struct PolicyCase {
  const char* why;
  bool ignores_case;
  CaseOnlyRename case_only;
  Files files;                  // before the run; the scan lists each
  std::set<int> failing_moves;  // by the count of MoveEntryA calls
  Calls calls;                  // after the scan opens, but its own
  Files files_after;
  std::string errors;
  int status;
  std::set<int> lost_replies = {};  // made, then reported failed
  std::set<int> moves_keeping_both_names = {};
  platform::DWORD taken_error = platform::ERROR_ALREADY_EXISTS;
  bool names_entries_as_held = false;  // as the POSIX stand-in's searches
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
     {LookUp("a.TXT"), "FindClose", Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose",
      Move("B.TXT", "b.txt")},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed},
    {"searches that name entries as held, on a disk that keeps case: the "
     "first change is tried at once, with no lookup of a name that no "
     "entry bears",
     false,
     CaseOnlyRename::kMakes,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose",
      Move("B.TXT", "b.txt")},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     {},
     {},
     platform::ERROR_ALREADY_EXISTS,
     true},
    {"searches that name entries as held, on a disk that ignores case: the "
     "refusal of the first change, and its case variants, decide",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {Move("A.TXT", "a.txt"), LookUp("?.txt"), "FindClose",
      Move("A.TXT", kTemporaryA), Move(kTemporaryA, "a.txt"),
      Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt")},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     {},
     {},
     platform::ERROR_ALREADY_EXISTS,
     true},
    {"Windows: ignores case and makes the change; the first check passes",
     true,
     CaseOnlyRename::kMakes,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {LookUp("a.TXT"), "FindClose", Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose",
      Move("B.TXT", "b.txt")},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed},
    {"ignores case and refuses the new name as taken: two renames each",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     ThenB({Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt")}),
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed},
    {"reports the change as made and keeps the old name, as Wine does: "
     "each file's case variants are looked up before its first step",
     true,
     CaseOnlyRename::kReportsButKeepsOldName,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {LookUp("a.TXT"), "FindClose", Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose", LookUp("?.txt"),
      "FindClose", Move("A.TXT", kTemporaryA),
      Move(kTemporaryA, "a.txt"), LookUp("?.txt"), "FindClose",
      Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt")},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed},
    {"an entry bears the new name exactly (a twin, or a hard link): the "
     "file keeps its name and the next file decides",
     false,
     CaseOnlyRename::kMakes,
     {{"A.TXT", "a"}, {"a.txt", "twin"}, {"B.TXT", "b"}},
     {},
     {LookUp("a.TXT"), "FindClose", Move("A.TXT", "a.txt"), LookUp("?.txt"), "FindClose",
      LookUp("b.TXT"), "FindClose", Move("B.TXT", "b.txt"), LookUp("b.txt"),
      "FindClose"},
     {{"A.TXT", "a"}, {"a.txt", "twin"}, {"b.txt", "b"}},
     NotRenamedLine("A.TXT"),
     kSomeFileNotRenamed},
    {"a first rename that fails for another cause decides nothing",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {0},
     {LookUp("a.TXT"), "FindClose", Move("A.TXT", "a.txt"), LookUp("A.TXT"), "FindClose",
      LookUp("b.TXT"), "FindClose", Move("B.TXT", "b.txt"), LookUp("?.txt"),
      "FindClose",
      Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt")},
     {{"A.TXT", "a"}, {"b.txt", "b"}},
     NotRenamedLine("A.TXT"),
     kSomeFileNotRenamed},
    {"the step to the temporary name fails: the old name stays",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {3},
     ThenB({Move("B.TXT", kTemporaryB), LookUp("B.TXT"), "FindClose"}),
     {{"a.txt", "a"}, {"B.TXT", "b"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed},
    {"the step to the new name fails: the file goes back",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {4},
     ThenB({Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt"),
            LookUp(kTemporaryB), "FindClose", Move(kTemporaryB, "B.TXT")}),
     {{"a.txt", "a"}, {"B.TXT", "b"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed},
    {"the step back fails too: the output says where the file is",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {4, 5},
     ThenB({Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt"),
            LookUp(kTemporaryB), "FindClose", Move(kTemporaryB, "B.TXT"),
            LookUp(kTemporaryB), "FindClose"}),
     {{"a.txt", "a"}, {kTemporaryB, "b"}},
     NotRenamedLine("B.TXT") + LeftUnderLine("B.TXT", kTemporaryB),
     kSomeFileNotRenamed},
    {"the first file's own change fails after the decision: it goes back",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}},
     {2},
     {LookUp("a.TXT"), "FindClose", Move("A.TXT", "a.txt"), LookUp("?.txt"), "FindClose",
      Move("A.TXT", kTemporaryA), Move(kTemporaryA, "a.txt"),
      LookUp(kTemporaryA), "FindClose", Move(kTemporaryA, "A.TXT")},
     {{"A.TXT", "a"}},
     NotRenamedLine("A.TXT"),
     kSomeFileNotRenamed},
    {"a case-only rename refused as \"file exists\" (80): still two renames",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     ThenB({Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt")}),
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     {},
     {},
     platform::ERROR_FILE_EXISTS},
    {"a direct first change made, then reported failed: made, but it may "
     "be another process's, so the next file decides",
     false,
     CaseOnlyRename::kMakes,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {LookUp("a.TXT"), "FindClose", Move("A.TXT", "a.txt"), LookUp("A.TXT"), "FindClose", LookUp("a.txt"),
      "FindClose", LookUp("b.TXT"), "FindClose", Move("B.TXT", "b.txt"),
      LookUp("b.txt"), "FindClose"},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     {0}},
    {"the step to the temporary name made, then reported failed: on",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     ThenB({Move("B.TXT", kTemporaryB), LookUp("B.TXT"),
            LookUp(kTemporaryB), "FindClose", Move(kTemporaryB, "b.txt")}),
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     {3}},
    {"the step to the new name made, then reported failed: done",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     ThenB({Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt"),
            LookUp(kTemporaryB), LookUp("b.txt"), "FindClose"}),
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     {4}},
    {"the step back made, then reported failed: the old name, said once",
     true,
     CaseOnlyRename::kRefusesAsTaken,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {4},
     ThenB({Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt"),
            LookUp(kTemporaryB), "FindClose", Move(kTemporaryB, "B.TXT"),
            LookUp(kTemporaryB), LookUp("B.TXT"), "FindClose"}),
     {{"a.txt", "a"}, {"B.TXT", "b"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed,
     {5}},
    {"a direct change leaves both names: the line says so",
     false,
     CaseOnlyRename::kMakes,
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {LookUp("a.TXT"), "FindClose", Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose",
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
     ThenB({Move("B.TXT", kTemporaryB)}),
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
     ThenB({Move("B.TXT", kTemporaryB), Move(kTemporaryB, "b.txt")}),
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
     {LookUp("a.TXT"), "FindClose", Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose", LookUp("?.txt"),
      "FindClose", Move("A.TXT", kTemporaryA),
      Move(kTemporaryA, "a.txt"), LookUp("?.txt"), "FindClose"},
     {{"a.txt", "a"}, {"B.TXT", "b"}, {"b.txt", "twin"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed},
    {"Wine: a twin in a third case keeps both files, each from its first "
     "step",
     true,
     CaseOnlyRename::kReportsButKeepsOldName,
     {{"A.TXT", "a"}, {"B.TXT", "b"}, {"b.Txt", "twin"}},
     {},
     {LookUp("a.TXT"), "FindClose", Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose", LookUp("?.txt"),
      "FindClose", Move("A.TXT", kTemporaryA),
      Move(kTemporaryA, "a.txt"), LookUp("?.txt"), "FindClose",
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
     {LookUp("b.TXT"), "FindClose", Move("B.TXT", "b.txt"), LookUp("b.txt"),
      "FindClose", LookUp("?.txt"),
      "FindClose", LookUp("?.txt"), "FindClose", LookUp("?.txt"),
      "FindClose", Move("c.TXT", ".kestrin-42-c.txt"),
      Move(".kestrin-42-c.txt", "c.txt")},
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
     {LookUp("a.TXT"), "FindClose", Move("A.TXT", "a.txt"), LookUp("a.txt"), "FindClose", LookUp("?.txt"),
      "FindClose", Move("A.TXT", kTemporaryA),
      Move(kTemporaryA, "a.txt")},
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
    Fake().names_entries_as_held = c.names_entries_as_held;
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
    EXPECT_EQ(Fake().moves_outside_a_hold, 0);
    EXPECT_EQ(Fake().hold_depth, 0);
  }
}

// The count of each call among the fake's.
long CountOf(const std::string& call) {
  const Calls& calls = Fake().calls;
  return static_cast<long>(std::count(calls.begin(), calls.end(), call));
}

// How many renames went onto a temporary name: the first of two steps.
long StepsOntoTemporaryNames() {
  const Calls& calls = Fake().calls;
  return static_cast<long>(
      std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("MoveEntryA ", 0) == 0 &&
               call.rfind(At(".kestrin-")) != std::string::npos &&
               call.rfind(At(".kestrin-")) > call.find(' ', 11);
      }));
}

// A disk with these rules and files, which the scan lists as `entries`.
FakeDisk& UseDisk(bool ignores_case, CaseOnlyRename case_only,
                  const Files& files, const std::vector<std::string>& entries) {
  FakeDisk& disk = Fake().disk;
  disk.in_use = true;
  disk.ignores_case = ignores_case;
  disk.case_only = case_only;
  disk.files = files;
  for (const std::string& name : entries) {
    Fake().entries.push_back({platform::FILE_ATTRIBUTE_ARCHIVE, name});
  }
  return disk;
}

// A disk as Wine shows one over a file system that keeps case, each with a
// trait that a twin lookup must see through: the order in which a rename
// resolves a name that exists only in another case, capitals beyond A to
// Z, an 8.3 alias that another file bears. The scan lists `entries` as
// given. No file may end under a temporary name, and each file that cannot
// be renamed gets its line.
struct WineDiskCase {
  const char* why;
  Files files;
  std::vector<std::string> entries;
  Files files_after;
  std::string errors;
  bool renames_resolve_last_first = false;
  bool folds_beyond_a_to_z = false;
  Files short_names = {};
};

const WineDiskCase kWineDiskCases[] = {
    {"the first file's rename resolves the new name to its twin, while the "
     "search of the new name lists the file itself: it keeps its name",
     {{"AB", "file"}, {"Ab", "twin"}},
     {"AB", "Ab"},
     {{"AB", "file"}, {"Ab", "twin"}},
     NotRenamedLine("AB") + NotRenamedLine("Ab"),
     true},
    {"the same twins, the other way round",
     {{"AB", "file"}, {"Ab", "twin"}},
     {"Ab", "AB"},
     {{"AB", "file"}, {"Ab", "twin"}},
     NotRenamedLine("Ab") + NotRenamedLine("AB"),
     true},
    {"a twin that differs in a capital beyond A to Z, after the way is "
     "chosen",
     {{"A.TXT", "a"}, {"\xC4.TXT", "file"}, {"\xE4.txt", "twin"}},
     {"A.TXT", "\xC4.TXT", "\xE4.txt"},
     {{"a.txt", "a"}, {"\xC4.TXT", "file"}, {"\xE4.txt", "twin"}},
     NotRenamedLine("\xC4.TXT"),
     false,
     true},
    {"a twin that differs in a capital beyond A to Z, first in the run",
     {{"\xC4.TXT", "file"}, {"\xE4.txt", "twin"}, {"X.TXT", "x"}},
     {"\xC4.TXT", "\xE4.txt", "X.TXT"},
     {{"\xC4.TXT", "file"}, {"\xE4.txt", "twin"}, {"x.txt", "x"}},
     NotRenamedLine("\xC4.TXT"),
     false,
     true},
    {"another file's 8.3 alias is the name: the lookup after the first "
     "change finds that file, which is no change made",
     {{"LONG FILE NAME.TXT", "l"}, {"LONG~LMQ.TXT", "a"}},
     {"LONG~LMQ.TXT"},
     {{"LONG FILE NAME.TXT", "l"}, {"LONG~LMQ.TXT", "a"}},
     NotRenamedLine("LONG~LMQ.TXT"),
     true,
     false,
     {{"LONG FILE NAME.TXT", "LONG~LMQ.TXT"}}},
    {"another file's 8.3 alias is the new name, after the way is chosen: "
     "the twin lookup finds it",
     {{"LONG FILE NAME.TXT", "l"}, {"LONG~LMQ.TXT", "a"}},
     {"LONG FILE NAME.TXT", "LONG~LMQ.TXT"},
     {{"long file name.txt", "l"}, {"LONG~LMQ.TXT", "a"}},
     NotRenamedLine("LONG~LMQ.TXT"),
     true,
     false,
     {{"LONG FILE NAME.TXT", "LONG~LMQ.TXT"}}},
};

TEST_F(CaseChangeTest, UnderWineATwinKeepsTheFileFromItsFirstStep) {
  for (const WineDiskCase& c : kWineDiskCases) {
    SCOPED_TRACE(c.why);
    ResetFake();
    FakeDisk& disk = UseDisk(true, CaseOnlyRename::kReportsButKeepsOldName,
                             c.files, c.entries);
    disk.renames_resolve_last_first = c.renames_resolve_last_first;
    disk.folds_beyond_a_to_z = c.folds_beyond_a_to_z;
    disk.short_names = c.short_names;

    ::testing::internal::CaptureStderr();
    const int status = LowercaseFiles("*");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors);
    EXPECT_EQ(status, kSomeFileNotRenamed);
    EXPECT_EQ(disk.files, c.files_after);
  }
}


// Wine over a file system that ignores case, through FUSE: a search of an
// exact name answers with the name as asked, a case-only rename is refused
// as taken, and a rename onto a name that a lookup found taken is refused
// for a while. So the way is learnt from a search, with no rename onto the
// new name before the file's step on, and the first file is renamed too.
TEST_F(CaseChangeTest, WineOverFuseLearnsTheWayFromASearch) {
  FakeDisk& disk =
      UseDisk(true, CaseOnlyRename::kRefusesAsTaken,
              {{"A.TXT", "a"}, {"B.TXT", "b"}}, {"A.TXT", "B.TXT"});
  disk.searches_answer_as_asked = true;
  disk.keeps_lookups = true;

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LowercaseFiles("*"), kEveryFileRenamed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(disk.files, (Files{{"a.txt", "a"}, {"b.txt", "b"}}));
  EXPECT_EQ(CountOf(Move("A.TXT", "a.txt")), 0);
  EXPECT_EQ(StepsOntoTemporaryNames(), 2);
}

// A name that holds a wildcard: a search of its new name lists it too, by
// the pattern. That is no sign that the file system ignores case: the way
// is chosen from exact names only, and the next files take one rename each.
TEST_F(CaseChangeTest, ATwinThatHoldsAWildcardDecidesNothing) {
  const FakeDisk& disk =
      UseDisk(false, CaseOnlyRename::kMakes,
              {{"A?", "file"}, {"a?", "twin"}, {"B", "b"}, {"C", "c"}},
              {"A?", "a?", "B", "C"});

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LowercaseFiles("*"), kSomeFileNotRenamed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), NotRenamedLine("A?"));

  EXPECT_EQ(disk.files,
            (Files{{"A?", "file"}, {"a?", "twin"}, {"b", "b"}, {"c", "c"}}));
  EXPECT_EQ(StepsOntoTemporaryNames(), 0);
  EXPECT_EQ(CountOf(Move("B", "b")), 1);
  EXPECT_EQ(CountOf(Move("C", "c")), 1);
}

// On a file system that ignores case, another process lowercased the first
// file after the scan listed it: the run's rename is refused as taken, and
// the file bears its new name. That shows nothing of how this run's renames
// behave, so the next file decides, and gets its name in two renames.
TEST_F(CaseChangeTest, AFirstFileLowercasedByAnotherProcessDecidesNothing) {
  const FakeDisk& disk =
      UseDisk(true, CaseOnlyRename::kRefusesAsTaken,
              {{"a.txt", "a"}, {"B.TXT", "b"}, {"C.TXT", "c"}},
              {"A.TXT", "B.TXT", "C.TXT"});

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LowercaseFiles("*"), kEveryFileRenamed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(disk.files, (Files{{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}}));
  EXPECT_EQ(StepsOntoTemporaryNames(), 2);
}

// The first change is reported made, and the lookup that would show how
// the platform makes them cannot be made (no descriptor is left): that is
// no answer. The report stands, the file is not said to keep its name, and
// the next file decides the way.
TEST_F(CaseChangeTest, ALookupThatCannotBeMadeIsNoAnswer) {
  const FakeDisk& disk =
      UseDisk(false, CaseOnlyRename::kMakes, {{"A.TXT", "a"}, {"B.TXT", "b"}},
              {"A.TXT", "B.TXT"});
  Fake().lookups_failing = {At("a.txt")};

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LowercaseFiles("*"), kEveryFileRenamed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(disk.files, (Files{{"a.txt", "a"}, {"b.txt", "b"}}));
  EXPECT_EQ(CountOf(LookUp("b.txt")), 1);
}

// Under Wine, another process lowercased a file after the scan listed it:
// its twin lookup shows the new name and not the old. That is the file
// under its new name, as when the first change finds it so: no step, no
// line.
TEST_F(CaseChangeTest, UnderWineAFileLowercasedByAnotherProcessIsChanged) {
  const FakeDisk& disk =
      UseDisk(true, CaseOnlyRename::kReportsButKeepsOldName,
              {{"A.TXT", "a"}, {"b.txt", "b"}}, {"A.TXT", "B.TXT"});

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LowercaseFiles("*"), kEveryFileRenamed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(disk.files, (Files{{"a.txt", "a"}, {"b.txt", "b"}}));
  EXPECT_EQ(CountOf(LookUp("?.txt")), 2);
  EXPECT_EQ(StepsOntoTemporaryNames(), 1);
}

// Under Wine, a twin lookup whose listing breaks off with a read error has
// not been read to its end: a twin may follow. No step is made.
TEST_F(CaseChangeTest, ATwinLookupThatBreaksOffMakesNoStep) {
  const FakeDisk& disk =
      UseDisk(true, CaseOnlyRename::kReportsButKeepsOldName,
              {{"A.TXT", "a"}, {"BC.TXT", "b"}}, {"A.TXT", "BC.TXT"});
  Fake().lookups_breaking_off = {At("?c.txt")};

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LowercaseFiles("*"), kSomeFileNotRenamed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), NotRenamedLine("BC.TXT"));
  EXPECT_EQ(disk.files, (Files{{"a.txt", "a"}, {"BC.TXT", "b"}}));
  EXPECT_EQ(CountOf(LookUp("?c.txt")), 1);
  EXPECT_EQ(StepsOntoTemporaryNames(), 1);
}

// The step on fails, and so does the step back, after which neither the
// temporary name nor the old one finds the file (another process took it
// away): the line does not say that it is under its temporary name.
TEST_F(CaseChangeTest, AFileLostToViewIsNotSaidToBeUnderItsTemporaryName) {
  const FakeDisk& disk =
      UseDisk(true, CaseOnlyRename::kRefusesAsTaken,
              {{"A.TXT", "a"}, {"B.TXT", "b"}}, {"A.TXT", "B.TXT"});
  Fake().failing_moves = {4};
  Fake().moves_losing_the_file = {5};

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LowercaseFiles("*"), kSomeFileNotRenamed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), NotRenamedLine("B.TXT"));
  EXPECT_EQ(disk.files, (Files{{"a.txt", "a"}}));
  EXPECT_EQ(CountOf(Move(kTemporaryB, "B.TXT")), 1);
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
  EXPECT_EQ(StepsOntoTemporaryNames(), 1);
}

// A signal that comes while a file is between names, or after a step that
// failed, waits until the lines that say where the file is are out: each
// file's steps and lines are held, and the hold ends after its lines.
TEST_F(CaseChangeTest, TheHoldLastsUntilTheFilesLinesAreOut) {
  struct HoldCase {
    const char* why;
    bool ignores_case;
    std::set<int> failing_moves;
    std::set<int> moves_keeping_both_names;
    std::string errors;
  };
  const HoldCase cases[] = {
      {"the steps on and back fail: under the temporary name",
       true,
       {4, 5},
       {},
       NotRenamedLine("B.TXT") + LeftUnderLine("B.TXT", kTemporaryB)},
      {"a direct rename leaves both names",
       false,
       {},
       {1},
       NotRenamedLine("B.TXT") + UnderTwoNamesLine("B.TXT", "B.TXT", "b.txt")},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.why);
    UseCodePage(1252);
    UseDisk(c.ignores_case,
            c.ignores_case ? CaseOnlyRename::kRefusesAsTaken
                           : CaseOnlyRename::kMakes,
            {{"A.TXT", "a"}, {"B.TXT", "b"}}, {"A.TXT", "B.TXT"});
    Fake().failing_moves = c.failing_moves;
    Fake().moves_keeping_both_names = c.moves_keeping_both_names;

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LowercaseFiles("*"), kSomeFileNotRenamed);
    const long written = StderrBytes();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors);
    EXPECT_EQ(Fake().moves_outside_a_hold, 0);
    EXPECT_EQ(Fake().hold_depth, 0);
    ASSERT_EQ(Fake().stderr_bytes_at_releases.size(), 2u);
    EXPECT_EQ(Fake().stderr_bytes_at_releases[0], 0);
    EXPECT_GT(written, 0);
    EXPECT_EQ(Fake().stderr_bytes_at_releases[1], written);
  }
}

// After any step that fails, the file is looked for under all three of
// its names: found under its new name alone, another process lowercased it
// and it needs nothing; held under another run's temporary name for it, it
// is that run's to tell. Neither gets a line. Anywhere else it keeps its
// line.
TEST_F(CaseChangeTest, AFileMovedByAnotherProcessGetsATrueLineOrNone) {
  struct AwayCase {
    const char* why;
    bool ignores_case;
    int move;  // B's first step
    std::string moved_to;
    std::string errors;
  };
  const AwayCase cases[] = {
      {"through a temporary name, lowercased by another", true, 3, "b.txt",
       ""},
      {"through a temporary name, held by another run", true, 3,
       ".kestrin-7-b.txt", ""},
      {"directly, held by another run", false, 1, ".kestrin-7-b.txt", ""},
      {"through a temporary name, moved elsewhere", true, 3, "other.txt",
       NotRenamedLine("B.TXT")},
      {"held under another run's name for another file", true, 3,
       ".kestrin-7-c.txt", NotRenamedLine("B.TXT")},
  };
  for (const AwayCase& c : cases) {
    SCOPED_TRACE(c.why);
    UseCodePage(1252);
    const FakeDisk& disk = UseDisk(
        c.ignores_case,
        c.ignores_case ? CaseOnlyRename::kRefusesAsTaken
                       : CaseOnlyRename::kMakes,
        {{"A.TXT", "a"}, {"B.TXT", "b"}}, {"A.TXT", "B.TXT"});
    Fake().moves_taken_away_to = {{c.move, c.moved_to}};

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LowercaseFiles("*"),
              c.errors.empty() ? kEveryFileRenamed : kSomeFileNotRenamed);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors);
    EXPECT_EQ(disk.files, (Files{{"a.txt", "a"}, {c.moved_to, "b"}}));
  }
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
