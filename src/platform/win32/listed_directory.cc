// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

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

// Under Wine, the path through the process's own descriptor of the open
// directory, found at the first step that needs it; kept only where it
// opens the directory itself and Wine's Unix names are UTF-8 there.
bool KnowExactPath(ListedDirectory& listed) {
  if (listed.exact_asked) return listed.exact_length != 0;
  listed.exact_asked = true;
  if (listed.handle == INVALID_HANDLE_VALUE || !UnderWine() ||
      !UnixDescriptorOf(listed.handle, &listed.descriptor)) {
    return false;
  }
  const int length = ::_snwprintf(listed.exact, kUnixPathSize,
                                  L"\\\\?\\unix\\proc\\%ld\\fd\\%d\\",
                                  UnixProcessId(), listed.descriptor);
  if (length <= 0 || static_cast<std::size_t>(length) >= kUnixPathSize ||
      !LeadsToListedDirectory(listed, listed.exact) ||
      !NamesAreUtf8(listed.exact)) {
    listed.exact[0] = L'\0';
    return false;
  }
  listed.exact_length = static_cast<std::size_t>(length);
  return true;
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
  if (!KnowExactPath(listed)) return false;
  const std::size_t name_length = std::wcslen(name);
  if (listed.exact_length + name_length + 1 > kUnixPathSize) return false;
  std::wcscpy(path, listed.exact);
  std::wcscat(path, name);
  return true;
}

// Wine gives an open handle's final path from the text it was opened
// with; a path opened anew through the descriptor resolves where the
// directory is now.
const wchar_t* FinalPathOfDirectory(ListedDirectory& listed, bool again) {
  const bool exact = KnowExactPath(listed);
  if (listed.final_known && !again) return listed.final_path;
  listed.final_known = false;
  if (exact) {
    const ::HANDLE opened = OpenDirectory(listed.exact);
    if (opened == INVALID_HANDLE_VALUE) return nullptr;
    listed.final_known = FinalPathOf(opened, listed.final_path);
    ::CloseHandle(opened);
  } else if (listed.handle != INVALID_HANDLE_VALUE) {
    listed.final_known = FinalPathOf(listed.handle, listed.final_path);
  }
  return listed.final_known ? listed.final_path : nullptr;
}

}  // namespace platform::win32
