#include "rename/case_change.h"

#include "platform/platform.h"
#include "rename/rename_steps.h"
#include "rename/twin_check.h"

namespace {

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
                                            PathText& temporary_path) {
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

// The first change was reported failed. Refused as taken while the case
// variants show the entry alone: the file system ignores case (the new name
// found the file itself), and that lookup was the twin check too. Anything
// else shows nothing of how this run's renames behave, and decides nothing.
CaseChangeResult DecideFromChangeReportedFailed(CaseChangeRun& run,
                                                const CaseChangeNames& names,
                                                PathText& temporary_path) {
  const platform::DWORD error = platform::GetLastError();
  Listing variants;
  if (!IsTakenError(error) || !ListCaseVariants(names, variants) ||
      !variants.read_to_end) {
    return ResultOfDirectChange(
        StepAfterFailure(error, names, names.Old(), names.New(),
                         kNoThirdName));
  }
  if (BearsTheNewNameAlready(variants)) return CaseChangeResult::kChanged;
  if (!OnlyItselfBearsTheName(variants)) return CaseChangeResult::kNotChanged;
  run.way = CaseChangeWay::kThroughTemporaryName;
  return StepThroughTemporaryName(run, names, temporary_path);
}

}  // namespace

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
      if (platform::MoveEntryA(names.search, names.name,
                               names.lowercase_name)) {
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
      Rename(names, names.Old(), names.New(), kNoThirdName));
}
