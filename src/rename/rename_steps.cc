#include "rename/rename_steps.h"

#include "platform/platform.h"
#include "rename/twin_check.h"

namespace {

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

}  // namespace

Step StepAfterFailure(platform::DWORD error, const char* from,
                      const char* from_name, const char* to,
                      const char* to_name) {
  if (error == platform::ERROR_KEPT_BOTH_NAMES) return Step::kBothNames;
  if (EntryBearsName(from, from_name)) return Step::kNotMade;
  return EntryBearsName(to, to_name) ? Step::kMade : Step::kLost;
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

