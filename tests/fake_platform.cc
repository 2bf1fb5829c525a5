#include "fake_platform.h"

#include <cstring>

namespace {

FakePlatform g_fake;
int g_search_token;  // the address stands for the one open search

platform::HANDLE SearchHandle() { return &g_search_token; }

// Copies the way the platform would, Win32 semantics for the length.
platform::DWORD CopyOut(const std::string& text, platform::DWORD length,
                        char* buffer) {
  if (text.size() + 1 > length) return static_cast<platform::DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<platform::DWORD>(text.size());
}

bool Deliver(platform::WIN32_FIND_DATAA* record) {
  if (g_fake.next_entry >= g_fake.entries.size()) return false;
  if (static_cast<int>(g_fake.next_entry) == g_fake.find_next_fails_at) {
    return false;
  }
  const FakeEntry& entry = g_fake.entries[g_fake.next_entry++];
  record->dwFileAttributes = entry.attributes;
  std::memset(record->cFileName, 0, sizeof record->cFileName);
  std::memcpy(record->cFileName, entry.name.c_str(), entry.name.size() + 1);
  return true;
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
  g_fake.next_entry = 0;
  if (g_fake.find_first_fails || !Deliver(record)) return INVALID_HANDLE_VALUE;
  return SearchHandle();
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* record) {
  g_fake.calls.push_back(search == SearchHandle() ? "FindNextFileA"
                                                  : "FindNextFileA bad handle");
  return Deliver(record) ? 1 : 0;
}

BOOL FindClose(HANDLE search) {
  g_fake.calls.push_back(search == SearchHandle() ? "FindClose"
                                                  : "FindClose bad handle");
  return 1;
}

BOOL MoveFileA(const char* existing_path, const char* new_path) {
  g_fake.calls.push_back(std::string("MoveFileA ") + existing_path + " " +
                         new_path);
  return g_fake.every_move_fails || g_fake.moves_failing.count(existing_path)
             ? 0
             : 1;
}

UINT GetACP() { return g_fake.code_page; }

BOOL GetCPInfo(UINT code_page, CPINFO* info) {
  g_fake.calls.push_back("GetCPInfo " + std::to_string(code_page));
  if (g_fake.code_page_info_fails) return 0;
  *info = g_fake.code_page_info;
  return 1;
}

}  // namespace platform
