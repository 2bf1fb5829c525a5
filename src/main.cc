#include "active_code_page.h"
#include "platform/platform.h"
#include "rename/lowercase_files.h"
#include "usage.h"

int main(int argc, char* argv[]) {
  SetUpActiveCodePage();
  // A deliberate mend of the start-up's hand-over: an argument that the code
  // page cannot carry exactly reaches here as a look-alike, which would
  // search another directory. Its search does not begin.
  if (argc == 2) {
    return platform::ArgumentIsExact(argv[1]) ? LowercaseFiles(argv[1])
                                              : kSearchNotBegun;
  }
  PrintUsage();
  return kUsageShown;
}
