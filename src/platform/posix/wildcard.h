// Win32 wildcard matching of one directory entry name.
#ifndef KESTRIN_PLATFORM_POSIX_WILDCARD_H_
#define KESTRIN_PLATFORM_POSIX_WILDCARD_H_

#include <cstddef>

#include "platform/platform.h"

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

// A pattern read once, then matched against each name of a directory.
class WildcardPattern {
 public:
  enum class Piece : unsigned char;  // what a character of the pattern is

  // False, and then no name matches, for a pattern of MAX_PATH bytes or
  // more.
  bool Read(const char* pattern);
  [[nodiscard]] bool Matches(const char* name) const;

 private:
  [[nodiscard]] bool TakesAt(std::size_t i, const char* at,
                             const char* last_dot, bool* stays) const;
  void AddEmptyMatches(const char* at, bool* states) const;
  [[nodiscard]] bool MatchPieces(const char* name) const;
  [[nodiscard]] bool MatchStarsAndCharacters(const char* name) const;

  char text_[MAX_PATH] = {};
  Piece piece_[MAX_PATH] = {};
  unsigned short offset_[MAX_PATH] = {};  // of a character piece in text_
  std::size_t count_ = 0;
  bool wildcard_ = false;
  bool stars_alone_ = false;  // no '?', and no dot that may match the end
  bool every_name_ = false;
  bool readable_ = false;
};

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_WILDCARD_H_
