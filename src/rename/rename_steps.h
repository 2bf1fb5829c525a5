// The renames of one case change: the direct one, or the two through a
// temporary name in the same directory, each followed, where it is
// reported failed, by a lookup of the exact names.
#ifndef KESTRIN_RENAME_RENAME_STEPS_H_
#define KESTRIN_RENAME_RENAME_STEPS_H_

#include "platform/platform.h"
#include "rename/case_change.h"

// How one rename ended. A rename reported failed may have been made all
// the same (its reply lost), so a failure is followed by a lookup of the
// two exact names: the file has moved where the old name finds no entry of
// that name and the new one finds its own; it is lost to view where
// neither does.
enum class Step { kMade, kNotMade, kBothNames, kLost };

// After a rename reported failed with `error`.
Step StepAfterFailure(platform::DWORD error, NamedPath from, NamedPath to);

// A rename of an entry of the directory that `search` reads.
Step Rename(platform::HANDLE search, NamedPath from, NamedPath to);

CaseChangeResult ResultOfDirectChange(Step step);

// The two renames, once the entry is known to be free of twins; the
// temporary name is written after the prefix that `temporary_path` holds.
CaseChangeResult StepThroughTemporaryName(CaseChangeRun& run,
                                          const CaseChangeNames& names,
                                          PathText& temporary_path);

#endif  // KESTRIN_RENAME_RENAME_STEPS_H_
