#include "fake_platform.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "text/code_page.h"

namespace {

FakePlatform g_fake;
int g_search_token;  // the address stands for the one open search
int g_lookup_token;  // and this one for a search without wildcards on disk

platform::HANDLE SearchHandle() { return &g_search_token; }


platform::HANDLE LookupHandle() { return &g_lookup_token; }

bool IsOpenHandle(platform::HANDLE search) {
  return search == SearchHandle() || search == LookupHandle();
}

// Copies the way the platform would, Win32 semantics for the length.
platform::DWORD CopyOut(const std::string& text, platform::DWORD length,
                        char* buffer) {
  // The length counts the zero end: a text of 259 bytes fits a buffer of 260 and returns 259,
  // while one of 260 bytes copies nothing and returns 261, the size it needs.
  if (text.size() + 1 > length)
    return static_cast<platform::DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<platform::DWORD>(text.size());
}

void Fill(platform::WIN32_FIND_DATAA* record, platform::DWORD attributes,
          const std::string& name) {
  record->dwFileAttributes = attributes;
  // Cleared first, so that a short name leaves no bytes of the entry that the record held before.
  std::memset(record->cFileName, 0, sizeof record->cFileName);
  // A name of 260 bytes or more fills the field with no zero end, as a
  // faulty platform might.
  std::memcpy(record->cFileName, name.c_str(),
              std::min(name.size() + 1, sizeof record->cFileName));
  const std::string alias =
      g_fake.disk.in_use ? g_fake.disk.ShortNameOf(name) : "";
  std::memset(record->cAlternateFileName, 0, sizeof record->cAlternateFileName);
  // At most one byte less than the field is copied, so the zeros just set always end the alias,
  // unlike the name above.
  std::memcpy(record->cAlternateFileName, alias.c_str(),
              std::min(alias.size(), sizeof record->cAlternateFileName - 1));
}

// Gives the next scripted entry of the scan, or sets the last error and returns false.
bool Deliver(platform::WIN32_FIND_DATAA* record) {
  if (g_fake.next_entry >= g_fake.entries.size()) {
    g_fake.last_error = platform::ERROR_NO_MORE_FILES;
    return false;
  }
  // The entry withheld is not passed, so a repeated call fails the same way. With entries A and B
  // and the index 1, A is delivered and then find_next_error is set; the index 0 makes
  // FindFirstFileA itself fail.
  if (static_cast<int>(g_fake.next_entry) == g_fake.find_next_fails_at) {
    g_fake.last_error = g_fake.find_next_error;
    return false;
  }
  const FakeEntry& entry = g_fake.entries[g_fake.next_entry++];
  Fill(record, entry.attributes, entry.name);
  return true;
}

// Returns the zero that a failed call gives, so that a caller can set the error and return in one
// statement.
platform::BOOL Fail(platform::DWORD error) {
  g_fake.last_error = error;
  return 0;
}

// A search made while the scan is open: on the disk, or without one, of the
// new names that renames gave.
platform::HANDLE LookUp(const char* pattern,
                        platform::WIN32_FIND_DATAA* record) {
  DiskLookup found;
  const std::string path = pattern;
  if (g_fake.disk.in_use) {
    found = g_fake.disk.LookUp(path);
  } else if (g_fake.renamed_to.count(path) != 0) {
    found.names.push_back(path.substr(path.rfind('\\') + 1));
  }
  if (found.names.empty()) {
    g_fake.last_error = found.ending == platform::ERROR_NO_MORE_FILES
                            ? platform::ERROR_FILE_NOT_FOUND
                            : found.ending;
    return platform::INVALID_HANDLE_VALUE;
  }
  Fill(record, platform::FILE_ATTRIBUTE_ARCHIVE, found.names.front());
  g_fake.looked_up.assign(found.names.begin() + 1, found.names.end());
  g_fake.lookup_ending = found.ending;
  ++g_fake.open_searches;
  return LookupHandle();
}

}  // namespace

FakePlatform& Fake() { return g_fake; }
void ResetFake() { g_fake = FakePlatform{}; }

long StderrBytes() {
  std::fflush(stderr);
  struct stat status;
  return fstat(2, &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

namespace platform {

DWORD GetFullPathNameA(const char* path, DWORD buffer_length, char* buffer,
                       char** file_part) {
  g_fake.calls.push_back(std::string("GetFullPathNameA ") + path + " " +
                         std::to_string(buffer_length));
  if (file_part != nullptr) *file_part = nullptr;
  if (g_fake.full_path_fails) return 0;
  const auto mapped = g_fake.full_paths.find(path);
  // The join does not interpret the path: with the default directory, x becomes D:\work\x, and
  // dots stay as typed. A test that needs another result maps it in full_paths.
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
  if (g_fake.find_first_fails) {
    g_fake.last_error = platform::ERROR_FILE_NOT_FOUND;  // nothing matches
    return INVALID_HANDLE_VALUE;
  }
  if (!Deliver(record)) return INVALID_HANDLE_VALUE;
  g_fake.scan_open = true;
  ++g_fake.open_searches;
  g_fake.scan_directory.assign(pattern, code_page::AfterLastSeparator(pattern));
  return SearchHandle();
}

// Not a file call: the fake's records hold each name whole, or, past the
// record's bound, with no zero end, as no name.
DWORD GetWholeEntryNameA(HANDLE /*search*/, char* /*buffer*/,
                         DWORD /*buffer_length*/) {
  return 0;
}

// Recorded with the path that the scan's directory makes of the pattern, as
// a search of it made while the scan is open; no other search has a
// directory to search in.
HANDLE FindFirstEntryA(HANDLE search, const char* pattern,
                       WIN32_FIND_DATAA* record) {
  if (search != SearchHandle() || !g_fake.scan_open) {
    g_fake.calls.push_back("FindFirstEntryA bad handle");
    g_fake.last_error = ERROR_INVALID_HANDLE;
    return INVALID_HANDLE_VALUE;
  }
  const std::string path = g_fake.scan_directory + pattern;
  g_fake.calls.push_back("FindFirstEntryA " + path);
  return LookUp(path.c_str(), record);
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* record) {
  g_fake.calls.push_back(IsOpenHandle(search) ? "FindNextFileA"
                                              : "FindNextFileA bad handle");
  if (search == LookupHandle()) {
    if (g_fake.looked_up.empty()) {
      return Fail(g_fake.lookup_ending);
    }
    Fill(record, FILE_ATTRIBUTE_ARCHIVE, g_fake.looked_up.front());
    g_fake.looked_up.erase(g_fake.looked_up.begin());
    return 1;
  }
  return Deliver(record) ? 1 : 0;
}

BOOL FindClose(HANDLE search) {
  g_fake.calls.push_back(IsOpenHandle(search) ? "FindClose"
                                              : "FindClose bad handle");
  if (IsOpenHandle(search)) --g_fake.open_searches;
  if (search == SearchHandle()) g_fake.scan_open = false;
  return 1;
}

namespace {

BOOL Move(const std::string& call, const char* existing_path,
          const char* new_path) {
  g_fake.calls.push_back(call + " " + existing_path + " " + new_path);
  if (g_fake.every_move_fails || g_fake.moves_failing.count(existing_path)) {
    return Fail(ERROR_ACCESS_DENIED);
  }
  if (g_fake.disk.in_use) {
    const DWORD error = g_fake.disk.Move(existing_path, new_path);
    return error == 0 ? 1 : Fail(error);
  }
  g_fake.renamed_to.insert(new_path);
  return 1;
}

}  // namespace

// Recorded with the paths that the scan's directory makes of the names, as
// a rename of the scan's entries; no other search has entries to rename.
BOOL MoveEntryA(HANDLE search, const char* existing_name,
                const char* new_name) {
  if (g_fake.hold_depth == 0) ++g_fake.moves_outside_a_hold;
  if (search != SearchHandle() || !g_fake.scan_open) {
    g_fake.calls.push_back("MoveEntryA bad handle");
    return Fail(ERROR_INVALID_HANDLE);
  }
  const std::string existing_path = g_fake.scan_directory + existing_name;
  const std::string new_path = g_fake.scan_directory + new_name;
  return Move("MoveEntryA", existing_path.c_str(), new_path.c_str());
}

// Not a file call: it is not recorded.
BOOL IsSameFileName(HANDLE /*search*/, const char* name, const char* other) {
  if (g_fake.disk.in_use) return g_fake.disk.SameName(name, other) ? 1 : 0;
  return code_page::SameIgnoringCase(name, other) ? 1 : 0;
}

// Not file calls either.
void NameDirectoryAsOpened(char (&/*directory*/)[MAX_PATH]) {}

BOOL CurrentDirectoryMayBeSubstitute() {
  return g_fake.current_directory_may_be_substitute ? 1 : 0;
}

BOOL SearchNamesEntriesAsHeld() { return g_fake.names_entries_as_held ? 1 : 0; }

DWORD GetLastError() { return g_fake.last_error; }

DWORD GetCurrentProcessId() { return kFakeProcessId; }

UINT GetACP() { return g_fake.code_page; }

BOOL SingleByteC1IsControl() {
  return g_fake.single_byte_c1_is_control ? 1 : 0;
}

BOOL GetCPInfo(UINT code_page, CPINFO* info) {
  g_fake.calls.push_back("GetCPInfo " + std::to_string(code_page));
  if (g_fake.code_page_info_fails) return 0;
  *info = g_fake.code_page_info;
  return 1;
}

// Not file calls: the holds are recorded apart.
void HoldTerminationRequests() { ++g_fake.hold_depth; }

void ReleaseTerminationRequests() {
  if (--g_fake.hold_depth == 0) {
    g_fake.stderr_bytes_at_releases.push_back(StderrBytes());
  }
}

}  // namespace platform
