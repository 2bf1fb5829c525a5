/*
 * Splits a path at its last separator and last dot, and joins such parts again. The directory
 * keeps its closing separator and the extension its dot, so joining adds either only where it is
 * absent. Cutting an overlong part is silent, so a split and join gives back the same path only
 * when each part fits.
 */
#include "rename/path_components.h"

#include <algorithm>
#include <cstring>

#include "text/code_page.h"

namespace {

// `end` is where a character begins, so no character runs past it.
void CopyComponent(ComponentText& component, const char* begin,
                   const char* end) {
  std::size_t kept = 0;
  while (begin + kept < end) {
    const auto length =
        static_cast<std::size_t>(code_page::CharacterBytes(begin + kept));
    // With 254 bytes kept, a two-byte character would make 256, so the copy stops at 254.
    if (kept + length > kComponentSize - 1) break;
    kept += length;
  }
  std::memcpy(component, begin, kept);
  component[kept] = '\0';
}

// The caller writes the zero end once the whole path is joined.
char* Append(char* out, const char* text) {
  return std::copy(text, text + std::strlen(text), out);
}

}  // namespace

void SplitPathComponents(const char* path, DriveText& drive,
                         ComponentText& directory, ComponentText& name,
                         ComponentText& extension) {
  const char* rest = path;
  drive[0] = '\0';
  // Any first byte before a colon is taken as the drive, letter or not.
  if (path[0] != '\0' && path[1] == ':') {
    drive[0] = path[0];
    drive[1] = ':';
    drive[2] = '\0';
    rest = path + 2;
  }

  const char* end = rest + std::strlen(rest);
  const char* last_component = code_page::AfterLastSeparator(rest);
  const char* last_dot = nullptr;
  // The search starts after the last separator, so a dot in a directory name is not taken for the
  // extension's.
  for (const char* p = last_component; p < end;
       p += code_page::CharacterBytes(p)) {
    if (code_page::CharacterBytes(p) == 1 && *p == '.') last_dot = p;
  }

  CopyComponent(directory, rest, last_component);
  // "a.tar.gz" gives "a.tar" and ".gz"; ".profile" gives an empty name and the extension
  // ".profile".
  if (last_dot != nullptr) {
    CopyComponent(name, last_component, last_dot);
    CopyComponent(extension, last_dot, end);
  } else {
    CopyComponent(name, last_component, end);
    extension[0] = '\0';
  }
}

void JoinPathComponents(char* joined, const char* drive, const char* directory,
                        const char* name, const char* extension) {
  char* out = joined;
  if (drive[0] != '\0') {
    *out++ = drive[0];
    *out++ = ':';
  }
  if (directory[0] != '\0') {
    out = Append(out, directory);
    if (!code_page::EndsInSeparator(directory)) {
      *out++ = code_page::SeparatorOf(directory);
    }
  }
  out = Append(out, name);
  if (extension[0] != '\0') {
    if (extension[0] != '.') *out++ = '.';
    out = Append(out, extension);
  }
  *out = '\0';
}
