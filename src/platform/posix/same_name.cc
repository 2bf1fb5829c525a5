// Which names are one to the stand-in: those that its search takes for one
// another, the same without regard to case, every letter folded as
// Windows' search folds it. In a directory on exFAT, whose table of
// capitals folds fewer letters (ı and I stay apart), as exFAT folds them;
// where the file system is not known, every letter that might fold.
#include "platform/platform.h"
#include "platform/posix/find.h"
#include "platform/posix/letter_fold.h"

namespace platform {

BOOL IsSameFileName(HANDLE search, const char* name, const char* other) {
  if (SearchIsOnExfat(search)) {
    return LetterFold::OfExfat().SameName(name, other) ? 1 : 0;
  }
  return SameNameIgnoringCase(name, other) ? 1 : 0;
}

BOOL SearchNamesEntriesAsHeld() { return 1; }

}  // namespace platform
