#include "text/new_name.h"

#include "text/code_page.h"

namespace code_page {
namespace {

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// Where every byte is a character of its own.
bool LowercaseEachByte(char* name) {
  bool changed = false;
  for (char* p = name; *p != '\0'; ++p) {
    if (IsCapital(*p)) {
      *p = FoldCase(*p);
      changed = true;
    }
  }
  return changed;
}

}  // namespace

bool NeedsNewName(const char* name) {
  for (const char* p = name; *p != '\0'; p += CharacterBytes(p)) {
    if (CharacterBytes(p) == 1 && IsCapital(*p)) return true;
  }
  return false;
}

bool NeedsNewName(const wchar_t* name) {
  for (const wchar_t* p = name; *p != L'\0'; ++p) {
    if (*p >= L'A' && *p <= L'Z') return true;
  }
  return false;
}

// Each character is measured before it is lowered, so that the step reads
// the name as it was. Only a byte that changes is written.
bool LowercaseName(char* name) {
  if (!HasLeadBytes()) return LowercaseEachByte(name);
  bool changed = false;
  for (char* p = name; *p != '\0';) {
    const int bytes = CharacterBytes(p);
    if (bytes == 1 && IsCapital(*p)) {
      *p = FoldCase(*p);
      changed = true;
    }
    p += bytes;
  }
  return changed;
}

}  // namespace code_page
