// Termination requests while a file may bear two names: held, they wait;
// released by the outermost of nested holds, they end the process as they
// would have. Each case runs in a process of its own, which the signal ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "posix/injected_faults.h"
#include "posix/temp_dir.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The caller holds (as a case change through a temporary name does), and
// so does a call inside the hold (as a rename by link does).
void SignalInNestedHolds(int signal_number) {
  platform::HoldTerminationRequests();
  platform::HoldTerminationRequests();
  kill(getpid(), signal_number);
  platform::ReleaseTerminationRequests();
  std::fputs("still held\n", stderr);
  platform::ReleaseTerminationRequests();
  std::fputs("not held\n", stderr);
  std::exit(0);
}

TEST(TerminationDeathTest, OnlyTheOutermostReleaseLetsARequestThrough) {
  for (const int signal_number : kSignals) {
    SCOPED_TRACE(signal_number);
    EXPECT_EXIT(SignalInNestedHolds(signal_number),
                ::testing::KilledBySignal(signal_number), "^still held\n$");
  }
}

// Where a rename is a link and then the removal of the old name, a request
// that comes between the two waits until the old name is gone.
void RenameByLinkWithSignalBeforeTheRemoval(const TempDir& dir,
                                            int signal_number) {
  Faults().renameat2_refuses_flag = true;
  Faults().signal_before_unlinkat = signal_number;
  const bool moved = platform::MoveFileA((dir / "NOTES.TXT").c_str(),
                                         (dir / "notes.txt").c_str());
  std::fputs(moved ? "moved\n" : "not moved\n", stderr);
  std::exit(0);
}

class TerminationOverFaultsDeathTest
    : public WithInjectedFaults<::testing::Test> {};

TEST_F(TerminationOverFaultsDeathTest, RequestWaitsForTheRemovalOfTheOldName) {
  for (const int signal_number : kSignals) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    dir.WriteFile("NOTES.TXT", "notes");
    EXPECT_EXIT(RenameByLinkWithSignalBeforeTheRemoval(dir, signal_number),
                ::testing::KilledBySignal(signal_number), "^$");
    EXPECT_FALSE(dir.Exists("NOTES.TXT"));
    EXPECT_EQ(dir.ReadFile("notes.txt"), "notes");
  }
}

}  // namespace
