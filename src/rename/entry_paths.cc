/*
 * Joins the directory prefix and an entry's name into bounded paths, and makes and recognises
 * temporary names. EntryPathFits is the one bound that the builders share. EntryPaths must be
 * constructed before WriteTemporaryName is given its temporary path, since that function writes
 * only the part after the prefix.
 */
#include "rename/entry_paths.h"

#include <cstring>

#include "text/code_page.h"
#include "platform/platform.h"
#include "rename/path_components.h"

namespace {

constexpr char kTemporaryPrefix[] = ".kestrin-";
constexpr std::size_t kLongestComponent = kComponentSize - 1;

// Appends `value` in decimal at `out`; returns the end.
char* AppendDecimal(char* out, unsigned long value) {
  // An unsigned long of 64 bits has at most 20 digits.
  char digits[24];
  std::size_t count = 0;
  // Digits come out lowest first and are copied back in reverse; the loop runs at least once, so
  // zero gives `0`.
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace

bool EntryPathFits(const DirectoryPrefix& prefix, std::size_t name_length) {
  // The strict comparison keeps a byte for the zero end: in 260 bytes, a prefix of 250 takes a
  // name of 9 but not of 10.
  return prefix.length + name_length < sizeof(PathText);
}

EntryPaths::EntryPaths(const DirectoryPrefix& prefix) {
  // An empty name leaves the prefix alone in the buffer.
  static_cast<void>(BuildEntryPath(prefix, "", 0, old_path));
  static_cast<void>(BuildEntryPath(prefix, "", 0, new_path));
  static_cast<void>(BuildEntryPath(prefix, "", 0, temporary_path));
}

bool BuildEntryPath(const DirectoryPrefix& prefix, const char* name,
                    std::size_t name_length, PathText& path) {
  path[0] = '\0';
  if (!EntryPathFits(prefix, name_length)) return false;
  std::memcpy(path, prefix.text, prefix.length);
  std::memcpy(path + prefix.length, name, name_length);
  path[prefix.length + name_length] = '\0';
  return true;
}

bool BuildCaseVariantPattern(const DirectoryPrefix& prefix,
                             const char* lowercase_name,
                             std::size_t name_length, PathText& pattern) {
  if (code_page::HoldsWildcard(lowercase_name) ||
      !BuildEntryPath(prefix, lowercase_name, name_length, pattern)) {
    return false;
  }
  // Stepping by whole characters keeps the second byte of a two-byte character from being taken
  // for a letter.
  for (char* p = pattern + prefix.length; *p != '\0';
       p += code_page::CharacterBytes(p)) {
    if (code_page::CharacterBytes(p) == 1 && *p >= 'a' && *p <= 'z') {
      *p = '?';
      return true;
    }
  }
  return false;
}

bool BuildThirdCaseForm(const DirectoryPrefix& prefix, const char* name,
                        const char* lowercase_name, std::size_t name_length,
                        PathText& path) {
  if (code_page::HoldsWildcard(name) ||
      !BuildEntryPath(prefix, name, name_length, path)) {
    return false;
  }
  char* const form = path + prefix.length;
  char* capital = nullptr;
  char* small = nullptr;
  for (char* p = form; *p != '\0'; p += code_page::CharacterBytes(p)) {
    if (code_page::CharacterBytes(p) != 1) continue;
    if (capital == nullptr && *p >= 'A' && *p <= 'Z') capital = p;
    if (small == nullptr && *p >= 'a' && *p <= 'z') small = p;
  }
  if (capital == nullptr) return false;
  const char kept = *capital;
  *capital = code_page::FoldCase(kept);
  // `Report.TXT` becomes `report.TXT`, which differs from `report.txt` and will do. `Report.txt`
  // becomes the new name itself, so its capital is put back and the first small letter raised:
  // `REport.txt`.
  if (std::memcmp(form, lowercase_name, name_length) != 0) return true;
  if (small == nullptr) return false;
  *capital = kept;
  *small = static_cast<char>(*small - 'a' + 'A');
  return true;
}

bool WriteTemporaryName(TemporaryNaming& naming, const DirectoryPrefix& prefix,
                        const char* lowercase_name, std::size_t name_length,
                        PathText& temporary_path) {
  if (naming.process_id == 0) {
    naming.process_id = platform::GetCurrentProcessId();
  }
  char name[kLongestComponent + 1];
  std::memcpy(name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1);
  char* end =
      AppendDecimal(name + sizeof kTemporaryPrefix - 1, naming.process_id);
  const auto stem = static_cast<std::size_t>(end - name);
  // The 1 is the separator: with process id 1234 the stem is 13 bytes, so a component of 255
  // leaves 241 for the new name.
  const bool carries_new_name = stem + 1 + name_length <= kLongestComponent &&
                                EntryPathFits(prefix, stem + 1 + name_length);
  if (carries_new_name) {
    *end++ = '-';
    std::memcpy(end, lowercase_name, name_length);
    end += name_length;
  } else {
    *end++ = '.';
    end = AppendDecimal(end, ++naming.short_names);
  }
  const auto length = static_cast<std::size_t>(end - name);
  // The name is put together in a local buffer, so a refusal here leaves the path untouched,
  // though a short number is already spent.
  if (!EntryPathFits(prefix, length)) return false;
  std::memcpy(temporary_path + prefix.length, name, length);
  temporary_path[prefix.length + length] = '\0';
  return true;
}

bool IsTemporaryName(const char* name, const char** carried) {
  if (std::strncmp(name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1) != 0) {
    return false;
  }
  const char* digits = name + sizeof kTemporaryPrefix - 1;
  const std::size_t process_id = std::strspn(digits, "0123456789");
  const char separator = digits[process_id];
  // `process_id` is the number of digits here, not their value.
  if (process_id == 0 || (separator != '-' && separator != '.')) return false;
  const char* rest = digits + process_id + 1;
  if (*rest == '\0') return false;
  *carried = nullptr;
  if (separator == '-') {
    *carried = rest;
    return true;
  }
  // `.kestrin-12.7` passes and `.kestrin-12.7a` does not; `carried` is already null by then, so it
  // tells something only when the result is true.
  return rest[std::strspn(rest, "0123456789")] == '\0';
}
