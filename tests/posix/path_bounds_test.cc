// The stand-in takes paths of up to 259 bytes, as Win32 does, and refuses a
// longer one with the range error rather than cutting it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/posix/native_path.h"
#include "posix/temp_dir.h"

namespace {

// A directory inside `dir` whose path and the separator after it leave
// `room` bytes of a 259-byte path for a name.
std::string DirectoryLeaving(const TempDir& dir, std::size_t room) {
  const std::size_t used = dir.path().size() + 1;
  const std::string path = dir / std::string(259 - room - used - 1, 'd');
  EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
  return path;
}

// A name looked up in a path of exactly 259 bytes is found under its exact
// name and in another case; a byte more, and the search is refused.
TEST(PathBoundsTest, SearchTakesAPathOf259BytesAndRefusesALongerOne) {
  TempDir dir;
  const std::string directory = DirectoryLeaving(dir, 20);
  const std::string name = "ABCDEFGHIJKLMNOP.TXT";
  const std::string file = directory + "/" + name;
  ASSERT_EQ(file.size(), 259u);
  {
    std::FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
  }
  for (const std::string& typed : {name, std::string("abcdefghijklmnop.txt")}) {
    SCOPED_TRACE(typed);
    platform::WIN32_FIND_DATAA record;
    const platform::HANDLE search = platform::FindFirstFileA(
        (directory + "/" + typed).c_str(), &record);
    ASSERT_NE(search, platform::INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::string(record.cFileName), name);
    EXPECT_TRUE(platform::FindClose(search));
  }
  platform::WIN32_FIND_DATAA record;
  EXPECT_EQ(platform::FindFirstFileA((file + "X").c_str(), &record),
            platform::INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILENAME_EXCED_RANGE);
}

// A lookup asked of a search holds to the bound of the path that it makes
// with the search's directory, as a search of that path would.
TEST(PathBoundsTest, LookupInASearchTakesAPathOf259BytesAndNoLonger) {
  TempDir dir;
  const std::string directory = DirectoryLeaving(dir, 20);
  const std::string name = "ABCDEFGHIJKLMNOP.TXT";
  {
    std::FILE* out = std::fopen((directory + "/" + name).c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
  }
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA((directory + "/*").c_str(), &record);
  ASSERT_NE(search, platform::INVALID_HANDLE_VALUE);
  const platform::HANDLE lookup =
      platform::FindFirstEntryA(search, name.c_str(), &record);
  ASSERT_NE(lookup, platform::INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::string(record.cFileName), name);
  EXPECT_TRUE(platform::FindClose(lookup));
  EXPECT_EQ(platform::FindFirstEntryA(search, (name + "X").c_str(), &record),
            platform::INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILENAME_EXCED_RANGE);
  EXPECT_TRUE(platform::FindClose(search));
}

}  // namespace
