// The reading of a Win32 path as a POSIX one, which every call of the POSIX
// stand-in that takes a path shares.
#ifndef KESTRIN_PLATFORM_POSIX_NATIVE_PATH_H_
#define KESTRIN_PLATFORM_POSIX_NATIVE_PATH_H_

#include <cstddef>

#include "platform/platform.h"

namespace platform {

// Whether `name` holds a backslash that is a character of its own. No path
// of the program can name such an entry: the backslash reads as a separator.
bool HoldsBackslash(const char* name);

// A POSIX path cut at its last slash, where the character model cuts every
// path, without a copy: the directory is the first `directory_length` bytes
// at `directory` ("." for a bare name, "/" at the root), the name the rest
// of the path.
struct PathParts {
  const char* directory;
  std::size_t directory_length;
  const char* name;
};
PathParts SplitAtLastSlash(const char* path);

// Whether two paths name their directories by the same text.
bool SameDirectory(const PathParts& a, const PathParts& b);

// `path` with every separator, backslash or slash, written as a slash: by
// its text alone, with no file call. Fails when the result would not fit in
// MAX_PATH bytes. What the directory part names is resolved apart, once
// (ResolveDirectory), so that what appears on the disk later changes
// nothing of where the run works.
bool ToPosixPath(const char* path, char (&posix_path)[MAX_PATH]);

// The directory of `parts` as Windows reads the directory of a file call:
// a directory's name that ends in a dot loses it, by the text alone, but
// for the names of the current directory and those above it, which are the
// kernel's own. False when it does not fit in MAX_PATH bytes.
bool ResolveDirectory(const PathParts& parts, char (&resolved)[MAX_PATH]);

// `path` itself when it holds no backslash, else its POSIX form written
// into `buffer`; null when the path is MAX_PATH bytes or longer.
const char* PosixPathOf(const char* path, char (&buffer)[MAX_PATH]);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_NATIVE_PATH_H_
