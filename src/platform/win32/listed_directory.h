// The directory that a search lists, opened as the search begins and held
// open to its end: every step of a rename of its entries, and every look at
// them, names the entry through it, so that a directory that another
// process moves away and replaces meanwhile has nothing renamed in it.
//
// Windows names an entry relative to an open directory; Wine 8 takes such a
// name, and the directory of an open handle, by the text of the path it was
// opened with. Under Wine the entry's path therefore runs through the
// process's own descriptor of the directory (`\\?\unix\proc\PID\fd\N\`),
// which Linux resolves to the directory itself, wherever it is now.
//
// This header goes after <windows.h>.
#ifndef KESTRIN_PLATFORM_WIN32_LISTED_DIRECTORY_H_
#define KESTRIN_PLATFORM_WIN32_LISTED_DIRECTORY_H_

#include <cstddef>

#include "platform/win32/handle_rename.h"
#include "platform/win32/names.h"
#include "platform/win32/unix_names.h"

namespace platform::win32 {

struct ListedDirectory {
  ::HANDLE handle = INVALID_HANDLE_VALUE;
  // Under Wine, the path of Wine's Unix namespace that leads to the open
  // directory, ending in a separator; empty where there is none (Windows,
  // a Wine whose Unix names are not UTF-8).
  UnixPath exact{};
  std::size_t exact_length = 0;
  // Under Wine, the directory's Win32 path through the same descriptor
  // (`Z:\proc\PID\fd\N\`), which Wine resolves as any Win32 path,
  // ignoring case; empty where there is none.
  WidePath through{};
  int descriptor = -1;  // the Unix descriptor that both run through
  bool paths_asked = false;
  // The directory as the file system resolves it through links and short
  // names, as last found.
  FinalPath final_path{};
  bool final_known = false;
};

// Opens the directory at the Win32 path `directory` (a pattern's directory
// part: empty for the current directory, `D:` for a drive's). False where
// it cannot be opened.
bool OpenListedDirectory(const wchar_t* directory, ListedDirectory& listed);
void CloseListedDirectory(ListedDirectory& listed);

// Under Wine, `name` of the directory as an exact path of Wine's Unix
// namespace through the open directory, which Wine looks up by the name
// alone; false on Windows, where Wine's Unix names are not UTF-8, or where
// the path does not fit.
bool ExactEntryPath(ListedDirectory& listed, const wchar_t* name,
                    wchar_t (&path)[kUnixPathSize]);

// Under Wine, whether Wine reads and makes the Unix names of the directory
// as UTF-8, so that a name it lists is the name on disk; false on Windows.
bool NamesAreExact(ListedDirectory& listed);

// Under Wine, `relative` (an entry's name, or a pattern within the
// directory) as a Win32 path through the directory's descriptor, in
// `path`; false, and `path` as it was, on Windows or where it does not fit.
bool PathThroughDescriptor(ListedDirectory& listed, const wchar_t* relative,
                           wchar_t (&path)[kWidePathSize]);

// Under Wine, the Win32 path `path` of an entry of the directory made a
// path through the directory's descriptor, its name kept; false, and
// `path` as it was, on Windows or where it does not fit.
bool EntryPathThroughDescriptor(ListedDirectory& listed,
                                wchar_t (&path)[kWidePathSize]);

// The directory's final path; `again` finds it anew, where another process
// may have moved it since it was last found. Null where it cannot be read.
const wchar_t* FinalPathOfDirectory(ListedDirectory& listed, bool again);

}  // namespace platform::win32

#endif  // KESTRIN_PLATFORM_WIN32_LISTED_DIRECTORY_H_
