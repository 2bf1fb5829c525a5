/*
 * Makes the temporary name for an entry and asks a directory search whether an exact name is
 * there. LookUpEntry sorts a failed lookup with FoundNothing, and EntryBearsName folds its three
 * answers into two, so an unknown counts as not borne.
 */
#include "rename/entry_names.h"

#include <cstring>

#include "platform/platform.h"
#include "text/temporary_name.h"

bool WriteTemporaryName(TemporaryNaming& naming, std::size_t name_room,
                        const char* lowercase_name, std::size_t name_length,
                        PathText& temporary_name) {
  if (naming.process_id == 0) {
    naming.process_id = platform::GetCurrentProcessId();
  }
  // The count rises only when the carrying form is refused, and a number is spent even if the
  // short form then does not fit.
  return text::WriteCarryingName(naming.process_id, lowercase_name,
                                 name_length, name_room, temporary_name) ||
         text::WriteNumberedName(naming.process_id, ++naming.short_names,
                                 name_room, temporary_name);
}

bool FoundNothing(platform::DWORD error) {
  return error == platform::ERROR_FILE_NOT_FOUND ||
         error == platform::ERROR_PATH_NOT_FOUND ||
         error == platform::ERROR_NO_MORE_FILES;
}

Bearing LookUpEntry(platform::HANDLE search, const char* name) {
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE lookup =
      platform::FindFirstEntryA(search, name, &record);
  if (lookup == platform::INVALID_HANDLE_VALUE) {
    return FoundNothing(platform::GetLastError()) ? Bearing::kGone
                                                  : Bearing::kUnknown;
  }
  bool found = false;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    // A lookup may also list names that match by wildcard or by ignoring case, so only equal bytes
    // count.
    found = std::strcmp(record.cFileName, name) == 0;
  } while (!found && platform::FindNextFileA(lookup, &record));
  // The error is read before FindClose, which may overwrite it.
  const bool read_to_end =
      found || platform::GetLastError() == platform::ERROR_NO_MORE_FILES;
  platform::FindClose(lookup);
  if (found) return Bearing::kBears;
  return read_to_end ? Bearing::kGone : Bearing::kUnknown;
}

bool EntryBearsName(platform::HANDLE search, const char* name) {
  return LookUpEntry(search, name) == Bearing::kBears;
}
