#include "fake_platform.h"

#include <algorithm>
#include <cstring>

namespace {

FakePlatform g_fake;
int g_search_token;  // the address stands for the one open search
int g_lookup_token;  // and this one for a search without wildcards on disk

constexpr char kDiskDirectory[] = "D:\\work\\";

platform::HANDLE SearchHandle() { return &g_search_token; }
platform::HANDLE LookupHandle() { return &g_lookup_token; }

bool IsOpenHandle(platform::HANDLE search) {
  return search == SearchHandle() || search == LookupHandle();
}

// Copies the way the platform would, Win32 semantics for the length.
platform::DWORD CopyOut(const std::string& text, platform::DWORD length,
                        char* buffer) {
  if (text.size() + 1 > length)
    return static_cast<platform::DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<platform::DWORD>(text.size());
}

void Fill(platform::WIN32_FIND_DATAA* record, platform::DWORD attributes,
          const std::string& name) {
  record->dwFileAttributes = attributes;
  std::memset(record->cFileName, 0, sizeof record->cFileName);
  // A name of 260 bytes or more fills the field with no zero end, as a
  // faulty platform might.
  std::memcpy(record->cFileName, name.c_str(),
              std::min(name.size() + 1, sizeof record->cFileName));
}

bool Deliver(platform::WIN32_FIND_DATAA* record) {
  if (g_fake.next_entry >= g_fake.entries.size()) {
    g_fake.last_error = platform::ERROR_NO_MORE_FILES;
    return false;
  }
  if (static_cast<int>(g_fake.next_entry) == g_fake.find_next_fails_at) {
    g_fake.last_error = g_fake.find_next_error;
    return false;
  }
  const FakeEntry& entry = g_fake.entries[g_fake.next_entry++];
  Fill(record, entry.attributes, entry.name);
  return true;
}

std::string Folded(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

// The name on disk that `name` finds: itself, or where the disk ignores
// case, another that differs only in case. Empty when none.
std::string NameOnDisk(const std::string& name, bool ignoring_case) {
  if (g_fake.disk.files.count(name) != 0) return name;
  if (!ignoring_case) return "";
  for (const auto& file : g_fake.disk.files) {
    if (Folded(file.first) == Folded(name)) return file.first;
  }
  return "";
}

bool OnDisk(const std::string& path, std::string* name) {
  if (path.rfind(kDiskDirectory, 0) != 0) return false;
  *name = path.substr(sizeof kDiskDirectory - 1);
  return true;
}

platform::BOOL Fail(platform::DWORD error) {
  g_fake.last_error = error;
  return 0;
}

platform::BOOL MoveOnDisk(const std::string& from_path,
                          const std::string& to_path) {
  FakeDisk& disk = g_fake.disk;
  std::string from;
  std::string to;
  if (!OnDisk(from_path, &from) || !OnDisk(to_path, &to)) {
    return Fail(platform::ERROR_PATH_NOT_FOUND);
  }
  const std::string source = NameOnDisk(from, disk.ignores_case);
  if (source.empty()) return Fail(platform::ERROR_FILE_NOT_FOUND);
  const std::string taken = NameOnDisk(to, disk.ignores_case);
  if (taken == source && taken != to) {
    if (disk.case_only == CaseOnlyRename::kRefusesAsTaken) {
      return Fail(disk.taken_error);
    }
    if (disk.case_only == CaseOnlyRename::kReportsButKeepsOldName) return 1;
  } else if (!taken.empty()) {
    return Fail(disk.taken_error);
  }
  const int move = g_fake.moves - 1;
  const std::string contents = disk.files[source];
  disk.files[to] = contents;
  if (g_fake.moves_keeping_both_names.count(move) != 0) {
    return Fail(platform::ERROR_KEPT_BOTH_NAMES);
  }
  disk.files.erase(source);
  if (g_fake.lost_replies.count(move) != 0) {
    return Fail(platform::ERROR_GEN_FAILURE);
  }
  return 1;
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

// Every name on disk that the pattern matches, the first in the record.
platform::HANDLE LookUpAll(const std::string& pattern,
                           platform::WIN32_FIND_DATAA* record) {
  g_fake.looked_up.clear();
  for (const auto& file : g_fake.disk.files) {
    if (Matches(pattern, file.first)) g_fake.looked_up.push_back(file.first);
  }
  if (g_fake.looked_up.empty()) {
    g_fake.last_error = platform::ERROR_FILE_NOT_FOUND;
    return platform::INVALID_HANDLE_VALUE;
  }
  Fill(record, platform::FILE_ATTRIBUTE_ARCHIVE, g_fake.looked_up.front());
  g_fake.looked_up.erase(g_fake.looked_up.begin());
  return LookupHandle();
}

// Whatever the disk's own rule, a lookup finds a name in another case, as
// the Win32 matching does.
platform::HANDLE LookUp(const char* pattern,
                        platform::WIN32_FIND_DATAA* record) {
  std::string found;
  if (!g_fake.disk.in_use) {
    const std::string path = pattern;
    if (g_fake.renamed_to.count(path) != 0) {
      found = path.substr(path.rfind('\\') + 1);
    }
  } else if (std::string name; OnDisk(pattern, &name)) {
    if (name.find('?') != std::string::npos) return LookUpAll(name, record);
    found = NameOnDisk(name, true);
  }
  if (found.empty()) {
    g_fake.last_error = platform::ERROR_FILE_NOT_FOUND;
    return platform::INVALID_HANDLE_VALUE;
  }
  Fill(record, platform::FILE_ATTRIBUTE_ARCHIVE, found);
  return LookupHandle();
}

}  // namespace

FakePlatform& Fake() { return g_fake; }
void ResetFake() { g_fake = FakePlatform{}; }

namespace platform {

DWORD GetFullPathNameA(const char* path, DWORD buffer_length, char* buffer,
                       char** file_part) {
  g_fake.calls.push_back(std::string("GetFullPathNameA ") + path + " " +
                         std::to_string(buffer_length));
  if (file_part != nullptr) *file_part = nullptr;
  if (g_fake.full_path_fails) return 0;
  const auto mapped = g_fake.full_paths.find(path);
  const std::string full = mapped != g_fake.full_paths.end()
                               ? mapped->second
                               : g_fake.current_directory + "\\" + path;
  return CopyOut(full, buffer_length, buffer);
}

DWORD GetCurrentDirectoryA(DWORD buffer_length, char* buffer) {
  g_fake.calls.push_back("GetCurrentDirectoryA " +
                         std::to_string(buffer_length));
  if (g_fake.current_directory_fails) return 0;
  return CopyOut(g_fake.current_directory, buffer_length, buffer);
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* record) {
  g_fake.calls.push_back(std::string("FindFirstFileA ") + pattern);
  if (g_fake.scan_open) return LookUp(pattern, record);
  g_fake.next_entry = 0;
  if (g_fake.find_first_fails || !Deliver(record)) return INVALID_HANDLE_VALUE;
  g_fake.scan_open = true;
  return SearchHandle();
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* record) {
  g_fake.calls.push_back(IsOpenHandle(search) ? "FindNextFileA"
                                              : "FindNextFileA bad handle");
  if (search == LookupHandle()) {
    if (g_fake.looked_up.empty()) return Fail(ERROR_NO_MORE_FILES);
    Fill(record, FILE_ATTRIBUTE_ARCHIVE, g_fake.looked_up.front());
    g_fake.looked_up.erase(g_fake.looked_up.begin());
    return 1;
  }
  return Deliver(record) ? 1 : 0;
}

BOOL FindClose(HANDLE search) {
  g_fake.calls.push_back(IsOpenHandle(search) ? "FindClose"
                                              : "FindClose bad handle");
  if (search == SearchHandle()) g_fake.scan_open = false;
  return 1;
}

BOOL MoveFileA(const char* existing_path, const char* new_path) {
  g_fake.calls.push_back(std::string("MoveFileA ") + existing_path + " " +
                         new_path);
  const int move = g_fake.moves++;
  if (g_fake.every_move_fails || g_fake.moves_failing.count(existing_path) ||
      g_fake.failing_moves.count(move)) {
    return Fail(ERROR_ACCESS_DENIED);
  }
  if (g_fake.disk.in_use) return MoveOnDisk(existing_path, new_path);
  g_fake.renamed_to.insert(new_path);
  return 1;
}

DWORD GetLastError() { return g_fake.last_error; }

DWORD GetCurrentProcessId() { return kFakeProcessId; }

UINT GetACP() { return g_fake.code_page; }

BOOL GetCPInfo(UINT code_page, CPINFO* info) {
  g_fake.calls.push_back("GetCPInfo " + std::to_string(code_page));
  if (g_fake.code_page_info_fails) return 0;
  *info = g_fake.code_page_info;
  return 1;
}

void HoldTerminationRequests() { g_fake.calls.push_back("Hold"); }

void ReleaseTerminationRequests() { g_fake.calls.push_back("Release"); }

}  // namespace platform
