// Faults that a real file system shows only now and then, put in at will:
// this test program's own readdir, renameat2, renameat, linkat, unlinkat and
// fstatat stand in front of the C library's and pass through unless a test
// asks otherwise.
#ifndef KESTRIN_TESTS_POSIX_INJECTED_FAULTS_H_
#define KESTRIN_TESTS_POSIX_INJECTED_FAULTS_H_

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

// `count` calls in a row (-1: every one from there) give `error`, each made
// first where `made` (the reply was lost), else not. A list of them is
// taken in order, one call after another.
struct CallFault {
  int error = 0;  // 0: the calls pass through
  bool made = false;
  int count = -1;
};

// How many times each call that makes or removes a name was asked for.
struct CallCounts {
  int renameat2 = 0;
  int renameat = 0;
  // among them onto the program's own names: ".kestrin-...", or into its
  // own directory of that name
  int renameat_onto_temporary_names = 0;
  int linkat = 0;
  int unlinkat = 0;
};

struct InjectedFaults {
  int readdir_fails_after = -1;  // entries still read before EIO; -1 never
  // Standing refusals, by their names in tests/fault_kinds.h (the table
  // that the end-to-end runs' preloaded library reads too): every call
  // that each takes gets it.
  std::vector<std::string> kinds;
  // The same, for the kind that refuses renameat2's flag with this error:
  // EINVAL as NFS and FUSE give, ENOSYS or EOPNOTSUPP, or EPERM, as a
  // container's seccomp profile gives for a call it does not know.
  bool renameat2_refuses_flag = false;
  int flag_refusal = EINVAL;
  bool linkat_refused = false;  // and links-refused: EPERM, as FAT gives
  std::vector<CallFault> renameat2;  // where the flag is not refused
  std::vector<CallFault> renameat;
  std::vector<CallFault> linkat;  // where links are not refused
  std::vector<CallFault> unlinkat;
  // A termination request that comes right before the next unlinkat: a
  // user's Ctrl-C in the midst of a rename by link. 0: none.
  int signal_before_unlinkat = 0;
  // Right after a link is made, another process puts a file of its own with
  // these contents under the new name.
  std::string replaced_after_link;
  CallCounts counts;
  // What the last rename into a directory of the program's own found
  // there: the status of that directory.
  struct stat aside_directory = {};
  // Another process gives this name to a file of its own at the worst
  // moment: right after a lookup found it free, right before a link to it
  // or a directory made under it.
  std::string created_meanwhile;
  std::string created_contents = "created meanwhile";
};

InjectedFaults& Faults();

void ClearFaults();

// The fixture `Base` for tests that inject faults: none before the test, and
// none after it, before its directory is removed (with readdir too).
template <typename Base>
class WithInjectedFaults : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    ClearFaults();
  }
  void TearDown() override {
    ClearFaults();
    Base::TearDown();
  }
};

#endif  // KESTRIN_TESTS_POSIX_INJECTED_FAULTS_H_
