// POSIX hands a program the bytes of each argument as they were typed: no
// conversion stands between the user and the program.
#include "platform/platform.h"

namespace platform {

BOOL ArgumentIsExact(const char* /*argument*/) { return 1; }

}  // namespace platform
