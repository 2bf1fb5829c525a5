// The fake's disk: the files of the one directory D:\work\, with the rules
// by which a rename and a lookup act on them. It records nothing.
#ifndef KESTRIN_TESTS_FAKE_DISK_H_
#define KESTRIN_TESTS_FAKE_DISK_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

// How a platform treats a rename whose new name differs from the old one
// only in case, on a file system that ignores case.
enum class CaseOnlyRename {
  kMakes,                  // Windows on NTFS or FAT
  kRefusesAsTaken,         // the POSIX stand-in: the new name finds the file
  kReportsButKeepsOldName  // Wine 8
};

// A fault of one rename that the disk carries out: a move made, then
// reported failed with ERROR_GEN_FAILURE (its reply lost); a move that
// leaves the file under both names, as the POSIX stand-in reports with
// ERROR_KEPT_BOTH_NAMES.
// And a move that another process spoils: the file goes out of view
// (moved out of the directory), and the move is reported failed.
enum class MoveFault { kNone, kLosesItsReply, kKeepsBothNames, kLosesTheFile };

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

  // Whether the disk takes the two names for one.
  bool SameName(const std::string& name, const std::string& other) const;

  // A rename of two paths in D:\work\: 0 where it is reported made, else
  // the error it is reported failed with.
  platform::DWORD Move(const std::string& from_path,
                       const std::string& to_path, MoveFault fault);

  // Another process moves the file at `from_path` to the name `to`.
  bool TakeAway(const std::string& from_path, const std::string& to);

  // The names that a search of `path` finds, the first first; none for a
  // path outside D:\work\.
  std::vector<std::string> LookUp(const std::string& path) const;

  // The alias of a name, empty where it has none.
  std::string ShortNameOf(const std::string& name) const;

 private:
  mutable std::set<std::string> kept_lookups_;
  std::string NameOnDisk(const std::string& name, bool ignoring_case,
                         bool last_first) const;
};

#endif  // KESTRIN_TESTS_FAKE_DISK_H_
