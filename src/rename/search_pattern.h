// The file specification turned into a search pattern and a directory prefix.
#ifndef KESTRIN_RENAME_SEARCH_PATTERN_H_
#define KESTRIN_RENAME_SEARCH_PATTERN_H_

#include "platform/platform.h"
#include "text/bounds.h"

// The absolute form of `path` in `buffer`, or a null pointer when the platform
// refuses the path or the result does not fit in `length` bytes.
char* ResolveFullPath(char* buffer, const char* path, platform::DWORD length);

// Fills both buffers with zero-ended text. Returns false, with both left
// empty, when the search could only go somewhere other than what the user
// named: the full path failed, the pattern does not fit in its buffer, or a
// component had to be cut.
[[nodiscard]] bool ResolveSearchSpec(const char* file_spec,
                                     PathText& search_pattern,
                                     PathText& directory_prefix);

#endif  // KESTRIN_RENAME_SEARCH_PATTERN_H_
