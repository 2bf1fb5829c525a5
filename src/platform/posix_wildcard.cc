#include "platform/posix_wildcard.h"

#include "platform/code_page.h"

namespace platform {
namespace {

bool OnlyDotsAndStars(const char* pattern) {
  for (; *pattern != '\0'; ++pattern) {
    if (*pattern != '.' && *pattern != '*') return false;
  }
  return true;
}

}  // namespace

// Greedy matching that moves the last '*' on by one character whenever the
// rest fails; no step revisits an earlier '*', so the work stays bounded
// by the product of the two lengths.
bool MatchesWildcard(const char* pattern, const char* name) {
  if (pattern[0] == '*' && pattern[1] == '\0') return true;
  const char* star = nullptr;
  const char* star_name = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      star = ++pattern;
      star_name = name;
    } else if (*pattern != '\0' &&
               (*pattern == '?' || code_page::SameCharacter(pattern, name))) {
      pattern += code_page::CharacterBytes(pattern);
      name += code_page::CharacterBytes(name);
    } else if (star != nullptr) {
      pattern = star;
      star_name += code_page::CharacterBytes(star_name);
      name = star_name;
    } else {
      return false;
    }
  }
  return OnlyDotsAndStars(pattern);
}

}  // namespace platform
