// What Wine knows of a path that Windows has no word for: the Unix name it
// stands for. Wine reads Unix names in the locale's character set, and where
// that cannot carry a name (LANG=C, a locale that is not installed) it hands
// over another name, which would make the rename give the file a name that
// differs in more than A to Z.
//
// This header goes after <windows.h>.
#ifndef KESTRIN_PLATFORM_WIN32_UNIX_NAMES_H_
#define KESTRIN_PLATFORM_WIN32_UNIX_NAMES_H_

#include <cstddef>

#include "platform/win32/names.h"

namespace platform::win32 {

// A path of Wine's own Unix namespace (`\\?\unix\` and the Unix path),
// long enough for a Unix directory of any wide path in UTF-8 and a name.
constexpr std::size_t kUnixPathSize = 4 * kWidePathSize + 16;
using UnixPath = wchar_t[kUnixPathSize];

// Whether Wine reads and makes the Unix names of entries of `directory`
// (a path of its Unix namespace, ending in a separator) as UTF-8, as an
// exact path of a name needs. False on Windows.
bool NamesAreUtf8(const wchar_t* directory);

// Under Wine, the Win32 path of a Unix one on a drive that Wine maps
// (`Z:\proc\…` for `/proc/…`); false on Windows, and where no drive
// holds it.
bool WindowsPathOf(const char* unix_path, WidePath& path);

// Under Wine, the Unix descriptor of an open handle, the process's own to
// close (CloseUnixDescriptor); false on Windows.
bool UnixDescriptorOf(::HANDLE handle, int* descriptor);
long UnixProcessId();
void CloseUnixDescriptor(int descriptor);

// Whether the program runs under Wine, which has Unix names.
bool UnderWine();

// Whether the entry at the full path `path` bears, on disk, exactly the
// name that its last component spells: under Wine, whether its Unix name is
// that name in UTF-8. True on Windows, which has no Unix names.
bool ReachesItsNameExactly(const wchar_t* path);

// Under Wine, where the entry at the full path `path` bears on disk another
// name than its last component spells (a name that Wine read lossily), that
// name's bytes in `out` (`size` bytes), which a line shows so that it reads
// back to the file. False where it bears that name, and on Windows.
bool NameOnDiskIfOther(const wchar_t* path, char* out, std::size_t size);

}  // namespace platform::win32

#endif  // KESTRIN_PLATFORM_WIN32_UNIX_NAMES_H_
