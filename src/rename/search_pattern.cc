#include "rename/search_pattern.h"

#include <cstring>

#include "rename/path_components.h"
#include "rename/path_text.h"
#include "text/code_page.h"

namespace {

// An argument that ends in a dot asks for every entry of what the full path
// names. No double-byte character ends in a dot, so the argument's last byte
// tells; the full path is read by characters. Windows drops the dots that
// end a full path, so a dot that still ends one belongs to a name that the
// system reported, exactly (a current directory named `ab.`): the entries of
// that directory are asked for, never a pattern of its name over the one
// above. A full path ends in either separator (a POSIX one in '/'), and the
// one put in is the kind that the path uses, so that the search, and a line
// that names it, keep the form of the platform's paths.
bool ApplyTrailingDotRule(const char* file_spec, PathText& full_path) {
  const std::size_t spec_length = std::strlen(file_spec);
  if (spec_length == 0 || file_spec[spec_length - 1] != '.') return true;
  const char last = code_page::LastSingleByteCharacter(full_path);
  if (code_page::IsSeparator(last)) return AppendPathText(full_path, "*.*");
  const char every_entry[] = {code_page::SeparatorOf(full_path), '*', '.',
                              '*', '\0'};
  return AppendPathText(full_path, every_entry);
}

// A cut component names some other entry than the one typed.
bool NothingWasCut(const char* path, const char* drive, const char* directory,
                   const char* name, const char* extension) {
  return std::strlen(drive) + std::strlen(directory) + std::strlen(name) +
             std::strlen(extension) ==
         std::strlen(path);
}

bool BuildSearch(const char* file_spec, PathText& search_pattern,
                 PathText& directory_prefix) {
  if (ResolveFullPath(search_pattern, file_spec, platform::MAX_PATH) ==
      nullptr) {
    return false;
  }
  if (!ApplyTrailingDotRule(file_spec, search_pattern)) return false;

  DriveText drive;
  ComponentText directory;
  ComponentText name;
  ComponentText extension;
  SplitPathComponents(search_pattern, drive, directory, name, extension);
  if (!NothingWasCut(search_pattern, drive, directory, name, extension)) {
    return false;
  }
  // The rule reads the argument's last component; the current directory
  // that an empty argument names is the system's name, exact (`.txt`).
  if (file_spec[0] != '\0' && name[0] == '\0' && extension[0] != '\0') {
    name[0] = '*';
    name[1] = '\0';
  }

  char joined[kJoinedPathSize];
  JoinPathComponents(joined, drive, directory, name, extension);
  return CopyPathText(search_pattern, joined) &&
         CopyPathText(directory_prefix, drive) &&
         AppendPathText(directory_prefix, directory);
}

}  // namespace

char* ResolveFullPath(char* buffer, const char* path, platform::DWORD length) {
  if (path[0] == '\0') {
    PathText current;
    const platform::DWORD current_length =
        platform::GetCurrentDirectoryA(platform::MAX_PATH, current);
    // The current directory becomes the search pattern itself: a name
    // that holds a wildcard would make it a pattern over the directory
    // above, and rename files there.
    if (current_length == 0 || current_length >= platform::MAX_PATH ||
        current_length + 1 > length || code_page::HoldsWildcard(current)) {
      return nullptr;
    }
    std::memcpy(buffer, current, current_length);
    buffer[current_length] = '\0';
    return buffer;
  }
  char* file_part = nullptr;
  const platform::DWORD full_length =
      platform::GetFullPathNameA(path, length, buffer, &file_part);
  if (full_length == 0 || full_length >= length) return nullptr;
  return buffer;
}

bool ResolveSearchSpec(const char* file_spec, PathText& search_pattern,
                       PathText& directory_prefix) {
  search_pattern[0] = '\0';
  directory_prefix[0] = '\0';
  if (BuildSearch(file_spec, search_pattern, directory_prefix)) return true;
  search_pattern[0] = '\0';
  directory_prefix[0] = '\0';
  return false;
}
