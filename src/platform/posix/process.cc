// What the stand-in reports of the process itself. POSIX hands a program the
// bytes of each argument as they were typed, and starts it in the directory
// it was started in: nothing stands between the user and the program.
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

BOOL ArgumentIsExact(const char* /*argument*/) { return 1; }

BOOL CurrentDirectoryMayBeSubstitute() { return 0; }

namespace {

// Read once: each read is a call of the kernel's, and every temporary name
// of a run, the aside directory's too, carries this one id. A file-level
// value, as a guarded local static would link in the runtime's locks.
DWORD g_process_id = 0;

}  // namespace

DWORD GetCurrentProcessId() {
  if (g_process_id == 0) g_process_id = static_cast<DWORD>(getpid());
  return g_process_id;
}

}  // namespace platform
