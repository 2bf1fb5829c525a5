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
  return text::WriteCarryingName(naming.process_id, lowercase_name,
                                 name_length, name_room, temporary_name) ||
         text::WriteNumberedName(naming.process_id, ++naming.short_names,
                                 name_room, temporary_name);
}

bool EntryBearsName(platform::HANDLE search, const char* name) {
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE lookup =
      platform::FindFirstEntryA(search, name, &record);
  if (lookup == platform::INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    found = std::strcmp(record.cFileName, name) == 0;
  } while (!found && platform::FindNextFileA(lookup, &record));
  platform::FindClose(lookup);
  return found;
}
