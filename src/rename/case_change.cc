#include "rename/case_change.h"

#include <cstring>

#include "platform/platform.h"

namespace {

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

// What one search lists of the names that matter to one entry, each
// compared whole: its old name, its new one, and a twin, any other entry
// that the file system takes for the new name, by its name or by its 8.3
// alias (Wine makes one, `LONG~LMQ.TXT`, that another file may bear).
struct Listing {
  bool old_name = false;
  bool new_name = false;
  bool twin = false;
  bool read_to_end = false;  // broken off, it may hold more
};

bool IsTwin(platform::WIN32_FIND_DATAA& record, const char* new_name) {
  record.cAlternateFileName[sizeof record.cAlternateFileName - 1] = '\0';
  return platform::IsSameFileName(record.cFileName, new_name) ||
         (record.cAlternateFileName[0] != '\0' &&
          platform::IsSameFileName(record.cAlternateFileName, new_name));
}

Listing List(const char* path, const CaseChangeNames& names) {
  Listing listing;
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search = platform::FindFirstFileA(path, &record);
  if (search == platform::INVALID_HANDLE_VALUE) return listing;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    if (std::strcmp(record.cFileName, names.name) == 0) {
      listing.old_name = true;
    } else if (std::strcmp(record.cFileName, names.lowercase_name) == 0) {
      listing.new_name = true;
    } else if (IsTwin(record, names.lowercase_name)) {
      listing.twin = true;
    }
  } while (platform::FindNextFileA(search, &record));
  listing.read_to_end =
      platform::GetLastError() == platform::ERROR_NO_MORE_FILES;
  platform::FindClose(search);
  return listing;
}

// Which of the entry's two names, compared whole, a search of its new path
// lists first: one entry, on Win32. A search that failed otherwise than by
// finding nothing (no descriptor left, a read that broke off) is no answer.
enum class TwoNames { kNewName, kOldName, kNeither, kUnknown };

bool FoundNothing(platform::DWORD error) {
  return error == platform::ERROR_FILE_NOT_FOUND ||
         error == platform::ERROR_PATH_NOT_FOUND ||
         error == platform::ERROR_NO_MORE_FILES;
}

TwoNames FirstOfTheTwoNames(const CaseChangeNames& names) {
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA(names.new_path, &record);
  if (search == platform::INVALID_HANDLE_VALUE) {
    return FoundNothing(platform::GetLastError()) ? TwoNames::kNeither
                                                  : TwoNames::kUnknown;
  }
  TwoNames first = TwoNames::kNeither;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    if (std::strcmp(record.cFileName, names.lowercase_name) == 0) {
      first = TwoNames::kNewName;
    } else if (std::strcmp(record.cFileName, names.name) == 0) {
      first = TwoNames::kOldName;
    }
  } while (first == TwoNames::kNeither &&
           platform::FindNextFileA(search, &record));
  if (first == TwoNames::kNeither &&
      !FoundNothing(platform::GetLastError())) {
    first = TwoNames::kUnknown;
  }
  platform::FindClose(search);
  return first;
}

// Whether the listing, read to its end, shows the entry itself and no other
// entry that the new name could find.
bool OnlyItselfBearsTheName(const Listing& listing) {
  return listing.read_to_end && listing.old_name && !listing.new_name &&
         !listing.twin;
}

// The one lookup that lists every entry whose name differs from the new one
// only in case, by the names the file system holds: a search of a pattern
// reads the directory, where Wine answers a search of an exact name on a
// file system that ignores case with the name as asked. False where the
// name allows no such lookup (a name that holds a wildcard).
bool ListCaseVariants(const CaseChangeNames& names, Listing& listing) {
  PathText pattern;
  if (!BuildCaseVariantPattern(names.prefix, names.lowercase_name,
                               names.name_length, pattern)) {
    return false;
  }
  listing = List(pattern, names);
  return true;
}

// Wine over a file system that ignores case answers a search of an exact
// name with the name as asked wherever the file system finds an entry by
// it. So where a search of a third case form of the entry's name answers in
// that very form, and the case variants, listed by the names the file
// system holds, show the entry itself alone, the file system ignores case.
// That is learnt without a rename onto the new name, which on such a
// platform only fails: Wine looks the new name up first, while it finds the
// file itself, and FUSE (fusefat, exfat-fuse) keeps that lookup for a
// second, in which the file's own step on to the new name is refused as
// taken. Where every search names entries as they are held, no search can
// show it, and none is made: on a file system that keeps case the lookup
// of a name that no entry bears would read the whole directory.
bool SearchShowsCaseIgnored(const CaseChangeNames& names) {
  PathText path;
  if (platform::SearchNamesEntriesAsHeld() ||
      !BuildThirdCaseForm(names.prefix, names.name, names.lowercase_name,
                          names.name_length, path) ||
      !FoundNameIs(path, path + names.prefix.length)) {
    return false;
  }
  Listing variants;
  return ListCaseVariants(names, variants) && OnlyItselfBearsTheName(variants);
}

bool IsTakenError(platform::DWORD error) {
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

// The two renames, once the entry is known to be free of twins.
CaseChangeResult StepThroughTemporaryName(CaseChangeRun& run,
                                          const CaseChangeNames& names,
                                          PathText& temporary_path) {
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

// Where case variants coexist, a twin of the new name would take the step
// on, and one of the old name the step back: the file would stay under its
// temporary name. So no step is made unless the lookup shows, read to its
// end, the entry itself and no other entry that the new name could find.
// Where the file system ignores case no twin can exist.
CaseChangeResult ChangeThroughTemporaryName(CaseChangeRun& run,
                                            const CaseChangeNames& names,
                                            PathText& temporary_path) {
  if (run.way == CaseChangeWay::kThroughTemporaryNameCheckingTwins) {
    Listing variants;
    if (!ListCaseVariants(names, variants) ||
        !OnlyItselfBearsTheName(variants)) {
      return CaseChangeResult::kNotChanged;
    }
  }
  return StepThroughTemporaryName(run, names, temporary_path);
}

// The first change was reported made. Where the new name now finds the file
// under that name, the platform makes case changes; where under its old
// one, it reported the change and did not make it (Wine 8). A lookup that
// finds neither (another file's 8.3 alias answers it) shows no change made,
// and decides nothing. A lookup that could not be made says nothing against
// the platform's report, which stands, and decides nothing either.
CaseChangeResult DecideFromChangeReportedMade(CaseChangeRun& run,
                                              const CaseChangeNames& names,
                                              PathText& temporary_path) {
  switch (FirstOfTheTwoNames(names)) {
    case TwoNames::kNewName:
      run.way = CaseChangeWay::kDirect;
      return CaseChangeResult::kChanged;
    case TwoNames::kOldName:
      run.way = CaseChangeWay::kThroughTemporaryNameCheckingTwins;
      return ChangeThroughTemporaryName(run, names, temporary_path);
    case TwoNames::kUnknown:
      return CaseChangeResult::kChanged;
    case TwoNames::kNeither:
      break;
  }
  return CaseChangeResult::kNotChanged;
}

// The first change was reported failed. Refused as taken where the case
// variants show the entry itself and nothing else that the new name could
// find: the file system ignores case, and the new name found the file
// itself; that lookup was this entry's twin check too. Where they show the
// new name and not the old, the file bears it: another process lowercased
// it first. A rename found made after another failure (a reply lost) may
// be that too. Neither shows how this run's rename behaves, so nothing is
// decided; nor does a name that holds a wildcard, which allows no lookup
// of its variants alone.
CaseChangeResult DecideFromChangeReportedFailed(CaseChangeRun& run,
                                                const CaseChangeNames& names,
                                                PathText& temporary_path) {
  const platform::DWORD error = platform::GetLastError();
  Listing variants;
  if (!IsTakenError(error) || !ListCaseVariants(names, variants) ||
      !variants.read_to_end) {
    return ResultOfDirectChange(StepAfterFailure(
        error, names.old_path, names.name, names.new_path,
        names.lowercase_name));
  }
  if (variants.new_name && !variants.old_name) {
    return CaseChangeResult::kChanged;
  }
  if (!OnlyItselfBearsTheName(variants)) return CaseChangeResult::kNotChanged;
  run.way = CaseChangeWay::kThroughTemporaryName;
  return StepThroughTemporaryName(run, names, temporary_path);
}

}  // namespace

bool EntryBearsName(const char* path, const char* name) {
  return FoundNameIs(path, name);
}

CaseChangeResult ChangeCase(CaseChangeRun& run, const CaseChangeNames& names,
                            PathText& temporary_path) {
  switch (run.way) {
    case CaseChangeWay::kUndecided:
      // The first change of the run decides the way, from what a search
      // shows or else from what its own rename did.
      if (SearchShowsCaseIgnored(names)) {
        run.way = CaseChangeWay::kThroughTemporaryName;
        return StepThroughTemporaryName(run, names, temporary_path);
      }
      if (platform::MoveFileA(names.old_path, names.new_path)) {
        return DecideFromChangeReportedMade(run, names, temporary_path);
      }
      return DecideFromChangeReportedFailed(run, names, temporary_path);
    case CaseChangeWay::kThroughTemporaryName:
    case CaseChangeWay::kThroughTemporaryNameCheckingTwins:
      return ChangeThroughTemporaryName(run, names, temporary_path);
    case CaseChangeWay::kDirect:
      break;
  }
  return ResultOfDirectChange(
      Rename(names.old_path, names.name, names.new_path, names.lowercase_name));
}
