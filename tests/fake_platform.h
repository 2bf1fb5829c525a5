// A scripted stand-in for the platform calls that logs every call, in the
// way the program made it, so that tests can check the exact order. What
// the calls do to files is the disk's (fake_disk.h).
#ifndef KESTRIN_TESTS_FAKE_PLATFORM_H_
#define KESTRIN_TESTS_FAKE_PLATFORM_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake_disk.h"
#include "platform/platform.h"

struct FakeEntry {
  platform::DWORD attributes;
  std::string name;
};

struct FakePlatform {
  // GetFullPathNameA gives the mapped text for a path, or else joins a
  // relative path to the current directory with a backslash.
  std::string current_directory = "D:\\work";
  std::map<std::string, std::string> full_paths;
  bool full_path_fails = false;
  bool current_directory_fails = false;

  std::vector<FakeEntry> entries;  // what the search delivers, in order
  bool find_first_fails = false;
  int find_next_fails_at = -1;  // index of the entry it withholds
  platform::DWORD find_next_error = platform::ERROR_NO_MORE_FILES;
  // Without a disk, a rename fails with ERROR_ACCESS_DENIED for these
  // existing paths, or for every call. A disk puts faults on calls by the
  // names they act on (fake_disk.h).
  std::set<std::string> moves_failing;
  bool every_move_fails = false;
  FakeDisk disk;

  platform::UINT code_page = 1252;
  // What SingleByteC1IsControl answers: no, as on Win32, unless a test
  // reads the lines as the POSIX stand-in does.
  bool single_byte_c1_is_control = false;
  platform::CPINFO code_page_info{1, {'?', 0}, {}};
  bool code_page_info_fails = false;

  platform::DWORD last_error = 0;
  std::vector<std::string> calls;
  int open_searches = 0;  // opened by FindFirstFileA, not yet closed
  std::size_t next_entry = 0;
  bool scan_open = false;
  std::string scan_directory;  // the scan's pattern up to its name
  std::vector<std::string> looked_up;  // what a lookup with a `?` still holds
  platform::DWORD lookup_ending = platform::ERROR_NO_MORE_FILES;  // and then
  // Without a disk, a rename is made whenever it succeeds: a search made
  // while the scan is open finds the new names that renames gave.
  std::set<std::string> renamed_to;
  // What SearchNamesEntriesAsHeld answers: not as Win32 answers, by default.
  bool names_entries_as_held = false;
  // What CurrentDirectoryMayBeSubstitute answers: no, as on POSIX.
  bool current_directory_may_be_substitute = false;
  // The holds of termination requests: how deep they nest now, the renames
  // made outside any, and how much had been written on standard error when
  // each outermost one was released.
  int hold_depth = 0;
  int moves_outside_a_hold = 0;
  std::vector<long> stderr_bytes_at_releases;
};

constexpr platform::DWORD kFakeProcessId = 42;

// The one fake the calls act on; Reset() before each test.
FakePlatform& Fake();
void ResetFake();

// What standard error holds so far, in bytes as written (a line end of
// Win32's text mode is two), where a test captures it in a file.
long StderrBytes();

#endif  // KESTRIN_TESTS_FAKE_PLATFORM_H_
