/*
 * Writes and recognises temporary names: a fixed prefix, a process id in decimal, then either `-`
 * and the new name or `.` and a number. The two name writers build the form in a local buffer and
 * pass it through Deliver, which checks its length. IsTemporaryName reads the same two forms back,
 * and WriteCarryingPattern makes a search pattern for the first, so a change of form must be made
 * in all of them.
 */
#include "text/temporary_name.h"

#include <cstring>

namespace text {
namespace {

constexpr char kPrefix[] = ".kestrin-";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
// The bytes of a name, as every file system that the program meets bounds
// it.
constexpr std::size_t kLongestName = 255;

// Appends `value` in decimal at `out`; returns the end.
char* AppendDecimal(char* out, unsigned long value) {
  // A 64-bit value has at most 20 digits. They come lowest first, so 407 is stored as 7, 0, 4 and
  // copied out backwards; the do loop gives zero its one digit.
  char digits[24];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// ".kestrin-PID" at `out`; returns the end.
char* WriteStem(unsigned long process_id, char* out) {
  std::memcpy(out, kPrefix, kPrefixLength);
  return AppendDecimal(out + kPrefixLength, process_id);
}

// The `length` bytes at `form` in `name`, where they fit in `room`.
bool Deliver(const char* form, std::size_t length, std::size_t room,
             PathText& name) {
  // `room` does not count the zero end. On false, `name` is untouched.
  if (length > room || length >= sizeof name) return false;
  std::memcpy(name, form, length);
  name[length] = '\0';
  return true;
}

}  // namespace

bool WriteCarryingName(unsigned long process_id, const char* new_name,
                       std::size_t length, std::size_t room, PathText& name) {
  char form[2 * kMaxPath];
  char* end = WriteStem(process_id, form);
  const auto stem = static_cast<std::size_t>(end - form);
  // Checked before the copy, which it keeps inside `form`. With process id 1234 the stem is 13
  // bytes, so a new name of up to 241 bytes passes.
  if (stem + 1 + length > kLongestName) return false;
  *end++ = '-';
  std::memcpy(end, new_name, length);
  return Deliver(form, stem + 1 + length, room, name);
}

bool WriteNumberedName(unsigned long process_id, unsigned long number,
                       std::size_t room, PathText& name) {
  char form[kMaxPath];
  char* end = WriteStem(process_id, form);
  *end++ = '.';
  end = AppendDecimal(end, number);
  return Deliver(form, static_cast<std::size_t>(end - form), room, name);
}

bool WriteCarryingPattern(const char* new_name, std::size_t length,
                          PathText& pattern) {
  // The star takes the place of the process id, so names left by any process match: `a.txt` gives
  // `.kestrin-*-a.txt`.
  static constexpr char kAnyRun[] = "*-";
  const std::size_t stem = kPrefixLength + sizeof kAnyRun - 1;
  if (stem + length >= sizeof pattern) return false;
  std::memcpy(pattern, kPrefix, kPrefixLength);
  std::memcpy(pattern + kPrefixLength, kAnyRun, sizeof kAnyRun - 1);
  std::memcpy(pattern + stem, new_name, length);
  pattern[stem + length] = '\0';
  return true;
}

bool IsTemporaryName(const char* name, const char** carried) {
  if (std::strncmp(name, kPrefix, kPrefixLength) != 0) return false;
  const char* digits = name + kPrefixLength;
  // This is the count of digits, not the id's value.
  const std::size_t process_id = std::strspn(digits, "0123456789");
  const char separator = digits[process_id];
  if (process_id == 0 || (separator != '-' && separator != '.')) return false;
  const char* rest = digits + process_id + 1;
  if (*rest == '\0') return false;
  *carried = nullptr;
  // `.kestrin-12-a.txt` carries `a.txt`, a pointer into `name` itself that lasts no longer than it
  // does.
  if (separator == '-') {
    *carried = rest;
    return true;
  }
  // After a dot only digits may follow: `.kestrin-12.7` passes, `.kestrin-12.7a` does not.
  return rest[std::strspn(rest, "0123456789")] == '\0';
}

}  // namespace text
