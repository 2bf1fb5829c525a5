// The stand-in's last error: each call that fails records a Win32 code,
// translated from errno where the failure came from the system.
#ifndef KESTRIN_PLATFORM_POSIX_LAST_ERROR_H_
#define KESTRIN_PLATFORM_POSIX_LAST_ERROR_H_

#include "platform/platform.h"

namespace platform {

void SetLastErrorCode(DWORD code);

// The Win32 code closest to `error`, an errno value.
DWORD CodeOfErrno(int error);

// Records CodeOfErrno(error).
void SetLastErrorFromErrno(int error);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_LAST_ERROR_H_
