#include "rename/rename_steps.h"

#include "platform/platform.h"
#include "rename/twin_check.h"

namespace {

// From the temporary name on to the new name, or else back to the old one.
CaseChangeResult OnFromTemporaryName(const CaseChangeNames& names,
                                     NamedPath temporary) {
  const Step on = Rename(names.search, temporary, names.New());
  if (on == Step::kMade) return CaseChangeResult::kChanged;
  if (on == Step::kBothNames) {
    return CaseChangeResult::kUnderTemporaryAndNewNames;
  }
  const Step back = Rename(names.search, temporary, names.Old());
  if (back == Step::kNotMade) return CaseChangeResult::kLeftUnderTemporaryName;
  if (back == Step::kBothNames) {
    return CaseChangeResult::kUnderOldAndTemporaryNames;
  }
  return CaseChangeResult::kNotChanged;
}

}  // namespace

Step StepAfterFailure(platform::DWORD error, NamedPath from, NamedPath to) {
  if (error == platform::ERROR_KEPT_BOTH_NAMES) return Step::kBothNames;
  if (EntryBearsName(from.path, from.name)) return Step::kNotMade;
  return EntryBearsName(to.path, to.name) ? Step::kMade : Step::kLost;
}

Step Rename(platform::HANDLE search, NamedPath from, NamedPath to) {
  if (platform::MoveEntryA(search, from.name, to.name)) return Step::kMade;
  return StepAfterFailure(platform::GetLastError(), from, to);
}

CaseChangeResult ResultOfDirectChange(Step step) {
  if (step == Step::kMade) return CaseChangeResult::kChanged;
  return step == Step::kBothNames ? CaseChangeResult::kUnderOldAndNewNames
                                  : CaseChangeResult::kNotChanged;
}

CaseChangeResult StepThroughTemporaryName(CaseChangeRun& run,
                                          const CaseChangeNames& names,
                                          PathText& temporary_path) {
  if (!WriteTemporaryName(run.temporary_naming, names.prefix,
                         names.lowercase_name, names.name_length,
                         temporary_path)) {
    return CaseChangeResult::kNotChanged;
  }
  const NamedPath temporary{temporary_path,
                            temporary_path + names.prefix.length};
  CaseChangeResult result = CaseChangeResult::kNotChanged;
  const Step first = Rename(names.search, names.Old(), temporary);
  if (first == Step::kMade) {
    result = OnFromTemporaryName(names, temporary);
  } else if (first == Step::kBothNames) {
    result = CaseChangeResult::kUnderOldAndTemporaryNames;
  }
  return result;
}
