#include "platform/posix/wildcard.h"

#include <algorithm>
#include <cstring>

#include "text/code_page.h"

namespace platform {

enum class WildcardPattern::Piece : unsigned char {
  kCharacter,      // itself
  kStar,           // any run
  kStarBeforeDot,  // any run that does not pass the last dot
  kQuestion,  // one character but a dot, or none before a dot or at the end
  kDotOrEnd,  // a dot, or the end of the name
};

namespace {

using Piece = WildcardPattern::Piece;

bool IsDot(const char* character) {
  return *character == '.' && code_page::CharacterBytes(character) == 1;
}

// The pattern's length without the blanks that end it, read by characters
// so that no second byte of a double-byte character counts.
std::size_t LengthWithoutTrailingBlanks(const char* pattern) {
  std::size_t kept = 0;
  for (const char* p = pattern; *p != '\0';) {
    const int bytes = code_page::CharacterBytes(p);
    p += bytes;
    if (bytes != 1 || p[-1] != ' ')
      kept = static_cast<std::size_t>(p - pattern);
  }
  return kept;
}

Piece PieceAt(const char* p, const char* end) {
  const char* next = p + 1;
  const bool next_is_end = next == end;
  if (*p == '*') {
    return !next_is_end && *next == '.' ? Piece::kStarBeforeDot : Piece::kStar;
  }
  if (*p == '?') return Piece::kQuestion;
  if (*p == '.' && (next_is_end || *next == '?' || *next == '*')) {
    return Piece::kDotOrEnd;
  }
  return Piece::kCharacter;
}

// Whether a piece may match nothing where `at` begins the rest of the name.
bool MatchesNothingAt(Piece piece, const char* at) {
  switch (piece) {
    case Piece::kStar:
    case Piece::kStarBeforeDot:
      return true;
    case Piece::kQuestion:
      return *at == '\0' || IsDot(at);
    case Piece::kDotOrEnd:
      return *at == '\0';
    case Piece::kCharacter:
      break;
  }
  return false;
}

const char* LastDot(const char* name) {
  const char* last = nullptr;
  for (const char* p = name; *p != '\0'; p += code_page::CharacterBytes(p)) {
    if (IsDot(p)) last = p;
  }
  return last;
}

}  // namespace

bool WildcardPattern::Read(const char* pattern) {
  const std::size_t whole = std::strlen(pattern);
  readable_ = whole < MAX_PATH;
  count_ = 0;
  wildcard_ = false;
  if (!readable_) return false;
  std::memcpy(text_, pattern, whole + 1);
  every_name_ = std::strcmp(text_, "*") == 0 || std::strcmp(text_, "*.*") == 0;
  const char* end = text_ + LengthWithoutTrailingBlanks(text_);
  for (const char* p = text_; p < end; p += code_page::CharacterBytes(p)) {
    const Piece piece =
        code_page::CharacterBytes(p) == 1 ? PieceAt(p, end) : Piece::kCharacter;
    if (piece != Piece::kCharacter && piece != Piece::kDotOrEnd) {
      wildcard_ = true;
    }
    offset_[count_] = static_cast<unsigned short>(p - text_);
    piece_[count_++] = piece;
  }
  stars_alone_ = std::none_of(piece_, piece_ + count_, [](Piece piece) {
    return piece == Piece::kQuestion || piece == Piece::kDotOrEnd;
  });
  return true;
}

// Whether piece `i` takes the character at `at`; `stays` tells whether it
// may take more after it.
bool WildcardPattern::TakesAt(std::size_t i, const char* at,
                              const char* last_dot, bool* stays) const {
  *stays = false;
  switch (piece_[i]) {
    case Piece::kStar:
      *stays = true;
      return false;
    case Piece::kStarBeforeDot:
      *stays = at != last_dot;
      return false;
    case Piece::kQuestion:
      return !IsDot(at);
    case Piece::kDotOrEnd:
      return IsDot(at);
    case Piece::kCharacter:
      return code_page::SameCharacter(text_ + offset_[i], at);
  }
  return false;
}

void WildcardPattern::AddEmptyMatches(const char* at, bool* states) const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (states[i] && MatchesNothingAt(piece_[i], at)) states[i + 1] = true;
  }
}

// The pieces reached after each character of the name: the states of an
// automaton, which keeps the work within the product of the two lengths
// however many stars the pattern holds.
bool WildcardPattern::MatchPieces(const char* name) const {
  bool states[2][MAX_PATH + 1];
  bool* now = states[0];
  bool* next = states[1];
  std::memset(now, 0, count_ + 1);
  now[0] = true;
  AddEmptyMatches(name, now);
  const char* last_dot = LastDot(name);
  for (const char* p = name; *p != '\0';) {
    std::memset(next, 0, count_ + 1);
    bool alive = false;
    for (std::size_t i = 0; i < count_; ++i) {
      if (!now[i]) continue;
      bool stays = false;
      if (TakesAt(i, p, last_dot, &stays)) next[i + 1] = alive = true;
      if (stays) next[i] = alive = true;
    }
    if (!alive) return false;
    p += code_page::CharacterBytes(p);
    AddEmptyMatches(p, next);
    bool* const done = now;
    now = next;
    next = done;
  }
  return now[count_];
}

// Where each '*' is followed by a character, or by a dot that must match
// a dot, the rule of the last dot changes nothing: a '*' that took the last
// dot would leave none for the dot after it. Then greedy matching, which
// moves the last '*' on by one character whenever the rest fails, gives the
// same answer as the automaton in fewer steps: the scan of every name of a
// directory is mostly this.
bool WildcardPattern::MatchStarsAndCharacters(const char* name) const {
  std::size_t i = 0;
  std::size_t after_star = 0;
  const char* star_name = nullptr;
  for (const char* p = name; *p != '\0';) {
    if (i < count_ && piece_[i] != Piece::kCharacter) {
      after_star = ++i;
      star_name = p;
    } else if (i < count_ && code_page::SameCharacter(text_ + offset_[i], p)) {
      ++i;
      p += code_page::CharacterBytes(p);
    } else if (star_name != nullptr) {
      i = after_star;
      star_name += code_page::CharacterBytes(star_name);
      p = star_name;
    } else {
      return false;
    }
  }
  while (i < count_ && piece_[i] != Piece::kCharacter) ++i;
  return i == count_;
}

bool WildcardPattern::Matches(const char* name) const {
  if (!readable_ || name[0] == '\0') return false;  // no entry is nameless
  if (every_name_) return true;
  if (!wildcard_) return code_page::SameIgnoringCase(text_, name);
  return stars_alone_ ? MatchStarsAndCharacters(name) : MatchPieces(name);
}

bool MatchesWildcard(const char* pattern, const char* name) {
  WildcardPattern read;
  return read.Read(pattern) && read.Matches(name);
}

}  // namespace platform
