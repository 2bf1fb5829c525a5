// The file specification turned into a search pattern and a directory prefix.
#ifndef KESTRIN_RENAME_SEARCH_PATTERN_H_
#define KESTRIN_RENAME_SEARCH_PATTERN_H_

#include "text/bounds.h"

// Fills both buffers with zero-ended text. Returns false, with both left
// empty, when the search could only go somewhere other than what the user
// named: the full path failed, the pattern does not fit in its buffer, or a
// component had to be cut.
[[nodiscard]] bool ResolveSearchSpec(const char* file_spec,
                                     PathText& search_pattern,
                                     PathText& directory_prefix);

#endif  // KESTRIN_RENAME_SEARCH_PATTERN_H_
