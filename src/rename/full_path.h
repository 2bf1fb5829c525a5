// The full path of what the user typed, as the platform resolves it; the
// current directory itself for an empty argument.
#ifndef KESTRIN_RENAME_FULL_PATH_H_
#define KESTRIN_RENAME_FULL_PATH_H_

#include "platform/platform.h"

// The absolute form of `path` in `buffer`, or a null pointer when the platform
// refuses the path or the result does not fit in `length` bytes, when the
// current directory would complete it but may be a substitute, and when the
// result still holds a component `.` or `..`.
char* ResolveFullPath(char* buffer, const char* path, platform::DWORD length);

#endif  // KESTRIN_RENAME_FULL_PATH_H_
