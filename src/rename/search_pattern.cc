#include "rename/search_pattern.h"

#include <cstring>

#include "platform/platform.h"
#include "rename/full_path.h"
#include "rename/path_components.h"
#include "rename/path_text.h"
#include "text/code_page.h"

namespace {

// An argument that ends in a dot asks for every entry of what the full path
// names (its last byte tells: no double-byte character ends in a dot). A
// dot that still ends the full path is a reported name's own (a current
// directory `ab.`): that directory's entries are asked for, never a pattern
// of its name. The separator put in is of the kind the path uses.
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

bool ResolveSearchSpec(const char* file_spec, PathText& search_pattern,
                       PathText& directory_prefix) {
  search_pattern[0] = '\0';
  directory_prefix[0] = '\0';
  if (BuildSearch(file_spec, search_pattern, directory_prefix)) return true;
  search_pattern[0] = '\0';
  directory_prefix[0] = '\0';
  return false;
}
