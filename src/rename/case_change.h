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
#include "rename/entry_paths.h"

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

// One of the entry's names, and the path that the directory prefix makes of
// it: the rename names the entry by the name, the lookups by the path.
struct NamedPath {
  const char* path;
  const char* name;
};

// One entry's names, and the two paths that the directory prefix makes of
// them. The renames name the entry within the scan that listed it, by its
// names; the lookups, by its paths.
struct CaseChangeNames {
  [[nodiscard]] NamedPath Old() const { return {old_path, name}; }
  [[nodiscard]] NamedPath New() const { return {new_path, lowercase_name}; }

  platform::HANDLE search;
  DirectoryPrefix prefix;
  const char* name;
  const char* lowercase_name;
  std::size_t name_length;
  const char* old_path;
  const char* new_path;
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

// `temporary_path` holds the directory prefix (EntryPaths' does); where the
// result names the temporary name, the path holds it too. A rename reported
// failed is followed by a lookup of the exact names, so a rename that was
// made but whose reply was lost counts as made.
CaseChangeResult ChangeCase(CaseChangeRun& run, const CaseChangeNames& names,
                            PathText& temporary_path);

#endif  // KESTRIN_RENAME_CASE_CHANGE_H_
