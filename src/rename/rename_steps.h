// The renames of one case change: the direct one, or the two through a
// temporary name in the same directory, each followed, where it is
// reported failed, by a lookup of the exact names.
#ifndef KESTRIN_RENAME_RENAME_STEPS_H_
#define KESTRIN_RENAME_RENAME_STEPS_H_

#include "platform/platform.h"
#include "rename/case_change.h"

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
inline constexpr NamedPath kNoThirdName{nullptr, nullptr};

// After a rename from `from` to `to` reported failed with `error`; `third`
// is the file's other name, with a null path where it has none.
Step StepAfterFailure(platform::DWORD error, const CaseChangeNames& names,
                      NamedPath from, NamedPath to, NamedPath third);

// A rename of an entry of the directory that `names.search` reads.
Step Rename(const CaseChangeNames& names, NamedPath from, NamedPath to,
            NamedPath third);

CaseChangeResult ResultOfDirectChange(Step step);

// The two renames, once the entry is known to be free of twins; the
// temporary name is written after the prefix that `temporary_path` holds.
CaseChangeResult StepThroughTemporaryName(CaseChangeRun& run,
                                          const CaseChangeNames& names,
                                          PathText& temporary_path);

#endif  // KESTRIN_RENAME_RENAME_STEPS_H_
