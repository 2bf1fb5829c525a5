// Console control events wait while a file is between two names.
//
// This header goes first: <windows.h> defines MAX_PATH and the attribute
// names as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

namespace platform {
namespace {

// Held while a file is between two names. The handler runs in a thread of
// its own and takes it too, for good: the run's next hold then waits until
// the process has ended.
CRITICAL_SECTION g_between_names;

// Holds nest, as the seam allows: only the outermost hold takes the
// critical section, and only its release lets an event through.
int g_holds = 0;

// Set by the handler before it waits. A critical section is not fair: the
// run, let go, could take it again for its next file before the handler's
// thread wakes. So the run takes no next step once an event has come.
volatile LONG g_event_came = 0;

void StopIfAnEventCame() {
  if (::InterlockedCompareExchange(&g_event_came, 0, 0) != 0) {
    ::Sleep(INFINITE);  // the handler ends the process
  }
}

// Ctrl-C, Ctrl-Break and the console's close: waits while a file is between
// two names, then ends the process with the status that Windows' own
// handler gives, STATUS_CONTROL_C_EXIT. Wine's handler ends it with 0,
// which would tell of a run that went to its end. The run takes no next
// step: what the wait takes is never given back.
::BOOL WINAPI EndOnceNoFileIsBetweenNames(::DWORD /*event*/) {
  ::InterlockedExchange(&g_event_came, 1);
  ::EnterCriticalSection(&g_between_names);
  // ExitProcess does not return; cppcheck reads no Win32 header that says
  // so (see scripts/lint).
  // cppcheck-suppress missingReturn
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

bool MakeReady() {
  ::InitializeCriticalSection(&g_between_names);
  return ::SetConsoleCtrlHandler(EndOnceNoFileIsBetweenNames, TRUE);
}

// Ready before the program starts: an event that comes while no file is
// between names ends the run at once, with the same status.
const bool g_handler_set = MakeReady();

}  // namespace

void HoldTerminationRequests() {
  if (g_holds++ > 0) return;
  StopIfAnEventCame();
  ::EnterCriticalSection(&g_between_names);
}

void ReleaseTerminationRequests() {
  if (g_holds == 0 || --g_holds > 0) return;
  ::LeaveCriticalSection(&g_between_names);
  StopIfAnEventCame();
}

}  // namespace platform
