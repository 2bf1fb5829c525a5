#include "rename/path_components.h"

#include <algorithm>
#include <cstring>

#include "rename/lead_bytes.h"

namespace {

bool IsSeparator(unsigned char byte) { return byte == '\\' || byte == '/'; }

// The byte count of the character at `text`; a lead byte right before the
// end stands alone.
std::size_t CharacterLength(const char* text, const char* end) {
  const bool pair =
      IsLeadByte(static_cast<unsigned char>(*text)) && text + 1 < end;
  return pair ? 2 : 1;
}

void CopyComponent(ComponentText& component, const char* begin,
                   const char* end) {
  std::size_t kept = 0;
  while (begin + kept < end) {
    const std::size_t length = CharacterLength(begin + kept, end);
    if (kept + length > kComponentSize - 1) break;
    kept += length;
  }
  std::memcpy(component, begin, kept);
  component[kept] = '\0';
}

// A last byte that is a separator may still be the second byte of a
// double-byte character: it is when an odd run of lead-byte values stands
// directly before it.
bool EndsInSeparator(const char* directory) {
  const std::size_t length = std::strlen(directory);
  if (length == 0) return false;
  if (!IsSeparator(static_cast<unsigned char>(directory[length - 1]))) {
    return false;
  }
  std::size_t lead_run = 0;
  for (std::size_t i = length - 1; i > 0; --i) {
    if (!IsLeadByte(static_cast<unsigned char>(directory[i - 1]))) break;
    ++lead_run;
  }
  return lead_run % 2 == 0;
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
  if (path[0] != '\0' && path[1] == ':') {
    drive[0] = path[0];
    drive[1] = ':';
    drive[2] = '\0';
    rest = path + 2;
  }

  const char* end = rest + std::strlen(rest);
  const char* last_component = rest;
  const char* last_dot = nullptr;
  for (const char* p = rest; p < end;) {
    const std::size_t length = CharacterLength(p, end);
    if (length == 1 && IsSeparator(static_cast<unsigned char>(*p))) {
      last_component = p + 1;
    } else if (length == 1 && *p == '.') {
      last_dot = p;
    }
    p += length;
  }

  CopyComponent(directory, rest, last_component);
  if (last_dot != nullptr && last_dot >= last_component) {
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
    if (!EndsInSeparator(directory)) *out++ = '\\';
  }
  out = Append(out, name);
  if (extension[0] != '\0') {
    if (extension[0] != '.') *out++ = '.';
    out = Append(out, extension);
  }
  *out = '\0';
}
