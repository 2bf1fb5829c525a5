// Whether an open file is the entry that its path names, as the file
// system resolves both through links and short names.
//
// This header goes after <windows.h>.
#ifndef KESTRIN_PLATFORM_WIN32_ENTRY_IDENTITY_H_
#define KESTRIN_PLATFORM_WIN32_ENTRY_IDENTITY_H_

namespace platform::win32 {

// Whether `file`, opened at `path`, is the entry itself. Opened as a rename
// opens it, the entry resolves to its own name under the directory's final
// path: so does every plain file, through a linked or short-named directory
// too, and so does a link on Windows, which opens and renames the link.
// Wine follows a link to a file on the open, as on the rename, which would
// move the file it leads to, wherever that is; its final path names that
// file, and the link is refused.
bool OpensAsItself(::HANDLE file, const wchar_t* path);

}  // namespace platform::win32

#endif  // KESTRIN_PLATFORM_WIN32_ENTRY_IDENTITY_H_
