#include "fake_disk.h"

#include <algorithm>

namespace {

constexpr char kDiskDirectory[] = "D:\\work\\";

std::string Folded(std::string name, bool beyond_a_to_z) {
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool capital = (byte >= 'A' && byte <= 'Z') ||
                         (beyond_a_to_z && byte >= 0xC0 && byte <= 0xDE &&
                          byte != 0xD7);
    if (capital) c = static_cast<char>(byte + 0x20);
  }
  return name;
}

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
    return Matches(pattern + 1, name) || (*name != '\0' && Matches(pattern, name + 1));
  }
  return *name != '\0' && (*pattern == '?' || *pattern == *name) &&
         Matches(pattern + 1, name + 1);
}

bool Matches(const std::string& folded_pattern,
             const std::string& folded_name) {
  return Matches(folded_pattern.c_str(), folded_name.c_str());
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

platform::DWORD FakeDisk::Move(const std::string& from_path,
                               const std::string& to_path, MoveFault fault) {
  std::string from;
  std::string to;
  if (!OnDisk(from_path, &from) || !OnDisk(to_path, &to)) {
    return platform::ERROR_PATH_NOT_FOUND;
  }
  const std::string source = NameOnDisk(from, ignores_case, false);
  if (source.empty()) return platform::ERROR_FILE_NOT_FOUND;
  if (kept_lookups_.count(to) != 0) return taken_error;
  const std::string taken =
      NameOnDisk(to, ignores_case, renames_resolve_last_first);
  if (keeps_lookups && !taken.empty()) kept_lookups_.insert(to);
  if (taken == source && taken != to) {
    if (case_only == CaseOnlyRename::kRefusesAsTaken) return taken_error;
    if (case_only == CaseOnlyRename::kReportsButKeepsOldName) return 0;
  } else if (!taken.empty()) {
    return taken_error;
  }
  const std::string contents = files[source];
  if (fault == MoveFault::kLosesTheFile) {
    files.erase(source);
    return platform::ERROR_GEN_FAILURE;
  }
  files[to] = contents;
  if (fault == MoveFault::kKeepsBothNames) {
    return platform::ERROR_KEPT_BOTH_NAMES;
  }
  files.erase(source);
  return fault == MoveFault::kLosesItsReply ? platform::ERROR_GEN_FAILURE : 0;
}

bool FakeDisk::TakeAway(const std::string& from_path, const std::string& to) {
  std::string from;
  if (!OnDisk(from_path, &from)) return false;
  const std::string source = NameOnDisk(from, ignores_case, false);
  if (source.empty()) return false;
  const std::string contents = files[source];
  files.erase(source);
  files[to] = contents;
  return true;
}

// Whatever the disk's own rule, a lookup finds a name in another case, as
// the Win32 matching does, and by its alias too.
std::vector<std::string> FakeDisk::LookUp(const std::string& path) const {
  std::string name;
  if (!OnDisk(path, &name)) return {};
  std::vector<std::string> found;
  if (name.find_first_of("?*") == std::string::npos) {
    const std::string one = NameOnDisk(name, true, false);
    if (one.empty()) return found;
    if (keeps_lookups) kept_lookups_.insert(name);
    const bool as_asked = searches_answer_as_asked && SameName(one, name);
    found.push_back(as_asked ? name : one);
    return found;
  }
  const std::string pattern = Folded(name, folds_beyond_a_to_z);
  for (const auto& file : files) {
    const std::string alias = ShortNameOf(file.first);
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
