// Faults that a real file system shows only now and then, put in at will:
// this test program's own readdir, renameat2, linkat and fstatat stand in
// front of the C library's and pass through unless a test asks otherwise.
#ifndef KESTRIN_TESTS_POSIX_INJECTED_FAULTS_H_
#define KESTRIN_TESTS_POSIX_INJECTED_FAULTS_H_

#include <string>

struct InjectedFaults {
  int readdir_fails_after = -1;  // entries still read before EIO; -1 never
  bool renameat2_refuses_flag = false;  // EINVAL, as NFS and FUSE give
  bool linkat_refused = false;          // EPERM, as FAT gives
  // Another process gives this name to a file of its own at the worst
  // moment: right after a lookup found it free, right before a link to it.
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
