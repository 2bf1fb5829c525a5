// A path taken apart into drive, directory, name and extension, and put back
// together. Both honour the double-byte characters of the active code page.
#ifndef KESTRIN_RENAME_PATH_COMPONENTS_H_
#define KESTRIN_RENAME_PATH_COMPONENTS_H_

#include <cstddef>

constexpr std::size_t kDriveSize = 3;        // "D:" and its zero end
constexpr std::size_t kComponentSize = 256;  // 255 bytes and the zero end

// The most that JoinPathComponents writes for components of these sizes: the
// drive, the directory and a backslash, the name, a dot and the extension.
constexpr std::size_t kJoinedPathSize = (kDriveSize - 1) +
                                        (kComponentSize - 1) + 1 +
                                        (kComponentSize - 1) + 1 +
                                        (kComponentSize - 1) + 1;

using DriveText = char[kDriveSize];
using ComponentText = char[kComponentSize];

// Cuts a directory, name or extension longer than 255 bytes to its first 255,
// never between a lead byte and the byte after it.
void SplitPathComponents(const char* path, DriveText& drive,
                         ComponentText& directory, ComponentText& name,
                         ComponentText& extension);

// Sets no bound on what it writes: `joined` must have room for all four
// components, a separator, a dot and the zero end.
void JoinPathComponents(char* joined, const char* drive, const char* directory,
                        const char* name, const char* extension);

#endif  // KESTRIN_RENAME_PATH_COMPONENTS_H_
