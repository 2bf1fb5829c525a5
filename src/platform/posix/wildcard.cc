#include "platform/posix/wildcard.h"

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
using Word = WildcardPattern::Word;
constexpr std::size_t kWordBits = 64;

void SetBit(Word* bits, std::size_t i) {
  bits[i / kWordBits] |= Word{1} << (i % kWordBits);
}

bool BitAt(const Word* bits, std::size_t i) {
  return ((bits[i / kWordBits] >> (i % kWordBits)) & 1) != 0;
}

// Adds the states reached by pieces that match nothing here: a state whose
// piece is in `empty` reaches the next, and so on through each run of such
// pieces. One addition does it: where a state lies in a run of `empty`
// bits, adding it carries through the rest of the run into the state after
// it, and the exclusive or with the run gives every bit that the carry
// passed.
template <std::size_t kUsed>
void AddEmptyMatches(Word* states, const Word* empty) {
  Word carry = 0;
  for (std::size_t w = 0; w < kUsed; ++w) {
    const Word passing = states[w] & empty[w];
    const Word sum = empty[w] + passing;
    const Word with_carry = sum + carry;
    carry = static_cast<Word>(sum < empty[w]) |
            static_cast<Word>(with_carry < sum);
    states[w] |= with_carry ^ empty[w];
  }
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

bool IsDotOrBlank(const char* character, int bytes) {
  return bytes == 1 && (*character == '.' || *character == ' ');
}

// A pattern that ends in a run of dots and blanks: where its last character
// is a dot, the rest of it followed by one dot; where it is a blank, the
// rest alone. Read by characters, so that no second byte counts.
void ApplyTrailingRun(const LetterFold& fold, char* pattern) {
  std::size_t stem = 0;
  char last = '\0';
  for (const char* p = pattern; *p != '\0';) {
    const int bytes = fold.CharacterBytes(p);
    last = *p;
    p += bytes;
    if (!IsDotOrBlank(p - bytes, bytes)) {
      stem = static_cast<std::size_t>(p - pattern);
      last = '\0';
    }
  }
  if (last == '.') pattern[stem++] = '.';
  if (last != '\0') pattern[stem] = '\0';
}

// The name's last dot. A dot byte is a dot unless a lead byte takes it
// along, which only a malformed name can make: then the name is read by
// characters.
const char* LastDot(const LetterFold& fold, const char* name) {
  const char* last = std::strrchr(name, '.');
  if (last == nullptr || last == name ||
      !code_page::IsLeadByte(static_cast<unsigned char>(last[-1]))) {
    return last;
  }
  last = nullptr;
  for (const char* p = name; *p != '\0'; p += fold.CharacterBytes(p)) {
    if (*p == '.') last = p;
  }
  return last;
}

bool IsDotEntry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

bool WildcardPattern::Read(const char* pattern, bool typed) {
  const std::size_t whole = std::strlen(pattern);
  count_ = 0;
  words_ = 1;
  wildcard_ = every_name_ = star_before_dot_ = empty_name_matches_ = false;
  readable_ = whole < MAX_PATH;
  if (!readable_) return false;
  fold_ = LetterFold::OfActiveCodePage();
  std::memcpy(text_, pattern, whole + 1);
  wildcard_ = code_page::HoldsWildcard(text_);
  if (!wildcard_) return true;  // a name, compared whole
  if (typed) ApplyTrailingRun(fold_, text_);
  every_name_ = std::strcmp(text_, "*") == 0 || std::strcmp(text_, "*.*") == 0;
  ReadPieces(text_ + std::strlen(text_));
  ClearMarks();
  MarkPieces();
  MarkCharacters();
  empty_name_matches_ = MatchesEmptyName();
  return true;
}

void WildcardPattern::ReadPieces(const char* end) {
  for (const char* p = text_; p < end;) {
    const int bytes = fold_.CharacterBytes(p);
    const Piece piece = bytes == 1 ? PieceAt(p, end) : Piece::kCharacter;
    if (piece == Piece::kCharacter) key_[count_] = fold_.Key(p, bytes);
    piece_[count_++] = piece;
    p += bytes;
  }
  words_ = (count_ + kWordBits) / kWordBits;  // count_ + 1 states
}

void WildcardPattern::ClearMarks() {
  for (Word* marks : {questions_, stays_, stays_at_last_dot_, empty_anywhere_,
                      empty_before_dot_, empty_at_end_}) {
    std::memset(marks, 0, sizeof questions_);
  }
}

void WildcardPattern::MarkPieces() {
  for (std::size_t i = 0; i < count_; ++i) {
    switch (piece_[i]) {
      case Piece::kStar:
        SetBit(stays_at_last_dot_, i);
        [[fallthrough]];
      case Piece::kStarBeforeDot:
        star_before_dot_ = star_before_dot_ || piece_[i] != Piece::kStar;
        SetBit(stays_, i);
        SetBit(empty_anywhere_, i);
        SetBit(empty_before_dot_, i);
        SetBit(empty_at_end_, i);
        break;
      case Piece::kQuestion:
        SetBit(questions_, i);
        SetBit(empty_before_dot_, i);
        SetBit(empty_at_end_, i);
        break;
      case Piece::kDotOrEnd:
        SetBit(empty_at_end_, i);
        break;
      case Piece::kCharacter:
        break;
    }
  }
}

// For each byte that may stand as a character of its own: the '?'s, or the
// dots that match a dot, and the characters that match it. Only the words
// that the pattern's states use are written.
void WildcardPattern::MarkCharacters() {
  for (std::size_t w = 0; w < words_; ++w) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      takes_byte_[w][byte] = byte == '.' ? 0 : questions_[w];
    }
  }
  std::uint32_t byte_keys[256];
  fold_.SingleByteKeys(byte_keys);
  for (std::size_t i = 0; i < count_; ++i) {
    const Word bit = Word{1} << (i % kWordBits);
    Word* row = takes_byte_[i / kWordBits];
    if (piece_[i] == Piece::kDotOrEnd) row[unsigned{'.'}] |= bit;
    if (piece_[i] != Piece::kCharacter) continue;
    for (unsigned byte = 1; byte < 256; ++byte) {
      if (byte_keys[byte] == key_[i]) row[byte] |= bit;
    }
  }
}

// The pieces that take a character of more than one byte, never a dot.
void WildcardPattern::TakersOf(const char* at, int bytes, Word* takers) const {
  std::memcpy(takers, questions_, sizeof questions_);
  const std::uint32_t key = fold_.Key(at, bytes);
  for (std::size_t i = 0; i < count_; ++i) {
    if (piece_[i] == Piece::kCharacter && key_[i] == key) SetBit(takers, i);
  }
}

// The states reached after each character of the name: all that the
// pieces in state take move on by one, the '*'s stay, and then those that
// may match nothing where the next character begins pass it on.
template <std::size_t kUsed>
bool WildcardPattern::Run(const char* name) const {
  const char* last_dot = star_before_dot_ ? LastDot(fold_, name) : nullptr;
  Word states[kUsed] = {1};
  AddEmptyMatches<kUsed>(states,
                         *name == '.' ? empty_before_dot_ : empty_anywhere_);
  for (const char* p = name; *p != '\0';) {
    const int bytes = fold_.CharacterBytes(p);
    Word wide[kWords];
    if (bytes > 1) TakersOf(p, bytes, wide);
    const auto byte = static_cast<unsigned char>(*p);
    const Word* stays = p == last_dot ? stays_at_last_dot_ : stays_;
    Word carry = 0;
    Word alive = 0;
    for (std::size_t w = 0; w < kUsed; ++w) {
      const Word takes = bytes > 1 ? wide[w] : takes_byte_[w][byte];
      const Word moves = states[w] & takes;
      states[w] = moves << 1 | carry | (states[w] & stays[w]);
      carry = moves >> (kWordBits - 1);
      alive |= states[w];
    }
    if (alive == 0) return false;
    p += bytes;
    AddEmptyMatches<kUsed>(states, *p == '\0'  ? empty_at_end_
                                   : *p == '.' ? empty_before_dot_
                                               : empty_anywhere_);
  }
  return BitAt(states, count_);
}

bool WildcardPattern::MatchesEmptyName() const {
  Word states[kWords] = {1};
  AddEmptyMatches<kWords>(states, empty_at_end_);
  return BitAt(states, count_);
}

bool WildcardPattern::Matches(const char* name) const {
  if (!readable_ || name[0] == '\0') return false;  // no entry is nameless
  if (!wildcard_) return fold_.SameName(text_, name);
  if (every_name_) return true;
  // "." and ".." stand for the directory and its parent, whose names, less
  // the dots that end them, are nothing.
  if (empty_name_matches_ && IsDotEntry(name)) return true;
  switch (words_) {
    case 1:
      return Run<1>(name);
    case 2:
      return Run<2>(name);
    case 3:
      return Run<3>(name);
    case 4:
      return Run<4>(name);
    default:
      return Run<kWords>(name);
  }
}

}  // namespace platform
