// A change of case that the platform may not make directly. A file system
// that ignores case finds the file itself under its new name and refuses
// the rename as taken; a platform may also report a case-only rename as
// done and keep the old name (Wine 8 does). How this run's platform behaves
// is learnt once, from the first case change whose search or own rename
// shows it, by exact names: from then on each file takes one rename, or
// two through a temporary name in the same directory.
#ifndef KESTRIN_RENAME_CASE_CHANGE_H_
#define KESTRIN_RENAME_CASE_CHANGE_H_

#include <cstddef>

#include "platform/platform.h"
#include "rename/entry_names.h"
#include "text/bounds.h"

enum class CaseChangeWay {
  kUndecided,
  kDirect,
  kThroughTemporaryName,
  // The platform resolves a name by ignoring case over a file system that
  // keeps it (Wine over ext4): two entries may be one name to it (they
  // differ only in case, or one is the other's 8.3 alias), and a rename
  // onto either lands on whichever the platform finds first, so each file's
  // twins are looked for before its first step.
  kThroughTemporaryNameCheckingTwins
};

// What one scan has learnt; a scan works in one directory, so on one file
// system.
struct CaseChangeRun {
  CaseChangeWay way = CaseChangeWay::kUndecided;
  TemporaryNaming temporary_naming;
};

// One entry's names, each asked of the scan that listed it, within the
// directory it opened; and how many bytes the directory's path leaves a
// name of it.
struct CaseChangeNames {
  platform::HANDLE search;
  const char* name;
  const char* lowercase_name;
  std::size_t name_length;
  std::size_t name_room;
};

enum class CaseChangeResult {
  kChanged,
  // The file keeps its old name; or no lookup finds it under any of its
  // names, and no line can say more.
  kNotChanged,
  kLeftUnderTemporaryName,  // neither step back nor on could be made
  // A rename left the file under two names, as a hard link whose old name
  // could not be removed leaves it: these two.
  kUnderOldAndNewNames,
  kUnderOldAndTemporaryNames,
  kUnderTemporaryAndNewNames,
  // Not renamed by this run: after a step that failed, another run of the
  // program holds the file under its own temporary name for it, and that
  // run tells where the file ends. No line from this one.
  kHeldByAnotherRun
};

// A rename reported failed is followed by a lookup of the exact names, so
// a rename that was made but whose reply was lost counts as made. Where the
// result names the temporary name, `temporary_name` holds it.
CaseChangeResult ChangeCase(CaseChangeRun& run, const CaseChangeNames& names,
                            PathText& temporary_name);

// The lookup of `lowercase_name` with its first letter made a `?`: the one
// lookup that lists every entry whose name differs from it only in case.
// False where there is no such lookup: the name has no letter, or it holds
// a wildcard already (on Win32 a `?` there stands for a character the code
// page cannot carry, so it finds more than itself).
[[nodiscard]] bool BuildCaseVariantPattern(const char* lowercase_name,
                                           std::size_t name_length,
                                           PathText& pattern);

// A third case form of the entry's name, neither its old name nor its new
// one: its first capital A to Z made small, or where that gives the new
// name, its first small letter a to z made capital. False where the name
// has no such form (`A`, `A.1`) or holds a wildcard.
[[nodiscard]] bool BuildThirdCaseForm(const char* name,
                                      const char* lowercase_name,
                                      std::size_t name_length, PathText& form);

#endif  // KESTRIN_RENAME_CASE_CHANGE_H_
