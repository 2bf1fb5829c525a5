// Whole runs of the renamer over the POSIX stand-in, in real temporary
// directories, under platform conditions that no development machine gives
// by itself: each put in at the system call.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "expected_lines.h"
#include "platform/platform.h"
#include "posix/injected_faults.h"
#include "posix/temp_dir.h"
#include "rename/lowercase_files.h"

namespace {

using Names = std::vector<std::string>;

class LowercaseOverFaultsTest : public WithInjectedFaults<::testing::Test> {
 protected:
  // Runs kestrin on `pattern` in `dir`; the faults end with the run.
  int Run(const TempDir& dir, const std::string& pattern) {
    ::testing::internal::CaptureStderr();
    const int status = LowercaseFiles((dir / pattern).c_str());
    errors_ = ::testing::internal::GetCapturedStderr();
    counts_ = Faults().counts;
    ClearFaults();
    return status;
  }

  // Which of `names` are there.
  static Names Present(const TempDir& dir, const Names& names) {
    Names present;
    for (const std::string& name : names) {
      if (dir.Exists(name)) present.push_back(name);
    }
    return present;
  }

  TempDir dir_;
  std::string errors_;
  CallCounts counts_;
};

// The kernel or the file system refuses the no-replace flag as unsupported
// and has no hard links: the new name is checked before the rename, and an
// entry there, a dangling link too, is never replaced. The end-to-end
// fault table puts the same kinds in (fault_kinds.h).
TEST_F(LowercaseOverFaultsTest, TakenNameStaysWhereTheFlagIsUnsupported) {
  for (const char* flag : {"flag-call-missing", "flag-unsupported"}) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(flag) + (dangling ? " link" : " file"));
      TempDir dir;
      dir.WriteFile("README.TXT", "upper");
      if (dangling) {
        ASSERT_EQ(symlink("nowhere", (dir / "readme.txt").c_str()), 0);
      } else {
        dir.WriteFile("readme.txt", "lower");
      }
      Faults().kinds = {flag, "links-refused"};
      EXPECT_EQ(Run(dir, "*"), kSomeFileNotRenamed);
      EXPECT_EQ(errors_, NotRenamedLine("README.TXT"));
      EXPECT_EQ(dir.ReadFile("README.TXT"), "upper");
      struct stat status_of_new;
      ASSERT_EQ(lstat((dir / "readme.txt").c_str(), &status_of_new), 0);
      EXPECT_EQ(S_ISLNK(status_of_new.st_mode), dangling);
      if (!dangling) {
        EXPECT_EQ(dir.ReadFile("readme.txt"), "lower");
      }
    }
  }
}

// The link chain (flag refused, links made) when the removal of the old
// name fails, or is made and reported failed.
TEST_F(LowercaseOverFaultsTest, LinkChainEndsUnderOneNameOrSaysBoth) {
  struct UnlinkRunCase {
    const char* why;
    std::vector<CallFault> unlink;
    Names names_after;
    std::string errors;
    int status;
  };
  const UnlinkRunCase cases[] = {
      {"made, then reported as ENOENT",
       {{ENOENT, true, 1}},
       {"notes.txt"},
       "",
       kEveryFileRenamed},
      {"refused (EPERM): the new name goes again",
       {{EPERM, false, 1}},
       {"NOTES.TXT"},
       NotRenamedLine("NOTES.TXT"),
       kSomeFileNotRenamed},
      {"neither name can go: both are named",
       {{EPERM, false, -1}},
       {"NOTES.TXT", "notes.txt"},
       NotRenamedLine("NOTES.TXT") +
           UnderTwoNamesLine("NOTES.TXT", "NOTES.TXT", "notes.txt"),
       kSomeFileNotRenamed},
  };
  for (const UnlinkRunCase& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.WriteFile("NOTES.TXT", "notes");
    Faults().renameat2_refuses_flag = true;
    Faults().unlinkat = c.unlink;
    EXPECT_EQ(Run(dir, "*"), c.status);
    EXPECT_EQ(errors_, c.errors);
    EXPECT_EQ(Present(dir, {"NOTES.TXT", "notes.txt"}), c.names_after);
    for (const std::string& name : c.names_after) {
      EXPECT_EQ(dir.ReadFile(name), "notes");
    }
  }
}

// A rename that was made, then reported failed (its reply lost), counts as
// made, wherever in the run it comes: the first, which decides the way, or
// a later one.
TEST_F(LowercaseOverFaultsTest, RenameWhoseReplyIsLostCountsAsMade) {
  for (const int lost : {0, 1}) {
    SCOPED_TRACE(lost);
    TempDir dir;
    for (const char* name : {"A", "B"}) dir.WriteFile(name, name);
    Faults().renameat2 = {{0, false, lost}, {EIO, true, 1}};
    EXPECT_EQ(Run(dir, "*"), kEveryFileRenamed);
    EXPECT_EQ(errors_, "");
    EXPECT_EQ(Present(dir, {"A", "B", "a", "b"}), (Names{"a", "b"}));
    EXPECT_EQ(dir.ReadFile("a"), "A");
  }
}

// Each fact about a directory is learnt once: a refused link is not tried
// again, nor a no-replace call that the kernel lacks. A flag refused as
// EINVAL is asked at each rename: that refusal is the kernel's check that
// the new name is free.
TEST_F(LowercaseOverFaultsTest, EachRefusalIsLearntOncePerDirectory) {
  struct CountCase {
    int refusal;
    int renameat2_calls;
  };
  // A call that the platform refuses whatever it is asked (EPERM from a
  // container's seccomp profile) is told from a file system's EPERM by one
  // more call, and learnt as a kernel without it is.
  for (const CountCase& c : {CountCase{EINVAL, 4}, CountCase{ENOSYS, 1},
                             CountCase{EPERM, 2}}) {
    SCOPED_TRACE(c.refusal);
    TempDir dir;
    for (const char* name : {"A", "B", "C", "D"}) dir.WriteFile(name, name);
    Faults().renameat2_refuses_flag = true;
    Faults().flag_refusal = c.refusal;
    Faults().linkat_refused = true;
    EXPECT_EQ(Run(dir, "*"), kEveryFileRenamed);
    EXPECT_EQ(errors_, "");
    // The first file's link, and one of a file of the run's own, which
    // shows that the volume makes none.
    EXPECT_EQ(counts_.linkat, 2);
    EXPECT_EQ(counts_.renameat2, c.renameat2_calls);
    EXPECT_EQ(counts_.renameat, 4);
    EXPECT_EQ(Present(dir, {"a", "b", "c", "d"}), (Names{"a", "b", "c", "d"}));
  }
}

// What a run ended by SIGKILL left in the directory of its own where an
// old name waits to be checked is told by the next run whose pattern meets
// it, and left as it is; an empty one is passed over.
TEST_F(LowercaseOverFaultsTest, WhatAKillLeftAsideIsToldAndKept) {
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "holding a name");
    TempDir dir;
    ASSERT_EQ(mkdir((dir / ".kestrin-4242.0").c_str(), 0700), 0);
    if (!empty) dir.WriteFile(".kestrin-4242.0/README.TXT", "readme");
    dir.WriteFile("readme.txt", "readme");
    EXPECT_EQ(Run(dir, "*"), empty ? kEveryFileRenamed : kSomeFileNotRenamed);
    EXPECT_EQ(errors_,
              empty ? "" : BetweenNamesLine(".kestrin-4242.0/README.TXT", ""));
    EXPECT_EQ(dir.Exists(".kestrin-4242.0/README.TXT"), !empty);
    EXPECT_TRUE(dir.Exists(".kestrin-4242.0"));
  }
}

// A name without wildcards that is, exactly, a link to a directory, to a
// FIFO or to a device is passed over as what it leads to.
TEST_F(LowercaseOverFaultsTest, NamedLinkToWhatIsNoFileIsPassedOver) {
  ASSERT_EQ(mkdir((dir_ / "sub").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const std::map<std::string, std::string> links = {
      {"LINKDIR", "sub"}, {"LINKFIFO", "fifo"}, {"LINKDEV", "/dev/null"}};
  for (const auto& link : links) {
    ASSERT_EQ(symlink(link.second.c_str(), (dir_ / link.first).c_str()), 0);
  }
  ASSERT_EQ(mkfifo((dir_ / "FIFO2").c_str(), 0600), 0);
  for (const char* name : {"LINKDIR", "LINKFIFO", "LINKDEV", "FIFO2"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Run(dir_, name), kEveryFileRenamed);
    EXPECT_EQ(errors_, "");
    EXPECT_EQ(counts_.renameat2 + counts_.renameat + counts_.linkat, 0);
    EXPECT_TRUE(dir_.Exists(name));
  }
}

// The argument has no wildcards and only a name in the other case exists,
// so the directory is read; the read fails before it, or after that entry
// (and after "." and ".."), while an entry of the exact name is looked
// for: never taken as found, and never as nothing to find. The search is
// told as broken off, status 1.
TEST_F(LowercaseOverFaultsTest, ReadErrorInAOneEntryLookupFindsNothing) {
  dir_.WriteFile("readme.txt", "r");
  for (const int entries_read : {0, 3}) {
    SCOPED_TRACE(entries_read);
    Faults().readdir_fails_after = entries_read;
    EXPECT_EQ(Run(dir_, "README.TXT"), kSomeFileNotRenamed);
    EXPECT_EQ(errors_, ScanBrokeOffLine(dir_ / "README.TXT"));
    EXPECT_EQ(counts_.renameat2 + counts_.renameat + counts_.linkat, 0);
    EXPECT_EQ(Present(dir_, {"README.TXT", "readme.txt"}), Names{"readme.txt"});
  }
}

}  // namespace

namespace {

// The directory read fails after "." and ".." and one entry: the line names
// the search in the native form, a path that names the directory searched,
// whatever the argument's form of that directory.
TEST_F(LowercaseOverFaultsTest, ScanThatBreaksOffIsNamedInTheNativeForm) {
  dir_.WriteFile("A.TXT", "a");
  dir_.WriteFile("B.TXT", "b");
  for (const char* typed : {".", "...", "*.*"}) {
    SCOPED_TRACE(typed);
    Faults().readdir_fails_after = 3;
    EXPECT_EQ(Run(dir_, typed), kSomeFileNotRenamed);
    EXPECT_EQ(errors_, ScanBrokeOffLine(dir_ / "*.*"));
  }
}

// `sub../*` searches `sub`, as Windows reads it twice: the line names `sub`,
// not `sub.`, which the full path leaves and which is another directory.
TEST_F(LowercaseOverFaultsTest, ScanThatBreaksOffIsNamedAsTheSearchOpenedIt) {
  ASSERT_EQ(mkdir((dir_ / "sub").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ / "sub.").c_str(), 0700), 0);
  dir_.WriteFile("sub/A.TXT", "a");
  Faults().readdir_fails_after = 0;
  EXPECT_EQ(Run(dir_, "sub../*"), kSomeFileNotRenamed);
  EXPECT_EQ(errors_, ScanBrokeOffLine(dir_ / "sub/*"));
}

}  // namespace
