// Win32 wildcard matching of one directory entry name.
#ifndef KESTRIN_PLATFORM_POSIX_WILDCARD_H_
#define KESTRIN_PLATFORM_POSIX_WILDCARD_H_

namespace platform {

// Windows' own rules, which it keeps for the DOS programs that came first:
//  - blanks that end the pattern are ignored;
//  - '*' matches any run of characters; a '*' before a dot matches a run
//    that does not pass the name's last dot;
//  - '?' matches one character other than a dot, or none before a dot or
//    at the end of the name;
//  - a dot before '?' or '*', or at the end of the pattern, matches a dot or
//    the end of the name; so "*.*" matches every name, "name.*" also
//    "name", "*." the names without a dot, and "*..*" the names holding "..";
//  - any other character matches itself, A to Z without regard to case.
// A pattern without '*' or '?' is a name: it matches the names that are the
// same without regard to case, blanks and dots included.
bool MatchesWildcard(const char* pattern, const char* name);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_WILDCARD_H_
