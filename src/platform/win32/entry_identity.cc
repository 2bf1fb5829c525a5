// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cwchar>

#include "platform/win32/entry_identity.h"
#include "platform/win32/handle_rename.h"
#include "platform/win32/listed_directory.h"

namespace platform::win32 {
namespace {

bool IsUnder(const wchar_t* final_entry, const wchar_t* final_directory,
             const wchar_t* name) {
  const std::size_t length = std::wcslen(final_directory);
  const bool ends_in_separator =
      length > 0 && final_directory[length - 1] == L'\\';
  return std::wcsncmp(final_entry, final_directory, length) == 0 &&
         (ends_in_separator || final_entry[length] == L'\\') &&
         std::wcscmp(final_entry + length + (ends_in_separator ? 0 : 1),
                     name) == 0;
}

}  // namespace

// The directory's final path is found once, and anew where the entry's is
// not under it: another process may have moved the directory since.
bool OpensAsItself(::HANDLE file, ListedDirectory& directory,
                   const wchar_t* name, FinalPath& final_entry) {
  if (!FinalPathOf(file, final_entry)) return false;
  const wchar_t* final_directory = FinalPathOfDirectory(directory, false);
  if (final_directory != nullptr &&
      IsUnder(final_entry, final_directory, name)) {
    return true;
  }
  final_directory = FinalPathOfDirectory(directory, true);
  return final_directory != nullptr &&
         IsUnder(final_entry, final_directory, name);
}

}  // namespace platform::win32
