// Termination requests while a file may bear two names: held, they wait;
// released by the outermost of nested holds, they end the process as they
// would have. Each case runs in a process of its own, which the signal ends.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

#include "platform/platform.h"
#include "posix/injected_faults.h"
#include "posix/temp_dir.h"

namespace {

// Every signal whose default action ends the process and that a process
// can hold: requests from a user, a terminal, a limit, a timer, a pipe.
std::vector<int> SignalsThatEndTheProcess() {
  std::vector<int> signals = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT,
                              SIGUSR1, SIGUSR2, SIGALRM,   SIGVTALRM,
                              SIGPROF, SIGXCPU, SIGXFSZ,   SIGPIPE,
                              SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX;
       ++signal_number) {
    signals.push_back(signal_number);
  }
  // valgrind keeps these two for itself and delivers neither.
  if (RUNNING_ON_VALGRIND) {
    signals.erase(std::remove_if(signals.begin(), signals.end(),
                                 [](int signal_number) {
                                   return signal_number == SIGSTKFLT ||
                                          signal_number == SIGRTMAX;
                                 }),
                  signals.end());
  }
  return signals;
}

const std::vector<int> kSignals = SignalsThatEndTheProcess();

// Faults of the program itself are no requests: they end it at once, even
// inside a hold.
constexpr int kFaultsOfTheProgram[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE,
                                       SIGTRAP, SIGSYS, SIGABRT};

// The caller holds (as a case change through a temporary name does), and
// so does a call inside the hold (as a rename by link does).
void SignalInNestedHolds(int signal_number) {
  std::signal(signal_number, SIG_DFL);  // whatever the test's parent chose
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

// No core file is left where the tests run.
void SignalInsideAHold(int signal_number) {
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  std::signal(signal_number, SIG_DFL);
  platform::HoldTerminationRequests();
  kill(getpid(), signal_number);
  std::fputs("held\n", stderr);
  std::exit(0);
}

// The sanitizers' build answers some faults with a report of its own and
// an exit status: either way the process ends inside the hold.
bool EndedInsideTheHold(int status) {
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TerminationDeathTest, AFaultOfTheProgramIsNotHeld) {
  for (const int signal_number : kFaultsOfTheProgram) {
    SCOPED_TRACE(signal_number);
    EXPECT_EXIT(SignalInsideAHold(signal_number), EndedInsideTheHold, "");
  }
}

// Where a rename is a link and then the removal of the old name, a request
// that comes between the two waits until the old name is gone.
void RenameByLinkWithSignalBeforeTheRemoval(const TempDir& dir,
                                            int signal_number) {
  std::signal(signal_number, SIG_DFL);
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
