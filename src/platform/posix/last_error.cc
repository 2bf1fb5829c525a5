/*
 * Keeps one error code for the whole process and finds the Win32 code for an errno value by
 * searching a small table from the front. SetLastErrorFromErrno stores what CodeOfErrno returns,
 * so a caller that translates by itself and one that records directly agree. Reading the code does
 * not clear it.
 */
#include "platform/posix/last_error.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace platform {
namespace {

DWORD g_last_error = 0;

struct ErrnoCode {
  int error;
  DWORD code;
};

// Several errno values share one code, so a code does not lead back to its errno.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {ENOTEMPTY, ERROR_ALREADY_EXISTS},
    {EISDIR, ERROR_ALREADY_EXISTS},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EINVAL, ERROR_INVALID_NAME},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
};

}  // namespace

void SetLastErrorCode(DWORD code) { g_last_error = code; }

// EIO and whatever else has no nearer Win32 code is a device failure.
DWORD CodeOfErrno(int error) {
  const auto* known = std::find_if(
      std::begin(kErrnoCodes), std::end(kErrnoCodes),
      [error](const ErrnoCode& code) { return code.error == error; });
  return known != std::end(kErrnoCodes) ? known->code : ERROR_GEN_FAILURE;
}

void SetLastErrorFromErrno(int error) { g_last_error = CodeOfErrno(error); }

DWORD GetLastError() { return g_last_error; }

}  // namespace platform
