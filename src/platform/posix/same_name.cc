// Which names are one to the stand-in: those that its search takes for one
// another, the same without regard to case, every letter folded as
// Windows' search folds it.
#include "platform/platform.h"
#include "platform/posix/letter_fold.h"

namespace platform {

BOOL IsSameFileName(const char* name, const char* other) {
  return SameNameIgnoringCase(name, other) ? 1 : 0;
}

BOOL SearchNamesEntriesAsHeld() { return 1; }

}  // namespace platform
