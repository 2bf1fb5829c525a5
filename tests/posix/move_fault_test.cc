// The link chain, where the no-replace flag is refused and hard links work
// (NFS, many FUSE drivers), when the removal of the old name fails or
// reports failure after it was made.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/move_by_paths.h"
#include "posix/injected_faults.h"
#include "posix/temp_dir.h"

namespace {

struct UnlinkCase {
  const char* why;
  std::vector<CallFault> unlink;  // the old name's, then the new name's
  bool moved;
  platform::DWORD error;  // when not moved
  bool both_names;        // when not moved: else the old name alone
};

ino_t InodeOf(const TempDir& dir, const std::string& name) {
  struct stat status;
  return lstat((dir / name).c_str(), &status) == 0 ? status.st_ino : 0;
}

// Every name in the directory `path`, sorted.
std::vector<std::string> NamesIn(const std::string& path) {
  std::vector<std::string> names;
  DIR* listing = opendir(path.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

class MoveFaultTableTest : public WithInjectedFaults<::testing::Test> {};

TEST_F(MoveFaultTableTest, FileEndsUnderOneNameOrIsSaidToBearBoth) {
  const UnlinkCase cases[] = {
      {"the old name's unlink made, then reported as ENOENT (NFS)",
       {{ENOENT, true, 1}},
       true,
       0,
       false},
      {"the old name's unlink made, then reported as EIO",
       {{EIO, true, 1}},
       true,
       0,
       false},
      {"the old name cannot be removed: the new one goes again",
       {{EPERM, false, 1}},
       false,
       platform::ERROR_ACCESS_DENIED,
       false},
      {"neither name can be removed (an append-only directory)",
       {{EPERM, false, -1}},
       false,
       platform::ERROR_KEPT_BOTH_NAMES,
       true},
      {"the new name's removal made, then reported failed",
       {{EPERM, false, 1}, {EIO, true, 1}},
       false,
       platform::ERROR_ACCESS_DENIED,
       false},
  };
  for (const UnlinkCase& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.WriteFile("NOTES.TXT", "notes");
    Faults().renameat2_refuses_flag = true;
    Faults().unlinkat = c.unlink;
    const bool moved = platform::MoveFileA((dir / "NOTES.TXT").c_str(),
                                           (dir / "notes.txt").c_str());
    const platform::DWORD error = platform::GetLastError();
    ClearFaults();
    EXPECT_EQ(moved, c.moved);
    if (c.moved) {
      EXPECT_FALSE(dir.Exists("NOTES.TXT"));
      EXPECT_EQ(dir.ReadFile("notes.txt"), "notes");
      continue;
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(dir.ReadFile("NOTES.TXT"), "notes");
    EXPECT_EQ(dir.Exists("notes.txt"), c.both_names);
    if (c.both_names) {
      EXPECT_EQ(InodeOf(dir, "notes.txt"), InodeOf(dir, "NOTES.TXT"));
    }
  }
}

// A link reported failed may have been made (its reply lost: an NFS server
// answers a retransmitted LINK with EEXIST). Where the new name then leads
// to the file, the link counts as made and the old name goes, whatever the
// error: one taken for links refused (EPERM, ENOSYS) would turn the rename
// into a plain one between two names of one file, which does nothing.
TEST_F(MoveFaultTableTest, LinkWhoseReplyIsLostCountsAsMade) {
  struct LinkCase {
    const char* why;
    int flag_refusal;  // how the kernel refuses the no-replace flag
    CallFault link;
    bool moved;
    platform::DWORD error;  // when not moved
  };
  const LinkCase cases[] = {
      {"made, reported EEXIST", EINVAL, {EEXIST, true, 1}, true, 0},
      {"made, reported EIO", EINVAL, {EIO, true, 1}, true, 0},
      {"made, reported EPERM", EINVAL, {EPERM, true, 1}, true, 0},
      {"made, reported ENOSYS", EINVAL, {ENOSYS, true, 1}, true, 0},
      {"made, reported EEXIST, no flag call", ENOSYS, {EEXIST, true, 1}, true,
       0},
      {"not made, EIO", EINVAL, {EIO, false, 1}, false,
       platform::ERROR_GEN_FAILURE},
      {"not made, EEXIST", EINVAL, {EEXIST, false, 1}, false,
       platform::ERROR_ALREADY_EXISTS},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.WriteFile("NOTES.TXT", "notes");
    dir.WriteFile("NEXT.TXT", "next");
    Faults().renameat2_refuses_flag = true;
    Faults().flag_refusal = c.flag_refusal;
    Faults().linkat = {c.link};
    const bool moved = platform::MoveFileA((dir / "NOTES.TXT").c_str(),
                                           (dir / "notes.txt").c_str());
    const platform::DWORD error = platform::GetLastError();
    // The next file of the directory still takes a link: none was refused.
    EXPECT_TRUE(platform::MoveFileA((dir / "NEXT.TXT").c_str(),
                                    (dir / "next.txt").c_str()));
    const CallCounts counts = Faults().counts;
    ClearFaults();
    // No plain rename onto the new name: the only renames move an old
    // name aside to be checked before it goes.
    EXPECT_EQ(counts.renameat, counts.renameat_onto_temporary_names);
    EXPECT_EQ(dir.ReadFile("next.txt"), "next");
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(dir.Exists("notes.txt"), c.moved);
    EXPECT_EQ(dir.Exists("NOTES.TXT"), !c.moved);
    EXPECT_EQ(dir.ReadFile(c.moved ? "notes.txt" : "NOTES.TXT"), "notes");
    if (!c.moved) {
      EXPECT_EQ(error, c.error);
    }
  }
}

// Where no check of the kernel's came first (no flag call), a new name that
// is already another link of the file is taken, as the kernel's check finds
// it: the link chain removes no name that it did not make.
TEST_F(MoveFaultTableTest, HardLinkOfTheFileIsTakenWithoutTheFlagToo) {
  for (const int refusal : {ENOSYS, EPERM}) {
    SCOPED_TRACE(refusal);
    TempDir dir;
    dir.WriteFile("A", "a");
    ASSERT_EQ(link((dir / "A").c_str(), (dir / "a").c_str()), 0);
    Faults().renameat2_refuses_flag = true;
    Faults().flag_refusal = refusal;
    EXPECT_FALSE(platform::MoveFileA((dir / "A").c_str(), (dir / "a").c_str()));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_ALREADY_EXISTS);
    ClearFaults();
    EXPECT_EQ(InodeOf(dir, "A"), InodeOf(dir, "a"));
    EXPECT_NE(InodeOf(dir, "A"), 0u);
  }
}

// Linux refuses with EPERM a link to a file that is immutable or
// append-only, or that the user neither owns nor can write
// (fs.protected_hardlinks), as a file system without links refuses every
// one. The refusal is read by its cause, asked of the file system, whoever
// owns the file: where a file of the run's own is linked, the refusal was
// the file's alone, which keeps its name, and the next file still goes by
// a link; where that link is refused too, the volume has none, and each
// file goes by a checked rename.
TEST_F(MoveFaultTableTest, ARefusedLinkIsReadByItsCauseNotByTheOwner) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "giving a file away needs root";
  }
  struct RefusalCase {
    const char* why;
    bool anothers_file;
    bool volume_without_links;
    int plain_renames;  // none where the next file goes by a link
    int links;          // the files' own and the one that asks
  };
  const RefusalCase cases[] = {
      {"another's file that links refuse", true, false, 0, 3},
      {"the user's own file that links refuse (immutable)", false, false, 0,
       3},
      {"no links on the volume, the files another's (a stick mounted for "
       "another user)",
       true, true, 2, 2},
      {"no links on the volume, the user's own files", false, true, 2, 2},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.WriteFile("A", "a");
    dir.WriteFile("B", "b");
    if (c.anothers_file) {
      ASSERT_EQ(chown((dir / "A").c_str(), 65534, 65534), 0);
      ASSERT_EQ(chown((dir / "B").c_str(), 65534, 65534), 0);
    }
    Faults().renameat2_refuses_flag = true;
    if (c.volume_without_links) {
      Faults().linkat_refused = true;
    } else {
      Faults().linkat = {{EPERM, false, 1}};
    }
    // What the first rename learns of the volume is kept for the next in
    // the same search's directory.
    platform::WIN32_FIND_DATAA record;
    const platform::HANDLE search =
        platform::FindFirstFileA((dir / "*").c_str(), &record);
    ASSERT_NE(search, platform::INVALID_HANDLE_VALUE);
    const bool moved = platform::MoveEntryA(search, "A", "a");
    const platform::DWORD error = platform::GetLastError();
    EXPECT_TRUE(platform::MoveEntryA(search, "B", "b"));
    platform::FindClose(search);
    const CallCounts counts = Faults().counts;
    ClearFaults();
    EXPECT_EQ(moved, c.volume_without_links);
    if (!moved) {
      EXPECT_EQ(error, platform::ERROR_ACCESS_DENIED);
    }
    // The link chain moves an old name aside into a directory of its own
    // before it removes it; a plain rename is any other.
    EXPECT_EQ(counts.renameat - counts.renameat_onto_temporary_names,
              c.plain_renames);
    EXPECT_EQ(counts.linkat, c.links);
    EXPECT_EQ(dir.ReadFile(moved ? "a" : "A"), "a");
    EXPECT_EQ(dir.ReadFile("b"), "b");
    // Nothing of the run's own is left.
    EXPECT_EQ(NamesIn(dir.path()),
              (std::vector<std::string>{moved ? "a" : "A", "b"}));
  }
}

// Should another file have taken the new name after the link was made, it
// is not removed: only a name of the file being renamed goes again.
TEST_F(MoveFaultTableTest, NewNameIsRemovedOnlyWhileItNamesTheFile) {
  TempDir dir;
  dir.WriteFile("A", "a");
  Faults().renameat2_refuses_flag = true;
  Faults().unlinkat = {{EPERM, false, 1}};
  // What stands at the new name when the unlink fails is another file.
  Faults().replaced_after_link = "other";
  EXPECT_FALSE(platform::MoveFileA((dir / "A").c_str(), (dir / "a").c_str()));
  ClearFaults();
  EXPECT_EQ(dir.ReadFile("A"), "a");
  EXPECT_EQ(dir.ReadFile("a"), "other");
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"A", "a"}));
}

// Between two directories, the old name waits beside itself, in its own
// directory, and goes: nothing is left in either.
TEST_F(MoveFaultTableTest, ARenameBetweenDirectoriesLeavesNoNameBehind) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "from").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir / "to").c_str(), 0700), 0);
  dir.WriteFile("from/A", "a");
  Faults().renameat2_refuses_flag = true;
  EXPECT_TRUE(
      platform::MoveFileA((dir / "from/A").c_str(), (dir / "to/a").c_str()));
  ClearFaults();
  EXPECT_EQ(NamesIn(dir / "from"), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(dir / "to"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(dir.ReadFile("to/a"), "a");
}

// A link renamed by the link chain is compared as a link, never followed:
// once its old name is aside it is the entry just linked, and it stays a
// link under its new name, to a file or to nothing.
TEST_F(MoveFaultTableTest, ALinkStaysALinkUnderItsNewName) {
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling" : "to a file");
    TempDir dir;
    if (!dangling) dir.WriteFile("target", "target");
    ASSERT_EQ(symlink("target", (dir / "LINK").c_str()), 0);
    Faults().renameat2_refuses_flag = true;
    EXPECT_TRUE(
        platform::MoveFileA((dir / "LINK").c_str(), (dir / "link").c_str()));
    ClearFaults();
    struct stat status;
    ASSERT_EQ(lstat((dir / "link").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    char target[16] = {};
    EXPECT_EQ(readlink((dir / "link").c_str(), target, sizeof target - 1), 6);
    EXPECT_STREQ(target, "target");
    EXPECT_EQ(NamesIn(dir.path()),
              dangling ? (std::vector<std::string>{"link"})
                       : (std::vector<std::string>{"link", "target"}));
  }
}

// The old name waits to be checked in a directory that the run has just
// made for itself, which no one else may enter: another process that
// makes that name first, or at the worst moment, keeps what it made, and
// the file stays under one of its names.
TEST_F(MoveFaultTableTest, TheOldNameWaitsInADirectoryOfTheRunsOwn) {
  const std::string aside = ".kestrin-" + std::to_string(getpid()) + ".0";
  for (const bool taken : {false, true}) {
    SCOPED_TRACE(taken ? "the name taken by another" : "the name free");
    TempDir dir;
    dir.WriteFile("A", "a");
    Faults().renameat2_refuses_flag = true;
    if (taken) {
      Faults().created_meanwhile = aside;
      Faults().created_contents = "another's";
    }
    const bool moved =
        platform::MoveFileA((dir / "A").c_str(), (dir / "a").c_str());
    const struct stat directory = Faults().aside_directory;
    ClearFaults();
    EXPECT_EQ(moved, !taken);
    EXPECT_EQ(dir.ReadFile(moved ? "a" : "A"), "a");
    if (taken) {
      EXPECT_EQ(dir.ReadFile(aside), "another's");
      EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{aside, "A"}));
    } else {
      EXPECT_TRUE(S_ISDIR(directory.st_mode));
      EXPECT_EQ(directory.st_mode & 07777, 0700u);
      EXPECT_EQ(directory.st_uid, geteuid());
      EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"a"}));
    }
  }
}

// The link chain looks at what it is about to remove, at no cost: an entry
// that the scan would not take for a plain file (here a FIFO that took the
// file's place after the scan) keeps its name, and the link to it goes.
TEST_F(MoveFaultTableTest, WhatIsNoPlainFileKeepsItsName) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "PIPE").c_str(), 0644), 0);
  Faults().renameat2_refuses_flag = true;
  EXPECT_FALSE(
      platform::MoveFileA((dir / "PIPE").c_str(), (dir / "pipe").c_str()));
  ClearFaults();
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"PIPE"}));
}

// Each refusal reaches the caller as the code that MoveFileA gives for it
// on Windows, whichever way the stand-in had to take.
TEST_F(MoveFaultTableTest, EachRefusalIsTheCodeMoveFileAGives) {
  struct CodeCase {
    const char* why;
    int flag_refusal;  // 0: the flag is taken
    bool links_refused;
    bool new_name_taken;
    std::vector<CallFault> renameat2;
    std::vector<CallFault> renameat;
    platform::DWORD code;
  };
  const CodeCase cases[] = {
      {"taken, flag made",
       0,
       false,
       true,
       {},
       {},
       platform::ERROR_ALREADY_EXISTS},
      {"taken, link chain",
       EINVAL,
       false,
       true,
       {},
       {},
       platform::ERROR_ALREADY_EXISTS},
      {"taken, no flag call, no links",
       ENOSYS,
       true,
       true,
       {},
       {},
       platform::ERROR_ALREADY_EXISTS},
      {"taken, flag unsupported, no links",
       EOPNOTSUPP,
       true,
       true,
       {},
       {},
       platform::ERROR_ALREADY_EXISTS},
      {"disk full",
       0,
       false,
       false,
       {{ENOSPC, false, 1}},
       {},
       platform::ERROR_DISK_FULL},
      {"quota",
       0,
       false,
       false,
       {{EDQUOT, false, 1}},
       {},
       platform::ERROR_DISK_FULL},
      {"device failure",
       0,
       false,
       false,
       {{EIO, false, 1}},
       {},
       platform::ERROR_GEN_FAILURE},
      {"denied after the check, no links",
       EINVAL,
       true,
       false,
       {},
       {{EACCES, false, 1}},
       platform::ERROR_ACCESS_DENIED},
      {"disk full after the check, no links",
       ENOSYS,
       true,
       false,
       {},
       {{ENOSPC, false, 1}},
       platform::ERROR_DISK_FULL},
      {"denied by the file system, the flag call made (a sticky directory)",
       0,
       false,
       false,
       {{EPERM, false, 1}},
       {},
       platform::ERROR_ACCESS_DENIED},
      {"denied after the check, the flag call refused as EPERM, no links",
       EPERM,
       true,
       false,
       {},
       {{EPERM, false, 1}},
       platform::ERROR_ACCESS_DENIED},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.WriteFile("OLD", "old");
    if (c.new_name_taken) dir.WriteFile("new", "other");
    Faults().renameat2_refuses_flag = c.flag_refusal != 0;
    if (c.flag_refusal != 0) Faults().flag_refusal = c.flag_refusal;
    Faults().linkat_refused = c.links_refused;
    Faults().renameat2 = c.renameat2;
    Faults().renameat = c.renameat;
    EXPECT_FALSE(
        platform::MoveFileA((dir / "OLD").c_str(), (dir / "new").c_str()));
    const platform::DWORD code = platform::GetLastError();
    ClearFaults();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(dir.ReadFile("OLD"), "old");
    EXPECT_EQ(dir.Exists("new"), c.new_name_taken);
  }
}

}  // namespace
