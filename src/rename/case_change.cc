// One file's case change, top to bottom: the forms of its name that its
// lookups ask for, what those lookups show, the renames and the lookups
// after one that failed, and the way that the first change of the run
// decides. Every lookup and rename names the entry within the scan that
// listed it, by a name alone.
#include "rename/case_change.h"

#include <cstring>
#include <initializer_list>

#include "platform/platform.h"
#include "rename/entry_names.h"
#include "text/code_page.h"
#include "text/temporary_name.h"

bool BuildCaseVariantPattern(const char* lowercase_name,
                             std::size_t name_length, PathText& pattern) {
  if (code_page::HoldsWildcard(lowercase_name) ||
      name_length >= sizeof pattern) {
    return false;
  }
  std::memcpy(pattern, lowercase_name, name_length + 1);
  for (std::size_t i = 0; pattern[i] != '\0';) {
    const int bytes = code_page::CharacterBytes(pattern + i);
    if (bytes == 1 && pattern[i] >= 'a' && pattern[i] <= 'z') {
      pattern[i] = '?';
      return true;
    }
    i += static_cast<std::size_t>(bytes);
  }
  return false;
}

bool BuildThirdCaseForm(const char* name, const char* lowercase_name,
                        std::size_t name_length, PathText& form) {
  if (code_page::HoldsWildcard(name) || name_length >= sizeof form) {
    return false;
  }
  std::memcpy(form, name, name_length + 1);
  char* capital = nullptr;
  char* small = nullptr;
  for (char* p = form; *p != '\0'; p += code_page::CharacterBytes(p)) {
    if (code_page::CharacterBytes(p) != 1) continue;
    if (capital == nullptr && *p >= 'A' && *p <= 'Z') capital = p;
    if (small == nullptr && *p >= 'a' && *p <= 'z') small = p;
  }
  if (capital == nullptr) return false;
  const char kept = *capital;
  *capital = code_page::FoldCase(kept);
  if (std::memcmp(form, lowercase_name, name_length) != 0) return true;
  if (small == nullptr) return false;
  *capital = kept;
  *small = static_cast<char>(*small - 'a' + 'A');
  return true;
}

namespace {

// What the lookups show of the names that matter to one entry.

// What one lookup lists of the names that matter to one entry, each
// compared whole: its old name, its new one, and a twin, any other entry
// that the file system takes for the new name, by its name or by its 8.3
// alias (Wine makes one, `LONG~LMQ.TXT`, that another file may bear).
struct Listing {
  bool old_name = false;
  bool new_name = false;
  bool twin = false;
  bool read_to_end = false;  // broken off, it may hold more
};

bool IsTwin(platform::HANDLE search, platform::WIN32_FIND_DATAA& record,
            const char* new_name) {
  record.cAlternateFileName[sizeof record.cAlternateFileName - 1] = '\0';
  return platform::IsSameFileName(search, record.cFileName, new_name) ||
         (record.cAlternateFileName[0] != '\0' &&
          platform::IsSameFileName(search, record.cAlternateFileName,
                                   new_name));
}

Listing ListNames(const char* pattern, const CaseChangeNames& names) {
  Listing listing;
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE lookup =
      platform::FindFirstEntryA(names.search, pattern, &record);
  if (lookup == platform::INVALID_HANDLE_VALUE) return listing;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    if (std::strcmp(record.cFileName, names.name) == 0) {
      listing.old_name = true;
    } else if (std::strcmp(record.cFileName, names.lowercase_name) == 0) {
      listing.new_name = true;
    } else if (IsTwin(names.search, record, names.lowercase_name)) {
      listing.twin = true;
    }
  } while (platform::FindNextFileA(lookup, &record));
  listing.read_to_end =
      platform::GetLastError() == platform::ERROR_NO_MORE_FILES;
  platform::FindClose(lookup);
  return listing;
}

// Which of the entry's two names, compared whole, a lookup of its new name
// lists first: one entry, on Win32. A lookup that failed otherwise than by
// finding nothing (no descriptor left, a read that broke off) is no answer.
enum class FirstName { kNewName, kOldName, kNeither, kUnknown };

FirstName FirstOfTheTwoNames(const CaseChangeNames& names) {
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE lookup =
      platform::FindFirstEntryA(names.search, names.lowercase_name, &record);
  if (lookup == platform::INVALID_HANDLE_VALUE) {
    return FoundNothing(platform::GetLastError()) ? FirstName::kNeither
                                                  : FirstName::kUnknown;
  }
  FirstName first = FirstName::kNeither;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    if (std::strcmp(record.cFileName, names.lowercase_name) == 0) {
      first = FirstName::kNewName;
    } else if (std::strcmp(record.cFileName, names.name) == 0) {
      first = FirstName::kOldName;
    }
  } while (first == FirstName::kNeither &&
           platform::FindNextFileA(lookup, &record));
  if (first == FirstName::kNeither &&
      !FoundNothing(platform::GetLastError())) {
    first = FirstName::kUnknown;
  }
  platform::FindClose(lookup);
  return first;
}

// Whether the listing, read to its end, shows the entry itself and no other
// entry that the new name could find.
bool OnlyItselfBearsTheName(const Listing& listing) {
  return listing.read_to_end && listing.old_name && !listing.new_name &&
         !listing.twin;
}

// Whether the listing, read to its end, shows the new name and not the old
// one: the file already bears its new name (another process lowercased it
// after the scan listed it), and it needs nothing more.
bool BearsTheNewNameAlready(const Listing& listing) {
  return listing.read_to_end && listing.new_name && !listing.old_name;
}

// The one lookup that lists every entry whose name differs from the new one
// only in case, by the names the file system holds: a lookup of a pattern
// reads the directory, where Wine answers a lookup of an exact name on a
// file system that ignores case with the name as asked. False where the
// name allows no such lookup (a name that holds a wildcard).
bool ListCaseVariants(const CaseChangeNames& names, Listing& listing) {
  PathText pattern;
  if (!BuildCaseVariantPattern(names.lowercase_name, names.name_length,
                               pattern)) {
    return false;
  }
  listing = ListNames(pattern, names);
  return true;
}

// Whether the file system ignores case: a lookup of a third case form of
// the name answers in that very form, and the case variants show the entry
// alone. Learnt without a rename onto the new name, which there only fails,
// and whose lookup a FUSE driver would keep against the file's own step.
// Where every search names entries as they are held, no search can show
// it, and none is made: on a file system that keeps case the lookup of a
// name that no entry bears would read the whole directory.
bool SearchShowsCaseIgnored(const CaseChangeNames& names) {
  PathText form;
  if (platform::SearchNamesEntriesAsHeld() ||
      !BuildThirdCaseForm(names.name, names.lowercase_name, names.name_length,
                          form) ||
      !EntryBearsName(names.search, form)) {
    return false;
  }
  Listing variants;
  return ListCaseVariants(names, variants) && OnlyItselfBearsTheName(variants);
}

// The renames, each followed, where it is reported failed, by a lookup of
// the exact names.

// How one rename ended. A rename reported failed may have been made all
// the same (its reply lost), and another process may have moved the file
// meanwhile, so a failure is followed by a lookup of every name the file
// can bear: the file has moved where the old name finds no entry of that
// name and the new one finds its own; it is under the third of its names
// (the new one, after a step to or from its temporary name) where only
// that finds it; another run holds it where only that run's temporary name
// for it does; it is lost to view where none does.
enum class Step {
  kMade,
  kNotMade,
  kBothNames,
  kUnderTheThirdName,
  kHeldByAnotherRun,
  kLost
};

// The third name of a rename that has none: a direct one.
constexpr const char* kNoThirdName = nullptr;

// Whether another run holds the file under its own temporary name for it,
// ".kestrin-PID-NAME" with NAME the file's new name: the file is that
// run's to tell. A name of this run's own is none of another's.
bool AnotherRunHoldsIt(const CaseChangeNames& names, const char* from,
                       const char* to, const char* third) {
  PathText pattern;
  if (!text::WriteCarryingPattern(names.lowercase_name, names.name_length,
                                  pattern)) {
    return false;
  }
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE lookup =
      platform::FindFirstEntryA(names.search, pattern, &record);
  if (lookup == platform::INVALID_HANDLE_VALUE) return false;
  bool held = false;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    const char* carried = nullptr;
    const char* found = record.cFileName;
    held = text::IsTemporaryName(found, &carried) && carried != nullptr &&
           std::strcmp(carried, names.lowercase_name) == 0;
    for (const char* own : {from, to, third}) {
      if (own != nullptr && std::strcmp(found, own) == 0) held = false;
    }
  } while (!held && platform::FindNextFileA(lookup, &record));
  platform::FindClose(lookup);
  return held;
}

// After a rename from `from` to `to` reported failed with `error`; `third`
// is the file's other name, null where it has none.
Step StepAfterFailure(platform::DWORD error, const CaseChangeNames& names,
                      const char* from, const char* to, const char* third) {
  if (error == platform::ERROR_KEPT_BOTH_NAMES) return Step::kBothNames;
  if (EntryBearsName(names.search, from)) return Step::kNotMade;
  if (EntryBearsName(names.search, to)) return Step::kMade;
  if (third != nullptr && EntryBearsName(names.search, third)) {
    return Step::kUnderTheThirdName;
  }
  return AnotherRunHoldsIt(names, from, to, third) ? Step::kHeldByAnotherRun
                                                   : Step::kLost;
}

Step Rename(const CaseChangeNames& names, const char* from, const char* to,
            const char* third) {
  if (platform::MoveEntryA(names.search, from, to)) return Step::kMade;
  return StepAfterFailure(platform::GetLastError(), names, from, to, third);
}

// What a step's end means for the file, where it ended each way. Held by
// another run it is that run's; lost to view, no line can say more.
struct StepResults {
  CaseChangeResult made;
  CaseChangeResult not_made;
  CaseChangeResult both_names;
  CaseChangeResult under_the_third_name;
};

CaseChangeResult ResultOf(Step step, const StepResults& results) {
  switch (step) {
    case Step::kMade:
      return results.made;
    case Step::kNotMade:
      return results.not_made;
    case Step::kBothNames:
      return results.both_names;
    case Step::kUnderTheThirdName:
      return results.under_the_third_name;
    case Step::kHeldByAnotherRun:
      return CaseChangeResult::kHeldByAnotherRun;
    case Step::kLost:
      break;
  }
  return CaseChangeResult::kNotChanged;
}

CaseChangeResult ResultOfDirectChange(Step step) {
  return ResultOf(step, {CaseChangeResult::kChanged,
                         CaseChangeResult::kNotChanged,
                         CaseChangeResult::kUnderOldAndNewNames,
                         CaseChangeResult::kNotChanged});
}

// From the temporary name on to the new name, or else back to the old one.
// Found under its old name alone after the step on failed, the file is
// back; under its new name alone after the step back failed, it is there.
CaseChangeResult OnFromTemporaryName(const CaseChangeNames& names,
                                     const char* temporary) {
  const Step on =
      Rename(names, temporary, names.lowercase_name, names.name);
  if (on != Step::kNotMade && on != Step::kLost) {
    return ResultOf(on, {CaseChangeResult::kChanged,
                         CaseChangeResult::kNotChanged,
                         CaseChangeResult::kUnderTemporaryAndNewNames,
                         CaseChangeResult::kNotChanged});
  }
  return ResultOf(Rename(names, temporary, names.name, names.lowercase_name),
                  {CaseChangeResult::kNotChanged,
                   CaseChangeResult::kLeftUnderTemporaryName,
                   CaseChangeResult::kUnderOldAndTemporaryNames,
                   CaseChangeResult::kChanged});
}

// The two renames, once the entry is known to be free of twins.
CaseChangeResult StepThroughTemporaryName(CaseChangeRun& run,
                                          const CaseChangeNames& names,
                                          PathText& temporary_name) {
  if (!WriteTemporaryName(run.temporary_naming, names.name_room,
                          names.lowercase_name, names.name_length,
                          temporary_name)) {
    return CaseChangeResult::kNotChanged;
  }
  // Found under its new name alone after a first step that failed, the
  // file was lowercased by another process: it needs nothing more.
  const Step first =
      Rename(names, names.name, temporary_name, names.lowercase_name);
  if (first == Step::kMade) return OnFromTemporaryName(names, temporary_name);
  return ResultOf(first, {CaseChangeResult::kChanged,
                          CaseChangeResult::kNotChanged,
                          CaseChangeResult::kUnderOldAndTemporaryNames,
                          CaseChangeResult::kChanged});
}

// The way of the run.

bool IsTakenError(platform::DWORD error) {
  return error == platform::ERROR_ALREADY_EXISTS ||
         error == platform::ERROR_FILE_EXISTS;
}

// Where case variants coexist, a twin of the new name would take the step
// on, and one of the old name the step back: the file would stay under its
// temporary name. So no step is made unless the lookup shows, read to its
// end, the entry itself and no other entry that the new name could find.
// Where it shows the new name and not the old, the file has it already.
// Where the file system ignores case no twin can exist.
CaseChangeResult ChangeThroughTemporaryName(CaseChangeRun& run,
                                            const CaseChangeNames& names,
                                            PathText& temporary_name) {
  if (run.way == CaseChangeWay::kThroughTemporaryNameCheckingTwins) {
    Listing variants;
    if (!ListCaseVariants(names, variants)) {
      return CaseChangeResult::kNotChanged;
    }
    if (BearsTheNewNameAlready(variants)) return CaseChangeResult::kChanged;
    if (!OnlyItselfBearsTheName(variants)) {
      return CaseChangeResult::kNotChanged;
    }
  }
  return StepThroughTemporaryName(run, names, temporary_name);
}

// The first change was reported made. Where the new name now finds the file
// under that name, the platform makes case changes; where under its old
// one, it reported the change and did not make it (Wine 8). A lookup that
// finds neither (another file's 8.3 alias answers it) shows no change made,
// and decides nothing. A lookup that could not be made says nothing against
// the platform's report, which stands, and decides nothing either.
CaseChangeResult DecideFromChangeReportedMade(CaseChangeRun& run,
                                              const CaseChangeNames& names,
                                              PathText& temporary_name) {
  switch (FirstOfTheTwoNames(names)) {
    case FirstName::kNewName:
      run.way = CaseChangeWay::kDirect;
      return CaseChangeResult::kChanged;
    case FirstName::kOldName:
      run.way = CaseChangeWay::kThroughTemporaryNameCheckingTwins;
      return ChangeThroughTemporaryName(run, names, temporary_name);
    case FirstName::kUnknown:
      return CaseChangeResult::kChanged;
    case FirstName::kNeither:
      break;
  }
  return CaseChangeResult::kNotChanged;
}

// The first change was reported failed. Refused as taken while the case
// variants show the entry alone: the file system ignores case (the new name
// found the file itself), and that lookup was the twin check too. Anything
// else shows nothing of how this run's renames behave, and decides nothing.
CaseChangeResult DecideFromChangeReportedFailed(CaseChangeRun& run,
                                                const CaseChangeNames& names,
                                                PathText& temporary_name) {
  const platform::DWORD error = platform::GetLastError();
  Listing variants;
  if (!IsTakenError(error) || !ListCaseVariants(names, variants) ||
      !variants.read_to_end) {
    return ResultOfDirectChange(StepAfterFailure(
        error, names, names.name, names.lowercase_name, kNoThirdName));
  }
  if (BearsTheNewNameAlready(variants)) return CaseChangeResult::kChanged;
  if (!OnlyItselfBearsTheName(variants)) return CaseChangeResult::kNotChanged;
  run.way = CaseChangeWay::kThroughTemporaryName;
  return StepThroughTemporaryName(run, names, temporary_name);
}

}  // namespace

CaseChangeResult ChangeCase(CaseChangeRun& run, const CaseChangeNames& names,
                            PathText& temporary_name) {
  switch (run.way) {
    case CaseChangeWay::kUndecided:
      // The first change of the run decides the way, from what a search
      // shows or else from what its own rename did.
      if (SearchShowsCaseIgnored(names)) {
        run.way = CaseChangeWay::kThroughTemporaryName;
        return StepThroughTemporaryName(run, names, temporary_name);
      }
      if (platform::MoveEntryA(names.search, names.name,
                               names.lowercase_name)) {
        return DecideFromChangeReportedMade(run, names, temporary_name);
      }
      return DecideFromChangeReportedFailed(run, names, temporary_name);
    case CaseChangeWay::kThroughTemporaryName:
    case CaseChangeWay::kThroughTemporaryNameCheckingTwins:
      return ChangeThroughTemporaryName(run, names, temporary_name);
    case CaseChangeWay::kDirect:
      break;
  }
  return ResultOfDirectChange(Rename(names, names.name, names.lowercase_name,
                                     kNoThirdName));
}
