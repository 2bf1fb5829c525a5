// Which names are one to the stand-in: those that its search and its
// renames take for one another, the same without regard to the case of
// A to Z.
#include "platform/platform.h"
#include "text/code_page.h"

namespace platform {

BOOL IsSameFileName(const char* name, const char* other) {
  return code_page::SameIgnoringCase(name, other) ? 1 : 0;
}

}  // namespace platform
