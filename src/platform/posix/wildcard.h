// Win32 wildcard matching of one directory entry name.
#ifndef KESTRIN_PLATFORM_POSIX_WILDCARD_H_
#define KESTRIN_PLATFORM_POSIX_WILDCARD_H_

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "platform/posix/letter_fold.h"

namespace platform {

// Windows' own rules, which it keeps for the DOS programs that came first:
//  - a pattern that ends in a run of dots and blanks acts, where its last
//    character is a dot, as the rest of it followed by one dot ("*..",
//    "* ." and "*. ." as "*."), and where it is a blank as the rest alone
//    ("*. " and "*.. " as "*");
//  - '*' matches any run of characters; a '*' before a dot matches a run
//    that does not pass the name's last dot;
//  - '?' matches one character other than a dot, or none before a dot or
//    at the end of the name;
//  - a dot before '?' or '*', or at the end of the pattern, matches a dot or
//    the end of the name; so "*.*" matches every name, "name.*" also
//    "name", "*." the names without a dot, and "*..*" the names holding "..";
//  - any other character matches itself, and a letter its other case (see
//    letter_fold.h);
//  - "." and ".." also match where the pattern matches a name of nothing,
//    as "?", "?." and "*." do.
// A pattern without '*' or '?' is a name: it matches the names that are the
// same but for the case of their letters, blanks and dots included.
//
// A pattern is read once, then matched against each name of a directory.
// The matcher is an automaton whose states, one for each piece of the
// pattern and one at its end, are the bits of a few machine words: each
// character of a name costs a few word operations, whatever the pattern
// holds.
// cppcheck-suppress noConstructor
class WildcardPattern {
 public:
  enum class Piece : unsigned char;  // what a character of the pattern is

  // False, and then no name matches, for a pattern of MAX_PATH bytes or
  // more. `typed` is false for a pattern made of a name that a listing
  // gave (a lookup of its case variants): the run of dots and blanks that
  // ends it is part of that name, and the first rule above does not apply.
  bool Read(const char* pattern, bool typed = true);
  [[nodiscard]] bool Matches(const char* name) const;

  // Words of the state bits: one per piece and one at the end.
  static constexpr std::size_t kWords = (MAX_PATH + 63) / 64;
  using Word = std::uint64_t;

 private:
  void ReadPieces(const char* end);
  void ClearMarks();
  void MarkPieces();
  void MarkCharacters();
  void TakersOf(const char* at, int bytes, Word* takers) const;
  template <std::size_t kUsed>
  [[nodiscard]] bool Run(const char* name) const;
  [[nodiscard]] bool MatchesEmptyName() const;

  // No member has an initializer: a search keeps its pattern in static
  // storage, which is then zero from the start, with no constructor to run
  // over it at start-up. Read sets what Matches reads.
  char text_[MAX_PATH];
  Piece piece_[MAX_PATH];
  std::uint32_t key_[MAX_PATH];  // of a character piece
  std::size_t count_;
  std::size_t words_;  // that the states of this pattern use
  // The pieces that take each byte that is a character of its own, a row
  // for each word: a short pattern reads the first alone.
  Word takes_byte_[kWords][256];
  Word questions_[kWords];          // take any character but a dot
  Word stays_[kWords];              // may take more: every '*'
  Word stays_at_last_dot_[kWords];  // the '*'s not before a dot
  Word empty_anywhere_[kWords];     // the '*'s
  Word empty_before_dot_[kWords];   // and the '?'s
  Word empty_at_end_[kWords];       // and the dots that match the end
  LetterFold fold_;
  bool wildcard_;
  bool every_name_;
  bool star_before_dot_;
  bool empty_name_matches_;
  bool readable_;
};

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_WILDCARD_H_
