#include "fake_disk.h"

#include <algorithm>

namespace {

constexpr char kDiskDirectory[] = "D:\\work\\";

std::string Folded(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

bool OnDisk(const std::string& path, std::string* name) {
  if (path.rfind(kDiskDirectory, 0) != 0) return false;
  *name = path.substr(sizeof kDiskDirectory - 1);
  return true;
}

// `?` is any one character; every other byte matches itself, in either case.
bool Matches(const std::string& pattern, const std::string& name) {
  const std::string folded_pattern = Folded(pattern);
  const std::string folded_name = Folded(name);
  if (folded_pattern.size() != folded_name.size()) return false;
  for (std::size_t i = 0; i < folded_name.size(); ++i) {
    if (folded_pattern[i] != '?' && folded_pattern[i] != folded_name[i]) {
      return false;
    }
  }
  return true;
}

// The name on disk that `name` finds: itself, or where case is ignored,
// another that differs only in case. Empty when none.
std::string NameOnDisk(const std::map<std::string, std::string>& files,
                       const std::string& name, bool ignoring_case) {
  if (files.count(name) != 0) return name;
  if (!ignoring_case) return "";
  for (const auto& file : files) {
    if (Folded(file.first) == Folded(name)) return file.first;
  }
  return "";
}

}  // namespace

platform::DWORD FakeDisk::Move(const std::string& from_path,
                               const std::string& to_path, MoveFault fault) {
  std::string from;
  std::string to;
  if (!OnDisk(from_path, &from) || !OnDisk(to_path, &to)) {
    return platform::ERROR_PATH_NOT_FOUND;
  }
  const std::string source = NameOnDisk(files, from, ignores_case);
  if (source.empty()) return platform::ERROR_FILE_NOT_FOUND;
  const std::string taken = NameOnDisk(files, to, ignores_case);
  if (taken == source && taken != to) {
    if (case_only == CaseOnlyRename::kRefusesAsTaken) return taken_error;
    if (case_only == CaseOnlyRename::kReportsButKeepsOldName) return 0;
  } else if (!taken.empty()) {
    return taken_error;
  }
  const std::string contents = files[source];
  files[to] = contents;
  if (fault == MoveFault::kKeepsBothNames) {
    return platform::ERROR_KEPT_BOTH_NAMES;
  }
  files.erase(source);
  return fault == MoveFault::kLosesItsReply ? platform::ERROR_GEN_FAILURE : 0;
}

// Whatever the disk's own rule, a lookup finds a name in another case, as
// the Win32 matching does.
std::vector<std::string> FakeDisk::LookUp(const std::string& path) const {
  std::string name;
  if (!OnDisk(path, &name)) return {};
  std::vector<std::string> found;
  if (name.find('?') == std::string::npos) {
    const std::string one = NameOnDisk(files, name, true);
    if (!one.empty()) found.push_back(one);
    return found;
  }
  for (const auto& file : files) {
    if (Matches(name, file.first)) found.push_back(file.first);
  }
  if (lists_in_reverse) std::reverse(found.begin(), found.end());
  return found;
}
