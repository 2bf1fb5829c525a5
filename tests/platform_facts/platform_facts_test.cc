// What Windows' GetFullPathNameA, FindFirstFileA, FindNextFileA and
// MoveFileA give (and the seam's MoveEntryA, MoveFileA by names within a
// search), row by row, in the manner of the public Win32 conformance
// tests, run against this build: natively the POSIX stand-in, in the Win32
// build KERNEL32 under Wine. Each row holds on both, or carries a mark in
// place: the build that differs, what it gives there, and why. Marks are for
// what POSIX cannot give, for what Wine 8 gets wrong, and for choices made
// on purpose.
//
// Paths in the rows are Win32 paths within a fresh directory S, whose
// subdirectory `here` is the current directory. A name ending in a
// backslash in a row's directory state is a directory; any other is a file.
//
// Left out, since POSIX cannot give them: 8.3 aliases (which Wine also
// matches: keep names that have one apart), devices (CON, NUL), drive
// letters and the drive root, which lists no "." or "..".
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "active_code_page.h"
#include "platform/platform.h"
#if defined(_WIN32)
#include "platform/win32/move_by_paths.h"
#else
#include "platform/posix/move_by_paths.h"
#endif
#include "platform_facts/scratch_directory.h"

namespace {

using Names = std::set<std::string>;
using State = std::vector<std::string>;

constexpr char kFails[] = "(fails)";
constexpr char kNotFound[] = "(not found)";

// The builds that differ from Windows in a row: flags.
enum Differs : unsigned { kNowhere = 0, kNatively = 1, kUnderWine = 2 };

struct Mark {
  unsigned where = kNowhere;
  const char* why = "";
};

Mark Natively(const char* why) { return {kNatively, why}; }
Mark UnderWine(const char* why) { return {kUnderWine, why}; }
Mark OnBoth(const char* why) { return {kNatively | kUnderWine, why}; }

bool MarkedHere(const Mark& mark) {
  switch (ThisBuild()) {
    case Build::kPosixStandIn:
      return (mark.where & kNatively) != 0;
    case Build::kWine:
      return (mark.where & kUnderWine) != 0;
    case Build::kWindows:
      break;
  }
  return false;
}

// What this build is to give: Windows' outcome, or the marked one.
template <typename Outcome>
const Outcome& Expected(const Outcome& windows, const Mark& mark,
                        const Outcome& there) {
  return MarkedHere(mark) ? there : windows;
}

// A state that a Win32 program cannot make under Wine 8; such a row runs
// natively (and on Windows) alone.
struct NotMadeUnderWine {
  const char* why = nullptr;
};

bool Skipped(const NotMadeUnderWine& not_made) {
  return not_made.why != nullptr && ThisBuild() == Build::kWine;
}

class PlatformFacts : public ::testing::Test {
 protected:
  void SetUp() override { SetUpActiveCodePage(); }

  // Makes the row's directory state in `here`.
  static void Make(const ScratchDirectory& scratch, const State& state) {
    for (const std::string& entry : state) {
      ASSERT_TRUE(scratch.Make("here\\" + entry)) << entry;
    }
  }
};

// GetFullPathNameA, with a 260-byte buffer. The result is written within S
// ("here\dir" for S\here\dir); "" is S itself.
struct FullPathRow {
  FullPathRow(std::string path_, State state_, std::string windows_,
              Mark mark_ = {}, std::string there_ = {},
              NotMadeUnderWine not_made_ = {})
      : path(std::move(path_)), state(std::move(state_)),
        windows(std::move(windows_)), mark(mark_), there(std::move(there_)),
        not_made(not_made_) {}
  std::string path;
  State state;
  std::string windows;
  Mark mark;
  std::string there;
  NotMadeUnderWine not_made;
};

std::string FullPath(const std::string& path) {
  char buffer[platform::MAX_PATH];
  const platform::DWORD length =
      platform::GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  if (length == 0 || length >= sizeof buffer) return kFails;
  return buffer;
}

constexpr char kWineDots[] =
    "Wine 8 takes a dot off \"...\" as off any directory's name, and its "
    "file calls climb the \"..\" so made";

const FullPathRow kFullPathRows[] = {
    // The dots and blanks that end a path are dropped, whatever they follow.
    {"dir.", {}, "here\\dir"},
    {"name ", {}, "here\\name"},
    {"x  ....   ..   ", {}, "here\\x"},
    {"README.", {"README.TXT"}, "here\\README"},
    {"*.", {}, "here\\*"},
    // What the dropped ones leave is no "..": the separator before stays.
    {"dir/.. ", {}, "here\\dir\\"},
    {"...", {}, "here\\"},
    {".", {}, "here"},
    {"..", {}, ""},
    {"..\\here\\.\\x", {}, "here\\x"},
    // A directory's name loses one dot that ends it; blanks stay.
    {"test./file", {"test\\"}, "here\\test\\file"},
    {"test../file", {}, "here\\test.\\file"},
    {"a./", {}, "here\\a\\"},
    {"a. /b", {}, "here\\a. \\b"},
    // A trailing separator stays; runs of separators collapse.
    {"dir/", {}, "here\\dir\\"},
    {"dir\\\\", {}, "here\\dir\\"},
    {"dir\\.", {}, "here\\dir"},
    // By the text alone: an entry of the name as typed changes nothing.
    {"test./file", {"test\\", "test.\\"}, "here\\test\\file", {}, {},
     {"Win32 cuts the dot of test. as it makes it"}},
    {"d../x", {"d\\", "d.\\"}, "here\\d.\\x", {}, {},
     {"Win32 cuts the dot of d. as it makes it"}},
    // "." and ".." are read first, then the dots and blanks that end what
    // they leave last are dropped.
    {"e /.", {}, "here\\e"},
    {"e /x/..", {}, "here\\e"},
    {"e. /.", {}, "here\\e"},
    {"e ./.", {}, "here\\e"},
    {"e /*//..", {}, "here\\e"},
    {"e /./", {}, "here\\e \\"},
    // A name of dots alone is a name, as Windows documents it; ".." takes
    // it away as any other.
    {".../x", {}, "here\\...\\x", UnderWine(kWineDots), "here\\..\\x"},
    {"x/.../..", {}, "here\\x"},
};

TEST_F(PlatformFacts, GetFullPathNameA) {
  for (const FullPathRow& row : kFullPathRows) {
    SCOPED_TRACE("GetFullPathNameA(\"" + row.path + "\") " + row.mark.why);
    if (Skipped(row.not_made)) continue;
    const ScratchDirectory scratch;
    Make(scratch, row.state);
    const std::string& expected = Expected(row.windows, row.mark, row.there);
    EXPECT_EQ(FullPath(row.path),
              expected == kFails ? expected : scratch.Path(expected));
  }
}

// GetFullPathNameA of relative paths in the Windows directory, which
// completes them as any other current directory does (natively, which has
// no Windows directory, S\here stands in its place).
struct InWindowsDirectoryRow {
  const char* path;
  InWindowsDirectory::Place place;
  const char* name;
};

constexpr InWindowsDirectoryRow kInWindowsDirectoryRows[] = {
    {".", InWindowsDirectory::Place::kItself, ""},
    {"..", InWindowsDirectory::Place::kAbove, ""},
    {"foo", InWindowsDirectory::Place::kItself, "foo"},
    {"\\foo", InWindowsDirectory::Place::kRoot, "foo"},
    {"./foo", InWindowsDirectory::Place::kItself, "foo"},
    {"foo/..", InWindowsDirectory::Place::kItself, ""},
};

TEST_F(PlatformFacts, GetFullPathNameAInTheWindowsDirectory) {
  const InWindowsDirectory windows;
  for (const InWindowsDirectoryRow& row : kInWindowsDirectoryRows) {
    SCOPED_TRACE(std::string("GetFullPathNameA(\"") + row.path + "\")");
    EXPECT_EQ(FullPath(row.path), windows.Path(row.place, row.name));
  }
}

// GetFullPathNameA of an empty or a missing name fails, and leaves the last
// error as it was or sets ERROR_INVALID_NAME. The error before it is the
// end of a search, which no path call gives.
TEST_F(PlatformFacts, GetFullPathNameAOfNoName) {
  const ScratchDirectory scratch;
  for (const char* path : {"", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(path == nullptr ? "GetFullPathNameA(NULL)"
                                 : "GetFullPathNameA(\"\")");
    platform::WIN32_FIND_DATAA record;
    const platform::HANDLE search = platform::FindFirstFileA("*", &record);
    ASSERT_NE(search, platform::INVALID_HANDLE_VALUE);
    while (platform::FindNextFileA(search, &record)) {
    }
    ASSERT_EQ(platform::GetLastError(), platform::ERROR_NO_MORE_FILES);
    char buffer[platform::MAX_PATH];
    EXPECT_EQ(platform::GetFullPathNameA(path, sizeof buffer, buffer, nullptr),
              0u);
    const platform::DWORD error = platform::GetLastError();
    EXPECT_TRUE(error == platform::ERROR_NO_MORE_FILES ||
                error == platform::ERROR_INVALID_NAME)
        << error;
    EXPECT_TRUE(platform::FindClose(search));
  }
}

// FindFirstFileA and FindNextFileA on S\here\<pattern>: the names found but
// "." and "..", which the tests after it are about; the search ends with
// ERROR_NO_MORE_FILES, which the program reads.
struct FindRow {
  FindRow(std::string pattern_, State state_, Names windows_, Mark mark_ = {},
          Names there_ = {}, NotMadeUnderWine not_made_ = {})
      : pattern(std::move(pattern_)), state(std::move(state_)),
        windows(std::move(windows_)), mark(mark_), there(std::move(there_)),
        not_made(not_made_) {}
  std::string pattern;
  State state;
  Names windows;
  Mark mark;
  Names there;
  NotMadeUnderWine not_made;
};

enum class Entries { kNamed, kDots };

// The names found: those but "." and "..", or those two alone.
Names Found(const std::string& pattern, Entries entries = Entries::kNamed) {
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA(pattern.c_str(), &record);
  if (search == platform::INVALID_HANDLE_VALUE) return {kNotFound};
  Names names;
  do {
    const std::string name = record.cFileName;
    const bool dots = name == "." || name == "..";
    if (dots == (entries == Entries::kDots)) names.insert(name);
  } while (platform::FindNextFileA(search, &record));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_NO_MORE_FILES);
  EXPECT_TRUE(platform::FindClose(search));
  return names;
}

// Names with dots in every place, none with an 8.3 alias that a pattern
// below would match.
const State kDots = {"a",   "b",   "aa",  "aab",   "a.a",
                     "ab.c", "..a", ".a", ".a..a", "a.a.a"};
const Names kAllDots(kDots.begin(), kDots.end());

// Dots and blanks in every place, a blank first too. Windows may also match
// ".a", "..a" and ".aaa" through their 8.3 aliases: they are left out.
const State kTrailing = {"..a.a", ".a..a", ".a.a", "a",     "a..a", "a.a",
                         "a.a.a", "aa",    "aaa",  "aaaa", " .a"};
const Names kAllTrailing(kTrailing.begin(), kTrailing.end());
const Names kNoDot = {"a", "aa", "aaa", "aaaa"};

constexpr char kNoCaseTwin[] =
    "a Win32 program cannot make a name that differs from another only in "
    "case; the end-to-end case one-file-by-name has Linux make both";

constexpr char kAsTyped[] =
    "entries are named by their exact names, dots and blanks included";

constexpr char kWineTrailingRun[] =
    "Wine 8 drops all the dots and blanks that end a pattern, as from a path";

constexpr char kWineQuestion[] =
    "Wine 8's '?' takes exactly one character, a dot too";

const FindRow kFindRows[] = {
    {"*", kDots, kAllDots},
    {"*.*", kDots, kAllDots},
    {"a.*", kDots, {"a", "a.a", "a.a.a"}},
    {"*a.*", kDots, {"a", "aa", "a.a", "..a", ".a", ".a..a", "a.a.a"}},
    {"..*", kDots, {"..a"}},
    // A dot at the end matches a dot or the end; a '*' before a dot stops
    // at the last dot.
    {"*.", kDots, {"a", "b", "aa", "aab"},
     UnderWine("Wine 8 drops the dot, as from a path: every name"), kAllDots},
    {"*..*", kDots, {"..a", ".a..a"},
     UnderWine("Wine 8 matches every name"), kAllDots},
    // A '?' takes one character but a dot, or none before a dot or at the
    // end.
    {"?", kDots, {"a", "b"}},
    {"a?b", kDots, {"aab"}},
    {"?a", kDots, {"aa"}, UnderWine(kWineQuestion), {"aa", ".a"}},
    {"a?", kDots, {"a", "aa"}, UnderWine(kWineQuestion), {"aa"}},
    {"??.", kDots, {"a", "b", "aa"}, UnderWine(kWineQuestion), {"aa", ".a"}},
    {"?.??.", kDots, {"a", "b", ".a", "a.a"},
     UnderWine("Wine 8 finds nothing"), {kNotFound}},
    {"*?", kDots, kAllDots, UnderWine("Wine 8 finds nothing"), {kNotFound}},
    // Blanks that end a pattern are ignored.
    {"*a ", kDots, {"a", "aa", "a.a", "..a", ".a", ".a..a", "a.a.a"}},
    {"a?b ", kDots, {"aab"}},
    {"aa? ", kDots, {"aa", "aab"}, UnderWine(kWineQuestion), {"aab"}},
    // A pattern that ends in a run of dots and blanks acts, where the last
    // is a dot, as the rest of it followed by one dot; where the last is a
    // blank, as the rest alone.
    {"*. ", kDots, kAllDots},
    {"*..", kTrailing, kNoDot, UnderWine(kWineTrailingRun), kAllTrailing},
    {"* .", kTrailing, kNoDot, UnderWine(kWineTrailingRun), kAllTrailing},
    {"*. .", kTrailing, kNoDot, UnderWine(kWineTrailingRun), kAllTrailing},
    {"* ..", kTrailing, kNoDot, UnderWine(kWineTrailingRun), kAllTrailing},
    {"a* .", kTrailing, kNoDot, UnderWine(kWineTrailingRun),
     {"a", "a..a", "a.a", "a.a.a", "aa", "aaa", "aaaa"}},
    {"*. ", kTrailing, kAllTrailing},
    {"* . ", kTrailing, kAllTrailing},
    {"*.. ", kTrailing, kAllTrailing},
    // A name without wildcards finds one entry: the one of exactly that
    // name where there is one (a directory that keeps case can hold both
    // names), else the one that differs in case.
    {"readme.txt", {"README.TXT", "notes.txt"}, {"README.TXT"}},
    {"readme.txt", {"README.TXT", "readme.txt"}, {"readme.txt"}, {}, {},
     {kNoCaseTwin}},
    {"README.TXT", {"README.TXT", "readme.txt"}, {"README.TXT"}, {}, {},
     {kNoCaseTwin}},
    {"missing", {"README.TXT"}, {kNotFound}},
    // Windows drops the dots and blanks that end such a name, as from any
    // path. The stand-in looks it up as typed: a POSIX name may end in them,
    // and an argument never ends so by the time it is searched.
    {"a ", {"a"}, {"a"}, Natively(kAsTyped), {kNotFound}},
    {"a.", {"a"}, {"a"}, Natively(kAsTyped), {kNotFound}},
    // The directory part is found without regard to case.
    {"TEST-DIR\\*", {"test-dir\\", "test-dir\\F"}, {"F"},
     Natively("a file system that keeps case can hold TEST-DIR beside "
              "test-dir: only the directory of the name typed is searched"),
     {kNotFound}},
    {"S*\\*", {"Sub\\", "Sub\\F"}, {kNotFound}},  // nor in a directory
    // Each call reads its path as GetFullPathName does: a directory's name
    // loses one dot that ends it, so the full path of "Sub..\\*" lists Sub.
    {"Sub.\\*", {"Sub\\", "Sub\\F"}, {"F"}},
    // By the text alone, beside an entry of the name as it stands too.
    {"d.\\*", {"d\\", "d\\A", "d.\\", "d.\\B"}, {"A"}, {}, {},
     {"Win32 cuts the dot of d. as it makes it"}},
    // DOS wildcards: Windows reads '<' as a '*' that stops at the last dot.
    {"<", kDots, {"a", "b", "aa", "aab"},
     OnBoth("POSIX names may hold '<', a character like any other there; "
            "Wine 8 takes it for one too"),
     {kNotFound}},
};

TEST_F(PlatformFacts, FindFirstFileA) {
  for (const FindRow& row : kFindRows) {
    SCOPED_TRACE("FindFirstFileA(\"" + row.pattern + "\") " + row.mark.why);
    if (Skipped(row.not_made)) continue;
    const ScratchDirectory scratch;
    Make(scratch, row.state);
    EXPECT_EQ(Found(scratch.Path("here\\" + row.pattern)),
              Expected(row.windows, row.mark, row.there));
  }
}

// Outside a drive's root, "." and ".." are listed; Windows and Wine list
// them first, the stand-in where the directory read gives them, which
// changes only the order of the work.
TEST_F(PlatformFacts, FindFirstFileAListsDotEntries) {
  const ScratchDirectory scratch;
  Make(scratch, {"a"});
  std::multiset<std::string> names;
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA(scratch.Path("here\\*").c_str(), &record);
  ASSERT_NE(search, platform::INVALID_HANDLE_VALUE);
  do {
    names.insert(record.cFileName);
  } while (platform::FindNextFileA(search, &record));
  platform::FindClose(search);
  EXPECT_EQ(names, (std::multiset<std::string>{".", "..", "a"}));
}

// "." and ".." stand for the directory and its parent: a pattern finds them
// where it matches them by the rules above, and where it matches a name of
// nothing, as "?" and "?." do (the names less the dots that end them).
struct DotRow {
  DotRow(std::string pattern_, Names windows_, Mark mark_ = {},
         Names there_ = {})
      : pattern(std::move(pattern_)), windows(std::move(windows_)),
        mark(mark_), there(std::move(there_)) {}
  std::string pattern;
  Names windows;  // of "." and ".."
  Mark mark;
  Names there;
};

const DotRow kDotRows[] = {
    {"*", {".", ".."}},
    {"?", {".", ".."}, UnderWine(kWineQuestion), {"."}},
    {"?.", {".", ".."}, UnderWine(kWineQuestion), {"."}},
    {"?. ", {".", ".."}, UnderWine(kWineQuestion), {"."}},
    {"??.", {".", ".."}, UnderWine(kWineQuestion), {".."}},
    {"??. ", {".", ".."}, UnderWine(kWineQuestion), {".."}},
    {"???.", {".", ".."}, UnderWine(kWineQuestion), {kNotFound}},
    {"*.", {".", ".."}},
    {"*..", {".", ".."}},
    {"* .", {".", ".."}},
    {"*. ", {".", ".."}},
    {"a?", {}},
};

TEST_F(PlatformFacts, FindFirstFileAMatchesDotEntries) {
  for (const DotRow& row : kDotRows) {
    SCOPED_TRACE("FindFirstFileA(\"" + row.pattern + "\") " + row.mark.why);
    const ScratchDirectory scratch;
    Make(scratch, {"a", "ab"});
    EXPECT_EQ(Found(scratch.Path("here\\" + row.pattern), Entries::kDots),
              Expected(row.windows, row.mark, row.there));
  }
}

// MoveFileA within S\here: what it returns, the error that the program
// reads when it fails, and the names there afterwards, each file holding
// what it held.
struct MoveOutcome {
  bool moved = false;
  platform::DWORD error = 0;  // when not moved
  Names names;
  bool operator==(const MoveOutcome& other) const {
    return moved == other.moved && error == other.error &&
           names == other.names;
  }
};

std::ostream& operator<<(std::ostream& out, const MoveOutcome& outcome) {
  out << (outcome.moved ? "moved" : "refused") << " (" << outcome.error
      << "):";
  for (const std::string& name : outcome.names) out << " '" << name << "'";
  return out;
}

struct MoveRow {
  MoveRow(std::string from_, std::string to_, State state_,
          MoveOutcome windows_, Mark mark_ = {}, MoveOutcome there_ = {})
      : from(std::move(from_)), to(std::move(to_)), state(std::move(state_)),
        windows(std::move(windows_)), mark(mark_), there(std::move(there_)) {}
  std::string from;
  std::string to;
  State state;
  MoveOutcome windows;
  Mark mark;
  MoveOutcome there;
};

constexpr platform::DWORD kTaken = platform::ERROR_ALREADY_EXISTS;
// An error that the program does not read, which the row leaves open.
constexpr platform::DWORD kNotRead = 0xFFFFFFFF;

const MoveRow kMoveRows[] = {
    {"A", "B", {"A", "B"}, {false, kTaken, {"A", "B"}}},
    {"OTHER", "README.TXT", {"OTHER", "readme.txt"},
     {false, kTaken, {"OTHER", "readme.txt"}},
     OnBoth("a directory that keeps case holds both names, and nothing "
            "is replaced (under Wine the new name is the exact Unix one)"),
     {true, 0, {"README.TXT", "readme.txt"}}},
    {"README.TXT", "readme.txt", {"README.TXT"}, {true, 0, {"readme.txt"}},
     UnderWine("Wine 8 reports a case-only rename done and keeps the name"),
     {true, 0, {"README.TXT"}}},
    {"README.TXT", "notes.txt", {"README.TXT"}, {true, 0, {"notes.txt"}}},
    {"missing", "other", {"README.TXT"},
     {false, kNotRead, {"README.TXT"}}},
};

// A rename by the two paths, or by the two names within a search of the
// directory, which is to give what the rename by paths gives.
enum class MoveCall { kByPaths, kByNamesInASearch };

// Whether the rename was made; where not, `error` holds the last error.
bool MoveBy(MoveCall call, const ScratchDirectory& scratch,
            const MoveRow& row, platform::DWORD& error) {
  if (call == MoveCall::kByPaths) {
    const bool moved =
        platform::MoveFileA(scratch.Path("here\\" + row.from).c_str(),
                            scratch.Path("here\\" + row.to).c_str()) != 0;
    error = platform::GetLastError();
    return moved;
  }
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA(scratch.Path("here\\*").c_str(), &record);
  EXPECT_NE(search, platform::INVALID_HANDLE_VALUE);
  if (search == platform::INVALID_HANDLE_VALUE) return false;
  const bool moved =
      platform::MoveEntryA(search, row.from.c_str(), row.to.c_str()) != 0;
  error = platform::GetLastError();
  platform::FindClose(search);
  return moved;
}

MoveOutcome Move(const ScratchDirectory& scratch, const MoveRow& row,
                 MoveCall call) {
  platform::DWORD error = 0;
  const bool moved = MoveBy(call, scratch, row, error);
  if (moved || row.windows.error == kNotRead) {
    error = moved ? 0 : kNotRead;
  }
  return {moved, error, scratch.Names("here")};
}

// Each row, by paths and by names within a search, in a fresh scratch
// directory: the outcome as the row has it, then `check(scratch, row,
// outcome)`.
template <std::size_t kRows, typename Check>
void MoveEachRow(const MoveRow (&rows)[kRows], Check check) {
  for (const MoveCall call :
       {MoveCall::kByPaths, MoveCall::kByNamesInASearch}) {
    for (const MoveRow& row : rows) {
      SCOPED_TRACE(std::string(call == MoveCall::kByPaths ? "MoveFileA"
                                                          : "MoveEntryA") +
                   "(\"" + row.from + "\", \"" + row.to + "\") " +
                   row.mark.why);
      const ScratchDirectory scratch;
      for (const std::string& entry : row.state) {
        ASSERT_TRUE(scratch.Make("here\\" + entry)) << entry;
      }
      const MoveOutcome outcome = Move(scratch, row, call);
      EXPECT_EQ(outcome, Expected(row.windows, row.mark, row.there));
      check(scratch, row, outcome);
    }
  }
}

TEST_F(PlatformFacts, MoveFileA) {
  MoveEachRow(kMoveRows, [](const ScratchDirectory& scratch,
                            const MoveRow& row, const MoveOutcome& outcome) {
    // Each file still holds what it was made with.
    for (const std::string& name : row.state) {
      const bool renamed = outcome.moved && name == row.from &&
                           outcome.names.count(row.to) == 1;
      const std::string now = renamed ? row.to : name;
      if (outcome.names.count(now) == 1) {
        EXPECT_EQ(scratch.Contents("here\\" + now), "here\\" + name) << now;
      }
    }
  });
}

// MoveFileA of a directory within S\here, which the program never asks
// for: the layer's truth alone. A case-only rename finds the directory
// itself under its new name, which is no other entry.
const MoveRow kDirectoryMoveRows[] = {
    {"DIR", "dir", {"DIR\\"}, {true, 0, {"dir"}},
     UnderWine("Wine 8 reports a case-only rename done and keeps the name"),
     {true, 0, {"DIR"}}},
    {"DIR", "other", {"DIR\\"}, {true, 0, {"other"}}},
    {"DIR", "FILE", {"DIR\\", "FILE"}, {false, kTaken, {"DIR", "FILE"}}},
};

TEST_F(PlatformFacts, MoveFileAOfADirectory) {
  MoveEachRow(kDirectoryMoveRows, [](const ScratchDirectory&, const MoveRow&,
                                     const MoveOutcome&) {});
}

// A rename by names within a search renames an entry of the searched
// directory, and nothing that a name could lead to besides: a name that is
// empty, a dot entry or holds a separator is refused, as is one that the
// directory's path does not leave room for. Nothing is renamed.
TEST_F(PlatformFacts, MoveEntryARefusesWhatNamesNoEntry) {
  const ScratchDirectory scratch;
  Make(scratch, {"A", "sub\\", "sub\\B"});
  const std::string room(platform::MAX_PATH - scratch.Path("here\\").size(),
                         'n');
  const struct {
    std::string from;
    std::string to;
    platform::DWORD error;
  } rows[] = {
      {"", "x", platform::ERROR_INVALID_NAME},
      {"A", "", platform::ERROR_INVALID_NAME},
      {".", "x", platform::ERROR_INVALID_NAME},
      {"..", "x", platform::ERROR_INVALID_NAME},
      {"A", "..", platform::ERROR_INVALID_NAME},
      {"sub\\B", "x", platform::ERROR_INVALID_NAME},
      {"sub/B", "x", platform::ERROR_INVALID_NAME},
      {"A", "sub\\x", platform::ERROR_INVALID_NAME},
      {"A", "sub/x", platform::ERROR_INVALID_NAME},
      {"A", room, platform::ERROR_FILENAME_EXCED_RANGE},
  };
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA(scratch.Path("here\\*").c_str(), &record);
  ASSERT_NE(search, platform::INVALID_HANDLE_VALUE);
  for (const auto& row : rows) {
    SCOPED_TRACE("MoveEntryA(\"" + row.from + "\", \"" + row.to + "\")");
    EXPECT_FALSE(
        platform::MoveEntryA(search, row.from.c_str(), row.to.c_str()));
    EXPECT_EQ(platform::GetLastError(), row.error);
  }
  // One byte less fits.
  EXPECT_TRUE(platform::MoveEntryA(search, "A", room.substr(1).c_str()));
  platform::FindClose(search);
  EXPECT_EQ(scratch.Names("here"), (Names{room.substr(1), "sub"}));
  EXPECT_EQ(scratch.Names("here\\sub"), (Names{"B"}));
}

// The link itself is renamed, not what it leads to.
TEST_F(PlatformFacts, MoveFileAOfALink) {
  const ScratchDirectory scratch;
  Make(scratch, {"target"});
  if (!scratch.MakeLink("here\\LINK", "target")) {
    ASSERT_EQ(ThisBuild(), Build::kWine);
    GTEST_SKIP() << "Wine 8's CreateSymbolicLinkA reports success and makes "
                    "no link; the end-to-end case of links shows what Wine "
                    "does with one that Linux made";
  }
  EXPECT_TRUE(platform::MoveFileA(scratch.Path("here\\LINK").c_str(),
                                  scratch.Path("here\\link2").c_str()));
  EXPECT_EQ(scratch.Names("here"), (Names{"link2", "target"}));
  EXPECT_EQ(scratch.Contents("here\\link2"), "here\\target");
}

// Under code page 932, which the CTest entry platform_facts_932 gives: a
// double-byte character stays whole, also where its second byte is 0x5C.
TEST_F(PlatformFacts, CodePage932CharactersStayWhole) {
  ASSERT_EQ(platform::GetACP(), 932u);
  const std::string hyou = "\x95\x5C";
  const std::string a = "\x83\x41";
  const ScratchDirectory scratch;
  EXPECT_EQ(FullPath(hyou + "."), scratch.Path("here\\" + hyou));
  EXPECT_EQ(FullPath(hyou + "./x"), scratch.Path("here\\" + hyou + "\\x"));
  EXPECT_EQ(FullPath(hyou + " "), scratch.Path("here\\" + hyou));
  Make(scratch, {hyou + ".TXT", a + ".txt", "ab.txt"});
  EXPECT_EQ(Found(scratch.Path("here\\?.TXT")),
            (Names{hyou + ".TXT", a + ".txt"}));
  EXPECT_EQ(Found(scratch.Path("here\\" + hyou + "*")), (Names{hyou + ".TXT"}));
  // A rename by names within a search takes the 0x5C of a character for no
  // separator, and a backslash of its own for one.
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA(scratch.Path("here\\*").c_str(), &record);
  ASSERT_NE(search, platform::INVALID_HANDLE_VALUE);
  EXPECT_TRUE(platform::MoveEntryA(search, (hyou + ".TXT").c_str(),
                                   (hyou + "2.TXT").c_str()));
  EXPECT_FALSE(platform::MoveEntryA(search, "ab.txt", (a + "\\b").c_str()));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_NAME);
  platform::FindClose(search);
  EXPECT_EQ(scratch.Names("here"),
            (Names{hyou + "2.TXT", a + ".txt", "ab.txt"}));
}

// The search ignores the case of every letter, by Unicode's simple case
// mapping: fullwidth a finds fullwidth A, alpha finds Alpha; A is not
// fullwidth A.
TEST_F(PlatformFacts, CodePage932LettersMatchTheirOtherCase) {
  ASSERT_EQ(platform::GetACP(), 932u);
  const std::string fullwidth_a = "\x82\x81";
  const std::string fullwidth_capital_a = "\x82\x60";
  const std::string capital_alpha = "\x83\x9F";
  const ScratchDirectory scratch;
  Make(scratch,
       {fullwidth_capital_a + ".TXT", capital_alpha + ".TXT", "A.TXT"});
  EXPECT_EQ(Found(scratch.Path("here\\" + fullwidth_a + "*")),
            (Names{fullwidth_capital_a + ".TXT"}));
  EXPECT_EQ(Found(scratch.Path("here\\\x83\xBF.txt")),  // alpha
            (Names{capital_alpha + ".TXT"}));
}

// Under code page 1252, which the CTest entry platform_facts_1252 gives:
// the letters beyond A to Z match their other case too.
TEST_F(PlatformFacts, CodePage1252LettersMatchTheirOtherCase) {
  ASSERT_EQ(platform::GetACP(), 1252u);
  const ScratchDirectory scratch;
  Make(scratch, {"\xC4PFEL.TXT", "\xC9" "COLE.TXT", "X\x9F", "OTHER.TXT"});
  EXPECT_EQ(Found(scratch.Path("here\\\xE4*")), (Names{"\xC4PFEL.TXT"}));
  EXPECT_EQ(Found(scratch.Path("here\\\xE9" "cole.txt")),
            (Names{"\xC9" "COLE.TXT"}));
  EXPECT_EQ(Found(scratch.Path("here\\x\xFF")), (Names{"X\x9F"}));  // y umlaut
  EXPECT_EQ(Found(scratch.Path("here\\*\xF6*")), (Names{kNotFound}));
}

}  // namespace
