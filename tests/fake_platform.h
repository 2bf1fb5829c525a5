// A scripted stand-in for the platform calls that logs every call, in the
// way the program made it, so that tests can check the exact order.
#ifndef KESTRIN_TESTS_FAKE_PLATFORM_H_
#define KESTRIN_TESTS_FAKE_PLATFORM_H_

#include <map>
#include <set>
#include <string>
#include <vector>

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
  int find_next_fails_at = -1;         // index of the entry it withholds
  std::set<std::string> moves_failing; // by existing path
  bool every_move_fails = false;

  platform::UINT code_page = 1252;
  platform::CPINFO code_page_info{1, {'?', 0}, {}};
  bool code_page_info_fails = false;

  std::vector<std::string> calls;
  std::size_t next_entry = 0;
};

// The one fake the calls act on; Reset() before each test.
FakePlatform& Fake();
void ResetFake();

#endif  // KESTRIN_TESTS_FAKE_PLATFORM_H_
