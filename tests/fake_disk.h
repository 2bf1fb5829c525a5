// The fake's disk: the files of the one directory D:\work\, with the rules
// by which a rename and a lookup act on them, and the faults that a test
// puts on a call by the name it acts on. It counts the renames asked of it
// and keeps the names looked up, nothing else.
#ifndef KESTRIN_TESTS_FAKE_DISK_H_
#define KESTRIN_TESTS_FAKE_DISK_H_

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

// How a platform treats a rename whose new name differs from the old one
// only in case, on a file system that ignores case.
enum class CaseOnlyRename {
  kMakes,                  // Windows on NTFS or FAT
  kRefusesAsTaken,         // the POSIX stand-in: the new name finds the file
  kReportsButKeepsOldName  // Wine 8
};

// A call of the disk's, as a fault picks it: a rename by the name it moves
// or by the name it moves onto, or a lookup by the name (or pattern) asked.
enum class DiskCall { kRenameOf, kRenameOnto, kLookup };

// What a call does instead of its work.
enum class DiskEffect {
  kRefused,             // a rename not made, failed with `error`
  kLosesItsReply,       // made, then reported failed: ERROR_GEN_FAILURE
  kKeepsBothNames,      // the new name made and the old kept, as the POSIX
                        // stand-in reports with ERROR_KEPT_BOTH_NAMES
  kReportedButNotMade,  // reported made, and the file keeps its old name
  kLosesTheFile,        // another process takes the file out of the
                        // directory meanwhile; reported ERROR_GEN_FAILURE
  kTakenAwayFirst,      // right before it, another process moves the file
                        // to `moved_to`; reported ERROR_FILE_NOT_FOUND
  kFindsNothing,        // a lookup: ERROR_FILE_NOT_FOUND
  kCannotBeMade,        // a lookup: no descriptor left, ERROR_GEN_FAILURE
  kBreaksOff            // a lookup lists its names, then ERROR_GEN_FAILURE
};

// One fault: the `time`-th call of its kind on `name` (from 1; 0 for every
// one) does `effect`.
struct DiskFault {
  DiskCall call;
  std::string name;
  DiskEffect effect;
  int time = 1;
  platform::DWORD error = platform::ERROR_ACCESS_DENIED;  // kRefused
  std::string moved_to = {};                              // kTakenAwayFirst
};

// What a lookup answers: the names it lists, the first first, and how it
// ends, ERROR_NO_MORE_FILES where it was read to its end (with no name,
// read as nothing found).
struct DiskLookup {
  std::vector<std::string> names;
  platform::DWORD ending = platform::ERROR_NO_MORE_FILES;
};

// A search made while the scan is open looks here, the way Win32 does: the
// entry of exactly that name where there is one, else one that matches it
// without regard to case; a name with a `?` or a `*` lists every name it
// matches.
struct FakeDisk {
  bool in_use = false;
  std::map<std::string, std::string> files;  // name, contents
  bool ignores_case = false;
  CaseOnlyRename case_only = CaseOnlyRename::kMakes;
  // What a rename onto a taken name fails with: Windows gives 183 or, on
  // some file systems, 80.
  platform::DWORD taken_error = platform::ERROR_ALREADY_EXISTS;
  // A file system lists names in an order of its own (ext4's hash order
  // can put any name first): here, where set, the last name first.
  bool lists_in_reverse = false;
  // A rename onto a name that exists only in another case resolves it by
  // reading the directory in its own order (tmpfs lists the newest first),
  // while a search lists by name (Wine sorts what it lists): here, where
  // set, the rename takes the last variant first.
  bool renames_resolve_last_first = false;
  // Where set, the disk takes the capitals of code page 1252 beyond A to Z
  // (0xC0 to 0xDE, not 0xD7) for their small letters too, as Windows and
  // Wine compare names over all of Unicode.
  bool folds_beyond_a_to_z = false;
  // A name's 8.3 alias, as Wine makes one for a name that is not 8.3, from
  // the name without regard to case: a rename and a search find the entry
  // by it too.
  std::map<std::string, std::string> short_names;

  // Where set, a search of an exact name that the disk finds answers with
  // the name as asked, as Wine does over a file system that ignores case.
  bool searches_answer_as_asked = false;
  // Where set, a lookup of an exact name that found an entry is kept, and
  // a later rename onto that name is refused as taken: Wine looks a new
  // name up before it renames, and FUSE keeps a lookup for a second.
  bool keeps_lookups = false;

  std::vector<DiskFault> faults;
  // What the run asked: how many renames, and each lookup's name.
  int renames = 0;
  std::vector<std::string> looked_up;

  // Whether the disk takes the two names for one.
  bool SameName(const std::string& name, const std::string& other) const;

  // A rename of two paths in D:\work\: 0 where it is reported made, else
  // the error it is reported failed with.
  platform::DWORD Move(const std::string& from_path,
                       const std::string& to_path);

  // What a search of `path` finds; nothing for a path outside D:\work\.
  DiskLookup LookUp(const std::string& path);

  // The alias of a name, empty where it has none.
  std::string ShortNameOf(const std::string& name) const;

 private:
  std::set<std::string> kept_lookups_;
  std::map<std::pair<DiskCall, std::string>, int> calls_on_;
  const DiskFault* FaultOf(DiskCall call, const std::string& name);
  platform::DWORD MoveUnderFault(const std::string& from,
                                 const std::string& to,
                                 const DiskFault* fault);
  bool TakeAway(const std::string& from, const std::string& to);
  std::vector<std::string> Find(const std::string& name);
  std::string NameOnDisk(const std::string& name, bool ignoring_case,
                         bool last_first) const;
};

#endif  // KESTRIN_TESTS_FAKE_DISK_H_
