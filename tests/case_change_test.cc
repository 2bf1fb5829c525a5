#include "rename/case_change.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "expected_lines.h"
#include "fake_fixture.h"
#include "rename/lowercase_files.h"

namespace {

using Files = std::map<std::string, std::string>;  // name, contents
using Names = std::vector<std::string>;
using Faults = std::vector<DiskFault>;

const std::string kTemporaryA = ".kestrin-42-a.txt";
const std::string kTemporaryB = ".kestrin-42-b.txt";

// What a platform does beyond its treatment of case: traits that the way
// of a run, or a lookup of an entry's twins, must see through, each as the
// fake disk's field of that name gives it.
enum Trait : unsigned {
  // Every search names entries as the directory holds them, as the POSIX
  // stand-in's do.
  kNamesEntriesAsHeld = 1u << 0,
  kListsInReverse = 1u << 1,
  kRenamesResolveLastFirst = 1u << 2,
  kFoldsBeyondAToZ = 1u << 3,
  kSearchesAnswerAsAsked = 1u << 4,
  kKeepsLookups = 1u << 5,
  // A rename onto a taken name fails with ERROR_FILE_EXISTS (80), not 183.
  kRefusesTakenAsFileExists = 1u << 6,
};

struct Platform {
  bool ignores_case;
  CaseOnlyRename case_only;
  unsigned traits = 0;
  Files short_names = {};  // a name and its 8.3 alias
};

// A file system that keeps case (ext4, tmpfs): a case-only rename is a
// rename like any other.
Platform KeepsCase(unsigned traits = 0) {
  return {false, CaseOnlyRename::kMakes, traits};
}
// Windows on NTFS or FAT.
Platform Windows() { return {true, CaseOnlyRename::kMakes}; }
// The stand-in on FAT or exFAT: the new name finds the file itself.
Platform IgnoresCase(unsigned traits = 0) {
  return {true, CaseOnlyRename::kRefusesAsTaken, traits};
}
// Wine 8 over a file system that keeps case: a case-only rename is
// reported made and the old name stays.
Platform Wine(unsigned traits = 0, Files short_names = {}) {
  return {true, CaseOnlyRename::kReportsButKeepsOldName, traits,
          std::move(short_names)};
}

// The `time`-th rename onto `name`, the `time`-th lookup of `name`, and the
// first rename of `name`, before which another process moves the file.
DiskFault Onto(const std::string& name, DiskEffect effect, int time = 1) {
  return {DiskCall::kRenameOnto, name, effect, time};
}
DiskFault Lookup(const std::string& name, DiskEffect effect, int time = 1) {
  return {DiskCall::kLookup, name, effect, time};
}
DiskFault MovedAwayBeforeItsRename(const std::string& name,
                                   const std::string& moved_to) {
  return {DiskCall::kRenameOf, name, DiskEffect::kTakenAwayFirst, 1,
          platform::ERROR_ACCESS_DENIED, moved_to};
}

constexpr DiskEffect kRefused = DiskEffect::kRefused;
constexpr DiskEffect kLosesItsReply = DiskEffect::kLosesItsReply;
constexpr DiskEffect kKeepsBothNames = DiskEffect::kKeepsBothNames;
constexpr DiskEffect kReportedButNotMade = DiskEffect::kReportedButNotMade;

// One run of `kestrin *` in D:\work\: the tree before, the faults of its
// calls, by the name each acts on, and what the run leaves: the tree after,
// the lines on standard error, the status, and how many renames it asked
// for (one a file where the platform makes case changes, two through a
// temporary name where it does not, and the steps after a failure).
struct CaseChangeRow {
  const char* why;
  Platform platform;
  Files before;
  Faults faults;
  Files after;
  std::string lines;
  int status;
  int renames;
  Names listed = {};  // what the scan lists, where not the names before
  platform::UINT code_page = 1252;
};

const CaseChangeRow kRows[] = {
    // How the first case change learns the way, once.
    {"a file system that keeps case: one rename a file",
     KeepsCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     2},
    {"searches that name entries as held, on a file system that keeps "
     "case: one rename a file",
     KeepsCase(kNamesEntriesAsHeld),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     2},
    {"searches that name entries as held, on a file system that ignores "
     "case: the refusal of the first change, and its case variants, decide",
     IgnoresCase(kNamesEntriesAsHeld),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     5},
    {"Windows: ignores case and makes the change; one rename a file",
     Windows(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     2},
    {"ignores case and refuses the new name as taken: two renames a file, "
     "after the first file's refused one",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     5},
    {"a case-only rename refused as \"file exists\" (80): still two renames",
     IgnoresCase(kRefusesTakenAsFileExists),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     5},
    {"Wine: reports the change made and keeps the old name; each file's "
     "case variants are looked up before its first step",
     Wine(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     5},
    {"Wine over a file system that ignores case, through FUSE: a search of "
     "an exact name answers as asked, and a name found taken stays taken "
     "for a while; the way is learnt from a search, with no rename onto "
     "the new name before the file's step on",
     IgnoresCase(kSearchesAnswerAsAsked | kKeepsLookups),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     4},

    // A first case change that decides nothing: the next file decides.
    {"an entry bears the new name exactly (a twin, or a hard link): the "
     "file keeps its name",
     KeepsCase(),
     {{"A.TXT", "a"}, {"a.txt", "twin"}, {"B.TXT", "b"}},
     {},
     {{"A.TXT", "a"}, {"a.txt", "twin"}, {"b.txt", "b"}},
     NotRenamedLine("A.TXT"),
     kSomeFileNotRenamed,
     2},
    {"a first rename refused for another cause",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {Onto("a.txt", kRefused)},
     {{"A.TXT", "a"}, {"b.txt", "b"}},
     NotRenamedLine("A.TXT"),
     kSomeFileNotRenamed,
     4},
    {"a direct first change made, then reported failed: made, but it may "
     "be another process's; the next change, reported made and not made, "
     "shows the way",
     KeepsCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {Onto("a.txt", kLosesItsReply), Onto("b.txt", kReportedButNotMade)},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     4},
    {"the lookup after a first change reported made cannot be made: the "
     "report stands, and the next change, reported made and not made, "
     "shows the way",
     KeepsCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {Lookup("a.txt", DiskEffect::kCannotBeMade, 0),
      Onto("b.txt", kReportedButNotMade)},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     4},
    {"a twin that holds a wildcard: a search of its new name lists it by "
     "the pattern, which says nothing of the file system; the next files "
     "take one rename each",
     KeepsCase(),
     {{"A?", "file"}, {"a?", "twin"}, {"B", "b"}, {"C", "c"}},
     {},
     {{"A?", "file"}, {"a?", "twin"}, {"b", "b"}, {"c", "c"}},
     NotRenamedLine("A?"),
     kSomeFileNotRenamed,
     3,
     {"A?", "a?", "B", "C"}},
    {"on a file system that ignores case, another process lowercased the "
     "first file after the scan listed it: its rename, refused as taken, "
     "shows nothing of this run's",
     IgnoresCase(),
     {{"a.txt", "a"}, {"B.TXT", "b"}, {"C.TXT", "c"}},
     {},
     {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}},
     "",
     kEveryFileRenamed,
     6,
     {"A.TXT", "B.TXT", "C.TXT"}},
    {"a name that holds a wildcard, whose lookup lists its twin first: the "
     "refused rename is not taken for one made",
     KeepsCase(kListsInReverse),
     {{"A?.TXT", "entry"}, {"a?.txt", "twin"}},
     {},
     {{"A?.TXT", "entry"}, {"a?.txt", "twin"}},
     NotRenamedLine("A?.TXT"),
     kSomeFileNotRenamed,
     1,
     {"A?.TXT"}},

    // Steps that fail: the file ends under its old name, or the line says
    // where it is.
    {"the step to the temporary name refused: the old name stays",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {Onto(kTemporaryB, kRefused)},
     {{"a.txt", "a"}, {"B.TXT", "b"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed,
     4},
    {"the step on to the new name refused: the file goes back",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {Onto("b.txt", kRefused)},
     {{"a.txt", "a"}, {"B.TXT", "b"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed,
     6},
    {"the step back refused too: the line says where the file is",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {Onto("b.txt", kRefused), Onto("B.TXT", kRefused)},
     {{"a.txt", "a"}, {kTemporaryB, "b"}},
     NotRenamedLine("B.TXT") + LeftUnderLine("B.TXT", kTemporaryB),
     kSomeFileNotRenamed,
     6},
    {"the step back, after the step on was refused, finds the file under "
     "neither name (another process took it away): it is not said to be "
     "under its temporary name",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {Onto("b.txt", kRefused), Onto("B.TXT", DiskEffect::kLosesTheFile)},
     {{"a.txt", "a"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed,
     6},
    {"the first file's own step on refused, after its refused first "
     "change decided the way: it goes back",
     IgnoresCase(),
     {{"A.TXT", "a"}},
     {Onto("a.txt", kRefused, 2)},
     {{"A.TXT", "a"}},
     NotRenamedLine("A.TXT"),
     kSomeFileNotRenamed,
     4},

    // Steps made, then reported failed: each counts as made.
    {"the step to the temporary name made, then reported failed: on",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {Onto(kTemporaryB, kLosesItsReply)},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     5},
    {"the step on made, then reported failed: done",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {Onto("b.txt", kLosesItsReply)},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     5},
    {"the step back made, then reported failed: the old name, said once",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {Onto("b.txt", kRefused), Onto("B.TXT", kLosesItsReply)},
     {{"a.txt", "a"}, {"B.TXT", "b"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed,
     6},

    // Renames that leave the file under two names, as the link chain can:
    // the line names both.
    {"a direct change leaves both names",
     KeepsCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {Onto("b.txt", kKeepsBothNames)},
     {{"a.txt", "a"}, {"B.TXT", "b"}, {"b.txt", "b"}},
     NotRenamedLine("B.TXT") + UnderTwoNamesLine("B.TXT", "B.TXT", "b.txt"),
     kSomeFileNotRenamed,
     2},
    {"the step to the temporary name leaves both names",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {Onto(kTemporaryB, kKeepsBothNames)},
     {{"a.txt", "a"}, {"B.TXT", "b"}, {kTemporaryB, "b"}},
     NotRenamedLine("B.TXT") +
         UnderTwoNamesLine("B.TXT", "B.TXT", kTemporaryB),
     kSomeFileNotRenamed,
     4},
    {"the step on leaves both names",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {Onto("b.txt", kKeepsBothNames)},
     {{"a.txt", "a"}, {kTemporaryB, "b"}, {"b.txt", "b"}},
     NotRenamedLine("B.TXT") +
         UnderTwoNamesLine("B.TXT", kTemporaryB, "b.txt"),
     kSomeFileNotRenamed,
     5},

    // Another process moved the file right before its first step: found
    // under its new name alone, or under another run's temporary name for
    // it, the file gets no line; anywhere else it keeps its line.
    {"through a temporary name, lowercased by another",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {MovedAwayBeforeItsRename("B.TXT", "b.txt")},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     4},
    {"through a temporary name, held by another run",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {MovedAwayBeforeItsRename("B.TXT", ".kestrin-7-b.txt")},
     {{"a.txt", "a"}, {".kestrin-7-b.txt", "b"}},
     "",
     kEveryFileRenamed,
     4},
    {"directly, held by another run",
     KeepsCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {MovedAwayBeforeItsRename("B.TXT", ".kestrin-7-b.txt")},
     {{"a.txt", "a"}, {".kestrin-7-b.txt", "b"}},
     "",
     kEveryFileRenamed,
     2},
    {"through a temporary name, moved elsewhere",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {MovedAwayBeforeItsRename("B.TXT", "other.txt")},
     {{"a.txt", "a"}, {"other.txt", "b"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed,
     4},
    {"held under another run's name for another file",
     IgnoresCase(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}},
     {MovedAwayBeforeItsRename("B.TXT", ".kestrin-7-c.txt")},
     {{"a.txt", "a"}, {".kestrin-7-c.txt", "b"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed,
     4},
    {"Wine: another process lowercased a file after the scan listed it; "
     "its case variants show the new name and not the old: no step, no "
     "line",
     Wine(),
     {{"A.TXT", "a"}, {"b.txt", "b"}},
     {},
     {{"a.txt", "a"}, {"b.txt", "b"}},
     "",
     kEveryFileRenamed,
     3,
     {"A.TXT", "B.TXT"}},
    {"Wine: another process took a file away after the scan listed it; "
     "its case variants show neither name: no step",
     Wine(),
     {{"A.TXT", "a"}},
     {},
     {{"a.txt", "a"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed,
     3,
     {"A.TXT", "B.TXT"}},

    // Under Wine, a twin keeps the file from its first step: another entry
    // that the platform takes for the new name, however it comes to.
    {"Wine: a twin that bears the new name",
     Wine(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}, {"b.txt", "twin"}},
     {},
     {{"a.txt", "a"}, {"B.TXT", "b"}, {"b.txt", "twin"}},
     NotRenamedLine("B.TXT"),
     kSomeFileNotRenamed,
     3},
    {"Wine: a twin in a third case keeps both files",
     Wine(),
     {{"A.TXT", "a"}, {"B.TXT", "b"}, {"b.Txt", "twin"}},
     {},
     {{"a.txt", "a"}, {"B.TXT", "b"}, {"b.Txt", "twin"}},
     NotRenamedLine("B.TXT") + NotRenamedLine("b.Txt"),
     kSomeFileNotRenamed,
     3},
    {"Wine: the first case change meets a twin; the way is chosen all the "
     "same, and the file keeps its name",
     Wine(),
     {{"B.TXT", "b"}, {"b.Txt", "twin"}, {"c.TXT", "c"}},
     {},
     {{"B.TXT", "b"}, {"b.Txt", "twin"}, {"c.txt", "c"}},
     NotRenamedLine("B.TXT") + NotRenamedLine("b.Txt"),
     kSomeFileNotRenamed,
     3},
    {"Wine: the first file's rename resolves the new name to its twin, "
     "while the search of the new name lists the file itself",
     Wine(kRenamesResolveLastFirst),
     {{"AB", "file"}, {"Ab", "twin"}},
     {},
     {{"AB", "file"}, {"Ab", "twin"}},
     NotRenamedLine("AB") + NotRenamedLine("Ab"),
     kSomeFileNotRenamed,
     2,
     {"AB", "Ab"}},
    {"Wine: the same twins, the other way round",
     Wine(kRenamesResolveLastFirst),
     {{"AB", "file"}, {"Ab", "twin"}},
     {},
     {{"AB", "file"}, {"Ab", "twin"}},
     NotRenamedLine("Ab") + NotRenamedLine("AB"),
     kSomeFileNotRenamed,
     2,
     {"Ab", "AB"}},
    {"Wine: a twin that differs in a capital beyond A to Z, after the way "
     "is chosen",
     Wine(kFoldsBeyondAToZ),
     {{"A.TXT", "a"}, {"\xC4.TXT", "file"}, {"\xE4.txt", "twin"}},
     {},
     {{"a.txt", "a"}, {"\xC4.TXT", "file"}, {"\xE4.txt", "twin"}},
     NotRenamedLine("\xC4.TXT"),
     kSomeFileNotRenamed,
     3,
     {"A.TXT", "\xC4.TXT", "\xE4.txt"}},
    {"Wine: a twin that differs in a capital beyond A to Z, first in the "
     "run",
     Wine(kFoldsBeyondAToZ),
     {{"\xC4.TXT", "file"}, {"\xE4.txt", "twin"}, {"X.TXT", "x"}},
     {},
     {{"\xC4.TXT", "file"}, {"\xE4.txt", "twin"}, {"x.txt", "x"}},
     NotRenamedLine("\xC4.TXT"),
     kSomeFileNotRenamed,
     3,
     {"\xC4.TXT", "\xE4.txt", "X.TXT"}},
    {"Wine: another file's 8.3 alias is the name; the lookup after the "
     "first change finds that file, which is no change made",
     Wine(kRenamesResolveLastFirst,
          {{"LONG FILE NAME.TXT", "LONG~LMQ.TXT"}}),
     {{"LONG FILE NAME.TXT", "l"}, {"LONG~LMQ.TXT", "a"}},
     {},
     {{"LONG FILE NAME.TXT", "l"}, {"LONG~LMQ.TXT", "a"}},
     NotRenamedLine("LONG~LMQ.TXT"),
     kSomeFileNotRenamed,
     1,
     {"LONG~LMQ.TXT"}},
    {"Wine: another file's 8.3 alias is the new name, after the way is "
     "chosen; the twin lookup finds it",
     Wine(kRenamesResolveLastFirst,
          {{"LONG FILE NAME.TXT", "LONG~LMQ.TXT"}}),
     {{"LONG FILE NAME.TXT", "l"}, {"LONG~LMQ.TXT", "a"}},
     {},
     {{"long file name.txt", "l"}, {"LONG~LMQ.TXT", "a"}},
     NotRenamedLine("LONG~LMQ.TXT"),
     kSomeFileNotRenamed,
     3,
     {"LONG FILE NAME.TXT", "LONG~LMQ.TXT"}},
    {"Wine: a name that holds a wildcard cannot be looked up for itself "
     "alone, so no step is made (on Win32 its `?` is a character that the "
     "code page cannot carry)",
     Wine(),
     {{"A.TXT", "a"}, {"Q?.TXT", "q"}, {"S*.TXT", "s"}},
     {},
     {{"a.txt", "a"}, {"Q?.TXT", "q"}, {"S*.TXT", "s"}},
     NotRenamedLine("Q?.TXT") + NotRenamedLine("S*.TXT"),
     kSomeFileNotRenamed,
     3},
    {"Wine: the lookup of a file's case variants breaks off with a read "
     "error; a twin may follow, so no step is made",
     Wine(),
     {{"A.TXT", "a"}, {"BC.TXT", "b"}},
     {Lookup("?c.txt", DiskEffect::kBreaksOff)},
     {{"a.txt", "a"}, {"BC.TXT", "b"}},
     NotRenamedLine("BC.TXT"),
     kSomeFileNotRenamed,
     3},

    // Under code page 932 the `?` of the case-variant lookup stands for a
    // letter of its own, never for the second byte of a double-byte
    // character: 83 61 is one character.
    {"932: a name after a double-byte character",
     Wine(),
     {{"\x83\x61X.TXT", "x"}},
     {},
     {{"\x83\x61x.txt", "x"}},
     "",
     kEveryFileRenamed,
     3,
     {},
     932},
    {"932: the lookup of its case variants is of \x83\x61?.txt; where that "
     "one breaks off, no step is made",
     Wine(),
     {{"\x83\x61X.TXT", "x"}},
     {Lookup("\x83\x61?.txt", DiskEffect::kBreaksOff)},
     {{"\x83\x61X.TXT", "x"}},
     NotRenamedLine("\x83\x61X.TXT"),
     kSomeFileNotRenamed,
     1,
     {},
     932},
};

class CaseChangeTest : public FakeFixture {
 protected:
  // A fresh fake whose disk has the platform's `rules` and `files`, which
  // the scan lists as `listed`, or else in the order of their names.
  static FakeDisk& UseDisk(const Platform& rules, const Files& files,
                           const Names& listed = {},
                           platform::UINT code_page = 1252) {
    UseCodePage(code_page);
    FakeDisk& disk = Fake().disk;
    const auto has = [&rules](Trait trait) {
      return (rules.traits & trait) != 0;
    };
    disk.in_use = true;
    disk.ignores_case = rules.ignores_case;
    disk.case_only = rules.case_only;
    disk.short_names = rules.short_names;
    disk.lists_in_reverse = has(kListsInReverse);
    disk.renames_resolve_last_first = has(kRenamesResolveLastFirst);
    disk.folds_beyond_a_to_z = has(kFoldsBeyondAToZ);
    disk.searches_answer_as_asked = has(kSearchesAnswerAsAsked);
    disk.keeps_lookups = has(kKeepsLookups);
    disk.taken_error = has(kRefusesTakenAsFileExists)
                           ? platform::ERROR_FILE_EXISTS
                           : platform::ERROR_ALREADY_EXISTS;
    Fake().names_entries_as_held = has(kNamesEntriesAsHeld);
    disk.files = files;
    Names names = listed;
    if (names.empty()) {
      for (const auto& file : files) names.push_back(file.first);
    }
    for (const std::string& name : names) {
      Fake().entries.push_back({platform::FILE_ATTRIBUTE_ARCHIVE, name});
    }
    return disk;
  }
};

// Each file ends under its old name or its new one, or under the names
// that its line gives, whatever its calls meet.
TEST_F(CaseChangeTest, EachRowEndsAsItSays) {
  for (const CaseChangeRow& row : kRows) {
    SCOPED_TRACE(row.why);
    FakeDisk& disk =
        UseDisk(row.platform, row.before, row.listed, row.code_page);
    disk.faults = row.faults;

    ::testing::internal::CaptureStderr();
    const int status = LowercaseFiles("*");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.lines);
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(disk.files, row.after);
    EXPECT_EQ(disk.renames, row.renames);
    // The calls themselves: no rename outside a hold of termination
    // requests, and every hold released; every search closed once, and no
    // call given a handle that is not open.
    EXPECT_EQ(Fake().moves_outside_a_hold, 0);
    EXPECT_EQ(Fake().hold_depth, 0);
    EXPECT_EQ(Fake().open_searches, 0);
    for (const std::string& call : Fake().calls) {
      EXPECT_EQ(call.find("bad handle"), std::string::npos) << call;
    }
  }
}

// The calls themselves: where the platform makes case changes, the run
// pays for one lookup, of the first change's new name; where every search
// names entries as held, no lookup is made of a name that no entry bears
// (a third case form, which would read the whole directory).
TEST_F(CaseChangeTest, WhereThePlatformMakesCaseChangesOneLookupDecides) {
  struct LookupCase {
    const char* why;
    unsigned traits;
    Names looked_up;
  };
  const LookupCase cases[] = {
      {"searches that name entries as held", kNamesEntriesAsHeld,
       {"a.txt"}},
      {"Win32's searches: a third case form first", 0, {"a.TXT", "a.txt"}},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.why);
    const FakeDisk& disk =
        UseDisk(KeepsCase(c.traits),
                {{"A.TXT", "a"}, {"B.TXT", "b"}, {"C.TXT", "c"}});
    EXPECT_EQ(LowercaseFiles("*"), kEveryFileRenamed);
    EXPECT_EQ(disk.looked_up, c.looked_up);
    EXPECT_EQ(disk.renames, 3);
  }
}

// The calls themselves: a signal that comes while a file is between names,
// or after a step that failed, waits until the lines that say where the
// file is are out. Each file's steps and lines are held, and the hold
// ends after its lines.
TEST_F(CaseChangeTest, TheHoldLastsUntilTheFilesLinesAreOut) {
  struct HoldCase {
    const char* why;
    Platform platform;
    Faults faults;
    std::string lines;
  };
  const HoldCase cases[] = {
      {"the steps on and back refused: under the temporary name",
       IgnoresCase(),
       {Onto("b.txt", kRefused), Onto("B.TXT", kRefused)},
       NotRenamedLine("B.TXT") + LeftUnderLine("B.TXT", kTemporaryB)},
      {"a direct rename leaves both names",
       KeepsCase(),
       {Onto("b.txt", kKeepsBothNames)},
       NotRenamedLine("B.TXT") + UnderTwoNamesLine("B.TXT", "B.TXT", "b.txt")},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.why);
    UseDisk(c.platform, {{"A.TXT", "a"}, {"B.TXT", "b"}}).faults = c.faults;

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LowercaseFiles("*"), kSomeFileNotRenamed);
    const long written = StderrBytes();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.lines);
    EXPECT_EQ(Fake().moves_outside_a_hold, 0);
    EXPECT_EQ(Fake().hold_depth, 0);
    ASSERT_EQ(Fake().stderr_bytes_at_releases.size(), 2u);
    EXPECT_EQ(Fake().stderr_bytes_at_releases[0], 0);
    EXPECT_GT(written, 0);
    EXPECT_EQ(Fake().stderr_bytes_at_releases[1], written);
  }
}

}  // namespace
