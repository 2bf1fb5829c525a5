/*
 * Measures the longest run of whole characters that fits, then copies it and adds the mark.
 */
#include "text/cut_name.h"

#include <cstring>

#include "text/code_page.h"

namespace code_page {
namespace {

bool IsUtf8ContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

void CutName(const char* name, char* field, std::size_t size, bool utf8) {
  std::size_t kept = 0;
  while (name[kept] != '\0') {
    const auto bytes = static_cast<std::size_t>(CharacterBytes(name + kept));
    // With size 5, at most 3 bytes of the name are kept.
    if (kept + bytes + 2 > size) break;
    kept += bytes;
  }
  while (utf8 && kept > 0 && IsUtf8ContinuationByte(name[kept])) --kept;
  std::memcpy(field, name, kept);
  // A name that fits whole gets the mark too.
  field[kept] = '?';
  field[kept + 1] = '\0';
}

}  // namespace code_page
