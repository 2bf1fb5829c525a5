/*
 * Acts out renames and lookups on an in-memory map of names to contents, under the rules and
 * faults a test sets. Both entry points first strip the directory from the path, then ask for a
 * fault on the bare name, which also counts the call. A rename next settles its source, then
 * whether the new name is taken, and changes the map last. Kept lookups tie the two together: an
 * earlier lookup can make a later rename fail.
 */
#include "fake_disk.h"

#include <algorithm>

namespace {

constexpr char kDiskDirectory[] = "D:\\work\\";

std::string Folded(std::string name, bool beyond_a_to_z) {
  for (char& c : name) {
    // Where char is signed, a byte such as 0xC4 would be negative and miss the ranges below.
    const auto byte = static_cast<unsigned char>(c);
    const bool capital = (byte >= 'A' && byte <= 'Z') ||
                         (beyond_a_to_z && byte >= 0xC0 && byte <= 0xDE &&
                          byte != 0xD7);
    if (capital) c = static_cast<char>(byte + 0x20);
  }
  return name;
}

// The prefix must match byte for byte, and `name` is written only on success.
bool OnDisk(const std::string& path, std::string* name) {
  if (path.rfind(kDiskDirectory, 0) != 0) return false;
  *name = path.substr(sizeof kDiskDirectory - 1);
  return true;
}

// `?` is any one character; every other byte matches itself, in either case.
// `?` one character, `*` any run of them.
bool Matches(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') {
    // The star first stands for nothing, then takes one byte and stays: `*b` on `ab` fails at `a`,
    // then matches at `b`.
    return Matches(pattern + 1, name) || (*name != '\0' && Matches(pattern, name + 1));
  }
  return *name != '\0' && (*pattern == '?' || *pattern == *name) &&
         Matches(pattern + 1, name + 1);
}

// Both sides must already be folded by the same rule, since the comparison itself is exact.
bool Matches(const std::string& folded_pattern,
             const std::string& folded_name) {
  return Matches(folded_pattern.c_str(), folded_name.c_str());
}

bool Meets(const DiskFault* fault, DiskEffect effect) {
  return fault != nullptr && fault->effect == effect;
}

}  // namespace

bool FakeDisk::SameName(const std::string& name,
                        const std::string& other) const {
  return Folded(name, folds_beyond_a_to_z) == Folded(other, folds_beyond_a_to_z);
}

// The entry that `name` finds: itself, or where case is ignored, another
// whose name or alias differs only in case, the first in `last_first`
// order or in the order of names. Empty when none.
std::string FakeDisk::NameOnDisk(const std::string& name, bool ignoring_case,
                                 bool last_first) const {
  // An exact entry wins over its variants, so `A` and `a` can both exist and each finds itself.
  if (files.count(name) != 0) return name;
  if (!ignoring_case) return "";
  std::vector<std::string> order;
  for (const auto& file : files) order.push_back(file.first);
  if (last_first) std::reverse(order.begin(), order.end());
  for (const std::string& file : order) {
    const std::string alias = ShortNameOf(file);
    if (SameName(file, name) || (!alias.empty() && SameName(alias, name))) {
      return file;
    }
  }
  return "";
}

const DiskFault* FakeDisk::FaultOf(DiskCall call, const std::string& name) {
  // A new pair starts at 0, so its first call counts as 1. Names count byte for byte: a call on
  // `A` leaves the count of `a` alone.
  const int time = ++calls_on_[{call, name}];
  for (const DiskFault& fault : faults) {
    if (fault.call == call && fault.name == name &&
        (fault.time == 0 || fault.time == time)) {
      return &fault;
    }
  }
  return nullptr;
}

platform::DWORD FakeDisk::Move(const std::string& from_path,
                               const std::string& to_path) {
  ++renames;
  std::string from;
  std::string to;
  if (!OnDisk(from_path, &from) || !OnDisk(to_path, &to)) {
    return platform::ERROR_PATH_NOT_FOUND;
  }
  // Each kind of call is counted, whichever fault it meets.
  const DiskFault* of = FaultOf(DiskCall::kRenameOf, from);
  const DiskFault* onto = FaultOf(DiskCall::kRenameOnto, to);
  // Where both names carry a fault, the one on the old name acts.
  return MoveUnderFault(from, to, of != nullptr ? of : onto);
}

platform::DWORD FakeDisk::MoveUnderFault(const std::string& from,
                                         const std::string& to,
                                         const DiskFault* fault) {
  if (Meets(fault, DiskEffect::kRefused)) return fault->error;
  if (Meets(fault, DiskEffect::kTakenAwayFirst) && TakeAway(from, fault->moved_to)) {
    return platform::ERROR_FILE_NOT_FOUND;
  }
  const std::string source = NameOnDisk(from, ignores_case, false);
  if (source.empty()) return platform::ERROR_FILE_NOT_FOUND;
  // Placed after the source check, so a missing file still fails, but before the taken check, so a
  // taken name goes unreported.
  if (Meets(fault, DiskEffect::kReportedButNotMade)) return 0;
  if (kept_lookups_.count(to) != 0) return taken_error;
  const std::string taken =
      NameOnDisk(to, ignores_case, renames_resolve_last_first);
  if (keeps_lookups && !taken.empty()) kept_lookups_.insert(to);
  // The new name finds the very file being moved, as `A.txt` to `a.txt` does where case is
  // ignored. A rename to the identical name falls to the next branch and is refused as taken.
  if (taken == source && taken != to) {
    if (case_only == CaseOnlyRename::kRefusesAsTaken) return taken_error;
    if (case_only == CaseOnlyRename::kReportsButKeepsOldName) return 0;
  } else if (!taken.empty()) {
    return taken_error;
  }
  const std::string contents = files[source];
  if (Meets(fault, DiskEffect::kLosesTheFile)) {
    files.erase(source);
    return platform::ERROR_GEN_FAILURE;
  }
  // No entry is named `to` by now, so nothing is overwritten and the erase below cannot remove the
  // new entry.
  files[to] = contents;
  if (Meets(fault, DiskEffect::kKeepsBothNames)) {
    return platform::ERROR_KEPT_BOTH_NAMES;
  }
  files.erase(source);
  return Meets(fault, DiskEffect::kLosesItsReply) ? platform::ERROR_GEN_FAILURE : 0;
}

// Another process moves the file that `from` finds to the name `to`.
bool FakeDisk::TakeAway(const std::string& from, const std::string& to) {
  const std::string source = NameOnDisk(from, ignores_case, false);
  if (source.empty()) return false;
  const std::string contents = files[source];
  // Erasing first keeps a file that is moved to its own name; another file already under `to` is
  // overwritten.
  files.erase(source);
  files[to] = contents;
  return true;
}

DiskLookup FakeDisk::LookUp(const std::string& path) {
  std::string name;
  DiskLookup answer;
  if (!OnDisk(path, &name)) return answer;
  looked_up.push_back(name);
  const DiskFault* fault = FaultOf(DiskCall::kLookup, name);
  if (Meets(fault, DiskEffect::kFindsNothing)) return answer;
  // A lookup that cannot be made skips the search, so it is not kept either; one that breaks off
  // still lists its names.
  if (!Meets(fault, DiskEffect::kCannotBeMade)) answer.names = Find(name);
  if (Meets(fault, DiskEffect::kCannotBeMade) ||
      Meets(fault, DiskEffect::kBreaksOff)) {
    answer.ending = platform::ERROR_GEN_FAILURE;
  }
  return answer;
}

// Whatever the disk's own rule, a lookup finds a name in another case, as
// the Win32 matching does, and by its alias too.
std::vector<std::string> FakeDisk::Find(const std::string& name) {
  std::vector<std::string> found;
  if (name.find_first_of("?*") == std::string::npos) {
    const std::string one = NameOnDisk(name, true, false);
    if (one.empty()) return found;
    // Kept as asked, not as stored, because a rename compares its new name with this set exactly.
    if (keeps_lookups) kept_lookups_.insert(name);
    // A name found through its alias fails this test and is answered with the entry's own name.
    const bool as_asked = searches_answer_as_asked && SameName(one, name);
    found.push_back(as_asked ? name : one);
    return found;
  }
  const std::string pattern = Folded(name, folds_beyond_a_to_z);
  for (const auto& file : files) {
    const std::string alias = ShortNameOf(file.first);
    // One condition covers name and alias, so an entry matching by both is listed once.
    if (Matches(pattern, Folded(file.first, folds_beyond_a_to_z)) ||
        (!alias.empty() &&
         Matches(pattern, Folded(alias, folds_beyond_a_to_z)))) {
      found.push_back(file.first);
    }
  }
  if (lists_in_reverse) std::reverse(found.begin(), found.end());
  return found;
}

std::string FakeDisk::ShortNameOf(const std::string& name) const {
  for (const auto& alias : short_names) {
    if (SameName(alias.first, name)) return alias.second;
  }
  return "";
}
