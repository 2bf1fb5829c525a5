// A console control event while a file is between two names, given here as
// the console gives it: Ctrl-C, Ctrl-Break and the console's close each wait
// until the file bears a name, then end the process, and the run takes no
// next step. Each case runs in a process of its own, which the handler ends.
//
// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants. Past it, they are Win32's.
// clang-format off
#include "platform/platform.h"

#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The console gives a process an event by starting the system's
// CtrlRoutine in a new thread of that process, with the event as its
// argument; it runs the handlers that the process set. The thread that it
// starts here, or null.
HANDLE GiveEvent(DWORD event) {
  const HMODULE kernelbase = ::GetModuleHandleW(L"kernelbase.dll");
  if (kernelbase == nullptr) return nullptr;
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(::GetProcAddress(kernelbase, "CtrlRoutine")));
  if (routine == nullptr) return nullptr;
  return ::CreateThread(nullptr, 0, routine,
                        reinterpret_cast<void*>(static_cast<UINT_PTR>(event)),
                        0, nullptr);
}

constexpr DWORD kWhile = 200;  // ms: long enough for a thread not held back

// Between names for a while, with the event given; then the file gets its
// name, and the run would go on to the next file.
void RunWithEventBetweenNames(DWORD event) {
  platform::HoldTerminationRequests();
  const HANDLE handler = GiveEvent(event);
  if (handler == nullptr) return;
  if (::WaitForSingleObject(handler, kWhile) != WAIT_TIMEOUT) return;
  std::fputs("the file has its name\n", stderr);
  platform::ReleaseTerminationRequests();
  platform::HoldTerminationRequests();
  std::fputs("the next file began\n", stderr);
  std::exit(0);
}

// Ends a case that would wait for good: a hold that its own inner release
// left stuck.
DWORD WINAPI EndAStuckCase(void* /*unused*/) {
  ::Sleep(20 * kWhile);
  std::fputs("stuck\n", stderr);
  ::ExitProcess(1);
}

// A hold inside a hold: the inner release lets nothing through.
void RunWithEventInNestedHolds() {
  if (::CreateThread(nullptr, 0, EndAStuckCase, nullptr, 0, nullptr) ==
      nullptr) {
    return;
  }
  platform::HoldTerminationRequests();
  platform::HoldTerminationRequests();
  const HANDLE handler = GiveEvent(CTRL_C_EVENT);
  if (handler == nullptr) return;
  if (::WaitForSingleObject(handler, kWhile) != WAIT_TIMEOUT) return;
  platform::ReleaseTerminationRequests();
  std::fputs("still held\n", stderr);
  platform::ReleaseTerminationRequests();
  std::fputs("not held\n", stderr);
  std::exit(0);
}

TEST(Win32TerminationDeathTest, OnlyTheOutermostReleaseLetsAnEventThrough) {
  EXPECT_EXIT(RunWithEventInNestedHolds(),
              ::testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT)),
              "^still held\n$");
}

TEST(Win32TerminationDeathTest, EventsWaitForTheFileThenEndTheRun) {
  for (const DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT}) {
    SCOPED_TRACE(event);
    EXPECT_EXIT(RunWithEventBetweenNames(event),
                ::testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT)),
                "^the file has its name\n$");
  }
}

}  // namespace
