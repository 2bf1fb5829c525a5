// Console control events wait while a file is between two names.
//
// This header goes first: <windows.h> defines MAX_PATH and the attribute
// names as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include "platform/win32_termination.h"

namespace platform {
namespace {

// Held while a file is between two names. The handler runs in a thread of
// its own and takes it too, for good: the run's next hold then waits until
// the default handler has ended the process.
CRITICAL_SECTION g_between_names;
bool g_between_names_ready = false;

void MakeReady() {
  if (g_between_names_ready) return;
  ::InitializeCriticalSection(&g_between_names);
  ::SetConsoleCtrlHandler(win32::WaitForFileBetweenNames, TRUE);
  g_between_names_ready = true;
}

}  // namespace

namespace win32 {

::BOOL WINAPI WaitForFileBetweenNames(::DWORD /*event*/) {
  ::EnterCriticalSection(&g_between_names);
  return FALSE;
}

}  // namespace win32

void HoldTerminationRequests() {
  MakeReady();
  ::EnterCriticalSection(&g_between_names);
}

void ReleaseTerminationRequests() {
  ::LeaveCriticalSection(&g_between_names);
}

}  // namespace platform
