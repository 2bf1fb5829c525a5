#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "posix/injected_faults.h"
#include "posix/locale_environment.h"
#include "posix/temp_dir.h"

namespace {

using platform::DWORD;
using platform::FILE_ATTRIBUTE_ARCHIVE;
using platform::FILE_ATTRIBUTE_DIRECTORY;
using platform::FILE_ATTRIBUTE_HIDDEN;
using platform::FILE_ATTRIBUTE_SYSTEM;

using Found = std::map<std::string, DWORD>;

// Every entry that `pattern` finds, with its attributes; a failed search
// gives an empty map.
Found FindAll(const std::string& pattern) {
  Found found;
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA(pattern.c_str(), &record);
  if (search == platform::INVALID_HANDLE_VALUE) return found;
  do {
    EXPECT_EQ(found.count(record.cFileName), 0u) << record.cFileName;
    found[record.cFileName] = record.dwFileAttributes;
  } while (platform::FindNextFileA(search, &record));
  EXPECT_TRUE(platform::FindClose(search));
  return found;
}

class FindTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(FindTest, ClassesEachKindOfEntry) {
  dir_.WriteFile("Plain.TXT", "p");
  dir_.WriteFile(".Hidden", "h");
  ASSERT_EQ(mkdir((dir_ / "Sub").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ / ".HiddenDir").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((dir_ / "Fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("Plain.TXT", (dir_ / "LinkToFile").c_str()), 0);
  ASSERT_EQ(symlink("Sub", (dir_ / "LinkToDir").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir_ / "Dangling").c_str()), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir_ / "Sock";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(sock);

  const Found expected = {
      {".", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
      {"..", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
      {"Plain.TXT", FILE_ATTRIBUTE_ARCHIVE},
      {".Hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
      {"Sub", FILE_ATTRIBUTE_DIRECTORY},
      {".HiddenDir", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
      {"Fifo", FILE_ATTRIBUTE_SYSTEM},
      {"Sock", FILE_ATTRIBUTE_SYSTEM},
      {"LinkToFile", FILE_ATTRIBUTE_ARCHIVE},
      {"LinkToDir", FILE_ATTRIBUTE_DIRECTORY},
      {"Dangling", FILE_ATTRIBUTE_ARCHIVE},
  };
  EXPECT_EQ(FindAll(dir_ / "*"), expected);
}

TEST_F(FindTest, MatchesTheLastPartOnly) {
  for (const char* name : {"README.TXT", "notes.txt", "a.TXT.bak", "TXT", "x"}) {
    dir_.WriteFile(name, name);
  }
  struct Case {
    std::string pattern;
    std::set<std::string> names;
  };
  const Case cases[] = {
      {dir_ / "*.TXT", {"README.TXT", "notes.txt"}},
      {dir_ / "readme.txt", {"README.TXT"}},
      {dir_ / "X.*", {"x"}},
      {dir_.path() + "\\*.txt", {"README.TXT", "notes.txt"}},
      {dir_.path() + "/./*.txt", {"README.TXT", "notes.txt"}},
      {dir_ / "*.none", {}},
  };
  for (const Case& c : cases) {
    std::set<std::string> names;
    for (const auto& entry : FindAll(c.pattern)) names.insert(entry.first);
    EXPECT_EQ(names, c.names) << c.pattern;
  }
}

TEST_F(FindTest, RefusesPatternsThatCannotBeSearched) {
  ASSERT_EQ(mkdir((dir_ / "Sub").c_str(), 0700), 0);
  dir_.WriteFile("Sub/file", "f");
  platform::WIN32_FIND_DATAA record;
  for (const std::string& pattern :
       {dir_ / "S*/file", dir_ / "Su?/file", dir_ / "Sub/", dir_ / "Sub\\",
        dir_ / "missing/*", std::string(300, 'x')}) {
    EXPECT_EQ(platform::FindFirstFileA(pattern.c_str(), &record),
              platform::INVALID_HANDLE_VALUE)
        << pattern;
  }
}

// A name with a backslash would be read as two components by every path
// the program builds: it is delivered as not renamable where it needs a
// new name, and as it is where it needs none.
TEST_F(FindTest, MarksNamesHoldingABackslash) {
  dir_.WriteFile("A\\B", "x");
  dir_.WriteFile("b\\b", "x");
  dir_.WriteFile("B", "y");
  EXPECT_EQ(FindAll(dir_ / "*B"),
            (Found{{"A\\B", FILE_ATTRIBUTE_ARCHIVE |
                               platform::FILE_ATTRIBUTE_NOT_RENAMABLE},
                   {"b\\b", FILE_ATTRIBUTE_ARCHIVE},
                   {"B", FILE_ATTRIBUTE_ARCHIVE}}));
}

TEST_F(FindTest, CodePage932TrailBackslashIsPartOfTheName) {
  const ScopedCodePage shift_jis("ja_JP.SJIS");
  ASSERT_EQ(platform::GetACP(), 932u);
  const std::string hyou = "\x95\x5C";
  ASSERT_EQ(mkdir((dir_ / hyou).c_str(), 0700), 0);
  dir_.WriteFile(hyou + "/" + hyou + ".TXT", "t");
  EXPECT_EQ(FindAll(dir_.path() + "\\" + hyou + "\\*.txt"),
            (Found{{hyou + ".TXT", FILE_ATTRIBUTE_ARCHIVE}}));
}

}  // namespace

namespace {

using FindFaultTest = WithInjectedFaults<FindTest>;

// The end of the entries and a read that fails are told apart by the last
// error: only ERROR_NO_MORE_FILES is the end.
TEST_F(FindFaultTest, ReadThatFailsIsNoEndOfEntries) {
  for (const char* name : {"A", "B", "C", "D"}) dir_.WriteFile(name, name);
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA((dir_ / "*").c_str(), &record);
  ASSERT_NE(search, platform::INVALID_HANDLE_VALUE);
  Faults().readdir_fails_after = 2;
  EXPECT_TRUE(platform::FindNextFileA(search, &record));
  EXPECT_TRUE(platform::FindNextFileA(search, &record));
  EXPECT_FALSE(platform::FindNextFileA(search, &record));
  EXPECT_NE(platform::GetLastError(), platform::ERROR_NO_MORE_FILES);
  ClearFaults();
  EXPECT_TRUE(platform::FindClose(search));

  const Found all = FindAll(dir_ / "*");
  EXPECT_EQ(all.size(), 6u);  // with . and ..
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_NO_MORE_FILES);
}

// A pattern without wildcards finds one entry, as on Win32: the one of
// exactly that name where there is one, else one that differs in case.
TEST_F(FindTest, PatternWithoutWildcardsFindsOneEntry) {
  struct OneCase {
    std::vector<std::string> files;
    std::string pattern;
    std::set<std::string> found;  // any one of these, alone
  };
  const OneCase cases[] = {
      {{"README.TXT", "readme.txt"}, "readme.txt", {"readme.txt"}},
      {{"README.TXT", "readme.txt"}, "README.TXT", {"README.TXT"}},
      {{"README.TXT", "ReadMe.txt"},
       "readme.txt",
       {"README.TXT", "ReadMe.txt"}},
      {{"README.TXT"}, "readme.txt", {"README.TXT"}},
      {{"123", "x"}, "123", {"123"}},
      {{"x"}, "y", {}},
  };
  for (const OneCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    TempDir dir;
    for (const std::string& file : c.files) dir.WriteFile(file, file);
    const Found found = FindAll(dir / c.pattern);
    if (c.found.empty()) {
      EXPECT_TRUE(found.empty());
      EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(c.found.count(found.begin()->first), 1u) << found.begin()->first;
    EXPECT_EQ(found.begin()->second, FILE_ATTRIBUTE_ARCHIVE);
  }
}

// A wildcard in the directory part is refused, as Win32 refuses it (error
// 123), also where a directory of that very name exists.
TEST_F(FindTest, DirectoryNamedWithAWildcardIsNotSearched) {
  for (const char* directory : {"a*b", "a?b"}) {
    SCOPED_TRACE(directory);
    ASSERT_EQ(mkdir((dir_ / directory).c_str(), 0700), 0);
    dir_.WriteFile(std::string(directory) + "/FILE", "f");
    platform::WIN32_FIND_DATAA record;
    const std::string pattern = dir_ / directory + "/*";
    EXPECT_EQ(platform::FindFirstFileA(pattern.c_str(), &record),
              platform::INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_NAME);
  }
}

// A file directly under the root: the directory is "/", never "".
TEST_F(FindTest, SearchesTheRootDirectory) {
  const Found found = FindAll("/*");
  ASSERT_EQ(found.count("tmp"), 1u);
  EXPECT_EQ(found.at("tmp"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(FindAll("\\tmp").at("tmp"), FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

namespace {

// A directory whose name ends in a lead byte (a UTF-8 文 under GBK or UHC)
// is the one searched, after a slash; after a backslash too where the page
// takes no backslash as a trail byte (UHC), while under GBK 87 5C is one
// character, and the search looks for that name beside the directory.
TEST_F(FindTest, DirectoryEndingInALeadByteIsTheOneSearched) {
  const std::string wen = "\xE6\x96\x87";
  ASSERT_EQ(mkdir((dir_ / wen).c_str(), 0700), 0);
  dir_.WriteFile(wen + "/IN.TXT", "i");
  dir_.WriteFile("OUT.TXT", "o");
  struct Case {
    const char* lang;
    const char* separator;
    Found found;
  };
  const Case cases[] = {
      {"zh_CN.GBK", "/", {{"IN.TXT", FILE_ATTRIBUTE_ARCHIVE}}},
      {"ko_KR.UHC", "/", {{"IN.TXT", FILE_ATTRIBUTE_ARCHIVE}}},
      {"ko_KR.UHC", "\\", {{"IN.TXT", FILE_ATTRIBUTE_ARCHIVE}}},
      {"zh_CN.GBK", "\\", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lang << " " << c.separator);
    const ScopedCodePage page(c.lang);
    EXPECT_EQ(FindAll(dir_ / wen + c.separator + "*.TXT"), c.found);
  }
}

}  // namespace
