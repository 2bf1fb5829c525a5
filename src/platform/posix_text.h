// What the POSIX stand-in shares between its calls: the code page's lead
// bytes, and the reading of a Win32 path as a POSIX one.
#ifndef KESTRIN_PLATFORM_POSIX_TEXT_H_
#define KESTRIN_PLATFORM_POSIX_TEXT_H_

#include <array>
#include <cstddef>

#include "platform/platform.h"

namespace platform {

// The lead bytes of the code page that GetACP reports, fixed at start. Every
// byte of every path goes through here: a table, read inline.
extern const std::array<bool, 256> g_code_page_lead_bytes;

inline bool IsLeadByteForCodePage(unsigned char byte) {
  return g_code_page_lead_bytes[byte];
}

// The byte count of the character at `text` (1 or 2): a lead byte takes the
// byte after it along, unless that byte is the zero end.
inline int CharacterBytes(const char* text) {
  return IsLeadByteForCodePage(static_cast<unsigned char>(text[0])) &&
                 text[1] != '\0'
             ? 2
             : 1;
}

// Whether `name` holds a backslash that is a character of its own. No path
// of the program can name such an entry: the backslash reads as a separator.
bool HoldsBackslash(const char* name);

// Whether the characters at `a` and `b` are the same without regard to the
// case of A to Z; a double-byte character matches only itself, byte for byte.
bool SameCharacter(const char* a, const char* b);

// A POSIX path cut at its last slash, without a copy: the directory is the
// first `directory_length` bytes at `directory` ("." for a bare name, "/" at
// the root), the name the rest of the path.
struct PathParts {
  const char* directory;
  std::size_t directory_length;
  const char* name;
};
PathParts SplitAtLastSlash(const char* path);

// Copies the directory of `parts`, zero-ended, into `directory`.
void CopyDirectory(const PathParts& parts, char (&directory)[MAX_PATH]);

// `path` with every separator, backslash or slash, written as a slash.
// Fails when the result would not fit in MAX_PATH bytes.
bool ToPosixPath(const char* path, char (&posix_path)[MAX_PATH]);

// The descriptor of the directory that the open search reads, when `parts`
// names that same directory by the same text; -1 otherwise. Renames and
// lookups there go through it, so that what is read and what is renamed
// stay one directory even if its path is made to lead elsewhere meanwhile.
int DescriptorOfDirectoryBeingRead(const PathParts& parts);

// `path` itself when it holds no backslash, else its POSIX form written into
// `buffer`; null when the path is MAX_PATH bytes or longer.
const char* PosixPathOf(const char* path, char (&buffer)[MAX_PATH]);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_TEXT_H_
