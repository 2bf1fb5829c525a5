#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <string>

#include "platform/platform.h"
#include "platform/posix/move_by_paths.h"
#include "posix/injected_faults.h"
#include "posix/temp_dir.h"

namespace {

class MoveTest : public ::testing::Test {
 protected:
  bool Move(const std::string& from, const std::string& to) {
    return platform::MoveFileA((dir_ / from).c_str(), (dir_ / to).c_str());
  }

  TempDir dir_;
};

TEST_F(MoveTest, RenamesAFile) {
  dir_.WriteFile("README.TXT", "read me");
  EXPECT_TRUE(Move("README.TXT", "readme.txt"));
  EXPECT_FALSE(dir_.Exists("README.TXT"));
  EXPECT_EQ(dir_.ReadFile("readme.txt"), "read me");
}

TEST_F(MoveTest, NeverReplacesAnotherFile) {
  dir_.WriteFile("README.TXT", "upper");
  dir_.WriteFile("readme.txt", "lower");
  EXPECT_FALSE(Move("README.TXT", "readme.txt"));
  EXPECT_EQ(dir_.ReadFile("README.TXT"), "upper");
  EXPECT_EQ(dir_.ReadFile("readme.txt"), "lower");

  ASSERT_EQ(mkdir((dir_ / "dir").c_str(), 0700), 0);
  EXPECT_FALSE(Move("README.TXT", "dir"));
  EXPECT_EQ(dir_.ReadFile("README.TXT"), "upper");
}

// On a case-sensitive file system a second hard link is another name: the
// rename must not count as done while the old name stays.
TEST_F(MoveTest, RefusesToRenameOntoAHardLinkOfItself) {
  dir_.WriteFile("A", "a");
  ASSERT_EQ(link((dir_ / "A").c_str(), (dir_ / "a").c_str()), 0);
  EXPECT_FALSE(Move("A", "a"));
  EXPECT_TRUE(dir_.Exists("A"));
}

TEST_F(MoveTest, RenamesALinkNotItsTarget) {
  dir_.WriteFile("target", "t");
  ASSERT_EQ(symlink("target", (dir_ / "LINK").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir_ / "DANGLING").c_str()), 0);
  EXPECT_TRUE(Move("LINK", "link"));
  EXPECT_TRUE(Move("DANGLING", "dangling"));
  EXPECT_EQ(dir_.ReadFile("target"), "t");
  char target[16] = {};
  ASSERT_GT(readlink((dir_ / "link").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "target");
  EXPECT_TRUE(dir_.Exists("dangling"));
}

TEST_F(MoveTest, ReadsBackslashesAsSeparators) {
  dir_.WriteFile("X", "x");
  EXPECT_TRUE(platform::MoveFileA((dir_.path() + "\\X").c_str(),
                                  (dir_.path() + "\\x").c_str()));
  EXPECT_EQ(dir_.ReadFile("x"), "x");
}

TEST_F(MoveTest, FailsForAMissingFileOrAPathTooLong) {
  EXPECT_FALSE(Move("missing", "other"));
  EXPECT_FALSE(dir_.Exists("other"));
  dir_.WriteFile("Y", "y");
  const std::string too_long = dir_ / std::string(300, 'y');
  EXPECT_FALSE(platform::MoveFileA((dir_ / "Y").c_str(), too_long.c_str()));
  EXPECT_TRUE(dir_.Exists("Y"));
}

}  // namespace

namespace {

// Renames keep to the directory that each path names, however they follow
// one another.
TEST_F(MoveTest, EachRenameStaysInItsOwnDirectory) {
  for (const char* directory : {"one", "two"}) {
    ASSERT_EQ(mkdir((dir_ / directory).c_str(), 0700), 0);
    for (const char* name : {"A", "B"}) {
      dir_.WriteFile(std::string(directory) + "/" + name, directory);
    }
  }
  EXPECT_TRUE(Move("one/A", "one/a"));
  EXPECT_TRUE(Move("two/A", "two/a"));
  EXPECT_TRUE(Move("one/B", "one/b"));
  EXPECT_EQ(dir_.ReadFile("one/a"), "one");
  EXPECT_EQ(dir_.ReadFile("one/b"), "one");
  EXPECT_EQ(dir_.ReadFile("two/a"), "two");
  EXPECT_EQ(dir_.ReadFile("two/B"), "two");
  EXPECT_FALSE(dir_.Exists("two/b"));
}

// The directory kept open from the last rename is not taken for another
// whose path begins with the same bytes.
TEST_F(MoveTest, ADirectoryIsNotMistakenForOneThatExtendsIt) {
  for (const char* directory : {"d", "dd"}) {
    ASSERT_EQ(mkdir((dir_ / directory).c_str(), 0700), 0);
    dir_.WriteFile(std::string(directory) + "/A", directory);
  }
  EXPECT_TRUE(Move("dd/A", "dd/a"));
  EXPECT_TRUE(Move("d/A", "d/a"));
  EXPECT_EQ(dir_.ReadFile("dd/a"), "dd");
  EXPECT_EQ(dir_.ReadFile("d/a"), "d");
  EXPECT_FALSE(dir_.Exists("dd/A"));
  EXPECT_FALSE(dir_.Exists("d/A"));
}

}  // namespace

namespace {

using MoveFaultTest = WithInjectedFaults<MoveTest>;

// A name taken, by another file or by the file itself where the file system
// ignores case, is ERROR_ALREADY_EXISTS: the caller decides what it means.
TEST_F(MoveTest, TakenNameIsReportedAsAlreadyExisting) {
  dir_.WriteFile("README.TXT", "upper");
  dir_.WriteFile("readme.txt", "lower");
  EXPECT_FALSE(Move("README.TXT", "readme.txt"));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(Move("missing", "other"));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);
}

// Where the file system refuses the no-replace flag, the rename is a link
// and an unlink, or where it has no links, a check and a rename; neither
// replaces a file that is there.
TEST_F(MoveFaultTest, FlagRefusedStillNeverReplaces) {
  struct FallbackCase {
    const char* why;
    bool links_refused;
  };
  for (const FallbackCase& c : {FallbackCase{"links", false},
                                FallbackCase{"no links", true}}) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    Faults().renameat2_refuses_flag = true;
    Faults().linkat_refused = c.links_refused;
    dir.WriteFile("A", "a");
    dir.WriteFile("B", "b");
    dir.WriteFile("b", "lower b");
    EXPECT_TRUE(platform::MoveFileA((dir / "A").c_str(), (dir / "a").c_str()));
    EXPECT_FALSE(dir.Exists("A"));
    EXPECT_EQ(dir.ReadFile("a"), "a");
    EXPECT_FALSE(platform::MoveFileA((dir / "B").c_str(), (dir / "b").c_str()));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_ALREADY_EXISTS);
    EXPECT_EQ(dir.ReadFile("B"), "b");
    EXPECT_EQ(dir.ReadFile("b"), "lower b");
    ClearFaults();
  }
}

// The worst moment: another process gives the new name to a file of its own
// right before the link is made. The link fails and both files stay.
TEST_F(MoveFaultTest, FileCreatedUnderTheNewNameMeanwhileIsNotReplaced) {
  Faults().renameat2_refuses_flag = true;
  Faults().created_meanwhile = "new";
  dir_.WriteFile("OLD", "old");
  EXPECT_FALSE(Move("OLD", "new"));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_ALREADY_EXISTS);
  // The link reported failed is not counted as made: the new name finds
  // another file, not this one, so the old name is never moved aside.
  EXPECT_EQ(Faults().counts.renameat, 0);
  EXPECT_EQ(Faults().counts.unlinkat, 0);
  EXPECT_EQ(dir_.ReadFile("OLD"), "old");
  EXPECT_EQ(dir_.ReadFile("new"), "created meanwhile");
}

// The directory that a search reads is where its entries are renamed and
// looked up, even when its path is made to lead elsewhere during the scan:
// the other directory's files answer none of its names.
TEST_F(MoveTest, RenamesStayInTheDirectoryBeingRead) {
  ASSERT_EQ(mkdir((dir_ / "d").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ / "o").c_str(), 0700), 0);
  dir_.WriteFile("d/FILE.TXT", "named");
  dir_.WriteFile("o/FILE.TXT", "other");
  dir_.WriteFile("o/OTHER.TXT", "other only");
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA((dir_ / "d/*").c_str(), &record);
  ASSERT_NE(search, platform::INVALID_HANDLE_VALUE);

  ASSERT_EQ(rename((dir_ / "d").c_str(), (dir_ / "d.read").c_str()), 0);
  ASSERT_EQ(symlink("o", (dir_ / "d").c_str()), 0);
  EXPECT_TRUE(platform::MoveEntryA(search, "FILE.TXT", "file.txt"));
  platform::WIN32_FIND_DATAA found;
  const platform::HANDLE lookup =
      platform::FindFirstEntryA(search, "file.txt", &found);
  ASSERT_NE(lookup, platform::INVALID_HANDLE_VALUE);
  EXPECT_STREQ(found.cFileName, "file.txt");
  EXPECT_TRUE(platform::FindClose(lookup));
  EXPECT_EQ(platform::FindFirstEntryA(search, "OTHER.TXT", &found),
            platform::INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(platform::FindClose(search));

  EXPECT_EQ(dir_.ReadFile("d.read/file.txt"), "named");
  EXPECT_EQ(dir_.ReadFile("o/FILE.TXT"), "other");
  EXPECT_FALSE(dir_.Exists("o/file.txt"));
}

}  // namespace

namespace {

// While a search reads a directory, a rename that names paths in it is
// read as any other: a backslash in a name is a separator, a name under a
// subdirectory keeps to it, and a directory or a file whose name extends
// the one being read is no entry of it.
TEST_F(MoveTest, RenamesBesideTheDirectoryBeingReadKeepToTheirOwn) {
  for (const char* directory : {"d", "d/sub", "dd"}) {
    ASSERT_EQ(mkdir((dir_ / directory).c_str(), 0700), 0);
  }
  for (const char* file : {"d/A", "d/B", "d/C", "d/sub/D", "dd/E", "dXY",
                           "d/Y"}) {
    dir_.WriteFile(file, file);
  }
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA((dir_ / "d/*").c_str(), &record);
  ASSERT_NE(search, platform::INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Move("d/A", "d/a"));
  EXPECT_TRUE(Move("d/B", "d/sub\\b"));
  EXPECT_TRUE(Move("d\\C", "d\\c"));
  EXPECT_TRUE(Move("d/sub/D", "d/sub/d"));
  EXPECT_TRUE(Move("dd/E", "dd/e"));
  EXPECT_TRUE(Move("dXY", "dxy"));
  EXPECT_TRUE(platform::FindClose(search));

  for (const auto& [now, was] :
       {std::pair{"d/a", "d/A"}, {"d/sub/b", "d/B"}, {"d/c", "d/C"},
        {"d/sub/d", "d/sub/D"}, {"dd/e", "dd/E"}, {"dxy", "dXY"}}) {
    EXPECT_EQ(dir_.ReadFile(now), was) << now;
    EXPECT_FALSE(dir_.Exists(was)) << was;
  }
  EXPECT_FALSE(dir_.Exists("d/sub\\b"));
  EXPECT_EQ(dir_.ReadFile("d/Y"), "d/Y");
}

// A rename by names within a search stays in the directory that the search
// opened, moved or not: another directory that takes its path meanwhile
// loses nothing to it. Once the scan is closed, a lookup made within it
// names no directory, so no rename goes through a descriptor of another.
TEST_F(MoveTest, RenamesByNameKeepToTheSearchedDirectory) {
  ASSERT_EQ(mkdir((dir_ / "d").c_str(), 0700), 0);
  dir_.WriteFile("d/A", "searched");
  dir_.WriteFile("d/B", "searched too");
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA((dir_ / "d/*").c_str(), &record);
  ASSERT_NE(search, platform::INVALID_HANDLE_VALUE);
  ASSERT_EQ(rename((dir_ / "d").c_str(), (dir_ / "moved").c_str()), 0);
  ASSERT_EQ(mkdir((dir_ / "d").c_str(), 0700), 0);
  dir_.WriteFile("d/A", "newcomer");
  EXPECT_TRUE(platform::MoveEntryA(search, "A", "a"));

  const platform::HANDLE lookup =
      platform::FindFirstEntryA(search, "B", &record);
  ASSERT_NE(lookup, platform::INVALID_HANDLE_VALUE);
  EXPECT_TRUE(platform::FindClose(search));
  EXPECT_FALSE(platform::MoveEntryA(lookup, "B", "b"));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
  platform::FindClose(lookup);

  EXPECT_EQ(dir_.ReadFile("moved/a"), "searched");
  EXPECT_EQ(dir_.ReadFile("moved/B"), "searched too");
  EXPECT_EQ(dir_.ReadFile("d/A"), "newcomer");
  EXPECT_FALSE(dir_.Exists("d/a"));
}

}  // namespace
