// What a name finds before a step is made: the new name, and the old name
// in another case, each of which may find an entry that no Win32 call
// opens.
//
// This header goes after <windows.h>.
#ifndef KESTRIN_PLATFORM_WIN32_NAME_CHECKS_H_
#define KESTRIN_PLATFORM_WIN32_NAME_CHECKS_H_

namespace platform::win32 {

// Why a rename to `to` must not be made, or 0. An entry that Win32 sees is
// refused as taken, by the rename itself too; one that it cannot open is
// refused as denied, so that it is not read as a file system that ignores
// case.
::DWORD RefusalOfNewName(const wchar_t* to);

// Whether `to` finds the very entry that `from` names: a directory's own
// name in another case, where the file system finds names ignoring case,
// finds the directory itself, as a path through it does; it is taken by
// no other entry.
bool FindsTheEntryItself(const wchar_t* from, const wchar_t* to);

// Before a file leaves its name, that name in another case must find no
// entry that Win32 cannot open: a step back would land on it, as Wine finds
// a name that no entry bears exactly by ignoring case.
bool OtherCaseFindsAnUnseenEntry(const wchar_t* from);

}  // namespace platform::win32

#endif  // KESTRIN_PLATFORM_WIN32_NAME_CHECKS_H_
