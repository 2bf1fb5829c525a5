#include "rename/entry_names.h"

#include <cstring>

#include "platform/platform.h"
#include "rename/path_components.h"

namespace {

constexpr char kTemporaryPrefix[] = ".kestrin-";
constexpr std::size_t kLongestComponent = kComponentSize - 1;

// Appends `value` in decimal at `out`; returns the end.
char* AppendDecimal(char* out, unsigned long value) {
  char digits[24];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace

bool WriteTemporaryName(TemporaryNaming& naming, std::size_t name_room,
                        const char* lowercase_name, std::size_t name_length,
                        PathText& temporary_name) {
  if (naming.process_id == 0) {
    naming.process_id = platform::GetCurrentProcessId();
  }
  char name[kLongestComponent + 1];
  std::memcpy(name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1);
  char* end =
      AppendDecimal(name + sizeof kTemporaryPrefix - 1, naming.process_id);
  const auto stem = static_cast<std::size_t>(end - name);
  const std::size_t room = name_room < kLongestComponent ? name_room
                                                         : kLongestComponent;
  if (stem + 1 + name_length <= room) {
    *end++ = '-';
    std::memcpy(end, lowercase_name, name_length);
    end += name_length;
  } else {
    *end++ = '.';
    end = AppendDecimal(end, ++naming.short_names);
  }
  const auto length = static_cast<std::size_t>(end - name);
  if (length > name_room) return false;
  std::memcpy(temporary_name, name, length);
  temporary_name[length] = '\0';
  return true;
}

bool IsTemporaryName(const char* name, const char** carried) {
  if (std::strncmp(name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1) != 0) {
    return false;
  }
  const char* digits = name + sizeof kTemporaryPrefix - 1;
  const std::size_t process_id = std::strspn(digits, "0123456789");
  const char separator = digits[process_id];
  if (process_id == 0 || (separator != '-' && separator != '.')) return false;
  const char* rest = digits + process_id + 1;
  if (*rest == '\0') return false;
  *carried = nullptr;
  if (separator == '-') {
    *carried = rest;
    return true;
  }
  return rest[std::strspn(rest, "0123456789")] == '\0';
}

bool WriteTemporaryNamePattern(const char* lowercase_name,
                               std::size_t name_length, PathText& pattern) {
  static constexpr char kAnyRun[] = "*-";
  const std::size_t stem = sizeof kTemporaryPrefix - 1 + sizeof kAnyRun - 1;
  if (stem + name_length >= sizeof pattern) return false;
  std::memcpy(pattern, kTemporaryPrefix, sizeof kTemporaryPrefix - 1);
  std::memcpy(pattern + sizeof kTemporaryPrefix - 1, kAnyRun,
              sizeof kAnyRun - 1);
  std::memcpy(pattern + stem, lowercase_name, name_length);
  pattern[stem + name_length] = '\0';
  return true;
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
