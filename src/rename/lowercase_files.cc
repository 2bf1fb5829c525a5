#include "rename/lowercase_files.h"

#include <cstring>
#include <iostream>

#include "platform/platform.h"
#include "rename/lead_bytes.h"
#include "rename/path_text.h"
#include "rename/search_spec.h"

namespace {

void ReportNotRenamed(const char* entry_name) {
  std::cerr << "Unable to lowercase " << entry_name << "." << '\n'
            << std::flush;
}

bool BuildEntryPath(PathText& path, const char* directory_prefix,
                    const char* name) {
  return CopyPathText(path, directory_prefix) && AppendPathText(path, name);
}

// Returns false when the entry needed a new name and did not get it.
bool LowercaseEntry(const char* directory_prefix,
                    const platform::WIN32_FIND_DATAA& record) {
  if ((record.dwFileAttributes & kExcludedAttributes) != 0) return true;

  PathText entry_name;
  const std::size_t length =
      PathTextLength(record.cFileName, sizeof record.cFileName);
  if (length == sizeof record.cFileName) return true;  // no name to act on
  std::memcpy(entry_name, record.cFileName, length + 1);

  PathText lowercase_name;
  std::memcpy(lowercase_name, entry_name, length + 1);
  LowercaseAscii(lowercase_name);
  if (std::strcmp(lowercase_name, entry_name) == 0) return true;

  PathText old_path;
  PathText new_path;
  if (!BuildEntryPath(old_path, directory_prefix, entry_name) ||
      !BuildEntryPath(new_path, directory_prefix, lowercase_name) ||
      !platform::MoveFileA(old_path, new_path)) {
    ReportNotRenamed(entry_name);
    return false;
  }
  return true;
}

}  // namespace

int LowercaseFiles(const char* file_spec) {
  PathText search_pattern;
  PathText directory_prefix;
  if (!ResolveSearchSpec(file_spec, search_pattern, directory_prefix)) {
    return kSearchNotBegun;
  }

  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA(search_pattern, &record);
  if (search == platform::INVALID_HANDLE_VALUE) return kSearchNotBegun;

  bool every_file_renamed = true;
  do {
    if (!LowercaseEntry(directory_prefix, record)) every_file_renamed = false;
  } while (platform::FindNextFileA(search, &record));
  platform::FindClose(search);
  return every_file_renamed ? kEveryFileRenamed : kSomeFileNotRenamed;
}

void LowercaseAscii(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (IsLeadByte(byte)) {
      if (p[1] == '\0') break;
      ++p;
    } else if (byte >= 'A' && byte <= 'Z') {
      *p = static_cast<char>(byte + ('a' - 'A'));
    }
  }
}
