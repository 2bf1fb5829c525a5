// Which names are one to the file system: Windows, and Wine with it,
// compare names without regard to case over all of Unicode (`Ä` and `ä`,
// `Σ` and `σ`), as the volume's table of capitals does; the A to Z fold
// would take such a pair for two names.
//
// This header goes first: <windows.h> defines MAX_PATH as a macro, which
// would rewrite its constant.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/names.h"

namespace platform {

// A name that is no text of the code page is one with itself alone. Every
// volume compares names alike, so the search asks nothing here.
BOOL IsSameFileName(HANDLE /*search*/, const char* name, const char* other) {
  win32::WidePath wide_name;
  win32::WidePath wide_other;
  if (!win32::ToWide(name, wide_name) || !win32::ToWide(other, wide_other)) {
    return std::strcmp(name, other) == 0 ? 1 : 0;
  }
  return ::CompareStringOrdinal(wide_name, -1, wide_other, -1, TRUE) ==
                 CSTR_EQUAL
             ? 1
             : 0;
}

// Wine answers in the case asked where the file system ignores case, and
// nothing tells Wine from Windows here.
BOOL SearchNamesEntriesAsHeld() { return 0; }

}  // namespace platform
