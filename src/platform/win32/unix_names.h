// What Wine knows of a path that Windows has no word for: the Unix name it
// stands for. Wine reads Unix names in the locale's character set, and where
// that cannot carry a name (LANG=C, a locale that is not installed) it hands
// over another name, which would make the rename give the file a name that
// differs in more than A to Z.
//
// This header goes after <windows.h>.
#ifndef KESTRIN_PLATFORM_WIN32_UNIX_NAMES_H_
#define KESTRIN_PLATFORM_WIN32_UNIX_NAMES_H_

namespace platform::win32 {

// Whether the entry at the full path `path` bears, on disk, exactly the
// name that its last component spells: under Wine, whether its Unix name is
// that name in UTF-8. True on Windows, which has no Unix names.
bool ReachesItsNameExactly(const wchar_t* path);

}  // namespace platform::win32

#endif  // KESTRIN_PLATFORM_WIN32_UNIX_NAMES_H_
