#include "platform/posix_wildcard.h"

#include <cstddef>
#include <cstring>

#include "platform/code_page.h"
#include "platform/platform.h"

namespace platform {
namespace {

enum class Piece : unsigned char {
  kCharacter,      // itself
  kStar,           // any run
  kStarBeforeDot,  // any run that does not pass the last dot
  kQuestion,       // one character but a dot, or none before a dot or at the end
  kDotOrEnd,       // a dot, or the end of the name
};

struct Pieces {
  Piece piece[MAX_PATH];
  const char* text[MAX_PATH];  // where a kCharacter lies in the pattern
  std::size_t count = 0;
  bool wildcard = false;
};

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
    if (bytes != 1 || p[-1] != ' ') kept = static_cast<std::size_t>(p - pattern);
  }
  return kept;
}

Piece PieceAt(const char* p, const char* end) {
  const char* next = p + 1;
  const bool next_is_end = next == end;
  if (*p == '*') return !next_is_end && *next == '.' ? Piece::kStarBeforeDot
                                                     : Piece::kStar;
  if (*p == '?') return Piece::kQuestion;
  if (*p == '.' && (next_is_end || *next == '?' || *next == '*')) {
    return Piece::kDotOrEnd;
  }
  return Piece::kCharacter;
}

void ReadPieces(const char* pattern, std::size_t length, Pieces& pieces) {
  const char* end = pattern + length;
  for (const char* p = pattern; p < end; p += code_page::CharacterBytes(p)) {
    const Piece piece = code_page::CharacterBytes(p) == 1
                            ? PieceAt(p, end)
                            : Piece::kCharacter;
    if (piece != Piece::kCharacter && piece != Piece::kDotOrEnd) {
      pieces.wildcard = true;
    }
    pieces.text[pieces.count] = p;
    pieces.piece[pieces.count++] = piece;
  }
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

// Whether a piece takes the character at `at`; `stays` tells whether it may
// take more after it.
bool Takes(const Pieces& pieces, std::size_t i, const char* at,
           const char* last_dot, bool* stays) {
  *stays = false;
  switch (pieces.piece[i]) {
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
      return code_page::SameCharacter(pieces.text[i], at);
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

// The pieces that can be reached at `at` from those in `states`: the set of
// states of an automaton, which keeps the work within the product of the
// two lengths however many stars the pattern holds.
void AddEmptyMatches(const Pieces& pieces, const char* at, bool* states) {
  for (std::size_t i = 0; i < pieces.count; ++i) {
    if (states[i] && MatchesNothingAt(pieces.piece[i], at)) states[i + 1] = true;
  }
}

bool MatchPieces(const Pieces& pieces, const char* name) {
  bool states[2][MAX_PATH + 1] = {};
  bool* now = states[0];
  bool* next = states[1];
  now[0] = true;
  AddEmptyMatches(pieces, name, now);
  const char* last_dot = LastDot(name);
  for (const char* p = name; *p != '\0';) {
    std::memset(next, 0, pieces.count + 1);
    bool alive = false;
    for (std::size_t i = 0; i < pieces.count; ++i) {
      if (!now[i]) continue;
      bool stays = false;
      if (Takes(pieces, i, p, last_dot, &stays)) next[i + 1] = alive = true;
      if (stays) next[i] = alive = true;
    }
    if (!alive) return false;
    p += code_page::CharacterBytes(p);
    AddEmptyMatches(pieces, p, next);
    bool* const done = now;
    now = next;
    next = done;
  }
  return now[pieces.count];
}

}  // namespace

bool MatchesWildcard(const char* pattern, const char* name) {
  if (name[0] == '\0') return false;  // no entry is nameless
  if (std::strcmp(pattern, "*") == 0 || std::strcmp(pattern, "*.*") == 0) {
    return true;
  }
  const std::size_t length = LengthWithoutTrailingBlanks(pattern);
  if (length >= MAX_PATH) return false;
  Pieces pieces;
  ReadPieces(pattern, length, pieces);
  if (!pieces.wildcard) return code_page::SameIgnoringCase(pattern, name);
  return MatchPieces(pieces, name);
}

}  // namespace platform
