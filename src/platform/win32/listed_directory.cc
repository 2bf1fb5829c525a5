// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "platform/win32/handle_rename.h"
#include "platform/win32/listed_directory.h"
#include "platform/win32/names.h"
#include "platform/win32/unix_names.h"

namespace platform::win32 {
namespace {

::HANDLE OpenDirectory(const wchar_t* path) {
  return ::CreateFileW(path, FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                       nullptr);
}

// Whether the path `exact` opens the listed directory itself; its final
// path is kept, as found through it.
bool LeadsToListedDirectory(ListedDirectory& listed, const wchar_t* exact) {
  const ::HANDLE opened = OpenDirectory(exact);
  if (opened == INVALID_HANDLE_VALUE) return false;
  const bool same = SameEntry(opened, listed.handle);
  listed.final_known = same && FinalPathOf(opened, listed.final_path);
  ::CloseHandle(opened);
  return same;
}

// Under Wine, the paths through the process's own descriptor of the open
// directory, found at the first step that needs them, each kept only where
// it opens the directory itself; the exact one only where Wine's Unix
// names are UTF-8 there.
void KnowPathsThroughDescriptor(ListedDirectory& listed) {
  if (listed.paths_asked) return;
  listed.paths_asked = true;
  if (listed.handle == INVALID_HANDLE_VALUE || !UnderWine() ||
      !UnixDescriptorOf(listed.handle, &listed.descriptor)) {
    return;
  }
  char unix_path[sizeof "/proc/4294967295/fd/4294967295/"];
  const int unix_length =
      std::snprintf(unix_path, sizeof unix_path, "/proc/%ld/fd/%d/",
                    UnixProcessId(), listed.descriptor);
  if (unix_length <= 0 ||
      static_cast<std::size_t>(unix_length) >= sizeof unix_path) {
    return;
  }
  if (WindowsPathOf(unix_path, listed.through) &&
      !LeadsToListedDirectory(listed, listed.through)) {
    listed.through[0] = L'\0';
  }
  const int length = ::_snwprintf(listed.exact, kUnixPathSize,
                                  L"\\\\?\\unix%hs", unix_path);
  for (wchar_t* p = listed.exact; *p != L'\0'; ++p) {
    if (*p == L'/') *p = L'\\';
  }
  if (length <= 0 || static_cast<std::size_t>(length) >= kUnixPathSize ||
      !LeadsToListedDirectory(listed, listed.exact) ||
      !NamesAreUtf8(listed.exact)) {
    listed.exact[0] = L'\0';
    return;
  }
  listed.exact_length = static_cast<std::size_t>(length);
}

}  // namespace

bool OpenListedDirectory(const wchar_t* directory, ListedDirectory& listed) {
  WidePath path;
  const std::size_t length = std::wcslen(directory);
  if (length + 2 > kWidePathSize) return false;
  std::wcscpy(path, directory);
  // The current directory, or a drive's: no name of it to open but `.`.
  if (length == 0 || directory[length - 1] == L':') std::wcscat(path, L".");
  listed.handle = OpenDirectory(path);
  return listed.handle != INVALID_HANDLE_VALUE;
}

void CloseListedDirectory(ListedDirectory& listed) {
  if (listed.handle != INVALID_HANDLE_VALUE) ::CloseHandle(listed.handle);
  listed.handle = INVALID_HANDLE_VALUE;
  if (listed.descriptor >= 0) CloseUnixDescriptor(listed.descriptor);
  listed.descriptor = -1;
}

bool ExactEntryPath(ListedDirectory& listed, const wchar_t* name,
                    wchar_t (&path)[kUnixPathSize]) {
  KnowPathsThroughDescriptor(listed);
  if (listed.exact_length == 0) return false;
  const std::size_t name_length = std::wcslen(name);
  if (listed.exact_length + name_length + 1 > kUnixPathSize) return false;
  std::wcscpy(path, listed.exact);
  std::wcscat(path, name);
  return true;
}

bool NamesAreExact(ListedDirectory& listed) {
  KnowPathsThroughDescriptor(listed);
  return listed.exact_length != 0;
}

bool PathThroughDescriptor(ListedDirectory& listed, const wchar_t* relative,
                           wchar_t (&path)[kWidePathSize]) {
  KnowPathsThroughDescriptor(listed);
  if (listed.through[0] == L'\0') return false;
  const std::size_t length = std::wcslen(listed.through);
  if (length + std::wcslen(relative) + 1 > kWidePathSize) return false;
  WidePath through;
  std::wcscpy(through, listed.through);
  std::wcscat(through, relative);
  std::wcscpy(path, through);
  return true;
}

// Wine gives an open handle's final path from the text it was opened
// with; a path opened anew through the descriptor resolves where the
// directory is now.
bool EntryPathThroughDescriptor(ListedDirectory& listed,
                                wchar_t (&path)[kWidePathSize]) {
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p != L'\0'; ++p) {
    if (*p == L'\\' || *p == L'/') name = p + 1;
  }
  WidePath relative;
  std::wcscpy(relative, name);
  return PathThroughDescriptor(listed, relative, path);
}

const wchar_t* FinalPathOfDirectory(ListedDirectory& listed, bool again) {
  KnowPathsThroughDescriptor(listed);
  const wchar_t* through_descriptor =
      listed.exact_length != 0 ? listed.exact
      : listed.through[0] != L'\0' ? listed.through
                                    : nullptr;
  if (listed.final_known && !again) return listed.final_path;
  listed.final_known = false;
  if (through_descriptor != nullptr) {
    const ::HANDLE opened = OpenDirectory(through_descriptor);
    if (opened == INVALID_HANDLE_VALUE) return nullptr;
    listed.final_known = FinalPathOf(opened, listed.final_path);
    ::CloseHandle(opened);
  } else if (listed.handle != INVALID_HANDLE_VALUE) {
    listed.final_known = FinalPathOf(listed.handle, listed.final_path);
  }
  return listed.final_known ? listed.final_path : nullptr;
}

}  // namespace platform::win32
