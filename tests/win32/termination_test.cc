// A console control event while a file is between two names, given to the
// handler here as the console would give it: Ctrl-C, Ctrl-Break and the
// console's close each wait until the file bears a name, then go on to the
// default handler, and the run takes no next step.
//
// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants. Past it, they are Win32's.
// clang-format off
#include "platform/platform.h"

#include <windows.h>

#include "platform/win32_termination.h"
// clang-format on

#include <gtest/gtest.h>

namespace {

DWORD WINAPI GiveClose(void* result) {
  *static_cast<BOOL*>(result) =
      platform::win32::WaitForFileBetweenNames(CTRL_CLOSE_EVENT);
  return 0;
}

DWORD WINAPI HoldAgain(void* /*unused*/) {
  platform::HoldTerminationRequests();
  return 0;
}

constexpr DWORD kWhile = 200;  // ms: long enough for a thread not held back

// One test: the handler keeps what it takes for the rest of the process.
TEST(Win32TerminationTest, ConsoleCloseWaitsForTheFileThenEndsTheRun) {
  platform::HoldTerminationRequests();
  BOOL result = TRUE;
  const HANDLE handler = ::CreateThread(nullptr, 0, GiveClose, &result, 0,
                                        nullptr);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(::WaitForSingleObject(handler, kWhile),
            static_cast<DWORD>(WAIT_TIMEOUT))
      << "the close went on while the file was between names";

  platform::ReleaseTerminationRequests();
  ASSERT_EQ(::WaitForSingleObject(handler, 5000),
            static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_FALSE(result) << "the default handler must end the process";
  ::CloseHandle(handler);

  // The run's next file would begin with a hold: it never begins.
  const HANDLE next = ::CreateThread(nullptr, 0, HoldAgain, nullptr, 0,
                                     nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(::WaitForSingleObject(next, kWhile),
            static_cast<DWORD>(WAIT_TIMEOUT))
      << "a next file began after the close";
  ::CloseHandle(next);
}

}  // namespace
