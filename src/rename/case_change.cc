#include "rename/case_change.h"

#include <cstring>

#include "platform/platform.h"
#include "text/code_page.h"

namespace {

// The name that a search of `path` finds, which is the entry of exactly that
// name where there is one. False when the search finds nothing.
bool NameFoundAt(const char* path, platform::WIN32_FIND_DATAA& record) {
  const platform::HANDLE search = platform::FindFirstFileA(path, &record);
  if (search == platform::INVALID_HANDLE_VALUE) return false;
  platform::FindClose(search);
  record.cFileName[sizeof record.cFileName - 1] = '\0';
  return true;
}

// Whether the entry `name` itself is among what a search of `path` finds.
// A POSIX name may hold a wildcard, and its search then lists every name
// that it matches, in the file system's order: the first need not be it.
bool FoundNameIs(const char* path, const char* name) {
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search = platform::FindFirstFileA(path, &record);
  if (search == platform::INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    found = std::strcmp(record.cFileName, name) == 0;
  } while (!found && platform::FindNextFileA(search, &record));
  platform::FindClose(search);
  return found;
}

bool NewNameIsTaken() {
  const platform::DWORD error = platform::GetLastError();
  return error == platform::ERROR_ALREADY_EXISTS ||
         error == platform::ERROR_FILE_EXISTS;
}

// How one rename ended. A rename reported failed may have been made all
// the same (its reply lost), so a failure is followed by a lookup of the
// two exact names: the file has moved where the old name finds no entry of
// that name and the new one finds its own; it is lost to view where
// neither does.
enum class Step { kMade, kNotMade, kBothNames, kLost };

// After a rename reported failed with `error`.
Step StepAfterFailure(platform::DWORD error, const char* from,
                      const char* from_name, const char* to,
                      const char* to_name) {
  if (error == platform::ERROR_KEPT_BOTH_NAMES) return Step::kBothNames;
  if (FoundNameIs(from, from_name)) return Step::kNotMade;
  return FoundNameIs(to, to_name) ? Step::kMade : Step::kLost;
}

Step Rename(const char* from, const char* from_name, const char* to,
            const char* to_name) {
  if (platform::MoveFileA(from, to)) return Step::kMade;
  return StepAfterFailure(platform::GetLastError(), from, from_name, to,
                          to_name);
}

CaseChangeResult ResultOfDirectChange(Step step) {
  if (step == Step::kMade) return CaseChangeResult::kChanged;
  return step == Step::kBothNames ? CaseChangeResult::kUnderOldAndNewNames
                                  : CaseChangeResult::kNotChanged;
}

// From the temporary name on to the new name, or else back to the old one.
CaseChangeResult OnFromTemporaryName(const CaseChangeNames& names,
                                     const char* temporary_path,
                                     const char* temporary_name) {
  const Step on = Rename(temporary_path, temporary_name, names.new_path,
                         names.lowercase_name);
  if (on == Step::kMade) return CaseChangeResult::kChanged;
  if (on == Step::kBothNames) {
    return CaseChangeResult::kUnderTemporaryAndNewNames;
  }
  const Step back =
      Rename(temporary_path, temporary_name, names.old_path, names.name);
  if (back == Step::kNotMade) return CaseChangeResult::kLeftUnderTemporaryName;
  if (back == Step::kBothNames) {
    return CaseChangeResult::kUnderOldAndTemporaryNames;
  }
  return CaseChangeResult::kNotChanged;
}

// Where case variants coexist, a twin of the new name would take the step
// on, and one of the old name the step back: the file would stay under its
// temporary name. So no step is made unless the lookup shows, read to its
// end, the entry itself and no other entry that differs from the new name
// only in case. Where the file system ignores case no twin can exist.
bool TwinMayExist(const CaseChangeRun& run, const CaseChangeNames& names) {
  if (run.way != CaseChangeWay::kThroughTemporaryNameCheckingTwins) {
    return false;
  }
  PathText pattern;
  if (!BuildCaseVariantPattern(names.prefix, names.lowercase_name,
                               names.name_length, pattern)) {
    return true;
  }
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search = platform::FindFirstFileA(pattern, &record);
  if (search == platform::INVALID_HANDLE_VALUE) return true;
  bool itself = false;
  bool twin = false;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    if (std::strcmp(record.cFileName, names.name) == 0) {
      itself = true;
    } else {
      twin = code_page::SameIgnoringCase(record.cFileName,
                                         names.lowercase_name);
    }
  } while (!twin && platform::FindNextFileA(search, &record));
  const bool read_to_end =
      twin || platform::GetLastError() == platform::ERROR_NO_MORE_FILES;
  platform::FindClose(search);
  return twin || !itself || !read_to_end;
}

CaseChangeResult ChangeThroughTemporaryName(CaseChangeRun& run,
                                            const CaseChangeNames& names,
                                            PathText& temporary_path) {
  if (TwinMayExist(run, names)) return CaseChangeResult::kNotChanged;
  if (!MakeTemporaryPath(run.temporary_naming, names.prefix,
                         names.lowercase_name, names.name_length,
                         temporary_path)) {
    return CaseChangeResult::kNotChanged;
  }
  const char* temporary_name = temporary_path + names.prefix.length;
  platform::HoldTerminationRequests();
  CaseChangeResult result = CaseChangeResult::kNotChanged;
  const Step first =
      Rename(names.old_path, names.name, temporary_path, temporary_name);
  if (first == Step::kMade) {
    result = OnFromTemporaryName(names, temporary_path, temporary_name);
  } else if (first == Step::kBothNames) {
    result = CaseChangeResult::kUnderOldAndTemporaryNames;
  }
  platform::ReleaseTerminationRequests();
  return result;
}

// The first case change of the run decides. A rename refused as taken where
// the new name finds the file itself under its old name: the file system
// ignores case. A rename reported as done where the new name still finds the
// old one: the platform did not make it. A rename found made after a
// failure decides as one reported done.
CaseChangeResult DecideFromFirstChange(CaseChangeRun& run,
                                       const CaseChangeNames& names,
                                       PathText& temporary_path) {
  if (!platform::MoveFileA(names.old_path, names.new_path)) {
    const platform::DWORD error = platform::GetLastError();
    if (NewNameIsTaken() && FoundNameIs(names.new_path, names.name)) {
      run.way = CaseChangeWay::kThroughTemporaryName;
      return ChangeThroughTemporaryName(run, names, temporary_path);
    }
    const Step step = StepAfterFailure(error, names.old_path, names.name,
                                       names.new_path, names.lowercase_name);
    if (step != Step::kMade) return ResultOfDirectChange(step);
  }
  platform::WIN32_FIND_DATAA record;
  if (!NameFoundAt(names.new_path, record)) return CaseChangeResult::kChanged;
  if (std::strcmp(record.cFileName, names.lowercase_name) == 0) {
    run.way = CaseChangeWay::kDirect;
  } else if (std::strcmp(record.cFileName, names.name) == 0) {
    run.way = CaseChangeWay::kThroughTemporaryNameCheckingTwins;
    return ChangeThroughTemporaryName(run, names, temporary_path);
  }
  return CaseChangeResult::kChanged;
}

}  // namespace

bool EntryBearsName(const char* path, const char* name) {
  return FoundNameIs(path, name);
}

CaseChangeResult ChangeCase(CaseChangeRun& run, const CaseChangeNames& names,
                            PathText& temporary_path) {
  switch (run.way) {
    case CaseChangeWay::kUndecided:
      return DecideFromFirstChange(run, names, temporary_path);
    case CaseChangeWay::kThroughTemporaryName:
    case CaseChangeWay::kThroughTemporaryNameCheckingTwins:
      return ChangeThroughTemporaryName(run, names, temporary_path);
    case CaseChangeWay::kDirect:
      break;
  }
  return ResultOfDirectChange(
      Rename(names.old_path, names.name, names.new_path, names.lowercase_name));
}
