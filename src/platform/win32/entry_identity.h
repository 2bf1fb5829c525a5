// Whether an open file is the entry that its name in the listed directory
// names, as the file system resolves both through links and short names.
//
// This header goes after <windows.h>.
#ifndef KESTRIN_PLATFORM_WIN32_ENTRY_IDENTITY_H_
#define KESTRIN_PLATFORM_WIN32_ENTRY_IDENTITY_H_

#include "platform/win32/listed_directory.h"

namespace platform::win32 {

// Whether `file`, opened as a rename opens it, is the entry `name` of the
// directory itself: it resolves to its own name under the directory's
// final path. A link that the open followed (Wine's way) resolves to the
// file it leads to, which the rename would move, and is refused.
// `final_entry` is the file's final path, where it could be read.
bool OpensAsItself(::HANDLE file, ListedDirectory& directory,
                   const wchar_t* name, FinalPath& final_entry);

}  // namespace platform::win32

#endif  // KESTRIN_PLATFORM_WIN32_ENTRY_IDENTITY_H_
