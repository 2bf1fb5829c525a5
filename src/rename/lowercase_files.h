// The directory scan: every plain file that the argument matches gets
// its lowercase name.
#ifndef KESTRIN_RENAME_LOWERCASE_FILES_H_
#define KESTRIN_RENAME_LOWERCASE_FILES_H_

#include "platform/platform.h"

// The results of LowercaseFiles, which become the exit status.
constexpr int kEveryFileRenamed = 0;    // or nothing needed a rename
constexpr int kSomeFileNotRenamed = 1;  // each one reported on stderr
constexpr int kSearchNotBegun = -1;     // nothing matches; nothing printed

// Hidden and system files and directories are passed over.
constexpr unsigned kExcludedAttributes = platform::FILE_ATTRIBUTE_HIDDEN |
                                         platform::FILE_ATTRIBUTE_SYSTEM |
                                         platform::FILE_ATTRIBUTE_DIRECTORY;

int LowercaseFiles(const char* file_spec);

#endif  // KESTRIN_RENAME_LOWERCASE_FILES_H_
