// The last step of a rename by link: once a link has given the file its new
// name, the removal of its old one, and of nothing else.
#ifndef KESTRIN_PLATFORM_POSIX_OLD_NAME_REMOVAL_H_
#define KESTRIN_PLATFORM_POSIX_OLD_NAME_REMOVAL_H_

#include "platform/platform.h"

namespace platform {

// `to` has just been linked to the file that `from` named. Removes `from`
// where it is still a name of the file that `to` names, and returns 0 when
// the file bears the new name alone. Else the Win32 code of the failure,
// with each file under a name: a file that another process put under the
// old name keeps it, and the new name goes again where the old one stayed.
DWORD RemoveOldName(int from_fd, const char* from, int to_fd, const char* to);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_OLD_NAME_REMOVAL_H_
