// Termination requests while a file may bear two names: held, they wait;
// released by the outermost of nested holds, they end the process as they
// would have. Each case runs in a process of its own, which the signal ends.
#include <gtest/gtest.h>
#include <sys/mman.h>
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
#include "platform/posix/move_by_paths.h"
#include "posix/injected_faults.h"
#include "posix/temp_dir.h"

namespace {

// Every signal whose default action ends the process, by its number: all
// but SIGKILL and SIGSTOP can be held, the two real-time signals below
// SIGRTMIN that the C library keeps for itself included, and so can a
// fault's signal (SIGSEGV, SIGABRT, ...) that is sent, not raised by a fault.
bool DefaultEndsTheProcess(int signal_number) {
  switch (signal_number) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      return false;
    default:
      return true;
  }
}

// valgrind keeps these for itself and delivers none of them, and stops
// where a fault's signal comes from kill.
bool KeptByValgrind(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGTRAP:
    case SIGSYS:
    case SIGSTKFLT:
      return true;
    default:
      return signal_number == SIGRTMAX ||
             (signal_number > SIGSYS && signal_number < SIGRTMIN);
  }
}

std::vector<int> SignalsThatEndTheProcess() {
  std::vector<int> signals;
  for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
    if (DefaultEndsTheProcess(signal_number) &&
        !(RUNNING_ON_VALGRIND && KeptByValgrind(signal_number))) {
      signals.push_back(signal_number);
    }
  }
  return signals;
}

const std::vector<int> kSignals = SignalsThatEndTheProcess();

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

// Real faults of the program's own, raised by what it executes.
void SegmentationFault() {
  void* page =
      mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
}

// A read past the end of a mapped file that holds nothing.
void BusError() {
  char name[] = "/tmp/kestrin-bus-XXXXXX";
  const int fd = mkstemp(name);
  unlink(name);
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  static_cast<void>(*static_cast<volatile char*>(page));
}

void IllegalInstruction() { __builtin_trap(); }

struct RealFault {
  const char* name;
  void (*raise)();
};

constexpr RealFault kRealFaults[] = {{"SIGSEGV", SegmentationFault},
                                     {"SIGBUS", BusError},
                                     {"SIGILL", IllegalInstruction},
                                     {"SIGABRT", std::abort}};

// No core file is left where the tests run.
void FaultInsideAHold(const RealFault& fault) {
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  platform::HoldTerminationRequests();
  fault.raise();
  std::fputs("held\n", stderr);
  std::exit(0);
}

// The sanitizers' build answers some faults with a report of its own and
// an exit status: either way the process ends inside the hold.
bool EndedInsideTheHold(int status) {
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TerminationDeathTest, AFaultOfTheProgramItselfIsNotHeld) {
  if (RUNNING_ON_VALGRIND) {
    GTEST_SKIP() << "valgrind runs each instruction itself, faults too";
  }
  for (const RealFault& fault : kRealFaults) {
    SCOPED_TRACE(fault.name);
    EXPECT_EXIT(FaultInsideAHold(fault), EndedInsideTheHold, "");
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
