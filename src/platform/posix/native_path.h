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

// The text of a directory, kept zero-ended, to tell whether a later path
// names that same directory by the same text.
struct DirectoryName {
  char text[MAX_PATH];
  std::size_t length;

  // False, keeping nothing, when the directory is MAX_PATH bytes or longer.
  [[nodiscard]] bool Keep(const PathParts& parts);
  [[nodiscard]] bool IsNamedBy(const PathParts& parts) const {
    return SameDirectory(parts, {text, length, nullptr});
  }
};

// `path` with every separator, backslash or slash, written as a slash, and
// read as Windows reads the path of a file call: a directory's name that
// ends in a dot loses it, where the name as typed is no entry of its own.
// Fails when the result would not fit in MAX_PATH bytes.
bool ToPosixPath(const char* path, char (&posix_path)[MAX_PATH]);

// `path` itself when it holds no backslash and no directory's name ending in
// a dot, else its POSIX form written into
// `buffer`; null when the path is MAX_PATH bytes or longer.
const char* PosixPathOf(const char* path, char (&buffer)[MAX_PATH]);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_NATIVE_PATH_H_
