#include "rename/rename_steps.h"

#include <cstring>
#include <initializer_list>

#include "platform/platform.h"
#include "rename/entry_paths.h"
#include "rename/twin_check.h"

namespace {

// Whether another run holds the file under its own temporary name for it,
// ".kestrin-PID-NAME" with NAME the file's new name: the file is that
// run's to tell. A name of this run's own is none of another's.
bool AnotherRunHoldsIt(const CaseChangeNames& names, NamedPath from,
                       NamedPath to, NamedPath third) {
  static constexpr char kForm[] = ".kestrin-*-";
  PathText name;
  PathText pattern;
  const std::size_t form_length = sizeof kForm - 1;
  if (form_length + names.name_length >= sizeof name) return false;
  std::memcpy(name, kForm, form_length);
  std::memcpy(name + form_length, names.lowercase_name, names.name_length + 1);
  if (!BuildEntryPath(names.prefix, name, form_length + names.name_length,
                      pattern)) {
    return false;
  }
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search = platform::FindFirstFileA(pattern, &record);
  if (search == platform::INVALID_HANDLE_VALUE) return false;
  bool held = false;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    const char* carried = nullptr;
    const char* found = record.cFileName;
    held = IsTemporaryName(found, &carried) && carried != nullptr &&
           std::strcmp(carried, names.lowercase_name) == 0;
    for (const NamedPath own : {from, to, third}) {
      if (own.name != nullptr && std::strcmp(found, own.name) == 0) {
        held = false;
      }
    }
  } while (!held && platform::FindNextFileA(search, &record));
  platform::FindClose(search);
  return held;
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

// From the temporary name on to the new name, or else back to the old one.
// Found under its old name alone after the step on failed, the file is
// back; under its new name alone after the step back failed, it is there.
CaseChangeResult OnFromTemporaryName(const CaseChangeNames& names,
                                     NamedPath temporary) {
  const Step on = Rename(names, temporary, names.New(), names.Old());
  if (on != Step::kNotMade && on != Step::kLost) {
    return ResultOf(on, {CaseChangeResult::kChanged,
                         CaseChangeResult::kNotChanged,
                         CaseChangeResult::kUnderTemporaryAndNewNames,
                         CaseChangeResult::kNotChanged});
  }
  return ResultOf(Rename(names, temporary, names.Old(), names.New()),
                  {CaseChangeResult::kNotChanged,
                   CaseChangeResult::kLeftUnderTemporaryName,
                   CaseChangeResult::kUnderOldAndTemporaryNames,
                   CaseChangeResult::kChanged});
}

}  // namespace

Step StepAfterFailure(platform::DWORD error, const CaseChangeNames& names,
                      NamedPath from, NamedPath to, NamedPath third) {
  if (error == platform::ERROR_KEPT_BOTH_NAMES) return Step::kBothNames;
  if (EntryBearsName(from.path, from.name)) return Step::kNotMade;
  if (EntryBearsName(to.path, to.name)) return Step::kMade;
  if (third.path != nullptr && EntryBearsName(third.path, third.name)) {
    return Step::kUnderTheThirdName;
  }
  return AnotherRunHoldsIt(names, from, to, third) ? Step::kHeldByAnotherRun
                                                   : Step::kLost;
}

Step Rename(const CaseChangeNames& names, NamedPath from, NamedPath to,
            NamedPath third) {
  if (platform::MoveEntryA(names.search, from.name, to.name)) {
    return Step::kMade;
  }
  return StepAfterFailure(platform::GetLastError(), names, from, to, third);
}

CaseChangeResult ResultOfDirectChange(Step step) {
  return ResultOf(step, {CaseChangeResult::kChanged,
                         CaseChangeResult::kNotChanged,
                         CaseChangeResult::kUnderOldAndNewNames,
                         CaseChangeResult::kNotChanged});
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
  // Found under its new name alone after a first step that failed, the
  // file was lowercased by another process: it needs nothing more.
  const Step first = Rename(names, names.Old(), temporary, names.New());
  if (first == Step::kMade) return OnFromTemporaryName(names, temporary);
  return ResultOf(first, {CaseChangeResult::kChanged,
                          CaseChangeResult::kNotChanged,
                          CaseChangeResult::kUnderOldAndTemporaryNames,
                          CaseChangeResult::kChanged});
}
