// What the open searches share with the rest of the POSIX stand-in: the
// directory that the program's scan reads.
#ifndef KESTRIN_PLATFORM_POSIX_FIND_H_
#define KESTRIN_PLATFORM_POSIX_FIND_H_

#include "platform/posix/native_path.h"

namespace platform {

// The descriptor of the directory that the open search reads, when `parts`
// names that same directory by the same text; -1 otherwise. Renames and
// lookups there go through it, so that what is read and what is renamed
// stay one directory even if its path is made to lead elsewhere meanwhile.
int DescriptorOfDirectoryBeingRead(const PathParts& parts);

// Whether the directory that the open search reads is on exFAT, as far as
// the file system tells; false where no search is open.
bool DirectoryBeingReadIsExfat();

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_FIND_H_
