// The fake's disk: the files of the one directory D:\work\, with the rules
// by which a rename and a lookup act on them. It records nothing.
#ifndef KESTRIN_TESTS_FAKE_DISK_H_
#define KESTRIN_TESTS_FAKE_DISK_H_

#include <map>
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
enum class MoveFault { kNone, kLosesItsReply, kKeepsBothNames };

// A search made while the scan is open looks here, the way Win32 does: the
// entry of exactly that name where there is one, else one that matches it
// without regard to case; a name with a `?` lists every name it matches.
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

  // A rename of two paths in D:\work\: 0 where it is reported made, else
  // the error it is reported failed with.
  platform::DWORD Move(const std::string& from_path,
                       const std::string& to_path, MoveFault fault);

  // The names that a search of `path` finds, the first first; none for a
  // path outside D:\work\.
  std::vector<std::string> LookUp(const std::string& path) const;
};

#endif  // KESTRIN_TESTS_FAKE_DISK_H_
