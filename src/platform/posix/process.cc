// What the stand-in reports of the process itself. POSIX hands a program the
// bytes of each argument as they were typed, and starts it in the directory
// it was started in: nothing stands between the user and the program.
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

BOOL ArgumentIsExact(const char* /*argument*/) { return 1; }

BOOL CurrentDirectoryMayBeSubstitute() { return 0; }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

}  // namespace platform
