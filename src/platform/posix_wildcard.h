// Win32 wildcard matching of one directory entry name.
#ifndef KESTRIN_PLATFORM_POSIX_WILDCARD_H_
#define KESTRIN_PLATFORM_POSIX_WILDCARD_H_

namespace platform {

// '*' matches any run of characters, '?' exactly one, A to Z match a to z;
// once the name is used up, any '.' and '*' left in the pattern match the
// empty rest, so "*.*" matches every name and "name.*" matches "name".
bool MatchesWildcard(const char* pattern, const char* name);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_WILDCARD_H_
