#include "platform/posix/exact_entry.h"

#include <fcntl.h>

#include <cstring>

#include "platform/platform.h"
#include "text/code_page.h"

namespace platform {
namespace {

// `name` with each letter A to Z and a to z in the other case, in `other`.
// Every file system that ignores case folds these letters, whatever it
// does with others, so this form tells such a file system from one that
// keeps case. `name` must be shorter than MAX_PATH bytes.
enum class AsciiLetters { kNone, kFlipped };
AsciiLetters FlipAsciiLetters(const char* name, char (&other)[MAX_PATH]) {
  AsciiLetters found = AsciiLetters::kNone;
  std::size_t i = 0;
  while (name[i] != '\0') {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (letter && code_page::CharacterBytes(name + i) == 1) {
      other[i++] = static_cast<char>(c ^ ('a' - 'A'));
      found = AsciiLetters::kFlipped;
      continue;
    }
    for (int byte = code_page::CharacterBytes(name + i); byte > 0;
         --byte, ++i) {
      other[i] = name[i];
    }
  }
  other[i] = '\0';
  return found;
}

bool HoldsByteBeyondAscii(const char* name) {
  for (const char* p = name; *p != '\0'; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80) return true;
  }
  return false;
}

}  // namespace

bool SomeEntryBears(int directory_fd, const char* name) {
  struct stat status;
  return fstatat(directory_fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Told by one lookup more. Where its A to Z flipped finds nothing, the file
// system keeps case, and the lookup found the entry itself; where it holds
// no letter at all, no other entry can match it. A name whose only letters
// may lie beyond ASCII cannot tell: the file system may fold them otherwise
// than the locale's page reads them (exFAT folds UTF-8 under a Latin-1
// page).
bool BearsExactly(int directory_fd, const char* name, struct stat* status) {
  if (fstatat(directory_fd, name, status, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  char other[MAX_PATH];
  if (std::strlen(name) >= sizeof other) return false;
  if (FlipAsciiLetters(name, other) == AsciiLetters::kFlipped) {
    struct stat other_status;
    return fstatat(directory_fd, other, &other_status, AT_SYMLINK_NOFOLLOW) !=
           0;
  }
  return !HoldsByteBeyondAscii(name);
}

}  // namespace platform
